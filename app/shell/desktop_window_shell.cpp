/*
 * Places the rail and the content side by side with a 1-pixel gap, then paints the ground behind
 * them from the theme's colours. The painting follows the rail's laid-out geometry, so the divider
 * stays in the gap whatever the rail's width. The route frame merely wraps a page in a layout
 * without margins.
 */
#include "shell/desktop_window_shell.h"

#include "shell/desktop_rail.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

QColor DesktopWindowShell::frameColor() {
  return QColor::fromRgba(VemtorTheme::current().dark ? 0xFF0D1311 : 0xFF093D32);
}

QColor DesktopWindowShell::contentColor() {
  return QColor::fromRgba(VemtorTheme::current().dark ? 0xFF111715 : 0xFFF3F5F2);
}

QColor DesktopWindowShell::dividerColor() {
  return VemtorTheme::current().dark ? withOpacity(Qt::white, 0.07) : withOpacity(Qt::black, 0.08);
}

DesktopWindowShell::DesktopWindowShell(QWidget *rail, QWidget *content, QWidget *parent)
    : QWidget(parent), rail_(rail), content_(content) {
  setObjectName(QStringLiteral("desktopWindowShell"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto *railColumn = new QVBoxLayout;
  railColumn->setContentsMargins(0, kTitleBarGap, 0, 0);
  railColumn->addWidget(rail_, 1);
  row->addLayout(railColumn);
  // The divider is painted in the 1-pixel gap.
  row->addSpacing(1);
  row->addWidget(content_, 1);
}

void DesktopWindowShell::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), frameColor());
  // QRect::right() is the last column inside the rail, so 1 is added to reach the gap: a rail 72
  // wide at x = 0 ends at 71 and the divider is at 72.
  const int divider = rail_->geometry().right() + 1;
  painter.fillRect(QRect(divider, 0, 1, height()), frameColor());
  // This colour is translucent, so what shows is a tint of the frame colour beneath it.
  painter.fillRect(QRect(divider, 0, 1, height()), dividerColor());
  painter.fillRect(QRect(divider + 1, 0, width() - divider - 1, height()), contentColor());
}

WindowsDesktopRouteFrame::WindowsDesktopRouteFrame(QWidget *page, QWidget *parent) : QWidget(parent), page_(page) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page_);
}
