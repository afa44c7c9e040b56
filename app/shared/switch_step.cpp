/*
 * Wires a switch to a keyed action: requests start it, and its busy state disables the switch.
 */
#include "shared/switch_step.h"

#include "shared/record_actions.h"
#include "shared/toggle_switch.h"

void changeThroughStep(ToggleSwitch *toggle, RecordActions *step, const QString &key,
                       std::function<QCoro::Task<>(bool on)> change, const QString &what) {
  // With `step` as context, the connection ends before its captured pointer dangles.
  QObject::connect(toggle, &ToggleSwitch::toggleRequested, step, [step, key, change, what](bool on) {
    step->start(
        key, [change, on] { return change(on); }, what);
  });
  // Also run once below, since a change already running may send no signal.
  const auto showBusy = [toggle, step, key] { toggle->setEnabled(!step->isBusy(key)); };
  QObject::connect(step, &RecordActions::busyChanged, toggle, showBusy);
  showBusy();
}
