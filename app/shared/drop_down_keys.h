// Space on an entry of a drop-down's open list chooses it, as Return does and as Space presses
// every other control: Qt's list only selects the entry and leaves the list open.
#pragma once

// Installs the rule for the whole program; the root calls it once, further calls do nothing.
void installDropDownKeys();
