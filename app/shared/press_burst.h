// One burst of presses is one intent. Presses that follow each other within the desktop's
// double-click interval form a burst: clicks of one mouse button, each within the double-click
// distance of the one before, or presses of one key of Space, Return and Enter on a control (a
// held key's repeats included). Once a press of a burst has begun or confirmed anything (a change through the step,
// a dialog accepted, rejected or closed, a menu, dialog or page opened or closed), the rest of the
// burst reaches nothing, wherever it lands: by then the list may have been drawn again under the
// pointer, or the keyboard may sit on another control. A press after a pause longer than the
// interval, another key or another button begins a new burst and acts as usual. A key held down
// is one burst until it is released, however long it is held: its repeats after a press that
// began or confirmed anything reach nothing, even those that come later than the interval.
//
// The kit's step, the page stack and the modal sheet spend the burst; a window of its own (a
// dialog, a menu, a drop-down's list) spends it when it opens or closes, and a page of a stack of
// pages (a screen's details, a shell section) when it shows.
#pragma once

class QKeyEvent;

namespace press_burst {

// Watches the application's presses from now on; the kit calls it before the first press that
// may begin anything. Without a graphical application it does nothing.
void watch();

// The burst of the latest press has begun or confirmed something: the rest of it reaches nothing.
void spend();

// Whether the latest press was made with the keyboard (Space, Return or Enter).
bool latestByKeyboard();

// Whether the latest key press repeats a key held down (its auto-repeat, however the window
// system told it) rather than pressing it anew.
bool latestRepeats();

// For a control that acts on Space, Return or Enter in its own way (a list's row, a card, a chip):
// whether this press of the key acts. A held key acts once: its repeats do not, however the window
// system tells them. A press that acts spends its burst, so that the rest of it (a second quick
// press, the repeats) reaches nothing: the row it opened may have been drawn again under it.
bool keyActs(const QKeyEvent *key);

}  // namespace press_burst
