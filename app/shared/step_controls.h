// Controls whose press is a change through the kit's step (record_actions.h): the control is off
// while its record is busy, wherever the record is shown, and a double-click acts once.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QAbstractButton;
class RecordActions;
class ToggleSwitch;

// Each toggle `toggle` asks for runs `change(on)` as the action on `key` of `step`; `what` names it
// in the log line of a failure nobody was told.
void changeThroughStep(ToggleSwitch *toggle, RecordActions *step, const QString &key,
                       std::function<QCoro::Task<>(bool on)> change, const QString &what);

// Each click of `button` runs `change` as the action on `key` of `step`; `what` as above.
void pressThroughStep(QAbstractButton *button, RecordActions *step, const QString &key,
                      std::function<QCoro::Task<>()> change, const QString &what);
