// The texts and colours of the board's post cards, shared with the sponsored banner: the date
// range of a load, post dates as stored (a date with "Z" or an offset is shown in UTC, never in
// local time), numbers, and the highlight colour of a sponsored post with the ink on it.
#pragma once

#include "core/records/exchange_records.h"

#include <QColor>
#include <QString>
#include <optional>

// "16 Dec 2026" for a date or a date-time at midnight, "16 Dec 2026, 08:30" otherwise. The
// value (else the fallback) is trimmed; empty gives none; a text that is no ISO 8601 date or
// date-time gives the fallback.
std::optional<QString> formatFreightDateTime(const std::optional<QString> &value,
                                             const std::optional<QString> &fallback = std::nullopt);
// The pickup, and " to " the delivery when it formats to another text; "-" without a pickup.
QString formatLoadDateRange(const FreightLoad &load);
// The shortest decimal text with at least one decimal place ("24000.0", "13.6"); "-" for none.
QString cardNumberText(const std::optional<double> &value);

// The colour of "#RRGGBB" or "RRGGBB" (any case); anything else gives `primary`.
QColor sponsoredHighlightColor(const std::optional<QString> &text, const QColor &primary);
// Black on colours whose relative luminance (WCAG 2.0) is above 0.5, else white.
QColor onColor(const QColor &color);
// `ink`, moved towards onColor(background) just as far as it takes to be read on `background`
// (a WCAG 2.0 contrast of 4.5): a dark highlight colour on a dark surface turns light.
QColor readableOn(const QColor &ink, const QColor &background);
