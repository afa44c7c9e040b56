/*
 * Decides when a focus ring shows and draws it. The keyboard state is kept in the window's
 * WA_KeyboardFocusChange attribute, which keyboardUsed() sets and shows() reads. The paint
 * functions differ only in the ink and in the signed offset they hand to drawRing().
 */
#include "shared/focus_ring.h"

#include "theme/theme.h"

#include <QPainter>
#include <QWidget>

namespace {

constexpr qreal kRingWidth = 2;
constexpr qreal kRingDistance = 2;

// The ring `by` pixels outside the outline (inside where negative), its corners following.
void drawRing(QPainter &painter, const QRectF &rect, qreal radius, const QColor &ink, qreal by) {
  // An inside ring can be offset by more than the radius: 2 - 3 gives 0, not -1.
  const qreal corner = std::max<qreal>(0, radius + by);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, kRingWidth));
  painter.drawRoundedRect(rect.adjusted(-by, -by, by, by), corner, corner);
  painter.restore();
}

}  // namespace

bool focus_ring::shows(const QWidget *widget) {
  return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void focus_ring::keyboardUsed(QWidget *widget) {
  if (widget) widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

void focus_ring::paint(QPainter &painter, const QRectF &rect, qreal radius) {
  paint(painter, rect, radius, VemtorTheme::current().scheme.primary);
}

void focus_ring::paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &ink) {
  // The pen is centred on its path, so half its width is added: at 2 + 1 = 3 the ring covers 2 to
  // 4 pixels outside the outline.
  drawRing(painter, rect, radius, ink, kRingDistance + kRingWidth / 2);
}

void focus_ring::paintInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &ink) {
  drawRing(painter, rect, radius, ink, -(kRingDistance + kRingWidth / 2));
}
