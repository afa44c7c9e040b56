/*
 * Clears the keyboard focus when a press lands inside a scope but outside both the focused widget
 * and the registered regions. The scope watches the whole application's events and picks out the
 * presses on itself or its descendants. Regions find their scope by walking up the parents and
 * register themselves; either side may be destroyed first, and each destructor undoes the link.
 */
#include "shared/keyboard_dismiss_scope.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The right and bottom edges are outside, like the pointer hit test of a box.
bool globalBoxContains(const QWidget *w, const QPointF &globalPos) {
  const QPointF topLeft = w->mapToGlobal(QPointF(0, 0));
  // For a widget at x 100 that is 50 wide, 100 is inside and 150 is outside.
  return globalPos.x() >= topLeft.x() && globalPos.y() >= topLeft.y() && globalPos.x() < topLeft.x() + w->width() &&
         globalPos.y() < topLeft.y() + w->height();
}

}  // namespace

KeyboardDismissScope::KeyboardDismissScope(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("keyboardDismissScope"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Presses reach the child first-hand; the scope only watches them and never consumes one.
  qApp->installEventFilter(this);
}

KeyboardDismissScope::~KeyboardDismissScope() {
  qApp->removeEventFilter(this);
  // The regions below are destroyed after this body, together with the other children, when
  // the region list is already gone: they must not reach back to unregister.
  for (const auto &region : std::as_const(regions_))
    if (auto *keep = qobject_cast<KeyboardKeepFocusRegion *>(region.data())) keep->scope_ = nullptr;
  regions_.clear();
}

void KeyboardDismissScope::setChild(QWidget *child) { layout()->addWidget(child); }

void KeyboardDismissScope::registerRegion(QWidget *region) {
  if (region && !regions_.contains(region)) regions_.append(region);
}

void KeyboardDismissScope::unregisterRegion(QWidget *region) { regions_.removeAll(region); }

KeyboardDismissScope *KeyboardDismissScope::maybeOf(const QWidget *widget) {
  // Starts at the parent, so a scope inside another finds the outer one and not itself.
  for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto *scope = qobject_cast<KeyboardDismissScope *>(w)) return scope;
  return nullptr;
}

bool KeyboardDismissScope::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto *target = static_cast<QWidget *>(watched);
    if (target == this || isAncestorOf(target))
      handlePress(target, static_cast<QMouseEvent *>(event)->globalPosition());
  }
  return false;
}

void KeyboardDismissScope::handlePress(QWidget *target, const QPointF &globalPos) {
  QWidget *focused = QApplication::focusWidget();
  if (!focused || !focused->hasFocus() || focused->window() != target->window()) return;
  if (globalBoxContains(focused, globalPos)) return;
  // A plain widget registered as a region leaves a null pointer when it is destroyed, which the
  // loop below would dereference.
  regions_.removeAll(nullptr);
  for (const auto &region : std::as_const(regions_))
    if (region->isVisible() && globalBoxContains(region, globalPos)) return;
  focused->clearFocus();
}

KeyboardKeepFocusRegion::KeyboardKeepFocusRegion(QWidget *child, QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
  attachToScope();
}

KeyboardKeepFocusRegion::~KeyboardKeepFocusRegion() {
  if (scope_) scope_->unregisterRegion(this);
}

bool KeyboardKeepFocusRegion::event(QEvent *event) {
  // At construction the region may not be under a scope yet. A later move of the region itself
  // sends ParentChange, but a move of one of its ancestors does not; Show catches that case.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attachToScope();
  return QWidget::event(event);
}

void KeyboardKeepFocusRegion::attachToScope() {
  KeyboardDismissScope *scope = KeyboardDismissScope::maybeOf(this);
  // Runs at each show, so an unchanged scope ends here. Otherwise the old scope is left before the
  // new one is joined, which keeps a region in one scope at most.
  if (scope == scope_) return;
  if (scope_) scope_->unregisterRegion(this);
  scope_ = scope;
  if (scope_) scope_->registerRegion(this);
}
