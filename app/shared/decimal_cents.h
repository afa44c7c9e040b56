// Decimal texts read into whole cents exactly: the arithmetic works on the typed digits, never on
// a binary floating-point value, so 1.005 is 101 cents and not 100. Halves round away from zero.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace decimal_cents {

// digits × 10^-scale in cents (a sign in front when negative), the dropped digits rounded half
// away from zero; none when the result is beyond the 64-bit range. digits holds only 0-9.
std::optional<qint64> fromDigits(bool negative, const QString &digits, qint64 scale);

// A typed amount: blanks around it, an optional sign, digits and at most one point with digits
// ("12", "12.5", ".5", "12."). Anything else (a second point, an exponent, "NaN", "Infinity", a
// separator) and an amount beyond the 64-bit range of cents give none.
std::optional<qint64> parse(const QString &text);

}  // namespace decimal_cents
