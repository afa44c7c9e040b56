// The dialogs, menus, sheets and full-window pages of a session end with it. One opened while a
// user is signed in acts for that user's session: once another session is signed in (logging in
// as a user or back, a sign-out, a refused token), it closes as though cancelled, so that nothing
// pressed in it afterwards acts for the new session with the new token. What waits for a person
// in the kit (awaitDialog, confirmAction) also asks, when the answer comes, whether the session
// that opened it is still the one signed in, and answers "cancelled" when it is not: the answer
// may come between the switch and the closing.
#pragma once

#include <functional>

class QObject;

// Closes the session's windows at each switch from now on: every dialog and menu window and
// every layer over the program's window that opens below a view of the application state. Once
// per application; later calls change nothing.
void installSessionScope();

namespace session_scope {

// Whether the session signed in now, under the state above `context`, is still the one signed in
// when the answer is asked for. Always yes where no state is above `context` (nothing to follow).
std::function<bool()> sameSessionLater(const QObject *context);

}  // namespace session_scope
