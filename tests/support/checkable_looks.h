// Whether every checkable control of a screen shows its state by its look: a control drawn the
// same checked and unchecked tells its state only through the focus ring or a screen reader,
// so a user sees a filter on, or a setting off, without any sign of it.
#pragma once

#include <QStringList>

class QWidget;

namespace checkable_looks {

// Every shown checkable control in `window` (buttons, check boxes, switches, segments, chips)
// that looks the same checked and unchecked, one line each ("QPushButton urgentChip \"Urgent
// only\" looks the same on and off"). Each control is drawn in both states, without the focus,
// and left as it was; a control in an exclusive group is compared on its own.
QStringList sameOnAndOff(QWidget *window);

}  // namespace checkable_looks
