// A rounded card (ticket rows, message bubbles, the settings' cards): radius 8, a 1-px
// border in the divider colour, filled with a colour of the current theme when painted.
#pragma once

#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <functional>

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
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, fill_(theme));
    painter.setPen(QPen(theme.border, 1));
    painter.drawPath(path);
  }

 private:
  Fill fill_;
};
