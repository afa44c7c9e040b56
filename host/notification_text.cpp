#include "host/notification_text.h"

namespace {

constexpr QChar kEllipsis(0x2026);

// At most `maxChars` of `text`, never half of a character written with two code units.
QString beginningOf(const QString &text, int maxChars) {
  if (text.size() <= maxChars) return text;
  qsizetype end = maxChars;
  if (text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end) + kEllipsis;
}

}  // namespace

namespace notification_text {

QString titleOf(const QString &text) {
  QString title = beginningOf(text, kTitleChars);
  for (QChar &c : title)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  return title;
}

QString bodyOf(const QString &text) { return beginningOf(text, kBodyChars); }

}  // namespace notification_text
