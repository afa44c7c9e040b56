// A JSON answer kept as the parser left it. Records read straight from it through
// json_read::Reader, which is several times cheaper than building the map form (JsonObject)
// first; the map form is made only where one is asked for.
#pragma once

#include "core/net/json.h"

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <memory>

// One value inside a parsed document, as plain data so that headers need not include the
// parser. Valid while its document lives.
struct JsonDomRef {
  const void *document = nullptr;
  size_t index = 0;
};

class JsonDocument {
 public:
  // An empty object.
  JsonDocument();

  // As parseJsonObject (same rules, same failures), keeping the parsed form.
  static JsonDocument parseObject(const QByteArray &utf8);
  static JsonDocument parseObject(QStringView text);
  // A document over a map that is already made (an empty answer, a test's object).
  static JsonDocument fromObject(JsonObject object);

  // The map form of the whole answer, made on the first call.
  const JsonObject &toObject() const;

  // The root object as the parser holds it, or null when the document is held as a map only
  // (made from one, or holding a number the parser cannot keep).
  const JsonDomRef *root() const;

 private:
  struct Data;
  std::shared_ptr<Data> d_;
};
