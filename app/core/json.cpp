/*
 * Reads JSON text into CBOR values and writes such values back as compact JSON. The parser goes
 * through the text once by recursive descent, with the position as its only changing state: each
 * parse function starts on the first character of its item and leaves the position just past it. A
 * syntax error throws and ends the whole parse, so callers get a complete value or an exception,
 * not a partial one.
 */
#include "core/json.h"

#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Bounds the recursion, so that deeply nested text ends in an exception and not in an exhausted
// stack. The outermost value has depth 0, and a value at depth 513 is refused.
constexpr int kMaxDepth = 512;

class Parser {
public:
  explicit Parser(QStringView text) : s_(text) {}

  JsonValue document() {
    skipSpace();
    JsonValue value = parseValue(0);
    skipSpace();
    // One value must fill the whole text: "{} x" fails here, and so does "truex", whose first four
    // letters were read as a literal.
    if (pos_ != s_.size()) fail("unexpected text after the value");
    return value;
  }

private:
  // Does not return, which is why parse functions may end in a call to it without a return value.
  // The offset counts UTF-16 units of the decoded text, not bytes of the answer.
  [[noreturn]] void fail(const char *what) const {
    throw JsonFormatException(QStringLiteral("The server's answer could not be read: %1 at offset %2")
                                  .arg(QLatin1String(what))
                                  .arg(pos_));
  }

  void skipSpace() {
    while (pos_ < s_.size()) {
      const char16_t c = s_[pos_].unicode();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // Moves on only when the whole word matches; otherwise the position stays, so that the error
  // names the start of the bad word.
  bool consume(QLatin1StringView word) {
    if (s_.mid(pos_).startsWith(word)) {
      pos_ += word.size();
      return true;
    }
    return false;
  }

  JsonValue parseValue(int depth) {
    if (depth > kMaxDepth) fail("nesting too deep");
    // Empty or blank text ends up here, so it is an error and not a null value.
    if (pos_ >= s_.size()) fail("unexpected end of text");
    const char16_t c = s_[pos_].unicode();
    switch (c) {
    case '{': return parseObject(depth);
    case '[': return parseArray(depth);
    case '"': return parseString();
    case 't':
      if (consume(QLatin1StringView("true"))) return JsonValue(true);
      break;
    case 'f':
      if (consume(QLatin1StringView("false"))) return JsonValue(false);
      break;
    case 'n':
      if (consume(QLatin1StringView("null"))) return JsonValue(nullptr);
      break;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return parseNumber();
    }
    fail("unexpected character");
  }

  JsonValue parseObject(int depth) {
    ++pos_;
    JsonObject object;
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == u'}') {
      ++pos_;
      return object;
    }
    while (true) {
      skipSpace();
      // After a comma another name is required, so {"a":1,} is refused. The array loop refuses
      // [1,] in a similar way, because parseValue finds ']' where a value should start.
      if (pos_ >= s_.size() || s_[pos_] != u'"') fail("expected a member name");
      QString key = parseStringText();
      skipSpace();
      if (pos_ >= s_.size() || s_[pos_] != u':') fail("expected ':'");
      ++pos_;
      skipSpace();
      JsonValue value = parseValue(depth + 1);
      // A repeated name keeps its last value, as common JSON readers do.
      object[key] = std::move(value);
      skipSpace();
      if (pos_ >= s_.size()) fail("unexpected end of text");
      if (s_[pos_] == u',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == u'}') {
        ++pos_;
        return object;
      }
      fail("expected ',' or '}'");
    }
  }

  JsonValue parseArray(int depth) {
    ++pos_;
    JsonArray array;
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == u']') {
      ++pos_;
      return array;
    }
    while (true) {
      skipSpace();
      array.append(parseValue(depth + 1));
      skipSpace();
      if (pos_ >= s_.size()) fail("unexpected end of text");
      if (s_[pos_] == u',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == u']') {
        ++pos_;
        return array;
      }
      fail("expected ',' or ']'");
    }
  }

  JsonValue parseString() { return JsonValue(parseStringText()); }

  // Reads exactly four hex digits, shifting the earlier ones left by four bits each time: "00e9"
  // gives 0xE9, which is 233.
  int hex4() {
    if (pos_ + 4 > s_.size()) fail("bad escape");
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const char16_t c = s_[pos_++].unicode();
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else fail("bad escape");
    }
    return v;
  }

  // Expects the position on the opening quote. Text without escapes is copied in one piece; at the
  // first backslash the part read so far is copied and the second loop goes on from there, one
  // character at a time.
  QString parseStringText() {
    ++pos_;  // opening quote
    const qsizetype start = pos_;
    // Fast path: no escapes.
    while (pos_ < s_.size()) {
      const char16_t c = s_[pos_].unicode();
      if (c == '"') {
        QString out = s_.mid(start, pos_ - start).toString();
        ++pos_;
        return out;
      }
      if (c == '\\') break;
      if (c < 0x20) fail("control character in text");
      ++pos_;
    }
    QString out = s_.mid(start, pos_ - start).toString();
    while (pos_ < s_.size()) {
      const char16_t c = s_[pos_].unicode();
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) fail("control character in text");
      if (c != '\\') {
        out.append(QChar(c));
        ++pos_;
        continue;
      }
      ++pos_;
      // Text that ends right after a backslash leaves the loop and is reported as unterminated.
      if (pos_ >= s_.size()) break;
      const char16_t e = s_[pos_++].unicode();
      switch (e) {
      case '"': out.append(u'"'); break;
      case '\\': out.append(u'\\'); break;
      case '/': out.append(u'/'); break;
      case 'b': out.append(u'\b'); break;
      case 'f': out.append(u'\f'); break;
      case 'n': out.append(u'\n'); break;
      case 'r': out.append(u'\r'); break;
      case 't': out.append(u'\t'); break;
      case 'u': out.append(QChar(char16_t(hex4()))); break;
      default: fail("bad escape");
      }
    }
    fail("unterminated text");
  }

  // Checks the number against the JSON grammar before converting it, because the Qt conversions
  // accept more forms. A fraction or an exponent makes it a decimal even if its value is whole:
  // 120 becomes an integer, 120.0 and 12e1 become doubles.
  JsonValue parseNumber() {
    const qsizetype start = pos_;
    bool integral = true;
    if (s_[pos_] == u'-') ++pos_;
    auto digits = [&] {
      const qsizetype from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'9') ++pos_;
      return pos_ - from;
    };
    const qsizetype intStart = pos_;
    const qsizetype intDigits = digits();
    if (intDigits == 0) fail("bad number");
    // Leading zeros are refused: "0" and "-0" pass, "01" does not.
    if (intDigits > 1 && s_[intStart] == u'0') fail("bad number");
    if (pos_ < s_.size() && s_[pos_] == u'.') {
      integral = false;
      ++pos_;
      if (digits() == 0) fail("bad number");
    }
    if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E')) {
      integral = false;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == u'+' || s_[pos_] == u'-')) ++pos_;
      if (digits() == 0) fail("bad number");
    }
    const QByteArray token = s_.mid(start, pos_ - start).toLatin1();
    bool ok = false;
    if (integral) {
      // A whole number too large for 64 bits, such as 9223372036854775808, fails here and is read
      // as a double below, which may lose its last digits.
      const qint64 n = token.toLongLong(&ok);
      if (ok) return JsonValue(n);
    }
    const double d = token.toDouble(&ok);
    // A number beyond the range of a double, such as 1e999, converts to infinity with ok false; it
    // is kept as infinity and not refused.
    if (!ok && !std::isinf(d)) fail("bad number");
    return JsonValue(d);
  }

  QStringView s_;
  qsizetype pos_ = 0;
};

}  // namespace

JsonValue parseJson(QStringView text) { return Parser(text).document(); }

// The parser only views its text. The decoded temporary lives until this statement ends, and the
// parser copies what it keeps, so nothing in the result points into it.
JsonValue parseJson(const QByteArray &utf8) { return parseJson(QString::fromUtf8(utf8)); }

JsonObject parseJsonObject(QStringView text) {
  JsonValue value = parseJson(text);
  if (!value.isMap()) throw JsonFormatException(QStringLiteral("The server's answer could not be read: expected a JSON object"));
  return value.toMap();
}

JsonObject toJsonObject(const QJsonObject &object) { return QCborMap::fromJsonObject(object); }

QJsonObject toQJsonObject(const JsonObject &object) { return object.toJsonObject(); }

QByteArray toJsonText(const JsonValue &value) {
  const QJsonValue json = value.toJsonValue();
  if (json.isObject()) return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
  if (json.isArray()) return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
  // QJsonDocument takes only an object or an array at the top, so a single value is wrapped in an
  // array and the brackets are cut off again: [true] becomes true.
  return QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}
