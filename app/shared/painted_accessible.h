// Accessibility for views that paint their items (the message thread, the board's and the
// console's cards): the view's interface lists the items as children that have no object of
// their own. A child is made when a client first asks for it, kept under the item's stable key
// (so it stays the same object while the item moves), and deleted with the view's interface.
// The templates at the end are the parts a list of painted cards with painted buttons shares.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <functional>

class QAbstractItemView;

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

// The row under the screen point (x, y) of a list view's items; -1 where there is none.
int rowAt(const QAbstractItemView *view, int x, int y);
// The state of a painted card of a list view: at `row` (-1: gone), drawn in `rect` of the view's
// viewport; focusable, focused where the list's current row has the keyboard, and off screen
// where it lies outside the viewport.
QAccessible::State cardState(const QAbstractItemView *view, int row, const QRect &rect);

}  // namespace painted_accessible

// A painted item of the list `View`, or one of the item's painted parts: it has no object of
// its own, finds its row by the item's stable key near where it last was (an item that moved is
// found after a short walk) and offers its actions through the action interface.
template <typename View>
class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PaintedItemAccessible(View *list, QString key, int row) : list_(list), key_(std::move(key)), cached_(row) {}

  bool isValid() const override { return row() >= 0; }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  void setText(QAccessible::Text, const QString &) override {}
  void *interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
  }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }

  // The item's row now; -1 once it is gone, and while its list is not on screen (its tab or page
  // is not the one shown): a reader must not press what the user cannot see.
  int row() const {
    if (!list_ || !list_->isVisible()) return -1;
    const int found = painted_accessible::findNear(itemCount(), cached_, [&](int r) { return keyAt(r) == key_; });
    if (found >= 0) cached_ = found;
    return found;
  }

 protected:
  // The list's items now, and the key of the item at `row`.
  virtual int itemCount() const = 0;
  virtual QString keyAt(int row) const = 0;

  QPointer<View> list_;
  QString key_;
  mutable int cached_;
};

// A list view whose items are painted: its children are the items' interfaces, each an `Item`
// made on the first ask and kept under the item's key, found by row and by screen point.
template <typename View, typename Item>
class PaintedListAccessible : public QAccessibleWidget {
 public:
  explicit PaintedListAccessible(View *list) : QAccessibleWidget(list, QAccessible::List) {}

  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    const QString key = keyAt(index);
    return items_.child(key, childCount(), [&] { return new Item(list(), key, index); });
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *item = dynamic_cast<const Item *>(child);
    return item ? item->row() : -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    const int r = painted_accessible::rowAt(list(), x, y);
    return r >= 0 ? child(r) : nullptr;
  }

 protected:
  View *list() const { return static_cast<View *>(widget()); }
  // What the list offers of its `count` items: none while it is not on screen, as its items' own
  // interfaces say.
  int offered(int count) const { return list()->isVisible() ? count : 0; }
  // The key of the item at `row`, one of the children.
  virtual QString keyAt(int row) const = 0;

 private:
  mutable PaintedAccessibleChildren items_;
};

// A painted item with painted parts of its own (a card and its buttons): a list item under the
// list, whose children are its parts, found by object and by screen point.
template <typename Base>
class PaintedPartsOwnerAccessible : public Base {
 public:
  using Base::Base;

  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(this->list_.data()); }
  int indexOfChild(const QAccessibleInterface *child) const override {
    for (int i = 0; i < this->childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    for (int i = 0; i < this->childCount(); ++i)
      if (this->child(i)->rect().contains(x, y)) return this->child(i);
    return nullptr;
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
};

// One painted part of such an item: it has no children, and its parent is the item, or the list
// once the item is gone.
template <typename Base>
class PaintedPartAccessible : public Base {
 public:
  using Base::Base;

  QAccessibleInterface *parent() const override {
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this->list_.data());
    const int r = this->row();
    return list && r >= 0 ? list->child(r) : list;
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
};
