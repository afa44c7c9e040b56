// A switch whose toggle is a change through the kit's step (record_actions.h): the switch is off
// while its change runs, wherever the setting is shown, and a double-click toggles it once.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class RecordActions;
class ToggleSwitch;

// Each toggle `toggle` asks for runs `change(on)` as the action on `key` of `step`; `what` names it
// in the log line of a failure nobody was told.
void changeThroughStep(ToggleSwitch *toggle, RecordActions *step, const QString &key,
                       std::function<QCoro::Task<>(bool on)> change, const QString &what);
