#include "shared/window_overlay.h"

#include "shared/press_burst.h"
#include "shared/step_controls.h"

#include <QApplication>
#include <QEvent>

WindowOverlay::WindowOverlay(QWidget *context) : QWidget(context->window()) {
  noteOpener();
  parentWidget()->installEventFilter(this);
  setGeometry(parentWidget()->rect());
  raise();
}

void WindowOverlay::noteOpener() {
  QWidget *focus = window()->focusWidget();
  if (focus != this && !isAncestorOf(focus)) opener_ = focus;
}

void WindowOverlay::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Before Qt hands the keyboard of the hidden layer to the next control of the chain. A control
  // busy with what the layer began takes it, shown busy.
  QWidget *focus = window()->focusWidget();
  if (!focus || (focus != this && !isAncestorOf(focus))) return;
  // Closing the layer ends what the burst of presses that closed it began: the rest of the burst
  // must not reach the control the keyboard goes back to (and open the layer again).
  press_burst::spend();
  if (opener_ && opener_->isVisible() && takeKeyboardWhileBusy(opener_)) opener_->setFocus(Qt::OtherFocusReason);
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
