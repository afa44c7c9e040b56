// The text form of a JSON value as the lenient readers use it: texts as they are, integers in
// decimal, decimals with their fraction (120.0 stays "120.0"), literals by name.
#pragma once

#include "core/json.h"

#include <QString>
#include <optional>

QString jsonTextForm(const JsonValue &value);
// The text form read as a whole decimal number; none for anything else (1.5, "12a", absent).
std::optional<qint64> jsonWholeNumber(const JsonValue &value);
