#include "shared/window_overlay.h"

#include <QEvent>

WindowOverlay::WindowOverlay(QWidget *context) : QWidget(context->window()) {
  parentWidget()->installEventFilter(this);
  setGeometry(parentWidget()->rect());
  raise();
}

void WindowOverlay::raiseToTop() { raise(); }

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    windowResized();
  }
  return QWidget::eventFilter(watched, event);
}
