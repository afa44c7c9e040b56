// The kit's rule for every button, in a dialog and out: Return and Enter press the focused button
// as Space does (push, tool and icon buttons, check boxes and our own buttons alike). Qt leaves
// those keys to a dialog's default button, which would act for a button the user did not choose,
// and outside a dialog a button held by the keyboard would ignore them. A dialog's default button
// takes Return only while the keyboard is on no button (a field, a list). A held key presses
// once: its repeats press nothing, however the window system tells them (press_burst.h), and the
// burst of presses has seen the key first.
#pragma once

// Installs the rule for the whole program; the root calls it once, further calls do nothing.
void installReturnPressesButtons();
