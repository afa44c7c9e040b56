// The keyboard focus of painted views: the ring drawn around the focused part, in the theme's
// primary colour at a small distance so that it shows on filled buttons as well as on the card
// or bubble behind it, in light and in dark. Painted views draw it only while the keyboard is
// in use, as Qt's own controls do.
#pragma once

#include <QRectF>

class QColor;

class QPainter;
class QWidget;

namespace focus_ring {

// Whether `widget` has the focus and the window's last focus move came from the keyboard.
bool shows(const QWidget *widget);
// A key of the view moved its focus: the ring shows from now on, even after a click gave the focus.
void keyboardUsed(QWidget *widget);
// Draws the ring around `rect` (the part's own outline, `radius` its corner radius), in the
// theme's primary colour or in `ink` on a surface of that colour.
void paint(QPainter &painter, const QRectF &rect, qreal radius);
void paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &ink);
// Draws the ring of a filled part inside its edge, with a strip of the fill left on either side,
// in `ink` (the colour of the part's label): a ring in the fill's own colour would not show.
void paintInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &ink);

}  // namespace focus_ring
