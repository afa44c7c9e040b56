// The line icons of the shared views, drawn from their SVG in one colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// `name` is the file name under ":/icons/" without ".svg" ("search", "close", ...).
QPixmap tintedIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon tintedIconSet(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);

// The square brand icon at `size` logical pixels, scaled from the one decoded copy; views keep
// the result rather than asking for it while they paint.
QPixmap brandIconPixmap(int size, qreal devicePixelRatio = 1.0);
inline constexpr const char *kBrandIconResource = ":/assets/brand/favicon.png";
