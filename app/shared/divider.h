// The thin plain line between two parts of a screen, in the palette's divider ink.
#pragma once

#include <QFrame>

QFrame *divider(Qt::Orientation orientation);
