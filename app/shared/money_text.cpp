/*
 * Reads whole numbers from JSON values and formats cents as euro text, with integer arithmetic
 * throughout.
 */
#include "shared/money_text.h"

#include "core/records/json_read.h"

std::optional<qint64> jsonWholeNumber(const JsonValue &value) {
  if (json_read::isAbsent(value)) return std::nullopt;
  bool ok = false;
  const qint64 number = json_read::textForm(value).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

QString moneyText(qint64 cents) {
  const bool negative = cents < 0;
  // Negating as unsigned also works for the lowest qint64, whose positive counterpart does not fit
  // in a qint64.
  const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
  return QStringLiteral("%1%2.%3 EUR")
      .arg(negative ? QStringLiteral("-") : QString())
      .arg(magnitude / 100)
      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
