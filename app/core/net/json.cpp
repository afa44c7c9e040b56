#include "core/net/json.h"

#include "core/errors.h"

#include <QCborStreamReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVarLengthArray>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <QtEndian>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// The character of a one-letter escape after a backslash, or 0 when the letter is not one.
char16_t simpleEscape(char16_t letter) {
  switch (letter) {
    case '"': return u'"';
    case '\\': return u'\\';
    case '/': return u'/';
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    default: return 0;
  }
}

constexpr int kMaxDepth = 512;

// The reference reader: builds the values member by member. Slow, but it defines the behaviour
// (and every error message) that the fast reader below must reproduce; the fast reader hands
// every case it does not take on itself over to this one.
class Parser {
 public:
  explicit Parser(QStringView text) : s_(text) {}

  JsonValue document() {
    skipSpace();
    JsonValue value = parseValue(0);
    skipSpace();
    if (pos_ != s_.size()) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const char *what) const {
    throw JsonFormatException(
        QStringLiteral("The server's answer could not be read: %1 at offset %2").arg(QLatin1String(what)).arg(pos_));
  }

  void skipSpace() {
    while (pos_ < s_.size()) {
      const char16_t c = s_[pos_].unicode();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool consume(QLatin1StringView word) {
    if (s_.mid(pos_).startsWith(word)) {
      pos_ += word.size();
      return true;
    }
    return false;
  }

  JsonValue parseValue(int depth) {
    if (depth > kMaxDepth) fail("nesting too deep");
    if (pos_ >= s_.size()) fail("unexpected end of text");
    const char16_t c = s_[pos_].unicode();
    switch (c) {
      case '{':
        return parseObject(depth);
      case '[':
        return parseArray(depth);
      case '"':
        return parseString();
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

  int hex4() {
    if (pos_ + 4 > s_.size()) fail("bad escape");
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const char16_t c = s_[pos_++].unicode();
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        fail("bad escape");
    }
    return v;
  }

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
      if (pos_ >= s_.size()) break;
      const char16_t e = s_[pos_++].unicode();
      if (e == 'u')
        out.append(QChar(char16_t(hex4())));
      else if (const char16_t simple = simpleEscape(e))
        out.append(QChar(simple));
      else
        fail("bad escape");
    }
    fail("unterminated text");
  }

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
      const qint64 n = token.toLongLong(&ok);
      if (ok) return JsonValue(n);
    }
    const double d = token.toDouble(&ok);
    if (!ok && !std::isinf(d)) fail("bad number");
    return JsonValue(d);
  }

  QStringView s_;
  qsizetype pos_ = 0;
};

// Thrown inside the fast reader when the text needs the reference reader: any error (so that
// the message and offset are the reference reader's own), a repeated member name, a lone
// surrogate or bytes that are not UTF-8.
struct NeedsReference {};

// The fast reader: one pass over the text that writes the same values as CBOR, decoded by Qt
// in one go. Qt decodes CBOR straight into its containers, which is far cheaper than inserting
// member by member (each insert into a map searches it, each string is a container of its own).
// Char is char (UTF-8 bytes) or char16_t (UTF-16).
template <typename Char>
class CborTranscoder {
  using Unit = std::make_unsigned_t<Char>;

 public:
  CborTranscoder(const Char *text, qsizetype size)
      : p_(reinterpret_cast<const Unit *>(text)), end_(p_ + size), out_(std::exchange(spareBuffer(), QByteArray())) {
    // CBOR is about as long as the JSON text: strings lose their quotes, integers shrink;
    // decimals and container headers grow. The writer grows the buffer when it must.
    out_.resize(size + size / 4 + 64);
  }

  ~CborTranscoder() {
    // The buffer is kept for the next answer: a page of several megabytes would otherwise be
    // mapped, faulted in and handed back to the system on every read, slowing everything that
    // allocates after it.
    if (out_.capacity() <= kSpareBufferLimit && out_.isDetached()) spareBuffer() = std::move(out_);
  }

  CborTranscoder(const CborTranscoder &) = delete;
  CborTranscoder &operator=(const CborTranscoder &) = delete;

  JsonValue run() {
    skipSpace();
    value(0);
    skipSpace();
    if (p_ != end_) throw NeedsReference{};
    out_.truncate(w_);
    QCborParserError error;
    JsonValue result = QCborValue::fromCbor(out_, &error);
    if (error.error != QCborError::NoError) throw NeedsReference{};
    return result;
  }

 private:
  static constexpr qsizetype kSpareBufferLimit = qsizetype(16) << 20;

  static QByteArray &spareBuffer() {
    thread_local QByteArray buffer;
    return buffer;
  }

  // Output --------------------------------------------------------------------------------
  char *reserve(qsizetype n) {
    if (w_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, w_ + n + 64));
    return out_.data() + w_;
  }

  void put(quint8 byte) {
    *reserve(1) = char(byte);
    ++w_;
  }

  // A CBOR head: major type and argument in the shortest form.
  void head(quint8 major, quint64 n) {
    char *o = reserve(9);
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

  // A container head whose length is filled in when the container closes: always the 8-byte
  // form, which CBOR readers accept, so Qt can size the container from it.
  qsizetype openContainer(quint8 major) {
    const qsizetype at = w_;
    char *o = reserve(9);
    o[0] = char((major << 5) | 27);
    w_ += 9;
    return at;
  }

  void closeContainer(qsizetype at, quint64 count) { qToBigEndian(count, out_.data() + at + 1); }

  // Input ---------------------------------------------------------------------------------
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(const char *word, qsizetype n) {
    if (end_ - p_ < n) return false;
    for (qsizetype i = 0; i < n; ++i)
      if (p_[i] != Unit(word[i])) return false;
    p_ += n;
    return true;
  }

  void value(int depth) {
    if (depth > kMaxDepth || p_ == end_) throw NeedsReference{};
    switch (*p_) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string(nullptr);
      case 't':
        if (!literal("true", 4)) break;
        return put(0xf5);
      case 'f':
        if (!literal("false", 5)) break;
        return put(0xf4);
      case 'n':
        if (!literal("null", 4)) break;
        return put(0xf6);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
    }
    throw NeedsReference{};
  }

  void object(int depth) {
    ++p_;
    const qsizetype at = openContainer(5);
    const qsizetype firstKey = keys_.size();
    quint64 seen = 0;  // one bit per key hash: most objects need no key comparison at all
    quint64 count = 0;
    skipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      closeContainer(at, 0);
      return;
    }
    while (true) {
      skipSpace();
      if (p_ == end_ || *p_ != '"') throw NeedsReference{};
      Key key;
      string(&key);
      // A repeated name keeps the first name's place with the last value: rare enough to
      // leave to the reference reader.
      const quint64 bit = quint64(1) << (key.hash & 63);
      if (seen & bit) {
        for (qsizetype i = firstKey; i < keys_.size(); ++i) {
          const Key &other = keys_[i];
          if (other.hash == key.hash && other.size == key.size &&
              memcmp(out_.constData() + other.at, out_.constData() + key.at, size_t(key.size)) == 0)
            throw NeedsReference{};
        }
      }
      seen |= bit;
      keys_.append(key);
      skipSpace();
      if (p_ == end_ || *p_ != ':') throw NeedsReference{};
      ++p_;
      skipSpace();
      value(depth + 1);
      ++count;
      skipSpace();
      if (p_ == end_) throw NeedsReference{};
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        keys_.resize(firstKey);
        closeContainer(at, count);
        return;
      }
      throw NeedsReference{};
    }
  }

  void array(int depth) {
    ++p_;
    const qsizetype at = openContainer(4);
    quint64 count = 0;
    skipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      closeContainer(at, 0);
      return;
    }
    while (true) {
      skipSpace();
      value(depth + 1);
      ++count;
      skipSpace();
      if (p_ == end_) throw NeedsReference{};
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        closeContainer(at, count);
        return;
      }
      throw NeedsReference{};
    }
  }

  struct Key {
    qsizetype at = 0;  // UTF-8 text in out_
    qsizetype size = 0;
    quint32 hash = 0;
  };

  // A string; for a member name, also where its UTF-8 text went and its hash.
  void string(Key *key) {
    ++p_;
    // Fast path: plain ASCII up to the closing quote, copied as it is.
    const Unit *start = p_;
    p_ = plainEnd(p_, end_);
    if (p_ != end_ && *p_ == '"') {
      const qsizetype n = p_ - start;
      head(3, quint64(n));
      char *o = reserve(n);
      if constexpr (sizeof(Char) == 1) {
        memcpy(o, start, size_t(n));
      } else {
        for (qsizetype i = 0; i < n; ++i) o[i] = char(start[i]);
      }
      finishString(key, n);
      ++p_;
      return;
    }
    // Slow path: escapes or non-ASCII text, decoded to UTF-8 in scratch_ first.
    scratch_.resize(0);  // keeps the capacity, unlike clear()
    if constexpr (sizeof(Char) == 1) {
      scratch_.append(reinterpret_cast<const char *>(start), p_ - start);
    } else {
      for (const Unit *q = start; q != p_; ++q) scratch_.append(char(*q));
    }
    char16_t high = 0;  // a high surrogate waiting for its low half
    while (true) {
      if (p_ == end_) throw NeedsReference{};
      const Unit c = *p_;
      if (c == '"') break;
      if (c < 0x20) throw NeedsReference{};
      if (c == '\\') {
        ++p_;
        if (p_ == end_) throw NeedsReference{};
        const Unit e = *p_++;
        char16_t unit = 0;
        if (e == 'u')
          unit = hex4();
        else if (const char16_t simple = simpleEscape(char16_t(e)))
          unit = simple;
        else
          throw NeedsReference{};
        high = pushUnit(high, unit);
        continue;
      }
      if (c < 0x80) {
        if (high) throw NeedsReference{};
        scratch_.append(char(c));
        ++p_;
        continue;
      }
      if constexpr (sizeof(Char) == 1) {
        if (high) throw NeedsReference{};
        const qsizetype n = utf8SequenceLength();
        scratch_.append(reinterpret_cast<const char *>(p_), n);
        p_ += n;
      } else {
        high = pushUnit(high, char16_t(c));
        ++p_;
      }
    }
    if (high) throw NeedsReference{};
    ++p_;  // closing quote
    head(3, quint64(scratch_.size()));
    memcpy(reserve(scratch_.size()), scratch_.constData(), size_t(scratch_.size()));
    finishString(key, scratch_.size());
  }

  // The first unit from `p` on that is a quote, a backslash, a control character or not ASCII.
  static const Unit *plainEnd(const Unit *p, const Unit *end) {
    auto plain = [](Unit c) { return c != '"' && c != '\\' && c >= 0x20 && c < 0x80; };
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
      // Sixteen bytes at a time: as signed bytes, control characters and non-ASCII bytes
      // are both below 0x20.
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i backslash = _mm_set1_epi8('\\');
      const __m128i space = _mm_set1_epi8(0x20);
      while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                          _mm_cmplt_epi8(v, space));
        const int mask = _mm_movemask_epi8(stop);
        if (mask) return p + __builtin_ctz(unsigned(mask));
        p += 16;
      }
    }
#endif
    while (p != end && plain(*p)) ++p;
    return p;
  }

  void finishString(Key *key, qsizetype n) {
    if (key) {
      key->at = w_;
      key->size = n;
      quint32 h = 2166136261u;
      const char *k = out_.constData() + w_;
      for (qsizetype i = 0; i < n; ++i) h = (h ^ quint8(k[i])) * 16777619u;
      key->hash = h;
    }
    w_ += n;
  }

  // Appends one UTF-16 code unit to scratch_ as UTF-8; returns the high surrogate still
  // waiting for its pair. A lone surrogate has no UTF-8 form, so it goes to the reference.
  char16_t pushUnit(char16_t high, char16_t unit) {
    const bool isHigh = unit >= 0xd800 && unit <= 0xdbff;
    const bool isLow = unit >= 0xdc00 && unit <= 0xdfff;
    if (high) {
      if (!isLow) throw NeedsReference{};
      const char32_t cp = 0x10000 + ((char32_t(high) - 0xd800) << 10) + (char32_t(unit) - 0xdc00);
      scratch_.append(char(0xf0 | (cp >> 18)));
      scratch_.append(char(0x80 | ((cp >> 12) & 0x3f)));
      scratch_.append(char(0x80 | ((cp >> 6) & 0x3f)));
      scratch_.append(char(0x80 | (cp & 0x3f)));
      return 0;
    }
    if (isHigh) return unit;
    if (isLow) throw NeedsReference{};
    if (unit < 0x80) {
      scratch_.append(char(unit));
    } else if (unit < 0x800) {
      scratch_.append(char(0xc0 | (unit >> 6)));
      scratch_.append(char(0x80 | (unit & 0x3f)));
    } else {
      scratch_.append(char(0xe0 | (unit >> 12)));
      scratch_.append(char(0x80 | ((unit >> 6) & 0x3f)));
      scratch_.append(char(0x80 | (unit & 0x3f)));
    }
    return 0;
  }

  // The length of the well-formed UTF-8 sequence at p_ (overlong forms, surrogates and code
  // points beyond U+10FFFF are not well-formed); anything else goes to the reference, which
  // reads the text as QString::fromUtf8 does.
  qsizetype utf8SequenceLength() const {
    const qsizetype left = end_ - p_;
    const Unit b0 = p_[0];
    auto cont = [&](qsizetype i, Unit lo = 0x80, Unit hi = 0xbf) { return i < left && p_[i] >= lo && p_[i] <= hi; };
    if (b0 >= 0xc2 && b0 <= 0xdf) {
      if (cont(1)) return 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      const Unit lo = b0 == 0xe0 ? 0xa0 : 0x80;
      const Unit hi = b0 == 0xed ? 0x9f : 0xbf;
      if (cont(1, lo, hi) && cont(2)) return 3;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      const Unit lo = b0 == 0xf0 ? 0x90 : 0x80;
      const Unit hi = b0 == 0xf4 ? 0x8f : 0xbf;
      if (cont(1, lo, hi) && cont(2) && cont(3)) return 4;
    }
    throw NeedsReference{};
  }

  char16_t hex4() {
    if (end_ - p_ < 4) throw NeedsReference{};
    char16_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const Unit c = *p_++;
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        throw NeedsReference{};
    }
    return v;
  }

  void number() {
    const Unit *start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    const Unit *intStart = p_;
    quint64 magnitude = 0;
    bool overflow = false;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
      overflow |= __builtin_mul_overflow(magnitude, 10u, &magnitude);
      overflow |= __builtin_add_overflow(magnitude, quint64(*p_ - '0'), &magnitude);
      ++p_;
    }
    const qsizetype intDigits = p_ - intStart;
    if (intDigits == 0 || (intDigits > 1 && *intStart == '0')) throw NeedsReference{};
    bool integral = true;
    auto digits = [&] {
      const Unit *from = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ - from;
    };
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (digits() == 0) throw NeedsReference{};
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (digits() == 0) throw NeedsReference{};
    }
    if (integral && !overflow) {
      constexpr quint64 kMaxPositive = quint64(std::numeric_limits<qint64>::max());
      if (!negative && magnitude <= kMaxPositive) return head(0, magnitude);
      if (negative && magnitude <= kMaxPositive + 1) {
        if (magnitude == 0) return head(0, 0);  // -0 is the integer 0
        return head(1, magnitude - 1);
      }
    }
    // Decimals, and integers beyond 64 bits, read exactly as the reference reads them.
    const qsizetype n = p_ - start;
    QVarLengthArray<char, 64> token(n);
    for (qsizetype i = 0; i < n; ++i) token[i] = char(start[i]);
    bool ok = false;
    const double d = QByteArray::fromRawData(token.constData(), n).toDouble(&ok);
    if (!ok && !std::isinf(d)) throw NeedsReference{};
    char *o = reserve(9);
    o[0] = char(0xfb);
    qToBigEndian(std::bit_cast<quint64>(d), o + 1);
    w_ += 9;
  }

  const Unit *p_;
  const Unit *end_;
  QByteArray out_;
  qsizetype w_ = 0;
  QByteArray scratch_;
  QVarLengthArray<Key, 64> keys_;  // member names of the objects being read, innermost last
};

template <typename Char>
JsonValue parseFast(const Char *text, qsizetype size) {
  return CborTranscoder<Char>(text, size).run();
}

}  // namespace

JsonValue parseJsonReference(QStringView text) { return Parser(text).document(); }

JsonValue parseJson(QStringView text) {
  try {
    return parseFast(text.utf16(), text.size());
  } catch (const NeedsReference &) {
    return Parser(text).document();
  }
}

JsonValue parseJson(const QByteArray &utf8) {
  try {
    return parseFast(utf8.constData(), utf8.size());
  } catch (const NeedsReference &) {
    return Parser(QString::fromUtf8(utf8)).document();
  }
}

namespace {
JsonObject requireObject(const JsonValue &value) {
  if (!value.isMap())
    throw JsonFormatException(QStringLiteral("The server's answer could not be read: expected a JSON object"));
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
