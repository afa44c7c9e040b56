// What screen readers see of the console's painted cards: the list's children are the cards,
// named by their title and subtitles and described by their chips and open body; each card's
// check box, buttons, member chips, "more" menu and details toggle are its children, whose press
// does what a click on that part does. Only the cards of a list on screen are there: the lists of
// the tabs and pages not shown have none, and a part kept from before their tab was left presses
// nothing.
#pragma once

// Installs the interface's factory; calling it again changes nothing.
void installAdminCardAccessibility();
