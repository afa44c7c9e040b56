/*
 * Converts between the text of the posting forms, the members of a stored draft and the date-times
 * of a post. Numbers are read and written in the C notation, so the interface language has no
 * influence on them. Date-times keep the clock reading they were stored with; a value that names a
 * zone is first brought to UTC.
 */
#include "features/exchange/post_form_values.h"

#include "shared/fixed_date_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace post_form {

std::optional<double> parseNumber(const QString &text) {
  // The pattern settles the notation before Qt converts: "5.", ".5" and "1e3" pass, "1,5" and
  // "nan" do not.
  static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  const QString trimmed = text.trimmed();
  if (!number.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(trimmed, &ok);
  // "1e999" fits the pattern but exceeds a double, so it is refused here.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool isUnreadableNumber(const QString &text) { return !text.trimmed().isEmpty() && !parseNumber(text); }

QString shortestDecimal(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
    text += QStringLiteral(".0");
  return text;
}

QString draftText(const QJsonValue &value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Double: {
      // The limit keeps the cast within qint64 and whole doubles exact.
      const double d = value.toDouble();
      // Whole numbers as JSON integers are written without a fraction, as the draft holds them.
      if (std::trunc(d) == d && std::abs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return {};
  }
}

std::optional<qint64> draftId(const QJsonValue &value) {
  bool ok = false;
  const qint64 id = draftText(value).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

std::optional<QDateTime> parseStoredDateTime(const QString &text) {
  QString iso = text.trimmed();
  const qsizetype blank = iso.indexOf(QLatin1Char(' '));
  if (blank >= 0) iso[blank] = QLatin1Char('T');
  // Ten characters can only be a bare date, which becomes midnight.
  if (iso.size() == 10) {
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(0, 0));
  }
  QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  // A value with a zone is read in UTC; one without stays as written.
  if (parsed.timeSpec() != Qt::LocalTime) parsed = parsed.toUTC();
  return parsed;
}

QString dateTimePayload(QDate date, QTime time) {
  // UTC has no daylight-saving gap, so the chosen hour is written unchanged.
  return QDateTime(date, QTime(time.hour(), time.minute()), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The cards' one fixed pattern, whatever the interface language.
QString dateTimeLabel(QDate date, QTime time) {
  return formatFixedDate(date, QTime(time.hour(), time.minute()), FixedDatePattern::dayAndTime);
}

QString dateLabel(QDate date) { return formatFixedDate(date); }

}  // namespace post_form
