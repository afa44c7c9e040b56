#include "features/advertisements/advertising_format.h"

#include "core/records/json_read.h"
#include "shared/decimal_cents.h"
#include "shared/long_text.h"
#include "shared/money_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace advertising {

qint64 cents(const JsonObject &record, QLatin1StringView key) { return jsonWholeNumber(record.value(key)).value_or(0); }

QString date(const QDateTime &localTime) {
  if (!localTime.isValid()) return {};
  return QLocale::c().toString(localTime, QStringLiteral("d MMM yyyy"));
}

QString date(const QString &text) {
  QString iso = text.trimmed();
  // The server may separate date and time with a blank, as ISO 8601 allows.
  if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
  QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!time.isValid()) {
    const QDate day = QDate::fromString(iso, Qt::ISODate);
    if (day.isValid()) time = day.startOfDay();
  }
  if (!time.isValid()) return {};
  return date(time.toLocalTime());
}

QString humanize(const QString &value) {
  // A longer value the server sends shows its beginning, on one line, wherever it is shown.
  QStringList pieces = long_text::lineOf(value, long_text::kEntryChars).split(QLatin1Char('_'));
  for (QString &piece : pieces)
    if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
  return pieces.join(QLatin1Char(' '));
}

QString statusIcon(const QString &status) {
  if (status == QLatin1StringView("active") || status == QLatin1StringView("approved"))
    return QStringLiteral("campaign");
  if (status == QLatin1StringView("paused")) return QStringLiteral("pause_circle");
  if (status == QLatin1StringView("rejected")) return QStringLiteral("block");
  if (status == QLatin1StringView("completed")) return QStringLiteral("check_circle");
  if (status == QLatin1StringView("pending_payment")) return QStringLiteral("payments");
  if (status == QLatin1StringView("pending_review")) return QStringLiteral("checklist");
  return QStringLiteral("campaign_outlined");
}

bool isReserving(const QString &status) {
  return status == QLatin1StringView("pending_review") || status == QLatin1StringView("approved") ||
         status == QLatin1StringView("active") || status == QLatin1StringView("paused");
}

std::optional<qint64> campaignId(const JsonObject &campaign) {
  return jsonWholeNumber(campaign.value(QLatin1StringView("id")));
}

QString text(const JsonObject &record, QLatin1StringView key, const QString &fallback) {
  const JsonValue value = record.value(key);
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

Budget readBudget(const QString &typed) {
  static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
  const QString text = typed.trimmed();
  const QRegularExpressionMatch match = decimal.match(text);
  if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty())) return {};
  // Beyond the range of a double the amount is no finite number, as elsewhere in the program.
  bool finite = false;
  const double approximate = text.toDouble(&finite);
  if (!finite || !std::isfinite(approximate)) return {};

  const bool negative = match.captured(1) == QLatin1StringView("-");
  const QString fraction = match.captured(3);
  const QString digits = match.captured(2) + fraction;
  // The value is digits × 10^-scale; the exponent's range is bounded by the finite check.
  const qint64 scale = qint64(fraction.size()) - match.captured(4).toLongLong();

  Budget budget;
  // Whole euros: the digits in front of the point.
  const qint64 wholeDigits = qint64(digits.size()) - scale;
  const QString euros = wholeDigits > 0 ? digits.left(qMin<qint64>(wholeDigits, digits.size())) : QString();
  budget.atLeastOneEuro = !negative && euros.contains(QRegularExpression(QStringLiteral("[1-9]")));
  // A budget beyond the range of cents is the largest one, which no balance covers.
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  budget.cents = decimal_cents::fromDigits(negative, digits, scale).value_or(negative ? -kMax : kMax);
  return budget;
}

QStringList countryCodes(const QString &text) {
  QStringList codes;
  for (const QString &piece : text.split(QLatin1Char(','))) {
    const QString code = piece.trimmed().toUpper();
    if (code.size() == 2) codes.append(code);
  }
  return codes;
}

QString wireDateTime(const QDateTime &localTime) {
  return QLocale::c().toString(localTime.toLocalTime(), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace advertising
