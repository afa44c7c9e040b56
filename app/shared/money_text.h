// Money as the program writes it: whole cents read from a server value and written as euros
// with exactly two decimals, in whole-number arithmetic so that no amount is ever off by the
// rounding of a division.
#pragma once

#include "core/net/json.h"

#include <QString>
#include <optional>

// The value's text form read as a whole number; none for anything else (12.5, "1500.0", text).
std::optional<qint64> jsonWholeNumber(const JsonValue &value);
// 123456 -> "1234.56 EUR", -250 -> "-2.50 EUR"; no thousands separators.
QString moneyText(qint64 cents);
