// The line icons of the shared views, drawn from their SVG in one colour. Tinted pixmaps come
// from one bounded cache (keyed by name, size, colour and device pixel ratio), so asking again,
// also while painting, renders nothing.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>

// `name` is the file name under ":/icons/" without ".svg" ("search", "close", ...).
QPixmap tintedIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon tintedIconSet(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);

// A colour read when the icon is drawn, usually one of the current theme's.
using IconColour = std::function<QColor()>;

// An icon that follows the theme: it reads `colour` each time it is drawn, so a button showing
// it takes the new theme's colour with its next paint and nobody re-tints it by hand.
QIcon themedIcon(const QString &name, int size, IconColour colour);

struct ColorScheme;

// The colours of the theme that icons take.
namespace icon_colour {
QColor ink();
QColor muted();
QColor primary();
QColor onPrimary();
// A role of the current theme's colour scheme: `icon_colour::role(&ColorScheme::onSurface)`.
IconColour role(QColor ColorScheme::*member);
}  // namespace icon_colour

// The square brand icon at `size` logical pixels, drawn from its vector source once per size.
QPixmap brandIconPixmap(int size, qreal devicePixelRatio = 1.0);
