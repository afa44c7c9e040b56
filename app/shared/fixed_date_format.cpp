/*
 * Formats dates in the fixed patterns and parses server timestamps, falling back to the original
 * text when parsing fails.
 */
#include "shared/fixed_date_format.h"

#include <QLocale>

QString formatFixedDate(const QDate &date, const QTime &time, FixedDatePattern pattern) {
  // The C locale spells months the English way ("Dec") whatever the interface language.
  const QLocale c = QLocale::c();
  if (pattern == FixedDatePattern::day) return c.toString(date, QStringLiteral("d MMM yyyy"));
  // UTC has no daylight-saving gaps, so an hour that local clocks skip is still printed as given.
  return c.toString(QDateTime(date, time, Qt::UTC), QStringLiteral("d MMM yyyy, HH:mm"));
}

QString formatFixedDate(const QDate &date) { return formatFixedDate(date, QTime(0, 0), FixedDatePattern::day); }

QDateTime serverTimeToLocal(const QString &text) {
  QString normalized = text.trimmed();
  // In "2024-12-05 09:30" the blank is at index 10, right after the date; a date alone has ten
  // characters and passes unchanged.
  if (normalized.size() > 10 && normalized[10] == QLatin1Char(' ')) normalized[10] = QLatin1Char('T');
  QDateTime at = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!at.isValid()) return {};
  return at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
}

QString fixedDateOrText(const QString &text, FixedDatePattern pattern) {
  const QDateTime local = serverTimeToLocal(text);
  return local.isValid() ? formatFixedDate(local.date(), local.time(), pattern) : text;
}
