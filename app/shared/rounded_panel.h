// A rounded card (ticket rows, message bubbles, the settings' cards): radius 8, a 1-px
// border in the divider colour, filled with a colour of the current theme when painted.
#pragma once

#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <functional>

// Paints the card over `rect`: `fill`, then `overlay` (a pressed or hovered tint, when valid),
// then the border.
inline void paintRoundedCard(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &overlay = {}) {
  const VemtorTheme &theme = VemtorTheme::current();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(path, fill);
  if (overlay.isValid()) painter.fillPath(path, overlay);
  painter.setPen(QPen(theme.border, 1));
  painter.drawPath(path);
}

class RoundedPanel : public QWidget {
 public:
  using Fill = std::function<QColor(const VemtorTheme &)>;
  explicit RoundedPanel(Fill fill, QWidget *parent = nullptr) : QWidget(parent), fill_(std::move(fill)) {}
  void setFill(Fill fill) {
    fill_ = std::move(fill);
    update();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    paintRoundedCard(painter, rect(), fill_(VemtorTheme::current()));
  }

 private:
  Fill fill_;
};
