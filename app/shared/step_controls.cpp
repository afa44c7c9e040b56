#include "shared/step_controls.h"

#include "shared/press_burst.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/toggle_switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGraphicsOpacityEffect>

namespace {

const char *const kBusy = "busy";
const char *const kOffWhileBusy = "offWhileBusy";
const char *const kDescriptionBefore = "descriptionBeforeBusy";
const char *const kCursorBefore = "cursorBeforeBusy";
const QString kDim = QStringLiteral("busyDim");
// The opacity of a busy control: plainly fainter, its focus ring still in sight.
constexpr double kBusyOpacity = 0.45;

bool holdsKeyboard(const QWidget *control) { return control->window()->focusWidget() == control; }

// The row of the record `control` changes (record_focus.h), else the widget that holds it.
QWidget *recordOf(QWidget *control) {
  for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (RecordFocus::isRow(w)) return w;
  return control->parentWidget();
}

void markBusy(QWidget *control, bool busy) {
  control->setProperty(kBusy, busy);
  if (busy) {
    const QString before = control->accessibleDescription();
    control->setProperty(kDescriptionBefore, before);
    control->setAccessibleDescription(before.isEmpty() ? QStringLiteral("Busy") : before + QStringLiteral(". Busy"));
    if (!control->graphicsEffect()) {
      auto *dim = new QGraphicsOpacityEffect(control);
      dim->setObjectName(kDim);
      dim->setOpacity(kBusyOpacity);
      control->setGraphicsEffect(dim);
    }
    if (control->testAttribute(Qt::WA_SetCursor)) control->setProperty(kCursorBefore, control->cursor());
    control->setCursor(Qt::BusyCursor);
  } else {
    control->setAccessibleDescription(control->property(kDescriptionBefore).toString());
    if (control->graphicsEffect() && control->graphicsEffect()->objectName() == kDim)
      control->setGraphicsEffect(nullptr);
    const QVariant cursor = control->property(kCursorBefore);
    if (cursor.isValid())
      control->setCursor(cursor.value<QCursor>());
    else
      control->unsetCursor();
    control->setProperty(kCursorBefore, {});
  }
  QAccessible::State changed;
  changed.busy = true;
  QAccessibleStateChangeEvent event(control, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void showBusy(QWidget *control, bool busy) {
  const bool marked = control->property(kBusy).toBool();
  control->setProperty(kOffWhileBusy, {});
  if (busy && !marked && holdsKeyboard(control) && !press_burst::latestByKeyboard()) {
    // Pressed with the pointer: the control goes off, as a clicked control does, and the keyboard
    // it held by the click waits on its record rather than on the next control, and comes back to
    // it once it is on again (the dialog its press opened gives it back to the record meanwhile).
    if (QWidget *record = recordOf(control)) {
      if (record->focusPolicy() == Qt::NoFocus) record->setFocusPolicy(Qt::ClickFocus);
      RecordFocus::park(record, control);
    }
  } else if (busy && (marked || holdsKeyboard(control))) {
    if (!marked) markBusy(control, true);
    control->setEnabled(true);
    return;
  }
  if (marked) markBusy(control, false);
  control->setEnabled(!busy);
  if (busy) {
    control->setProperty(kOffWhileBusy, true);
  } else if (QWidget *record = recordOf(control)) {
    // On again: the keyboard its click left waiting on its record comes back to it.
    RecordFocus::unpark(record, control);
  }
}

void turnOffForNothingLeft(QWidget *control, QWidget *records) {
  if (control->isEnabled() && holdsKeyboard(control) && records && records->isEnabled()) {
    if (records->focusPolicy() == Qt::NoFocus) records->setFocusPolicy(Qt::ClickFocus);
    records->setFocus(Qt::OtherFocusReason);
  }
  control->setEnabled(false);
}

bool takeKeyboardWhileBusy(QWidget *control) {
  if (!control->property(kOffWhileBusy).toBool()) return control->isEnabled();
  control->setProperty(kOffWhileBusy, {});
  markBusy(control, true);
  control->setEnabled(true);
  return true;
}

void busyWhileRunning(QWidget *control, RecordActions *step, const QString &key) {
  const auto show = [control, step, key] { showBusy(control, step->isBusy(key)); };
  QObject::connect(step, &RecordActions::busyChanged, control, show);
  show();
}

void changeThroughStep(ToggleSwitch *toggle, RecordActions *step, const QString &key,
                       std::function<QCoro::Task<>(bool on)> change, const QString &what) {
  QObject::connect(toggle, &ToggleSwitch::toggleRequested, step, [step, key, change, what](bool on) {
    step->start(
        key, [change, on] { return change(on); }, what);
  });
  busyWhileRunning(toggle, step, key);
}

void pressThroughStep(QAbstractButton *button, RecordActions *step, const QString &key,
                      std::function<QCoro::Task<>()> change, const QString &what) {
  QObject::connect(button, &QAbstractButton::clicked, step,
                   [step, key, change = std::move(change), what] { step->start(key, change, what); });
  busyWhileRunning(button, step, key);
}
