// How the posting dialogs read and write their values: number fields, the date-times of a
// post as stored (no time-zone conversion) and the texts shown for them.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QTime>
#include <optional>

namespace post_form {

// A finite decimal number in dot notation (sign and exponent allowed), blanks around ignored;
// a comma is no decimal separator.
std::optional<double> parseNumber(const QString &text);
// A text that is neither blank nor a number: publishing stops instead of sending a wrong figure.
bool isUnreadableNumber(const QString &text);
// The shortest text that reads back as `value`; an integral value keeps one decimal ("12000.0").
QString shortestDecimal(double value);
// The text of a draft member: texts as they are, numbers in decimal, absent or null empty.
QString draftText(const QJsonValue &value);
// An identifier of a draft member read from its text form; none when absent or unreadable.
std::optional<qint64> draftId(const QJsonValue &value);

// A stored date or date-time ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", ISO 8601 with "T", with or
// without zone): the date and the hour and minute as written, or of its UTC reading when it
// names a zone or offset; none when it does not parse.
std::optional<QDateTime> parseStoredDateTime(const QString &text);

// "yyyy-MM-dd HH:mm:ss" with seconds 00.
QString dateTimePayload(QDate date, QTime time);
// "d MMM yyyy, HH:mm", the cards' fixed pattern with English month names in every language.
QString dateTimeLabel(QDate date, QTime time);
// "d MMM yyyy", the same way.
QString dateLabel(QDate date);

}  // namespace post_form
