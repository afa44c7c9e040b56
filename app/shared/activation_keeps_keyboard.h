// A window taken back (a dialog over it closed, the user came back to it from another window)
// gives the keyboard to the control that holds it in that window. Qt passes it on to the window's
// first control instead (the rail) when that control is not shown yet: one made anew while the
// window was inactive (a card or a row drawn again, which its layout shows on its next turn).
// The rule shows such a control as the window is activated, so that it keeps the keyboard.
#pragma once

// Installs the rule for the whole program; the root calls it once, further calls do nothing.
void installActivationKeepsKeyboard();
