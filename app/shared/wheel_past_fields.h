// The mouse wheel over a drop-down or a spin box that does not have the keyboard focus scrolls
// what holds it and changes nothing: turning the wheel to scroll a page must not change and save
// a setting the pointer happens to pass over. With the focus (a click or Tab put it there), the
// wheel steps through its values as before.
#pragma once

// Installs the rule for the whole program; the root calls it once, further calls do nothing.
void installWheelPastFields();
