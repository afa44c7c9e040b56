#include "shared/focus_ring.h"

#include "theme/theme.h"

#include <QPainter>
#include <QWidget>

namespace {

constexpr qreal kRingWidth = 2;
constexpr qreal kRingDistance = 2;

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
  const qreal out = kRingDistance + kRingWidth / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, kRingWidth));
  painter.drawRoundedRect(rect.adjusted(-out, -out, out, out), radius + out, radius + out);
  painter.restore();
}

void focus_ring::paintInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &ink) {
  const qreal in = kRingDistance + kRingWidth / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, kRingWidth));
  painter.drawRoundedRect(rect.adjusted(in, in, -in, -in), std::max<qreal>(0, radius - in),
                          std::max<qreal>(0, radius - in));
  painter.restore();
}
