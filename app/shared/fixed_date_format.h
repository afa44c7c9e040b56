// The program's fixed date patterns ("d MMM yyyy" and "d MMM yyyy, HH:mm"). The program never
// sets a formatting locale of its own, so these dates carry English month names in every
// interface language.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

enum class FixedDatePattern { day, dayAndTime };

// The fields are taken as they stand: no conversion between time zones happens here.
QString formatFixedDate(const QDate &date, const QTime &time, FixedDatePattern pattern);
QString formatFixedDate(const QDate &date);
