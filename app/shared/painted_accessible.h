// Accessibility for views that paint their items (the message thread, the board's cards): the
// view's interface lists the items as children that have no object of their own. A child is
// made when a client first asks for it, kept under the item's stable key (so it stays the same
// object while the item moves), and deleted with the view's interface.
#pragma once

#include <QAccessible>
#include <QHash>
#include <QString>
#include <functional>

class QAccessibleInterface;
class QWidget;

class PaintedAccessibleChildren {
 public:
  PaintedAccessibleChildren() = default;
  ~PaintedAccessibleChildren();
  PaintedAccessibleChildren(const PaintedAccessibleChildren &) = delete;
  PaintedAccessibleChildren &operator=(const PaintedAccessibleChildren &) = delete;

  // The child kept under `key`, made by `make` when there is none yet. Children whose item is
  // gone are deleted once they outnumber the items (`live`) clearly.
  QAccessibleInterface *child(const QString &key, int live, const std::function<QAccessibleInterface *()> &make);

 private:
  QHash<QString, QAccessible::Id> ids_;
};

namespace painted_accessible {

// Installs the interface factory of a painted view the first time it is named; naming it again
// changes nothing, so each view may call it from its constructor.
void installFactory(QAccessible::InterfaceFactory factory);

// The first of `count` items that `matches`, looked for outwards from `near`: an item that
// moved (a page arriving before it) is found after a short walk, and items further away are
// looked at last, as looking may make them.
int findNear(int count, int near, const std::function<bool(int)> &matches);
// Tells clients that the focus moved to the view's child `index`.
void announceFocus(QWidget *view, int index);
// The rectangle `local` of `widget` in screen coordinates.
QRect screenRect(const QWidget *widget, const QRect &local);

}  // namespace painted_accessible
