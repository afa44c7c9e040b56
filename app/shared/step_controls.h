// Controls whose press is a change through the kit's step (record_actions.h): the control shows
// its record busy wherever the record is shown, and a burst of presses acts once.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;
class RecordActions;
class ToggleSwitch;

// Each toggle `toggle` asks for runs `change(on)` as the action on `key` of `step`; `what` names it
// in the log line of a failure nobody was told.
void changeThroughStep(ToggleSwitch *toggle, RecordActions *step, const QString &key,
                       std::function<QCoro::Task<>(bool on)> change, const QString &what);

// Each click of `button` runs `change` as the action on `key` of `step`; `what` as above.
void pressThroughStep(QAbstractButton *button, RecordActions *step, const QString &key,
                      std::function<QCoro::Task<>()> change, const QString &what);

// `control` shows the record `key` of `step` busy while its change runs (as showBusy): for a
// control whose press begins the change in its own way.
void busyWhileRunning(QWidget *control, RecordActions *step, const QString &key);

// Shows `control` busy while its record's change runs, free otherwise. A busy control that holds
// the keyboard keeps it: it stays on, looks busy (dimmed, a busy pointer), says so to screen
// readers, and its step refuses its presses; turning it off would hand the keyboard to the next
// control, often another record's. A busy control without the keyboard is off. Free, it is on.
void showBusy(QWidget *control, bool busy);

// Turns `control` off because nothing is left for it to act on (no selection, nothing unread,
// nothing listed). Holding the keyboard, it hands it to `records`, what it acted on (the list, or
// the view of an empty one), rather than let Qt pass it to the next control: another list action
// or the rail.
void turnOffForNothingLeft(QWidget *control, QWidget *records);

// Lets `control`, off while its record is busy, take the keyboard: shown busy instead (the
// keyboard comes back to it after a rebuild or a dialog). Answers whether it can take it.
bool takeKeyboardWhileBusy(QWidget *control);
