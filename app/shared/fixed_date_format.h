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

// A server timestamp in local time: ISO 8601 with "T" or a blank before the time (or a date
// alone), an offset or "Z", or none for local time. Invalid when the text is none of these.
QDateTime serverTimeToLocal(const QString &text);
// The text as "d MMM yyyy" or "d MMM yyyy, HH:mm" in local time; unchanged when it does not parse.
QString fixedDateOrText(const QString &text, FixedDatePattern pattern);
