// The looks a push button takes from the style sheet, set by name instead of by a string.
#pragma once

class QAbstractButton;

enum class ButtonVariant {
  Filled,  // the primary action: the brand colour behind the label
  Text,    // a secondary action: only its label
};

void setButtonVariant(QAbstractButton *button, ButtonVariant variant);

// Makes every push button show the keyboard's focus as the focus ring along its edge instead of
// the style's square box (see shared/focus_ring.h); the root calls it once.
void installButtonFocusRing();
