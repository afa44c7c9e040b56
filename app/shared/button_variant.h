// The looks a push button takes from the style sheet, set by name instead of by a string.
#pragma once

class QAbstractButton;

enum class ButtonVariant {
  Filled,  // the primary action: the brand colour behind the label
  Text,    // a secondary action: only its label
};

void setButtonVariant(QAbstractButton *button, ButtonVariant variant);
