// An entry of a menu that acts closes its menu, however it was pressed. A click or a key closes
// the menu before the entry acts; a screen reader's press triggers the entry alone, and the menu
// would stay open over what the entry opened (a dialog), holding the keyboard.
#pragma once

// Installs the rule for the whole program; installAccessibleParts() calls it, further calls do
// nothing.
void installMenuEntriesCloseTheirMenu();
