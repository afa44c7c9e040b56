#include "shared/drop_down_rules.h"

#include "shared/application_filter.h"
#include "shared/long_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Watches the open list of one drop-down. It sits on the list itself, so the application's own
// filters (the burst of presses) have seen the key before it acts.
class ChooseWithSpace : public QObject {
 public:
  explicit ChooseWithSpace(QComboBox *box) : QObject(box), box_(box) {}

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

// The face of one drop-down. An entry that fits is left to Qt; one that does not is drawn as
// Qt draws a face, with the entry elided to the room its style gives the text.
class ElidedFace : public QObject {
 public:
  static inline const QString kName = QStringLiteral("elidedDropDownFace");

  explicit ElidedFace(QComboBox *box) : QObject(box), box_(box) { setObjectName(kName); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint || watched != box_ || box_->isEditable() || box_->currentIndex() < 0)
      return false;
    QStyleOptionComboBox option = faceOption();
    QStyle *style = box_->style();
    const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box_);
    // The styles keep a pixel each side of the text, and an icon with its gap before it.
    int room = field.width() - 2;
    if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
    const QFontMetrics metrics = box_->fontMetrics();
    if (metrics.horizontalAdvance(option.currentText) <= room) return false;
    option.currentText = long_text::elided(metrics, option.currentText, qMax(0, room));
    QStylePainter painter(box_);
    painter.setPen(box_->palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return true;
  }

 private:
  // What QComboBox gives its style for a face that is not editable.
  QStyleOptionComboBox faceOption() const {
    QStyleOptionComboBox option;
    option.initFrom(box_);
    option.editable = false;
    option.frame = box_->hasFrame();
    if (box_->hasFocus()) option.state |= QStyle::State_Selected;
    option.subControls = QStyle::SC_All;
    const bool open = box_->view() && box_->view()->isVisible();
    if (open) option.state |= QStyle::State_On;
    option.currentText = box_->currentText();
    const int index = box_->currentIndex();
    option.currentIcon = box_->itemIcon(index);
    const QVariant alignment = box_->itemData(index, Qt::TextAlignmentRole);
    if (alignment.isValid()) option.textAlignment = Qt::Alignment(alignment.toUInt());
    option.iconSize = box_->iconSize();
    if (box_->underMouse() && !open)
      option.activeSubControls =
          box_->style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, box_->mapFromGlobal(QCursor::pos()), box_);
    return option;
  }

  QComboBox *box_;
};

// Gives each drop-down its watchers once, when it is first polished.
class DropDownRules : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Polish) return false;
    auto *box = qobject_cast<QComboBox *>(watched);
    // An editable drop-down's face is a text field of its own: neither rule is its.
    if (!box || box->isEditable() || box->findChild<QObject *>(ElidedFace::kName, Qt::FindDirectChildrenOnly))
      return false;
    box->installEventFilter(new ElidedFace(box));
    box->view()->installEventFilter(new ChooseWithSpace(box));
    return false;
  }
};

}  // namespace

void installDropDownRules() { installApplicationFilterOnce<DropDownRules>(); }
