/*
 * Turns a frame into something that can be pressed with the mouse or the keyboard: a left release
 * inside the card and an unmodified Return, Enter or Space all end in press(). Unmodified Down and
 * Up move the focus to the sibling that neighbour() picks by its position on the screen. A focus
 * change repaints the card, and focus that did not come from the mouse also scrolls it into view.
 */
#include "shared/pressable_card.h"

#include "shared/accessible_parts.h"
#include "shared/press_burst.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

bool isActivationKey(const QKeyEvent *event) {
  // Qt sets the keypad modifier for the keypad's Enter, so it is masked out before the test for
  // modifiers.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  if (modifiers != Qt::NoModifier) return false;
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

}  // namespace

PressableCard::PressableCard(QWidget *parent) : QFrame(parent) {
  installAccessibleParts();
  // Reached by Tab and the arrows; a click does not leave a focus ring behind.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void PressableCard::mouseReleaseEvent(QMouseEvent *event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

void PressableCard::keyPressEvent(QKeyEvent *event) {
  if (isActivationKey(event)) {
    // A held key opens the card once (press_burst.h).
    if (press_burst::keyActs(event)) press();
    return;
  }
  const bool plain = (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
    if (PressableCard *next = neighbour(event->key() == Qt::Key_Down))
      next->setFocus(event->key() == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Consumed even when there is no neighbour, so the key does not go on to a parent such as a
    // scroll area.
    return;
  }
  QFrame::keyPressEvent(event);
}

void PressableCard::focusInEvent(QFocusEvent *event) {
  QFrame::focusInEvent(event);
  if (event->reason() != Qt::MouseFocusReason)
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
      if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
        scroll->ensureWidgetVisible(this, 0, 8);
        break;
      }
  update();
}

void PressableCard::focusOutEvent(QFocusEvent *event) {
  QFrame::focusOutEvent(event);
  update();
}

PressableCard *PressableCard::neighbour(bool below) const {
  if (!parentWidget()) return nullptr;
  PressableCard *best = nullptr;
  const int y = geometry().center().y();
  for (PressableCard *card : parentWidget()->findChildren<PressableCard *>(Qt::FindDirectChildrenOnly)) {
    if (card == this || !card->isVisible() || !card->isEnabled()) continue;
    const int other = card->geometry().center().y();
    // Cards level with this one are skipped too. With centres at 20, 60 and 100 and this card at
    // 60, below leaves 100 and above leaves 20.
    if (below ? other <= y : other >= y) continue;
    if (!best || (below ? other < best->geometry().center().y() : other > best->geometry().center().y())) best = card;
  }
  return best;
}
