#include "core/records/json_read.h"

#include "core/net/json_dom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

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

// A hash of a member name, for finding repeated names without comparing every pair.
quint64 nameBit(std::string_view name) {
  quint32 h = 2166136261u;
  for (const char c : name) h = (h ^ quint8(c)) * 16777619u;
  return quint64(1) << (h & 63);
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

// One member's value, from whichever form is being read. Texts of a parsed document stay
// UTF-8 until a record asks for them.
struct Reader::Field {
  enum Kind { Absent, Null, False, True, Integer, Decimal, Text, Array, Object };
  Kind kind = Absent;
  qint64 integer = 0;
  double decimal = 0;
  std::string_view utf8;
  JsonValue cbor;
  const JsonDomRef *dom = nullptr;

  bool absent() const { return kind == Absent || kind == Null; }
  QString text() const {
    if (dom) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return cbor.toString();
  }
  JsonValue value() const {
    if (!dom) return cbor;
    return kind == Absent ? JsonValue() : json_dom::toValue(json_dom::element(*dom));
  }
  QString textForm() const {
    switch (kind) {
      case Text:
        return text();
      case Integer:
        return QString::number(integer);
      case Decimal:
        return decimalText(decimal);
      case True:
        return QStringLiteral("true");
      case False:
        return QStringLiteral("false");
      case Absent:
      case Null:
        return {};
      case Array:
      case Object:
        break;
    }
    return json_read::textForm(value());
  }
};

namespace {

Reader::Field fieldOf(const JsonValue &v) {
  Reader::Field f;
  f.cbor = v;
  switch (v.type()) {
    case QCborValue::Null:
      f.kind = Reader::Field::Null;
      break;
    case QCborValue::False:
      f.kind = Reader::Field::False;
      break;
    case QCborValue::True:
      f.kind = Reader::Field::True;
      break;
    case QCborValue::Integer:
      f.kind = Reader::Field::Integer;
      f.integer = v.toInteger();
      break;
    case QCborValue::Double:
      f.kind = Reader::Field::Decimal;
      f.decimal = v.toDouble();
      break;
    case QCborValue::String:
      f.kind = Reader::Field::Text;
      break;
    case QCborValue::Array:
      f.kind = Reader::Field::Array;
      break;
    case QCborValue::Map:
      f.kind = Reader::Field::Object;
      break;
    case QCborValue::Undefined:
    case QCborValue::Invalid:
      break;
    default:
      // Other CBOR kinds never come from JSON; they read as their text form.
      f.kind = Reader::Field::Array;
      break;
  }
  return f;
}

Reader::Field fieldOf(const JsonDomRef &ref) {
  using simdjson::dom::element_type;
  const simdjson::dom::element e = json_dom::element(ref);
  Reader::Field f;
  f.dom = &ref;
  switch (e.type()) {
    case element_type::ARRAY:
      f.kind = Reader::Field::Array;
      break;
    case element_type::OBJECT:
      f.kind = Reader::Field::Object;
      break;
    case element_type::INT64:
      f.kind = Reader::Field::Integer;
      f.integer = int64_t(e);
      break;
    case element_type::UINT64:
      // Integers beyond the signed 64-bit range are read as decimals.
      f.kind = Reader::Field::Decimal;
      f.decimal = double(uint64_t(e));
      break;
    case element_type::DOUBLE:
      f.kind = Reader::Field::Decimal;
      f.decimal = double(e);
      break;
    case element_type::STRING:
      f.kind = Reader::Field::Text;
      f.utf8 = std::string_view(e);
      break;
    case element_type::BOOL:
      f.kind = bool(e) ? Reader::Field::True : Reader::Field::False;
      break;
    case element_type::NULL_VALUE:
      f.kind = Reader::Field::Null;
      break;
  }
  return f;
}

}  // namespace

Reader::Reader(const JsonDocument &document) {
  if (const JsonDomRef *root = document.root())
    dom_ = *root;
  else
    map_ = &document.toObject();
}

Reader::Reader(const JsonDomRef &object) : dom_(object) {}

Reader::~Reader() = default;

const JsonObject &Reader::object() const {
  if (map_) return *map_;
  if (!madeMap_) madeMap_ = json_dom::toValue(json_dom::element(dom_)).toMap();
  return *madeMap_;
}

void Reader::listMembers() const {
  listed_ = true;
  quint64 seen = 0;
  bool repeated = false;
  for (const simdjson::dom::key_value_pair member : simdjson::dom::object(json_dom::element(dom_))) {
    const quint64 bit = nameBit(member.key);
    repeated = repeated || (seen & bit);
    seen |= bit;
    members_.append(DomMember{member.key.data(), member.key.size(), json_dom::ref(member.value)});
  }
  if (!repeated) return;
  // A repeated name keeps its first place with its last value, as in the map form.
  QVarLengthArray<DomMember, 40> merged;
  for (const DomMember &m : std::as_const(members_)) {
    const std::string_view name(m.name, m.size);
    auto earlier = std::find_if(merged.begin(), merged.end(),
                                [&](const DomMember &e) { return std::string_view(e.name, e.size) == name; });
    if (earlier != merged.end())
      earlier->value = m.value;
    else
      merged.append(m);
  }
  members_ = merged;
}

qsizetype Reader::findMember(QLatin1StringView key) const {
  if (!listed_) listMembers();
  const qsizetype n = members_.size();
  const size_t size = size_t(key.size());
  for (qsizetype k = 0, i = hint_; k < n; ++k, ++i) {
    if (i >= n) i = 0;
    const DomMember &m = members_[i];
    // Names are UTF-8 and keys Latin-1: they agree where the key is ASCII, as every key is.
    if (m.size == size && memcmp(m.name, key.data(), size) == 0) {
      hint_ = i + 1;
      return i;
    }
  }
  return -1;
}

Reader::Field Reader::field(QLatin1StringView key) const {
  if (map_) return fieldOf(value(key));
  const qsizetype at = findMember(key);
  if (at < 0) return Field();
  return fieldOf(members_[at].value);
}

JsonValue Reader::value(QLatin1StringView key) const {
  if (!map_) return field(key).value();
  const JsonObject &object = *map_;
  if (object.size() < kIndexedSize) return object.value(key);
  if (!indexed_) {
    index_ = keyIndexFor(object);
    indexed_ = true;
  }
  if (!index_) return object.value(key);
  const qsizetype at = index_->find(key);
  if (at < 0) return JsonValue();
  return (object.constBegin() + at).value();
}

bool Reader::has(QLatin1StringView key) const { return !field(key).absent(); }

bool Reader::isArray(QLatin1StringView key) const { return field(key).kind == Field::Array; }

void Reader::fail(QLatin1StringView key, const char *expected) {
  throw RecordFormatException(QString(key), QString::fromLatin1(expected));
}

QString Reader::itemPath(QLatin1StringView key, qsizetype index) {
  return QString(key) + u'[' + QString::number(index) + u']';
}

qint64 Reader::integer(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.kind == Field::Integer) return f.integer;
  if (f.absent()) return 0;
  fail(key, "an integer");
}

std::optional<qint64> Reader::optionalInteger(QLatin1StringView key) const {
  const Field f = field(key);
  // Same result as parsing the text form, without building it: a decimal's text form always
  // carries a fraction or an exponent, and true, false, arrays and objects are not digits.
  if (f.kind == Field::Integer) return f.integer;
  if (f.kind == Field::Text) return parseInteger(f.text());
  return std::nullopt;
}

qint64 Reader::integerFromText(QLatin1StringView key, qint64 fallback) const {
  return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> Reader::integerOrNone(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.kind == Field::Integer) return f.integer;
  return std::nullopt;
}

std::optional<double> Reader::optionalDecimal(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.kind == Field::Integer) return double(f.integer);
  if (f.kind == Field::Decimal) {
    if (!std::isfinite(f.decimal)) return std::nullopt;
    return f.decimal;
  }
  if (f.kind == Field::Text) return parseDecimal(f.text());
  return std::nullopt;
}

bool Reader::flag(QLatin1StringView key) const { return field(key).kind == Field::True; }

std::optional<QString> Reader::textOrNone(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.absent()) return std::nullopt;
  return f.textForm();
}

QString Reader::text(QLatin1StringView key, const QString &fallback) const {
  const Field f = field(key);
  if (f.absent()) return fallback;
  return f.textForm();
}

std::optional<QString> Reader::strictTextOrNone(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.kind == Field::Text) return f.text();
  if (f.absent()) return std::nullopt;
  fail(key, "text");
}

QString Reader::strictText(QLatin1StringView key, const QString &fallback) const {
  const Field f = field(key);
  if (f.kind == Field::Text) return f.text();
  if (f.absent()) return fallback;
  fail(key, "text");
}

std::optional<JsonObject> Reader::strictObject(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.kind == Field::Object) return f.value().toMap();
  if (f.absent()) return std::nullopt;
  fail(key, "an object");
}

JsonArray Reader::strictArray(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.kind == Field::Array) return f.value().toArray();
  if (f.absent()) return {};
  fail(key, "a list");
}

QStringList Reader::textList(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.absent()) return {};
  if (f.kind != Field::Array) fail(key, "a list");
  QStringList out;
  if (!f.dom) {
    const JsonArray items = f.cbor.toArray();
    out.reserve(items.size());
    for (const JsonValue &item : items) out.append(textForm(item));
    return out;
  }
  const simdjson::dom::array items(json_dom::element(*f.dom));
  out.reserve(qsizetype(items.size()));
  for (const simdjson::dom::element item : items) {
    const JsonDomRef ref = json_dom::ref(item);
    out.append(fieldOf(ref).textForm());
  }
  return out;
}

QString Reader::dateOnly(QLatin1StringView key) const {
  const QString text = field(key).textForm();
  return text.size() >= 10 ? text.left(10) : text;
}

std::optional<QString> Reader::nullableDateOnly(QLatin1StringView key) const {
  const Field f = field(key);
  if (f.absent()) return std::nullopt;
  const QString text = f.textForm();
  if (text.isEmpty()) return std::nullopt;
  return text.size() >= 10 ? text.left(10) : text;
}

void Reader::visitItemsImpl(QLatin1StringView key, SizeFn size, void *sizeContext, ItemFn visit, void *context) const {
  const Field f = field(key);
  if (f.absent()) return;
  if (f.kind != Field::Array) fail(key, "a list");
  if (!f.dom) {
    const JsonArray items = f.cbor.toArray();
    size(sizeContext, items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
      const JsonValue item = items.at(i);
      if (!item.isMap()) {
        visit(context, i, nullptr);
        continue;
      }
      const JsonObject object = item.toMap();
      const Reader inner(object);
      visit(context, i, &inner);
    }
    return;
  }
  const simdjson::dom::array items(json_dom::element(*f.dom));
  size(sizeContext, qsizetype(items.size()));
  qsizetype i = 0;
  for (const simdjson::dom::element item : items) {
    if (item.type() == simdjson::dom::element_type::OBJECT) {
      const Reader inner(json_dom::ref(item));
      visit(context, i, &inner);
    } else {
      visit(context, i, nullptr);
    }
    ++i;
  }
}

void Reader::visitObjectImpl(QLatin1StringView key, bool strict, ObjectFn visit, void *context) const {
  const Field f = field(key);
  if (f.kind != Field::Object) {
    if (strict && !f.absent()) fail(key, "an object");
    return;
  }
  if (!f.dom) {
    const JsonObject object = f.cbor.toMap();
    const Reader inner(object);
    visit(context, inner);
    return;
  }
  const Reader inner(*f.dom);
  visit(context, inner);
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
