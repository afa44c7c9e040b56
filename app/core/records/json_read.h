// The lenient reading rules shared by every record of the data model. Each record's fromJson
// reads its members only through these functions, so a rule changes in one place.
//
// "Absent" means a missing member or a JSON null; both read alike.
//
// The text form of a value, used by every rule that reads "any value as text":
//   text      -> itself
//   integer   -> decimal digits ("42", "-7")
//   decimal   -> shortest form that reads back as the same number, always with a fraction or
//                an exponent, so it is never mistaken for an integer: 12.5 -> "12.5",
//                45.0 -> "45.0", -0.0 -> "-0.0", 1e21 -> "1e+21", 1e-7 -> "1e-07"
//   true/false -> "true" / "false"; null -> empty (null is read as absent)
//   array, object -> compact JSON ("[1,2]", "{\"a\":1}")
#pragma once

#include "core/errors.h"
#include "core/net/json.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A record whose member has a type the record cannot take. The message names the member path
// (for example "company.documents[1]") so a skipped list item can be told apart in the log.
class RecordFormatException : public AppError {
 public:
  RecordFormatException(QString member, QString expected);
  const QString &member() const { return member_; }
  const QString &expected() const { return expected_; }
  // The same failure seen from an enclosing record: "company" + "id" -> "company.id".
  RecordFormatException nestedIn(const QString &outer) const;

 private:
  QString member_;
  QString expected_;
};

namespace json_read {

class KeyIndex;

bool isAbsent(const JsonValue &value);
QString textForm(const JsonValue &value);

// Runs `read` and puts `member` in front of the path of any record failure it throws.
template <typename F>
auto nested(const QString &member, F &&read) -> decltype(read()) {
  try {
    return read();
  } catch (const RecordFormatException &error) {
    throw error.nestedIn(member);
  }
}

// Reads the members of one JSON object by the shared rules.
class Reader {
 public:
  explicit Reader(const JsonObject &object) : object_(object) {}

  const JsonObject &object() const { return object_; }
  // As object().value(key).
  JsonValue value(QLatin1StringView key) const;
  bool has(QLatin1StringView key) const { return !isAbsent(value(key)); }

  // integer: must be a JSON integer; absent gives 0; anything else fails the record.
  qint64 integer(QLatin1StringView key) const;
  // optional integer: the text form read as a decimal integer; absent or unparsable gives none.
  std::optional<qint64> optionalInteger(QLatin1StringView key) const;
  // As optionalInteger with a fallback for absent or unparsable values.
  qint64 integerFromText(QLatin1StringView key, qint64 fallback = 0) const;
  // integer or none: only a JSON integer counts; anything else gives none, never a failure.
  std::optional<qint64> integerOrNone(QLatin1StringView key) const;
  // optional decimal: the text form read as a finite floating-point number, else none.
  std::optional<double> optionalDecimal(QLatin1StringView key) const;
  // decimal: as optionalDecimal with 0 for absent or unparsable values.
  double decimal(QLatin1StringView key) const { return optionalDecimal(key).value_or(0.0); }
  // flag: true only for the JSON literal true.
  bool flag(QLatin1StringView key) const;
  // text or none: any value in its text form; absent gives none (an empty text stays empty).
  std::optional<QString> textOrNone(QLatin1StringView key) const;
  // text with default: any value in its text form; absent gives the default.
  QString text(QLatin1StringView key, const QString &fallback = {}) const;
  // must-be-text: must be a JSON string; absent gives none; another type fails the record.
  std::optional<QString> strictTextOrNone(QLatin1StringView key) const;
  // must-be-text with default.
  QString strictText(QLatin1StringView key, const QString &fallback = {}) const;
  // A nested object that must be a JSON object when present; absent gives none.
  std::optional<JsonObject> strictObject(QLatin1StringView key) const;
  // A list that must be a JSON array when present; absent gives an empty array.
  JsonArray strictArray(QLatin1StringView key) const;
  // A list of texts: must be a JSON array when present; each item in its text form.
  QStringList textList(QLatin1StringView key) const;
  // A list of records: must be a JSON array when present and every item a JSON object.
  template <typename T, typename F>
  QList<T> strictList(QLatin1StringView key, F &&fromJson) const {
    const JsonArray items = strictArray(key);
    QList<T> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
      const JsonValue item = items.at(i);
      if (!item.isMap()) throw RecordFormatException(itemPath(key, i), QStringLiteral("an object"));
      try {
        out.append(fromJson(item.toMap()));
      } catch (const RecordFormatException &error) {
        throw error.nestedIn(itemPath(key, i));
      }
    }
    return out;
  }
  // A list of records from the JSON objects of an array; other items are skipped.
  template <typename T, typename F>
  QList<T> lenientList(QLatin1StringView key, F &&fromJson) const {
    const JsonArray items = strictArray(key);
    QList<T> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const JsonValue item = items.at(i);
      if (!item.isMap()) continue;
      try {
        out.append(fromJson(item.toMap()));
      } catch (const RecordFormatException &error) {
        throw error.nestedIn(itemPath(key, i));
      }
    }
    return out;
  }
  // A nested record from a member that must be an object when present; absent gives none.
  template <typename F>
  auto strictRecord(QLatin1StringView key, F &&fromJson) const -> std::optional<decltype(fromJson(JsonObject()))> {
    const std::optional<JsonObject> inner = strictObject(key);
    if (!inner) return std::nullopt;
    return nested(QString(key), [&] { return fromJson(*inner); });
  }
  // A nested record read only when the member is an object; anything else gives none.
  template <typename F>
  auto lenientRecord(QLatin1StringView key, F &&fromJson) const -> std::optional<decltype(fromJson(JsonObject()))> {
    const JsonValue inner = value(key);
    if (!inner.isMap()) return std::nullopt;
    return nested(QString(key), [&] { return fromJson(inner.toMap()); });
  }

 private:
  static QString itemPath(QLatin1StringView key, qsizetype index);
  [[noreturn]] static void fail(QLatin1StringView key, const char *expected);
  const JsonObject &object_;
  // Where each member name of a large object sits, found on the first lookup.
  mutable std::shared_ptr<const KeyIndex> index_;
  mutable bool indexed_ = false;
};

// The date part of a server timestamp: the text form (empty when absent), cut to its first
// ten characters ("yyyy-MM-dd") when longer. Never none.
QString dateOnly(const JsonValue &value);
// None when the value is absent or its text form is empty; otherwise as dateOnly.
std::optional<QString> nullableDateOnly(const JsonValue &value);
// The value as an object when it is one; anything else gives none (never a failure).
std::optional<JsonObject> mapOrNull(const JsonValue &value);

}  // namespace json_read
