#include "core/records/json_read.h"

#include <array>
#include <cmath>

RecordFormatException::RecordFormatException(QString member, QString expected)
    : AppError(QStringLiteral("Unexpected value for \"%1\": expected %2").arg(member, expected)),
      member_(std::move(member)),
      expected_(std::move(expected)) {}

RecordFormatException RecordFormatException::nestedIn(const QString &outer) const {
  return RecordFormatException(outer + u'.' + member_, expected_);
}

namespace json_read {

namespace {

QString decimalText(double d) {
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  const double magnitude = std::fabs(d);
  // Plain notation in the everyday range, exponent notation outside it; either way the text
  // never looks like an integer, so 45.0 does not pass for an identifier or a count.
  if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
    QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) text += QLatin1StringView(".0");
    if (d == 0.0 && std::signbit(d) && !text.startsWith(u'-')) text.prepend(u'-');
    return text;
  }
  return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

std::optional<qint64> parseInteger(const QString &text) {
  bool ok = false;
  const qint64 n = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<double> parseDecimal(const QString &text) {
  bool ok = false;
  const double d = text.toDouble(&ok);
  // Infinities and NaN are not numbers a screen can show or sort by.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

bool isAbsent(const JsonValue &value) { return value.isNull() || value.isUndefined() || value.isInvalid(); }

QString textForm(const JsonValue &value) {
  switch (value.type()) {
    case QCborValue::String:
      return value.toString();
    case QCborValue::Integer:
      return QString::number(value.toInteger());
    case QCborValue::Double:
      return decimalText(value.toDouble());
    case QCborValue::True:
      return QStringLiteral("true");
    case QCborValue::False:
      return QStringLiteral("false");
    case QCborValue::Null:
    case QCborValue::Undefined:
    case QCborValue::Invalid:
      return {};
    default:
      return QString::fromUtf8(toJsonText(value));
  }
}

// The member names of one object layout, with a small hash table from name to position.
// Looking a name up in a QCborMap compares it with every name before it (and with all of them
// when it is absent); a record reads some thirty members, so on a large object the lookups
// cost more than the rest of the record. The server sends every object of a kind with the same
// names in the same order, so the layout is checked once per object and then shared.
class KeyIndex {
 public:
  // None when a name is not text: such objects keep the plain lookup.
  static std::shared_ptr<const KeyIndex> build(const JsonObject &object) {
    auto index = std::make_shared<KeyIndex>();
    index->keys_.reserve(object.size());
    index->names_.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
      const QCborValue key = it.key();
      if (!key.isString()) return nullptr;
      index->keys_.append(key);
      index->names_.append(key.toString());
    }
    qsizetype capacity = 16;
    while (capacity < index->names_.size() * 2) capacity *= 2;
    index->slots_.fill(-1, capacity);
    for (qsizetype i = 0; i < index->names_.size(); ++i) {
      const QString &name = index->names_[i];
      // Only names that a Latin-1 name can equal, and only where the map's own lookup lands on
      // this member: the first of repeated names wins, as in QCborMap::find, and a name whose
      // text form hides bytes of the stored name (a leading U+FEFF is dropped when the name is
      // read as text) must not answer for the name it looks like.
      if (!isLatin1(name)) continue;
      const QByteArray latin1 = name.toLatin1();
      if (object.constFind(QLatin1StringView(latin1)) != object.constBegin() + i) continue;
      qsizetype slot = hashOf(name) & (capacity - 1);
      while (index->slots_[slot] >= 0) slot = (slot + 1) & (capacity - 1);
      index->slots_[slot] = i;
    }
    return index;
  }

  // Whether `object` has exactly these names in this order.
  bool matches(const JsonObject &object) const {
    if (object.size() != keys_.size()) return false;
    qsizetype i = 0;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it, ++i)
      if (!(it.key() == keys_[i])) return false;
    return true;
  }

  // The position of `name` (its first occurrence), or -1.
  qsizetype find(QLatin1StringView name) const {
    const qsizetype mask = slots_.size() - 1;
    for (qsizetype slot = hashOf(name) & mask; slots_[slot] >= 0; slot = (slot + 1) & mask) {
      const qsizetype at = slots_[slot];
      if (names_[at] == name) return at;
    }
    return -1;
  }

 private:
  static bool isLatin1(const QString &name) {
    for (const QChar c : name)
      if (c.unicode() > 0xff) return false;
    return true;
  }
  template <typename Text>
  static size_t hashOf(const Text &text) {
    size_t h = 1469598103934665603ull;
    for (qsizetype i = 0; i < text.size(); ++i) h = (h ^ size_t(QChar(text[i]).unicode())) * 1099511628211ull;
    return h;
  }

  QList<QCborValue> keys_;
  QList<QString> names_;
  QList<qsizetype> slots_;
};

namespace {

// Objects this small are cheaper to search than to check against a layout.
constexpr qsizetype kIndexedSize = 8;

std::shared_ptr<const KeyIndex> keyIndexFor(const JsonObject &object) {
  // A few recent layouts per thread: records nest (a load and its company), and pages mix a
  // handful of kinds.
  thread_local std::array<std::shared_ptr<const KeyIndex>, 8> recent;
  thread_local size_t next = 0;
  for (const auto &index : recent)
    if (index && index->matches(object)) return index;
  auto index = KeyIndex::build(object);
  if (index) recent[next++ % recent.size()] = index;
  return index;
}

}  // namespace

JsonValue Reader::value(QLatin1StringView key) const {
  if (object_.size() < kIndexedSize) return object_.value(key);
  if (!indexed_) {
    index_ = keyIndexFor(object_);
    indexed_ = true;
  }
  if (!index_) return object_.value(key);
  const qsizetype at = index_->find(key);
  if (at < 0) return JsonValue();
  return (object_.constBegin() + at).value();
}

void Reader::fail(QLatin1StringView key, const char *expected) {
  throw RecordFormatException(QString(key), QString::fromLatin1(expected));
}

QString Reader::itemPath(QLatin1StringView key, qsizetype index) {
  return QString(key) + u'[' + QString::number(index) + u']';
}

qint64 Reader::integer(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (v.isInteger()) return v.toInteger();
  if (isAbsent(v)) return 0;
  fail(key, "an integer");
}

std::optional<qint64> Reader::optionalInteger(QLatin1StringView key) const {
  const JsonValue v = value(key);
  // Same result as parsing the text form, without building it: a decimal's text form always
  // carries a fraction or an exponent, and true, false, arrays and objects are not digits.
  if (v.isInteger()) return v.toInteger();
  if (v.isString()) return parseInteger(v.toString());
  return std::nullopt;
}

qint64 Reader::integerFromText(QLatin1StringView key, qint64 fallback) const {
  return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> Reader::integerOrNone(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (v.isInteger()) return v.toInteger();
  return std::nullopt;
}

std::optional<double> Reader::optionalDecimal(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (v.isInteger()) return double(v.toInteger());
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  if (v.isString()) return parseDecimal(v.toString());
  return std::nullopt;
}

bool Reader::flag(QLatin1StringView key) const { return value(key).isTrue(); }

std::optional<QString> Reader::textOrNone(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (isAbsent(v)) return std::nullopt;
  return textForm(v);
}

QString Reader::text(QLatin1StringView key, const QString &fallback) const {
  const JsonValue v = value(key);
  if (isAbsent(v)) return fallback;
  return textForm(v);
}

std::optional<QString> Reader::strictTextOrNone(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (v.isString()) return v.toString();
  if (isAbsent(v)) return std::nullopt;
  fail(key, "text");
}

QString Reader::strictText(QLatin1StringView key, const QString &fallback) const {
  const JsonValue v = value(key);
  if (v.isString()) return v.toString();
  if (isAbsent(v)) return fallback;
  fail(key, "text");
}

std::optional<JsonObject> Reader::strictObject(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (v.isMap()) return v.toMap();
  if (isAbsent(v)) return std::nullopt;
  fail(key, "an object");
}

JsonArray Reader::strictArray(QLatin1StringView key) const {
  const JsonValue v = value(key);
  if (v.isArray()) return v.toArray();
  if (isAbsent(v)) return {};
  fail(key, "a list");
}

QStringList Reader::textList(QLatin1StringView key) const {
  const JsonArray items = strictArray(key);
  QStringList out;
  out.reserve(items.size());
  for (const JsonValue &item : items) out.append(textForm(item));
  return out;
}

QString dateOnly(const JsonValue &value) {
  const QString text = textForm(value);
  return text.size() >= 10 ? text.left(10) : text;
}

std::optional<QString> nullableDateOnly(const JsonValue &value) {
  if (isAbsent(value)) return std::nullopt;
  const QString text = textForm(value);
  if (text.isEmpty()) return std::nullopt;
  return text.size() >= 10 ? text.left(10) : text;
}

std::optional<JsonObject> mapOrNull(const JsonValue &value) {
  if (!value.isMap()) return std::nullopt;
  return value.toMap();
}

}  // namespace json_read
