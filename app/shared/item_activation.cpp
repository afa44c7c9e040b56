/*
 * Opens the rows of an item view from the keyboard and offers the same opening to assistive
 * technology. `activateRowsWithKeys` hangs a named event filter on the view, and that filter holds
 * the callback. Key presses reach the callback through the filter; a screen reader's press action
 * finds the filter by its name and calls it directly. The accessibility factory looks for the same
 * filter to tell these views from other widgets, so it must be in place before the view is asked
 * for its interface.
 */
#include "shared/item_activation.h"

#include "shared/long_text.h"
#include "shared/painted_accessible.h"
#include "shared/press_burst.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

namespace {

// Holds the callback and filters the view's keys. It is a child of the view and goes when the view
// does, so `view_` can be a plain pointer.
class RowActivation : public QObject {
 public:
  RowActivation(QAbstractItemView *view, std::function<void(const QModelIndex &)> activate)
      : QObject(view), view_(view), activate_(std::move(activate)) {
    setObjectName(QStringLiteral("rowActivation"));
  }

  static RowActivation *of(const QAbstractItemView *view) {
    // The class has no Q_OBJECT, so the lookup goes by object name and the cast is unchecked: no
    // other direct child of the view may bear this name.
    return static_cast<RowActivation *>(
        view->findChild<QObject *>(QStringLiteral("rowActivation"), Qt::FindDirectChildrenOnly));
  }

  void activate(const QModelIndex &index) { activate_(index); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != view_ || event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the number pad carries the keypad modifier, which is masked out here; with Ctrl,
    // Shift or Alt held, the key goes on to the view.
    if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier) return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space) return false;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return false;
    // One opening for a held key or a quick second press, as for any control's burst.
    if (press_burst::keyActs(key)) activate_(current);
    // Taken even when the burst check turned the press down, so that the view's own key handling
    // does not see the repeat.
    return true;
  }

 private:
  QAbstractItemView *view_;
  std::function<void(const QModelIndex &)> activate_;
};

// One row of such a list, read from the model's accessible roles; its press action opens the row
// as a click does. Qt's own cells offer only selection, which these lists do not use.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowAccessible(QAbstractItemView *view, int row) : view_(view), row_(row) {}

  bool isValid() const override { return index().isValid(); }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString &) override {}
  // The cast matters: the action interface is the second base, at another address than the first,
  // and a `void *` cannot be adjusted afterwards.
  void *interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    const QModelIndex i = index();
    // A screen reader reads a row's texts whole at every move: a line's beginning of each.
    if (t == QAccessible::Name) {
      const QString name = i.data(Qt::AccessibleTextRole).toString();
      return long_text::lineOf(name.isEmpty() ? i.data(Qt::DisplayRole).toString() : name);
    }
    if (t == QAccessible::Description) return long_text::lineOf(i.data(Qt::AccessibleDescriptionRole).toString());
    return {};
  }

  QRect rect() const override {
    const QModelIndex i = index();
    return i.isValid() ? painted_accessible::screenRect(view_->viewport(), view_->visualRect(i)) : QRect();
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const QModelIndex i = index();
    s.invalid = !i.isValid();
    if (s.invalid) return s;
    s.focusable = true;
    s.focused = view_->hasFocus() && view_->currentIndex() == i;
    return s;
  }

  QStringList actionNames() const override { return isValid() ? QStringList{pressAction()} : QStringList(); }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
  void doAction(const QString &name) override {
    const QModelIndex i = index();
    RowActivation *activation = view_ ? RowActivation::of(view_) : nullptr;
    // `activation` is null too when the view is gone, so past this line both can be used.
    if (name != pressAction() || !i.isValid() || !activation) return;
    // As a click: the row becomes the current one, then opens.
    view_->setCurrentIndex(i);
    activation->activate(i);
  }

  int row() const { return row_; }

 private:
  // Looks the row up anew at each call, so the object stands for a position and not for a record:
  // after an insertion above it, row 2 speaks for whatever is now third. With the view or its
  // model gone the index is invalid, and the text, rectangle and action names come out empty.
  QModelIndex index() const {
    if (!view_ || !view_->model()) return {};
    return view_->model()->index(row_, 0, view_->rootIndex());
  }

  QPointer<QAbstractItemView> view_;
  int row_;
};

class RowListAccessible : public QAccessibleWidget {
 public:
  explicit RowListAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}

  int childCount() const override { return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0; }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return rows_.child(QString::number(index), childCount(), [&] { return new RowAccessible(view(), index); });
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *row = dynamic_cast<const RowAccessible *>(child);
    // The number alone would not do, as a row of another list can have the same one: it is the
    // answer only if this list's child at that number is the very object asked about.
    return row && row->isValid() && this->child(row->row()) == child ? row->row() : -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }
  QAccessibleInterface *focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

 private:
  QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

  mutable PaintedAccessibleChildren rows_;
};

QAccessibleInterface *activatedRowsFactory(const QString &, QObject *object) {
  auto *view = qobject_cast<QAbstractItemView *>(object);
  return view && RowActivation::of(view) ? new RowListAccessible(view) : nullptr;
}

}  // namespace

void activateRowsWithKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> activate) {
  painted_accessible::installFactory(activatedRowsFactory);
  view->setFocusPolicy(Qt::StrongFocus);
  // Comes before the query below: the factory recognises the view by this filter, and without it
  // the query would make Qt's own interface.
  view->installEventFilter(new RowActivation(view, std::move(activate)));
  // With a screen reader running, setting the model has already made Qt's own interface (whose
  // rows offer only selection); it goes, so that the next question makes this one.
  if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(view);
      made && !dynamic_cast<RowListAccessible *>(made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
