// The keyboard focus of painted views: the ring drawn around the focused part, in the theme's
// primary colour at a small distance so that it shows on filled buttons as well as on the card
// or bubble behind it, in light and in dark. Painted views draw it only while the keyboard is
// in use, as Qt's own controls do.
#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace focus_ring {

// Whether `widget` has the focus and the window's last focus move came from the keyboard.
bool shows(const QWidget *widget);
// A key of the view moved its focus: the ring shows from now on, even after a click gave the focus.
void keyboardUsed(QWidget *widget);
// Draws the ring around `rect` (the part's own outline, `radius` its corner radius).
void paint(QPainter &painter, const QRectF &rect, qreal radius);

}  // namespace focus_ring
