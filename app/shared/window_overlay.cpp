#include "shared/window_overlay.h"

#include <QApplication>
#include <QEvent>

WindowOverlay::WindowOverlay(QWidget *context) : QWidget(context->window()) {
  parentWidget()->installEventFilter(this);
  setGeometry(parentWidget()->rect());
  raise();
}

void WindowOverlay::raiseToTop() { raise(); }

bool WindowOverlay::moveFocusWithin(QWidget *box, bool next) {
  QWidget *from = QApplication::focusWidget();
  if (!from || !box->isAncestorOf(from)) from = box;
  QWidget *w = from;
  do {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w != from && box->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisibleTo(box)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  } while (w != from);
  return true;
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    windowResized();
  }
  return QWidget::eventFilter(watched, event);
}
