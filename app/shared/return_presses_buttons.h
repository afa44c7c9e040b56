// The kit's rule for the buttons outside a dialog: Return and Enter press the focused button as
// Space does. Qt leaves those keys to a dialog's default button, so outside a dialog a button
// held by the keyboard ignores them. A held key presses once: its repeats press nothing, however
// the window system tells them (press_burst.h), and the burst of presses has seen the key first.
#pragma once

// Installs the rule for the whole program; the root calls it once, further calls do nothing.
void installReturnPressesButtons();
