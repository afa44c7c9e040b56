#include "shared/step_controls.h"

#include "shared/record_actions.h"
#include "shared/toggle_switch.h"

#include <QAbstractButton>

namespace {

// `control` is off while the record `key` of `step` is busy.
void offWhileBusy(QWidget *control, RecordActions *step, const QString &key) {
  const auto showBusy = [control, step, key] { control->setEnabled(!step->isBusy(key)); };
  QObject::connect(step, &RecordActions::busyChanged, control, showBusy);
  showBusy();
}

}  // namespace

void changeThroughStep(ToggleSwitch *toggle, RecordActions *step, const QString &key,
                       std::function<QCoro::Task<>(bool on)> change, const QString &what) {
  QObject::connect(toggle, &ToggleSwitch::toggleRequested, step, [step, key, change, what](bool on) {
    step->start(
        key, [change, on] { return change(on); }, what);
  });
  offWhileBusy(toggle, step, key);
}

void pressThroughStep(QAbstractButton *button, RecordActions *step, const QString &key,
                      std::function<QCoro::Task<>()> change, const QString &what) {
  QObject::connect(button, &QAbstractButton::clicked, step,
                   [step, key, change = std::move(change), what] { step->start(key, change, what); });
  offWhileBusy(button, step, key);
}
