#include "shared/record_focus.h"

#include "shared/step_controls.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

const char *const kRecordKey = "recordKey";
const QString kParked = QStringLiteral("parkedKeyboard");

// Where a parked keyboard belongs: a child of its holder.
class Parked : public QObject {
 public:
  Parked(QWidget *holder, QWidget *from) : QObject(holder), from(from) { setObjectName(kParked); }
  QPointer<QWidget> from;
};

Parked *parkedOn(const QWidget *holder) {
  return holder ? holder->findChild<Parked *>(kParked, Qt::FindDirectChildrenOnly) : nullptr;
}

bool takesTab(const QWidget *widget) { return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy(); }

// Hidden on purpose, rather than not shown yet (a row just made shows on the next turn).
bool explicitlyHidden(const QWidget *widget) {
  return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

bool within(const QWidget *outer, const QWidget *widget) { return outer == widget || outer->isAncestorOf(widget); }

// The controls of `row` that Tab reaches, in the order they were made.
QList<QWidget *> controlsOf(QWidget *row) {
  QList<QWidget *> found;
  for (QWidget *child : row->findChildren<QWidget *>())
    if (takesTab(child) && !explicitlyHidden(child)) found.append(child);
  return found;
}

QWidget *rowHolding(const QList<QWidget *> &rows, const QWidget *widget) {
  for (QWidget *row : rows)
    if (within(row, widget)) return row;
  return nullptr;
}

// Puts the rows' controls after the last control before the list, and the controls that
// followed the list after them, in the rows' order.
void orderTabs(QWidget *list, const QList<QWidget *> &rows) {
  QWidget *window = list->window();
  QWidget *before = nullptr;
  QList<QWidget *> after;
  bool past = false;
  for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (w == list) past = true;
    if (within(list, w) || !takesTab(w) || w->isWindow() || w->window() != window) continue;
    if (past)
      after.append(w);
    else
      before = w;
  }
  QList<QWidget *> chain;
  if (before) chain.append(before);
  for (QWidget *row : rows) {
    // A row that held the keyboard comes before its controls: Tab goes on from there.
    if (row->focusPolicy() != Qt::NoFocus) chain.append(row);
    chain += controlsOf(row);
  }
  chain += after;
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Answers false when `target` cannot take the keyboard (it is off).
bool giveKeyboard(QWidget *target) {
  if (!takeKeyboardWhileBusy(target)) return false;
  // The rows are out of sight behind a parked keyboard: it goes to them when they show again.
  if (Parked *parked = parkedOn(target->window()->focusWidget()); parked && !target->isVisible()) {
    parked->from = target;
    return true;
  }
  if (target->isVisible() || !target->window()->isVisible()) {
    target->setFocus(Qt::OtherFocusReason);
    return true;
  }
  // A row just laid out shows on the next turn.
  QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
  return true;
}

}  // namespace

void RecordFocus::handOver(QWidget *from, QWidget *to) {
  QWidget *focus = from->window()->focusWidget();
  if (!focus || !within(from, focus) || !to || within(from, to)) return;
  // A parked keyboard belongs to its rows: it goes with them.
  if (Parked *parked = parkedOn(focus)) parked->from = nullptr;
  // `to` itself when it is a control, else its first control in the tab order; a bare scrolling
  // pane (a conversation's messages) is no control: Space and Return act on nothing there.
  const auto control = [](const QWidget *w) {
    const bool barePane = qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QAbstractItemView *>(w) &&
                          !qobject_cast<const QPlainTextEdit *>(w) && !qobject_cast<const QTextEdit *>(w);
    return takesTab(w) && w->isEnabled() && !explicitlyHidden(w) && !barePane;
  };
  QWidget *target = control(to) ? to : nullptr;
  for (QWidget *w = to->nextInFocusChain(); w && w != to && !target; w = w->nextInFocusChain())
    if (within(to, w) && control(w) && w->isVisibleTo(to->window())) target = w;
  // Not yet laid out, or the pane's controls are still to come: the first of them in the chain.
  if (!target) {
    for (QWidget *child : to->findChildren<QWidget *>())
      if (!target && control(child)) target = child;
  }
  if (!target) {
    target = to;
    if (to->focusPolicy() == Qt::NoFocus) to->setFocusPolicy(Qt::ClickFocus);
  }
  if (!to->isVisible() && to->parentWidget() && !explicitlyHidden(to)) to->show();
  giveKeyboard(target);
}

void RecordFocus::markRow(QWidget *row, const QString &key) { row->setProperty(kRecordKey, key); }

bool RecordFocus::isRow(const QWidget *widget) { return widget->property(kRecordKey).isValid(); }

QString RecordFocus::keyOf(const QWidget *row) { return row->property(kRecordKey).toString(); }

void RecordFocus::park(QWidget *holder, QWidget *from) {
  if (Parked *parked = parkedOn(holder))
    parked->from = from;
  else
    new Parked(holder, from);
  holder->setFocus(Qt::OtherFocusReason);
}

void RecordFocus::unpark(QWidget *holder, const QWidget *from) {
  Parked *parked = parkedOn(holder);
  if (!parked || (from && parked->from != from)) return;
  QPointer<QWidget> back = parked->from;
  delete parked;
  if (back && back->isVisible() && holder->window()->focusWidget() == holder && takeKeyboardWhileBusy(back))
    back->setFocus(Qt::OtherFocusReason);
}

RecordFocus::RecordFocus(QWidget *list, const QList<QWidget *> &rows) : list_(list) {
  QWidget *focus = list->window()->focusWidget();
  if (const Parked *parked = parkedOn(focus); parked && parked->from) focus = parked->from;
  if (!focus || !within(list, focus)) return;
  focus_ = focus;
  kept_ = true;
  QWidget *row = rowHolding(rows, focus);
  if (!row) return;
  key_ = row->property(kRecordKey).toString();
  row_ = rows.indexOf(row);
  if (focus == row) return;
  objectName_ = focus->objectName();
  accessibleName_ = focus->accessibleName();
  className_ = focus->metaObject()->className();
  index_ = controlsOf(row).indexOf(focus);
}

void RecordFocus::restore(const QList<QWidget *> &rows) {
  if (!list_) return;
  // Rows just laid out show on the next turn; the keyboard goes only to a control in sight.
  for (QWidget *row : rows)
    if (!explicitlyHidden(row) && !row->isVisible() && row->parentWidget() && row->parentWidget()->isVisible())
      row->show();
  if (!kept_ || row_ < 0) {
    orderTabs(list_, rows);
    // The keyboard was on the list itself, not on a record: it stays there.
    if (kept_ && focus_ && !explicitlyHidden(focus_) && list_->window()->focusWidget() != focus_) giveKeyboard(focus_);
    return;
  }
  QWidget *row = nullptr;
  for (QWidget *candidate : rows)
    if (candidate->property(kRecordKey).toString() == key_) row = candidate;
  QWidget *target = nullptr;
  if (row && focus_ && within(row, focus_) && !explicitlyHidden(focus_)) {
    target = focus_;
  } else if (row && index_ >= 0) {
    const QList<QWidget *> controls = controlsOf(row);
    for (QWidget *control : controls)
      if (!target && control->metaObject()->className() == className_ &&
          (objectName_.isEmpty() ? control->accessibleName() == accessibleName_ : control->objectName() == objectName_))
        target = control;
    if (!target && index_ < controls.size()) target = controls[index_];
  }
  if (!target && row) target = row;
  if (!target && !rows.isEmpty()) target = rows[qMin(row_, rows.size() - 1)];
  if (!target) target = list_;
  // A row takes the keyboard by a click's rule only, never by Tab, and keeps its place in the chain.
  if (rows.contains(target) && target->focusPolicy() == Qt::NoFocus) target->setFocusPolicy(Qt::ClickFocus);
  orderTabs(list_, rows);
  if (list_->window()->focusWidget() == target || giveKeyboard(target)) return;
  // The control is off: the keyboard waits on its row.
  if (row && target != row) {
    if (row->focusPolicy() == Qt::NoFocus) row->setFocusPolicy(Qt::ClickFocus);
    giveKeyboard(row);
  }
}
