#include "shared/item_activation.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

class RowActivation : public QObject {
 public:
  RowActivation(QAbstractItemView *view, std::function<void(const QModelIndex &)> activate)
      : QObject(view), view_(view), activate_(std::move(activate)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != view_ || event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier) return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space) return false;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return false;
    activate_(current);
    return true;
  }

 private:
  QAbstractItemView *view_;
  std::function<void(const QModelIndex &)> activate_;
};

}  // namespace

void activateRowsWithKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> activate) {
  view->setFocusPolicy(Qt::StrongFocus);
  view->installEventFilter(new RowActivation(view, std::move(activate)));
}
