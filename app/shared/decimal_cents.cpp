/*
 * Turns decimal text into whole cents by moving digits about in a string. parse checks the text's
 * shape and passes the sign, the joined digits and the number of decimals to fromDigits, which
 * shifts, rounds and checks the range. A number is made only at the end, from digits already cut
 * to cents.
 */
#include "shared/decimal_cents.h"

#include <QRegularExpression>
#include <limits>

namespace decimal_cents {

std::optional<qint64> fromDigits(bool negative, const QString &digitText, qint64 scale) {
  QString digits = digitText;
  while (digits.size() > 1 && digits.at(0) == QLatin1Char('0')) digits.remove(0, 1);
  if (digits.isEmpty()) digits = QStringLiteral("0");

  // Cents: digits × 10^(2 - scale), the dropped digits rounded half away from zero.
  const qint64 shift = 2 - scale;
  QString kept;
  bool roundUp = false;
  if (shift >= 0) {
    if (digits == QLatin1StringView("0")) return 0;
    // Twenty digits are already beyond the range; more zeros change nothing.
    kept = digits + QString(qMin<qint64>(shift, 20), QLatin1Char('0'));
  } else {
    const qint64 drop = -shift;
    // Below a tenth of a cent nothing can round up: 0.0009 arrives as 9 with two digits to drop.
    if (drop > digits.size()) {
      kept = QStringLiteral("0");
    } else {
      // The first dropped digit alone decides: 2.345 is 2345 with one to drop, so 234 is kept and
      // the 5 makes it 235.
      kept = digits.left(digits.size() - drop);
      roundUp = digits.at(digits.size() - drop) >= QLatin1Char('5');
    }
  }
  while (kept.size() > 1 && kept.at(0) == QLatin1Char('0')) kept.remove(0, 1);
  if (kept.isEmpty()) kept = QStringLiteral("0");
  // The largest 64-bit value has 19 digits; toLongLong refuses the 19-digit numbers above it.
  if (kept.size() > 19) return std::nullopt;
  bool ok = false;
  qint64 magnitude = kept.toLongLong(&ok);
  if (!ok) return std::nullopt;
  if (roundUp) {
    if (magnitude == std::numeric_limits<qint64>::max()) return std::nullopt;
    ++magnitude;
  }
  // The magnitude is at most the 64-bit maximum, so negating it cannot overflow.
  return negative ? -magnitude : magnitude;
}

std::optional<qint64> parse(const QString &text) {
  static const QRegularExpression decimal(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
  const QRegularExpressionMatch match = decimal.match(text.trimmed());
  // Both parts may be empty in the pattern, so a lone point, a lone sign and blank text are turned
  // away here.
  if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty())) return std::nullopt;
  const QString fraction = match.captured(3);
  return fromDigits(match.captured(1) == QLatin1StringView("-"), match.captured(2) + fraction, fraction.size());
}

}  // namespace decimal_cents
