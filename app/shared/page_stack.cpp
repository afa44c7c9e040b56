/*
 * Keeps a list of pages of which the last is visible, hiding the page below on a push and showing
 * it again when the top one goes. A page can leave by pop() or by being deleted elsewhere, and
 * both ways show the new top, emit depthChanged() and hide the layer once the list is empty. The
 * list holds QPointers, so a deleted page reads as null instead of dangling.
 */
#include "shared/page_stack.h"

#include "shared/press_burst.h"

#include <QKeyEvent>

PageStack::PageStack(QWidget *context) : WindowOverlay(context) {
  setObjectName(QStringLiteral("pageStack"));
  setFocusPolicy(Qt::StrongFocus);
}

PageStack::~PageStack() {
  // The pages die with the layer after its own members are gone; they must not call back.
  for (const QPointer<QWidget> &page : pages_)
    if (page) page->disconnect(this);
}

PageStack *PageStack::find(QWidget *context) {
  return context ? context->window()->findChild<PageStack *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PageStack *PageStack::of(QWidget *context) {
  if (PageStack *stack = find(context)) return stack;
  return new PageStack(context);
}

void PageStack::push(QWidget *page) {
  press_burst::spend();
  if (QWidget *below = top()) below->hide();
  page->setParent(this);
  page->setGeometry(rect());
  pages_.append(page);
  // A page deleted by its own close action leaves the stack like a pop.
  connect(page, &QObject::destroyed, this, [this] {
    // QPointers to the page are already null when destroyed() is emitted, so removing the null
    // entries takes it out.
    pages_.removeAll(nullptr);
    if (QWidget *now = top()) now->show();
    Q_EMIT depthChanged(depth());
    if (pages_.isEmpty()) hide();
  });
  page->show();
  raiseToTop();
  noteOpener();
  show();
  setFocus();
  Q_EMIT depthChanged(depth());
}

void PageStack::pop() {
  if (pages_.isEmpty()) return;
  press_burst::spend();
  QPointer<QWidget> page = pages_.takeLast();
  if (page) {
    // Without this, the deferred deletion would run the destroyed() handler from push() and report
    // the depth a second time.
    page->disconnect(this);
    page->deleteLater();
  }
  if (QWidget *now = top()) now->show();
  Q_EMIT depthChanged(depth());
  if (pages_.isEmpty()) hide();
}

void PageStack::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    pop();
    return;
  }
  WindowOverlay::keyPressEvent(event);
}

void PageStack::windowResized() {
  for (const QPointer<QWidget> &page : pages_)
    if (page) page->setGeometry(rect());
}
