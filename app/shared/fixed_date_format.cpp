#include "shared/fixed_date_format.h"

#include <QLocale>

QString formatFixedDate(const QDate &date, const QTime &time, FixedDatePattern pattern) {
  // The C locale spells months the English way ("Dec") whatever the interface language.
  const QLocale c = QLocale::c();
  if (pattern == FixedDatePattern::day) return c.toString(date, QStringLiteral("d MMM yyyy"));
  return c.toString(QDateTime(date, time, Qt::UTC), QStringLiteral("d MMM yyyy, HH:mm"));
}

QString formatFixedDate(const QDate &date) { return formatFixedDate(date, QTime(0, 0), FixedDatePattern::day); }
