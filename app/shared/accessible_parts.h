// How the program's own parts speak to assistive technology where Qt's defaults fall short:
// a pressable card is a button whose press action is its click; our own buttons (switches,
// segments, chips, checkable buttons) press and toggle through their click, so a screen
// reader changes what a click changes and they report the state they draw; and the icon that a
// text field shows at its start or end (which Qt presents as a button of its own) is named by
// its action, its tooltip or else the field's own name, so that no unnamed button is read out.
// A button whose menu opens at the press opens it for a reader's press too, and a reader's press
// on a menu's entry closes the menu as a click does (menu_entry_closes_menu.h).
// A drop-down is named by its label, its current entry being its value. An open menu is a child
// of the application, as the windows are.
#pragma once

// Installs the accessibility factory of these parts; the root calls it once, further calls do
// nothing.
void installAccessibleParts();
