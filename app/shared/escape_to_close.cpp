#include "shared/escape_to_close.h"

#include "shared/page_stack.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

EscapeToClose::EscapeToClose(QWidget *child, QWidget *parent) : QWidget(parent), child_(child) {
  setFocusPolicy(Qt::StrongFocus);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

void EscapeToClose::closePageOf(QWidget *widget) {
  PageStack *stack = PageStack::find(widget);
  if (!stack) return;
  QWidget *page = widget;
  while (page && page->parentWidget() != stack) page = page->parentWidget();
  // Only the page in front may go; one underneath waits until it is on top again.
  if (page && page == stack->top()) stack->pop();
}

void EscapeToClose::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    closePageOf(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

void EscapeToClose::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // After the stack that pushed the page has taken the focus for itself.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) setFocus(Qt::OtherFocusReason);
  });
}
