#include "core/net/json.h"

#include "core/errors.h"
#include "core/net/json_dom.h"

#include <simdjson.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Deeper documents are refused: no answer of the server nests anywhere near this, and the
// reading below recurses once per level.
constexpr size_t kMaxDepth = 512;

// Buffers above this size are handed back after the read instead of being kept for the next.
constexpr size_t kSpareLimit = size_t(16) << 20;

[[noreturn]] void fail(QLatin1StringView what) {
  throw JsonFormatException(QStringLiteral("The server's answer could not be read: ") + what);
}

[[noreturn]] void fail(simdjson::error_code error) {
  using simdjson::error_code;
  switch (error) {
    case error_code::EMPTY:
      fail(QLatin1StringView("the answer is empty"));
    case error_code::UTF8_ERROR:
      fail(QLatin1StringView("the text is not valid UTF-8"));
    case error_code::DEPTH_ERROR:
      fail(QLatin1StringView("nesting too deep"));
    case error_code::STRING_ERROR:
      fail(QLatin1StringView("bad text or escape"));
    case error_code::UNESCAPED_CHARS:
      fail(QLatin1StringView("control character in text"));
    case error_code::UNCLOSED_STRING:
      fail(QLatin1StringView("unterminated text"));
    case error_code::NUMBER_ERROR:
      fail(QLatin1StringView("bad number"));
    case error_code::T_ATOM_ERROR:
    case error_code::F_ATOM_ERROR:
    case error_code::N_ATOM_ERROR:
      fail(QLatin1StringView("unexpected word"));
    case error_code::CAPACITY:
    case error_code::MEMALLOC:
      fail(QLatin1StringView("the answer is too large"));
    default:
      fail(QLatin1StringView("malformed JSON"));
  }
}

// The reader of the current thread. It keeps its buffers between answers (allocating and
// faulting in several megabytes per page costs more than the parse), unless an answer was
// exceptionally large.
simdjson::dom::parser &domParser() {
  thread_local simdjson::dom::parser parser(simdjson::SIMDJSON_MAXSIZE_BYTES);
  return parser;
}

void releaseIfLarge(simdjson::dom::parser &parser) {
  if (parser.capacity() > kSpareLimit) parser = simdjson::dom::parser(simdjson::SIMDJSON_MAXSIZE_BYTES);
}

// Writes the parsed document as CBOR, which Qt decodes into its containers in one go: far
// cheaper than inserting member by member, where each insert into a map searches it. CBOR
// keeps integers and decimals apart, as the records need.
class CborWriter {
 public:
  CborWriter() : out_(std::exchange(spareBuffer(), QByteArray())) {}

  ~CborWriter() {
    if (out_.capacity() <= qsizetype(kSpareLimit) && out_.isDetached()) spareBuffer() = std::move(out_);
  }

  CborWriter(const CborWriter &) = delete;
  CborWriter &operator=(const CborWriter &) = delete;

  void reserve(qsizetype bytes) {
    if (out_.size() < bytes) out_.resize(bytes);
  }

  JsonValue finish() {
    out_.truncate(w_);  // keeps the capacity for the next answer
    QCborParserError error;
    JsonValue value = QCborValue::fromCbor(out_, &error);
    if (error.error != QCborError::NoError) fail(QLatin1StringView("malformed JSON"));
    return value;
  }

  // A CBOR head: major type and argument in the shortest form.
  void head(quint8 major, quint64 n) {
    char *o = room(9);
    const quint8 m = quint8(major << 5);
    if (n < 24) {
      o[0] = char(m | n);
      w_ += 1;
    } else if (n <= 0xff) {
      o[0] = char(m | 24);
      o[1] = char(n);
      w_ += 2;
    } else if (n <= 0xffff) {
      o[0] = char(m | 25);
      qToBigEndian(quint16(n), o + 1);
      w_ += 3;
    } else if (n <= 0xffffffffu) {
      o[0] = char(m | 26);
      qToBigEndian(quint32(n), o + 1);
      w_ += 5;
    } else {
      o[0] = char(m | 27);
      qToBigEndian(n, o + 1);
      w_ += 9;
    }
  }

  void simple(quint8 byte) {
    *room(1) = char(byte);
    ++w_;
  }

  void integer(qint64 n) {
    if (n >= 0)
      head(0, quint64(n));
    else
      head(1, quint64(-(n + 1)));
  }

  void decimal(double d) {
    char *o = room(9);
    o[0] = char(0xfb);
    qToBigEndian(std::bit_cast<quint64>(d), o + 1);
    w_ += 9;
  }

  void text(std::string_view s) {
    head(3, s.size());
    memcpy(room(qsizetype(s.size())), s.data(), s.size());
    w_ += qsizetype(s.size());
  }

  // A container whose length is known only at its end: the 8-byte length form, filled in by
  // close(), so that Qt can still size the container from it.
  qsizetype open(quint8 major) {
    const qsizetype at = w_;
    room(9)[0] = char((major << 5) | 27);
    w_ += 9;
    return at;
  }
  void close(qsizetype at, quint64 count) { qToBigEndian(count, out_.data() + at + 1); }

  // Bytes already written, as a scratch area for one member.
  qsizetype position() const { return w_; }
  const char *data() const { return out_.constData(); }
  void rewind(qsizetype to) { w_ = to; }
  void raw(const QByteArray &bytes) {
    memcpy(room(bytes.size()), bytes.constData(), size_t(bytes.size()));
    w_ += bytes.size();
  }

 private:
  static QByteArray &spareBuffer() {
    thread_local QByteArray buffer;
    return buffer;
  }

  char *room(qsizetype n) {
    if (w_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, w_ + n + 64));
    return out_.data() + w_;
  }

  QByteArray out_;
  qsizetype w_ = 0;
};

// A hash of a member name, for finding repeated names without comparing every pair.
quint64 nameBit(std::string_view name) {
  quint32 h = 2166136261u;
  for (const char c : name) h = (h ^ quint8(c)) * 16777619u;
  return quint64(1) << (h & 63);
}

// A repeated member name keeps the first name's place with the last value, as common JSON
// readers do (Qt's CBOR maps would keep both).
template <typename Member>
bool hasRepeatedName(const QVarLengthArray<Member, 32> &members) {
  quint64 seen = 0;
  for (qsizetype i = 0; i < members.size(); ++i) {
    const quint64 bit = nameBit(members[i].key);
    if (seen & bit) {
      for (qsizetype j = 0; j < i; ++j)
        if (members[j].key == members[i].key) return true;
    }
    seen |= bit;
  }
  return false;
}

template <typename Member, typename Write>
void writeMembers(CborWriter &out, const QVarLengthArray<Member, 32> &members, Write &&write) {
  const qsizetype at = out.open(5);
  quint64 count = 0;
  const bool repeated = hasRepeatedName(members);
  for (qsizetype i = 0; i < members.size(); ++i) {
    qsizetype last = i;
    if (repeated) {
      bool earlier = false;
      for (qsizetype j = 0; j < i && !earlier; ++j) earlier = members[j].key == members[i].key;
      if (earlier) continue;
      for (qsizetype j = i + 1; j < members.size(); ++j)
        if (members[j].key == members[i].key) last = j;
    }
    out.text(members[i].key);
    write(members[last].value);
    ++count;
  }
  out.close(at, count);
}

// The document as the DOM reader gave it.
void writeElement(CborWriter &out, simdjson::dom::element element) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::ARRAY: {
      const qsizetype at = out.open(4);
      quint64 count = 0;
      for (const simdjson::dom::element item : simdjson::dom::array(element)) {
        writeElement(out, item);
        ++count;
      }
      out.close(at, count);
      return;
    }
    case element_type::OBJECT: {
      struct Member {
        std::string_view key;
        simdjson::dom::element value;
      };
      QVarLengthArray<Member, 32> members;
      for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element))
        members.append(Member{field.key, field.value});
      writeMembers(out, members, [&](simdjson::dom::element value) { writeElement(out, value); });
      return;
    }
    case element_type::INT64:
      // "-0" is the integer 0 here, as with every other integer.
      return out.integer(int64_t(element));
    case element_type::UINT64:
      // Integers beyond the signed 64-bit range are read as decimals.
      return out.decimal(double(uint64_t(element)));
    case element_type::DOUBLE:
      return out.decimal(double(element));
    case element_type::STRING:
      return out.text(std::string_view(element));
    case element_type::BOOL:
      return out.simple(bool(element) ? 0xf5 : 0xf4);
    case element_type::NULL_VALUE:
      return out.simple(0xf6);
  }
}

// The on-demand reader, for the rare document with a number the DOM reader refuses (an
// integer beyond 64 bits or a decimal beyond the range of a double): it leaves such numbers
// to us, with their text.
void writeValue(CborWriter &out, simdjson::ondemand::value value);

std::string_view tokenOf(simdjson::ondemand::value &value) { return value.raw_json_token(); }
std::string_view tokenOf(simdjson::ondemand::document &document) {
  std::string_view token;
  if (auto error = document.raw_json_token().get(token)) fail(error);
  return token;
}

template <typename Value>
void writeNumber(CborWriter &out, Value &value) {
  int64_t n = 0;
  if (value.get_int64().get(n) == simdjson::SUCCESS) return out.integer(n);
  // Integers beyond the signed 64-bit range are read as decimals, as written decimals are.
  double d = 0;
  if (value.get_double().get(d) == simdjson::SUCCESS) return out.decimal(d);
  std::string_view token = tokenOf(value);
  while (!token.empty() &&
         (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
    token.remove_suffix(1);
  static const QRegularExpression number(
      QRegularExpression::anchoredPattern(QStringLiteral(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)")));
  const QString text = QString::fromLatin1(token.data(), qsizetype(token.size()));
  if (!number.match(text).hasMatch()) fail(QLatin1StringView("bad number"));
  // Beyond the range of a double: an infinity, as Qt's own conversion gives it.
  bool ok = false;
  d = text.toDouble(&ok);
  if (!ok && !std::isinf(d)) fail(QLatin1StringView("bad number"));
  out.decimal(d);
}

template <typename Value>
void writeAny(CborWriter &out, Value &value) {
  using simdjson::ondemand::json_type;
  json_type type;
  if (auto error = value.type().get(type)) fail(error);
  switch (type) {
    case json_type::array: {
      simdjson::ondemand::array array;
      if (auto error = value.get_array().get(array)) fail(error);
      const qsizetype at = out.open(4);
      quint64 count = 0;
      for (auto item : array) {
        simdjson::ondemand::value inner;
        if (auto error = std::move(item).get(inner)) fail(error);
        writeValue(out, inner);
        ++count;
      }
      out.close(at, count);
      return;
    }
    case json_type::object: {
      simdjson::ondemand::object object;
      if (auto error = value.get_object().get(object)) fail(error);
      // The values are written as they are read (the on-demand reader goes forward only), each
      // member to a scratch writer first so that repeated names can still be merged.
      struct Member {
        std::string key;
        QByteArray value;
      };
      QVarLengthArray<Member, 32> members;
      for (auto field : object) {
        simdjson::ondemand::field member;
        if (auto error = std::move(field).get(member)) fail(error);
        std::string_view key;
        if (auto error = member.unescaped_key().get(key)) fail(error);
        Member m{std::string(key), {}};
        const qsizetype start = out.position();
        writeValue(out, member.value());
        m.value = QByteArray(out.data() + start, out.position() - start);
        out.rewind(start);
        members.append(std::move(m));
      }
      writeMembers(out, members, [&](const QByteArray &bytes) { out.raw(bytes); });
      return;
    }
    case json_type::number:
      return writeNumber(out, value);
    case json_type::string: {
      std::string_view text;
      if (auto error = value.get_string().get(text)) fail(error);
      return out.text(text);
    }
    case json_type::boolean: {
      bool flag = false;
      if (auto error = value.get_bool().get(flag)) fail(error);
      return out.simple(flag ? 0xf5 : 0xf4);
    }
    case json_type::null: {
      bool isNull = false;
      if (auto error = value.is_null().get(isNull)) fail(error);
      if (!isNull) fail(QLatin1StringView("unexpected word"));
      return out.simple(0xf6);
    }
  }
}

void writeValue(CborWriter &out, simdjson::ondemand::value value) { writeAny(out, value); }

JsonValue parseOnDemand(const char *data, size_t size) {
  // Read inside an array of its own: the on-demand reader checks what follows a number at the
  // top level only loosely, and within an array it checks it fully.
  std::string wrapped;
  wrapped.reserve(size + 2);
  wrapped.append(1, '[').append(data, size).append(1, ']');
  const simdjson::padded_string text(wrapped);
  simdjson::ondemand::parser parser;
  if (auto error = parser.allocate(text.size(), kMaxDepth + 1)) fail(error);
  simdjson::ondemand::document document;
  if (auto error = parser.iterate(text).get(document)) fail(error);
  CborWriter out;
  writeAny(out, document);
  const char *rest = nullptr;
  if (document.current_location().get(rest) == simdjson::SUCCESS)
    fail(QLatin1StringView("unexpected text after the value"));
  const JsonArray items = out.finish().toArray();
  if (items.size() != 1) fail(QLatin1StringView("unexpected text after the value"));
  return items.at(0);
}

void refuseByteOrderMark(const char *data, size_t size) {
  // A byte order mark is not JSON; the server never sends one.
  if (size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) fail(QLatin1StringView("unexpected byte order mark"));
}

simdjson::dom::parser &readyParser(size_t size) {
  simdjson::dom::parser &parser = domParser();
  if (parser.max_depth() != kMaxDepth) {
    if (auto error = parser.allocate(std::max<size_t>(size, 1), kMaxDepth)) fail(error);
  }
  return parser;
}

JsonValue writeDocument(simdjson::dom::element root, size_t size) {
  CborWriter out;
  // CBOR is about as long as the JSON text: strings lose their quotes, integers shrink;
  // decimals and container heads grow. The writer grows the buffer when it must.
  out.reserve(qsizetype(size + size / 4 + 64));
  writeElement(out, root);
  return out.finish();
}

JsonValue parseUtf8(const char *data, size_t size) {
  refuseByteOrderMark(data, size);
  simdjson::dom::parser &parser = readyParser(size);
  simdjson::dom::element root;
  const simdjson::error_code error = parser.parse(data, size).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    releaseIfLarge(parser);
    return parseOnDemand(data, size);
  }
  if (error) {
    releaseIfLarge(parser);
    fail(error);
  }
  JsonValue value = writeDocument(root, size);
  releaseIfLarge(parser);
  return value;
}

// `value` with its member `member`, when a non-empty text, read as JSON.
JsonValue withMemberRead(const JsonValue &value, QLatin1StringView member) {
  if (!value.isMap()) return value;
  JsonObject object = value.toMap();
  const JsonValue text = object.value(member);
  if (!text.isString() || text.toString().isEmpty()) return value;
  object.insert(member, parseJson(QStringView(text.toString())));
  return object;
}

JsonValue parseUtf8ReadingMember(const char *data, size_t size, QLatin1StringView member) {
  refuseByteOrderMark(data, size);
  simdjson::dom::parser &parser = readyParser(size);
  simdjson::dom::element root;
  if (parser.parse(data, size).get(root) != simdjson::SUCCESS || root.type() != simdjson::dom::element_type::OBJECT) {
    // Any other value, an error or numbers the DOM reader refuses: the usual way.
    releaseIfLarge(parser);
    return withMemberRead(parseUtf8(data, size), member);
  }
  // The member's text (the last of repeated names, as in any object), copied out before the
  // parser reads it; the object is written with that text left empty, and the text's value put
  // in its place.
  const std::string_view name(member.data(), size_t(member.size()));
  std::optional<QByteArray> embedded;
  const char *embeddedAt = nullptr;
  struct Member {
    std::string_view key;
    simdjson::dom::element value;
  };
  QVarLengthArray<Member, 32> members;
  for (const simdjson::dom::key_value_pair field : simdjson::dom::object(root)) {
    members.append(Member{field.key, field.value});
    if (field.key != name) continue;
    embedded.reset();
    embeddedAt = nullptr;
    if (field.value.type() != simdjson::dom::element_type::STRING) continue;
    const std::string_view text(field.value);
    if (text.empty()) continue;
    embedded = QByteArray(text.data(), qsizetype(text.size()));
    embeddedAt = text.data();
  }
  JsonValue outer;
  {
    CborWriter out;
    writeMembers(out, members, [&](simdjson::dom::element value) {
      if (embeddedAt && value.type() == simdjson::dom::element_type::STRING &&
          std::string_view(value).data() == embeddedAt)
        out.text(std::string_view(""));  // not {}: its null data is no place to copy from
      else
        writeElement(out, value);
    });
    outer = out.finish();
  }
  releaseIfLarge(parser);
  if (!embedded) return outer;
  JsonObject object = outer.toMap();
  object.insert(member, parseUtf8(embedded->constData(), size_t(embedded->size())));
  return object;
}

}  // namespace

JsonValue parseJson(QStringView text, QLatin1StringView member) {
  const QByteArray utf8 = text.toUtf8();
  return parseUtf8ReadingMember(utf8.constData(), size_t(utf8.size()), member);
}

JsonValue parseJson(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  return parseUtf8(utf8.constData(), size_t(utf8.size()));
}

JsonValue parseJson(const QByteArray &utf8) { return parseUtf8(utf8.constData(), size_t(utf8.size())); }

namespace {
[[noreturn]] void failNotObject() {
  throw JsonFormatException(QStringLiteral("The server's answer could not be read: expected a JSON object"));
}

JsonObject requireObject(const JsonValue &value) {
  if (!value.isMap()) failNotObject();
  return value.toMap();
}
}  // namespace

JsonObject parseJsonObject(QStringView text) { return requireObject(parseJson(text)); }

JsonObject parseJsonObject(const QByteArray &utf8) { return requireObject(parseJson(utf8)); }

JsonObject toJsonObject(const QJsonObject &object) { return QCborMap::fromJsonObject(object); }

QJsonObject toQJsonObject(const JsonObject &object) { return object.toJsonObject(); }

QByteArray toJsonText(const JsonValue &value) {
  const QJsonValue json = value.toJsonValue();
  if (json.isObject()) return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
  if (json.isArray()) return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
  return QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

JsonValue json_dom::toValue(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::ARRAY:
    case element_type::OBJECT:
      return writeDocument(element, 64);
    case element_type::INT64:
      return JsonValue(qint64(int64_t(element)));
    case element_type::UINT64:
      return double(uint64_t(element));
    case element_type::DOUBLE:
      return double(element);
    case element_type::STRING: {
      const std::string_view text(element);
      return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case element_type::BOOL:
      return bool(element);
    case element_type::NULL_VALUE:
      break;
  }
  return JsonValue(nullptr);
}

struct JsonDocument::Data {
  ~Data() {
    // The parser's buffers serve the next answer of this thread, unless they are large.
    if (parser && parser->capacity() <= kSpareLimit) spareParser() = std::move(parser);
  }

  static std::unique_ptr<simdjson::dom::parser> &spareParser() {
    thread_local std::unique_ptr<simdjson::dom::parser> parser;
    return parser;
  }

  // Each held document has a parser of its own, which owns the document.
  std::unique_ptr<simdjson::dom::parser> parser;
  JsonDomRef root;
  // The text's length, to size the map form's buffer when one is made.
  size_t size = 0;
  bool dom = false;
  std::optional<JsonObject> map;
};

JsonDocument::JsonDocument() : d_(std::make_shared<Data>()) { d_->map.emplace(); }

JsonDocument JsonDocument::fromObject(JsonObject object) {
  JsonDocument out;
  out.d_->map = std::move(object);
  return out;
}

JsonDocument JsonDocument::parseObject(QStringView text) { return parseObject(text.toUtf8()); }

JsonDocument JsonDocument::parseObject(const QByteArray &utf8) {
  const char *data = utf8.constData();
  const size_t size = size_t(utf8.size());
  refuseByteOrderMark(data, size);
  JsonDocument out;
  const std::shared_ptr<Data> d = out.d_;
  d->map.reset();
  d->parser = std::move(Data::spareParser());
  if (!d->parser) {
    d->parser = std::make_unique<simdjson::dom::parser>(simdjson::SIMDJSON_MAXSIZE_BYTES);
    if (auto error = d->parser->allocate(std::max<size_t>(size, 1), kMaxDepth)) fail(error);
  }
  simdjson::dom::element root;
  const simdjson::error_code error = d->parser->parse(data, size).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    // A number the parser cannot keep: this answer is held as a map only.
    d->map = requireObject(parseOnDemand(data, size));
    return out;
  }
  if (error) fail(error);
  if (!root.is_object()) failNotObject();
  d->dom = true;
  d->root = json_dom::ref(root);
  d->size = size;
  return out;
}

const JsonObject &JsonDocument::toObject() const {
  if (!d_->map) d_->map = writeDocument(json_dom::element(d_->root), d_->size).toMap();
  return *d_->map;
}

const JsonDomRef *JsonDocument::root() const { return d_->dom ? &d_->root : nullptr; }
