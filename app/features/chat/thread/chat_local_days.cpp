#include "features/chat/thread/chat_local_days.h"

#include "features/chat/common/chat_display.h"

#include <QDateTime>
#include <limits>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kJulianDayOfEpoch = 2440588;  // 1970-01-01

// The value of the `count` decimal digits at `text`, or -1 when one is not a digit.
int digits(const QChar *text, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

ChatLocalDays::ChatLocalDays(QTimeZone zone) : zone_(std::move(zone)) {}

std::optional<QDate> ChatLocalDays::groupDay(const ChatMessage *const *messages, qsizetype count) {
  std::optional<Moment> earliest;
  for (qsizetype i = 0; i < count; ++i) {
    const std::optional<Moment> at = read(messages[i]->createdAt);
    if (at && (!earliest || at->msecs < earliest->msecs)) earliest = at;
  }
  if (!earliest) return std::nullopt;
  return earliest->day;
}

std::optional<ChatLocalDays::Moment> ChatLocalDays::read(const std::optional<QString> &timestamp) {
  if (!timestamp) return std::nullopt;
  if (zone_.isValid())
    if (std::optional<Moment> fast = readServerForm(*timestamp)) return fast;
  // Every other form, and the rare edge of the server's form, the general way.
  if (timestamp->trimmed().isEmpty()) return std::nullopt;
  const QDateTime at = chat_display::parseChatTimestamp(*timestamp, zone_);
  if (!at.isValid()) return std::nullopt;
  return Moment{at.toMSecsSinceEpoch(), at.date()};
}

// "yyyy-MM-ddTHH:mm:ss", an optional fraction, then "Z" or "+HH:mm"/"-HH:mm"; none for anything
// else, also for what the general reading might round into the next second.
std::optional<ChatLocalDays::Moment> ChatLocalDays::readServerForm(const QString &text) {
  const qsizetype size = text.size();
  if (size < 20) return std::nullopt;
  const QChar *c = text.constData();
  if (c[4] != u'-' || c[7] != u'-' || (c[10] != u'T' && c[10] != u' ') || c[13] != u':' || c[16] != u':')
    return std::nullopt;
  const int year = digits(c, 4), month = digits(c + 5, 2), day = digits(c + 8, 2);
  const int hour = digits(c + 11, 2), minute = digits(c + 14, 2), second = digits(c + 17, 2);
  if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  const QDate date(year, month, day);
  if (!date.isValid() || !QTime::isValid(hour, minute, second, 0)) return std::nullopt;
  qsizetype at = 19;
  int msec = 0;
  if (c[at] == u'.') {
    const qsizetype begin = ++at;
    while (at < size && c[at].isDigit() && c[at].unicode() < 128) ++at;
    const qsizetype length = at - begin;
    if (length == 0) return std::nullopt;
    // Milliseconds, cut: rounding could only add one, which never leaves the second, unless
    // the fraction is so near to one that it rounds up into the next.
    for (qsizetype k = 0; k < 3; ++k) msec = msec * 10 + (k < length ? c[begin + k].unicode() - u'0' : 0);
    if (length > 3 && msec == 999) return std::nullopt;
  }
  int offset = 0;
  if (at + 1 == size && c[at] == u'Z') {
    offset = 0;
  } else if (at + 6 == size && (c[at] == u'+' || c[at] == u'-') && c[at + 3] == u':') {
    const int hours = digits(c + at + 1, 2), minutes = digits(c + at + 4, 2);
    if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) return std::nullopt;
    offset = (hours * 60 + minutes) * 60 * (c[at] == u'-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const qint64 secs =
      (date.toJulianDay() - kJulianDayOfEpoch) * kSecondsPerDay + hour * 3600 + minute * 60 + second - offset;
  const qint64 local = secs + offsetAt(secs);
  return Moment{secs * 1000 + msec, QDate::fromJulianDay(floorDiv(local, kSecondsPerDay) + kJulianDayOfEpoch)};
}

int ChatLocalDays::offsetAt(qint64 secs) {
  if (secs >= from_ && secs < to_) return offset_;
  const QDateTime at = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
  offset_ = zone_.offsetFromUtc(at);
  from_ = std::numeric_limits<qint64>::min();
  to_ = std::numeric_limits<qint64>::max();
  if (zone_.hasTransitions()) {
    // The offset holds from the last transition up to this second until the next one.
    if (const QTimeZone::OffsetData next = zone_.nextTransition(at); next.atUtc.isValid())
      to_ = next.atUtc.toSecsSinceEpoch();
    if (const QTimeZone::OffsetData previous = zone_.previousTransition(at.addSecs(1)); previous.atUtc.isValid())
      from_ = previous.atUtc.toSecsSinceEpoch();
  }
  return offset_;
}
