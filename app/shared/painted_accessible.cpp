/*
 * Keeps the accessible children of painted views and supplies the row search, geometry and state
 * helpers that their interfaces share. Children are stored as ids under their item's key, and each
 * use looks the interface up again through QAccessible.
 */
#include "shared/painted_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QList>
#include <QWidget>

PaintedAccessibleChildren::~PaintedAccessibleChildren() {
  for (const QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *PaintedAccessibleChildren::child(const QString &key, int live,
                                                       const std::function<QAccessibleInterface *()> &make) {
  // An id whose interface has been deleted yields null here; the code then makes a new child and
  // overwrites the old id.
  if (const auto it = ids_.constFind(key); it != ids_.constEnd())
    if (QAccessibleInterface *kept = QAccessible::accessibleInterface(*it)) return kept;
  // The slack keeps the sweep from running for each new child: with 10 live items it starts once
  // more than 84 ids are kept.
  if (ids_.size() > 2 * live + 64) {
    // Items that went away (a chat switch, a new board) leave their children behind.
    for (auto it = ids_.begin(); it != ids_.end();) {
      QAccessibleInterface *iface = QAccessible::accessibleInterface(*it);
      if (iface && iface->isValid()) {
        ++it;
        continue;
      }
      if (iface) QAccessible::deleteAccessibleInterface(*it);
      it = ids_.erase(it);
    }
  }
  QAccessibleInterface *made = make();
  if (!made) return nullptr;
  // Registering hands the interface to Qt's accessibility cache, which is why the destructor
  // deletes by id and not by pointer.
  ids_.insert(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

void painted_accessible::installFactory(QAccessible::InterfaceFactory factory) {
  static QList<QAccessible::InterfaceFactory> installed;
  if (installed.contains(factory)) return;
  installed.append(factory);
  QAccessible::installFactory(factory);
}

int painted_accessible::findNear(int count, int near, const std::function<bool(int)> &matches) {
  // The clamp allows a remembered row that now lies past the end. With no items the loop does not
  // run and the result is -1.
  const int from = std::clamp(near, 0, std::max(0, count - 1));
  for (int d = 0; d < count; ++d) {
    // With 5 items and a start at 3, the order is 3, 4, 2, 1, 0.
    if (from + d < count && matches(from + d)) return from + d;
    if (d > 0 && from - d >= 0 && matches(from - d)) return from - d;
  }
  return -1;
}

void painted_accessible::announceFocus(QWidget *view, int index) {
  if (!view || index < 0 || !QAccessible::isActive()) return;
  QAccessibleEvent event(view, QAccessible::Focus);
  event.setChild(index);
  QAccessible::updateAccessibility(&event);
}

QRect painted_accessible::screenRect(const QWidget *widget, const QRect &local) {
  if (!widget || local.isNull()) return {};
  return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State painted_accessible::cardState(const QAbstractItemView *view, int row, const QRect &rect) {
  QAccessible::State s;
  if (row < 0) {
    s.invalid = true;
    return s;
  }
  s.focusable = true;
  s.focused = view->hasFocus() && view->currentIndex().row() == row;
  // `rect` must be in viewport coordinates for this test.
  s.offscreen = !rect.intersects(view->viewport()->rect());
  return s;
}

int painted_accessible::rowAt(const QAbstractItemView *view, int x, int y) {
  // indexAt() expects viewport coordinates, so the screen point is mapped through the viewport and
  // not the view, whose frame or headers would shift it.
  const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
  return index.isValid() ? index.row() : -1;
}
