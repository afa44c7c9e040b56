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

}  // namespace admin_colors
