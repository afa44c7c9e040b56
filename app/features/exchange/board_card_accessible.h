// What screen readers and other accessibility clients see of the board's painted cards: the
// list's children are the cards, named by their route (or truck type) and described by status,
// dates, price, company and the rest; each card offers its share and contact buttons as
// actions and as button children, which press them as a click does.
#pragma once

class QListView;

// Installs the interface's factory; calling it again changes nothing.
void installBoardCardAccessibility();
// Tells clients that the keyboard moved to the card of `row`.
void boardCardFocusMoved(QListView *list, int row);
