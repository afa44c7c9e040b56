#include "shared/drop_down_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace {

// Watches the open list of one drop-down. It sits on the list itself, so the application's own
// filters (the burst of presses) have seen the key before it acts.
class ChooseWithSpace : public QObject {
 public:
  static inline const QString kName = QStringLiteral("chooseWithSpace");

  explicit ChooseWithSpace(QComboBox *box) : QObject(box), box_(box) { setObjectName(kName); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress || watched != box_->view()) return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))) return false;
    const QModelIndex entry = box_->view()->currentIndex();
    if (!box_->view()->isVisible() || !entry.isValid() || !entry.flags().testFlag(Qt::ItemIsEnabled)) return false;
    // What Qt does for Return on the list: the list closes, the entry is chosen and reported.
    const int row = entry.row();
    box_->hidePopup();
    box_->setCurrentIndex(row);
    Q_EMIT box_->activated(row);
    Q_EMIT box_->textActivated(box_->itemText(row));
    return true;
  }

 private:
  QComboBox *box_;
};

class DropDownKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Polish) return false;
    auto *box = qobject_cast<QComboBox *>(watched);
    if (!box || box->isEditable() || box->findChild<QObject *>(ChooseWithSpace::kName, Qt::FindDirectChildrenOnly))
      return false;
    box->view()->installEventFilter(new ChooseWithSpace(box));
    return false;
  }
};

}  // namespace

void installDropDownKeys() {
  static const bool installed = [] {
    qApp->installEventFilter(new DropDownKeys(qApp));
    return true;
  }();
  Q_UNUSED(installed);
}
