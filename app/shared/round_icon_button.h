// The borderless 44-pixel button of screen headers (back, refresh, add) showing one icon of the
// shared set that follows the theme.
#pragma once

#include "shared/icons.h"

class QToolButton;

QToolButton *roundIconButton(const QString &icon, int iconSize = 22, IconColour colour = icon_colour::ink);
