// Colours typed as hexadecimal text in the console (the sponsored highlight, a plan's card colour).
// They are data the administrator chooses, shown as typed whatever the theme.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace admin_colors {

// Six hexadecimal digits after an optional "#" (blanks around it) as an opaque colour; the
// console's green #0F5F4C for anything else.
QColor hexColor(const QString &text);
// "#" and the six digits upper-cased; none when the text is not six hexadecimal digits after an
// optional "#".
std::optional<QString> normalizedHex(const QString &text);
// "#RRGGBB" in upper case; the opacity is left out.
QString hexString(const QColor &colour);

// A fixed status colour (green "Ok", amber, grey counts) as the current theme draws it: as given
// in the light theme; in the dark one the same hue lightened until it reads at 4.5:1 or more on
// the cards.
QColor readableOnCard(const QColor &colour);
// The contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

}  // namespace admin_colors
