// The sign-in screens' backdrop: a soft diagonal gradient in the theme's brand tones.
#pragma once

#include "theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

inline void paintSignInBackdrop(QWidget *screen) {
  const bool dark = VemtorTheme::current().dark;
  const QRect area = screen->rect();
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, QColor::fromRgba(dark ? 0xFF0B1211 : 0xFFE6F2EE));
  gradient.setColorAt(1, QColor::fromRgba(dark ? 0xFF111715 : 0xFFF3F5F2));
  QPainter(screen).fillRect(area, gradient);
}
