/*
 * Turns key presses into picks and focus moves through two event filters, so the watched widgets
 * need no subclass. The functions at the end build each filter as a child of the widget it
 * watches, which deletes it with that widget. A filter that returns true swallows the key; false
 * lets the widget handle it as usual.
 */
#include "shared/pick_list_keys.h"

#include "shared/press_burst.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

namespace {

// Qt marks the number pad's Enter with KeypadModifier, so that flag is masked out; Shift, Ctrl or
// Alt still make a key not plain.
bool plain(const QKeyEvent *key) {
  return (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier;
}

// Only a QListView is asked about hidden rows; in another kind of view each row counts as shown.
bool rowShown(const QAbstractItemView *list, int row) {
  const auto *rows = qobject_cast<const QListView *>(list);
  return !rows || !rows->isRowHidden(row);
}

class PickWithKeys : public QObject {
 public:
  PickWithKeys(QAbstractItemView *list, Picks picks, std::function<void(const QModelIndex &)> pick)
      : QObject(list), list_(list), picks_(picks), pick_(std::move(pick)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != list_ || event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!plain(key)) return false;
    const bool space = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
    const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Of a list of several, Return belongs to the dialog: its default button sends the picks.
    if (!space && !(confirm && picks_ == Picks::One)) return false;
    const QModelIndex current = list_->currentIndex();
    // With no current row, or a hidden one, the key is swallowed without a pick, so it does not
    // travel on to the dialog.
    if (!current.isValid() || !rowShown(list_, current.row())) return true;
    if (press_burst::keyActs(key)) pick_(current);
    return true;
  }

 private:
  QAbstractItemView *list_;
  Picks picks_;
  std::function<void(const QModelIndex &)> pick_;
};

class SearchLeadsToList : public QObject {
 public:
  SearchLeadsToList(QLineEdit *search, QAbstractItemView *list) : QObject(search), search_(search), list_(list) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != search_ || event->type() != QEvent::KeyPress || !list_) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Down || !plain(key) || !list_->isVisible() || !list_->model()) return false;
    QModelIndex target = list_->currentIndex();
    // A hidden current row is no target: with rows 0 and 1 hidden and row 1 current, the loop
    // stops at row 2.
    if (!target.isValid() || !rowShown(list_, target.row())) {
      target = {};
      for (int row = 0; row < list_->model()->rowCount(list_->rootIndex()) && !target.isValid(); ++row)
        if (rowShown(list_, row)) target = list_->model()->index(row, 0, list_->rootIndex());
    }
    if (!target.isValid()) return true;
    list_->setCurrentIndex(target);
    list_->setFocus(Qt::TabFocusReason);
    return true;
  }

 private:
  QLineEdit *search_;
  QPointer<QAbstractItemView> list_;
};

}  // namespace

void pickRowsWithKeys(QAbstractItemView *list, Picks picks, std::function<void(const QModelIndex &)> pick) {
  list->setFocusPolicy(Qt::StrongFocus);
  list->installEventFilter(new PickWithKeys(list, picks, std::move(pick)));
}

void searchLeadsToList(QLineEdit *search, QAbstractItemView *list) {
  search->installEventFilter(new SearchLeadsToList(search, list));
}
