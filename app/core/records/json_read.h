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
#include "core/net/json_document.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <type_traits>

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

// Runs `read` and puts `member` in front of the path of any record failure it throws.
template <typename F>
auto nested(QLatin1StringView member, F &&read) -> decltype(read()) {
  try {
    return read();
  } catch (const RecordFormatException &error) {
    throw error.nestedIn(QString(member));
  }
}

class Reader;

// Calls a record reader that takes a Reader, or one that takes the map form.
template <typename F>
decltype(auto) readWith(F &&fromJson, const Reader &reader);
template <typename F>
using RecordOf = std::decay_t<decltype(readWith(std::declval<F &>(), std::declval<const Reader &>()))>;

// Reads the members of one JSON object by the shared rules, either from its map form or
// straight from a parsed document.
class Reader {
 public:
  // One member's value as read (the reader's own business).
  struct Field;

  explicit Reader(const JsonObject &object) : map_(&object) {}
  // The root object of `document`, which must outlive the reader.
  explicit Reader(const JsonDocument &document);
  ~Reader();
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  // The object's map form (made on the first call when read from a parsed document).
  const JsonObject &object() const;
  // As object().value(key).
  JsonValue value(QLatin1StringView key) const;
  bool has(QLatin1StringView key) const;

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
  // The date part of a timestamp member (see dateOnly below); never none.
  QString dateOnly(QLatin1StringView key) const;
  // None when the member is absent or its text form is empty; otherwise as dateOnly.
  std::optional<QString> nullableDateOnly(QLatin1StringView key) const;

  // Calls `visit(index, item)` for each item of the array member, `item` null for an item that
  // is not an object, and returns true; returns false, visiting nothing, when the member is
  // not an array (absent included). For lists whose bad items are skipped one by one.
  template <typename F>
  bool forEachItem(QLatin1StringView key, F &&visit) const {
    if (!isArray(key)) return false;
    visitItems(
        key, [](qsizetype) {}, visit);
    return true;
  }
  // Calls `visit` with a reader of the member when it is an object and returns true; anything
  // else returns false. Failures inside keep their own member paths.
  template <typename F>
  bool visitObjectMember(QLatin1StringView key, F &&visit) const {
    bool visited = false;
    auto call = [&](const Reader &inner) {
      visited = true;
      visit(inner);
    };
    visitObject(key, false, call);
    return visited;
  }
  bool isArray(QLatin1StringView key) const;

  // A list of records: must be a JSON array when present and every item a JSON object.
  // `fromJson` takes a Reader or a JsonObject.
  template <typename T, typename F>
  QList<T> strictList(QLatin1StringView key, F &&fromJson) const {
    QList<T> out;
    visitItems(
        key, [&](qsizetype size) { out.reserve(size); },
        [&](qsizetype i, const Reader *item) {
          if (!item) throw RecordFormatException(itemPath(key, i), QStringLiteral("an object"));
          appendRecord(out, key, i, fromJson, *item);
        });
    return out;
  }
  // A list of records from the JSON objects of an array; other items are skipped.
  template <typename T, typename F>
  QList<T> lenientList(QLatin1StringView key, F &&fromJson) const {
    QList<T> out;
    visitItems(
        key, [](qsizetype) {},
        [&](qsizetype i, const Reader *item) {
          if (item) appendRecord(out, key, i, fromJson, *item);
        });
    return out;
  }
  // A nested record from a member that must be an object when present; absent gives none.
  template <typename F>
  auto strictRecord(QLatin1StringView key, F &&fromJson) const -> std::optional<RecordOf<F>> {
    std::optional<RecordOf<F>> out;
    visitObject(key, true, [&](const Reader &inner) { out = nested(key, [&] { return readWith(fromJson, inner); }); });
    return out;
  }
  // A nested record read only when the member is an object; anything else gives none.
  template <typename F>
  auto lenientRecord(QLatin1StringView key, F &&fromJson) const -> std::optional<RecordOf<F>> {
    std::optional<RecordOf<F>> out;
    visitObject(key, false, [&](const Reader &inner) { out = nested(key, [&] { return readWith(fromJson, inner); }); });
    return out;
  }

 private:
  struct DomMember {
    const char *name;
    size_t size;
    JsonDomRef value;
  };
  explicit Reader(const JsonDomRef &object);

  // Visitors without a copy or an allocation: the callable and a function that calls it.
  using ItemFn = void (*)(void *, qsizetype, const Reader *);
  using SizeFn = void (*)(void *, qsizetype);
  using ObjectFn = void (*)(void *, const Reader &);

  template <typename S, typename F>
  void visitItems(QLatin1StringView key, S &&size, F &&visit) const {
    visitItemsImpl(
        key, [](void *s, qsizetype n) { (*static_cast<std::remove_reference_t<S> *>(s))(n); }, &size,
        [](void *f, qsizetype i, const Reader *item) { (*static_cast<std::remove_reference_t<F> *>(f))(i, item); },
        &visit);
  }
  template <typename F>
  void visitObject(QLatin1StringView key, bool strict, F &&visit) const {
    visitObjectImpl(
        key, strict, [](void *f, const Reader &inner) { (*static_cast<std::remove_reference_t<F> *>(f))(inner); },
        &visit);
  }
  // Calls `visit` with each item of the array member (null for an item that is not an object),
  // after `size` with the number of items; absent visits nothing; another type fails.
  void visitItemsImpl(QLatin1StringView key, SizeFn size, void *sizeContext, ItemFn visit, void *context) const;
  // Calls `visit` when the member is an object; `strict` fails on another present type.
  void visitObjectImpl(QLatin1StringView key, bool strict, ObjectFn visit, void *context) const;

  template <typename T, typename F>
  static void appendRecord(QList<T> &out, QLatin1StringView key, qsizetype i, F &fromJson, const Reader &item) {
    try {
      out.append(readWith(fromJson, item));
    } catch (const RecordFormatException &error) {
      throw error.nestedIn(itemPath(key, i));
    }
  }

  Field field(QLatin1StringView key) const;
  qsizetype findMember(QLatin1StringView key) const;
  void listMembers() const;

  static QString itemPath(QLatin1StringView key, qsizetype index);
  [[noreturn]] static void fail(QLatin1StringView key, const char *expected);

  // The map form being read, or null when reading a parsed object.
  const JsonObject *map_ = nullptr;
  JsonDomRef dom_;
  // Where each member name of a large map sits, found on the first lookup.
  mutable std::shared_ptr<const KeyIndex> index_;
  mutable bool indexed_ = false;
  // The members of a parsed object, listed on the first lookup, and where the last one was
  // found: records read members mostly in the order the server sends them.
  mutable QVarLengthArray<DomMember, 40> members_;
  mutable bool listed_ = false;
  mutable qsizetype hint_ = 0;
  mutable std::optional<JsonObject> madeMap_;
};

template <typename F>
decltype(auto) readWith(F &&fromJson, const Reader &reader) {
  if constexpr (std::is_invocable_v<F &, const Reader &>)
    return fromJson(reader);
  else
    return fromJson(reader.object());
}

// Each record read by the shared rules from a Reader, so that a record nested in an answer,
// or a list of them, reads straight from the parsed document. Specialised beside each
// record's fromJson, which calls it.
template <typename T>
T readRecord(const Reader &reader);

// The date part of a server timestamp: the text form (empty when absent), cut to its first
// ten characters ("yyyy-MM-dd") when longer. Never none.
QString dateOnly(const JsonValue &value);
// None when the value is absent or its text form is empty; otherwise as dateOnly.
std::optional<QString> nullableDateOnly(const JsonValue &value);
// The value as an object when it is one; anything else gives none (never a failure).
std::optional<JsonObject> mapOrNull(const JsonValue &value);

}  // namespace json_read
