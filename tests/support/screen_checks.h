// Checks that every screen and dialog must pass, for a test that opens one screen as much as for a
// walk over all of them: whose account a screen shows (its texts, what a screen reader hears, the
// tokens of the requests it sent) and whether it fits its window (no control cut or out of reach).
// Each gives the findings as readable lines, empty when the screen passes, so that one failure
// names every offender at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;
class StandinServer;

namespace screen_checks {

// What `top` shows: its visible labels, buttons and item views' rows, and what its parts tell a
// screen reader (names, descriptions, values; painted parts through their accessible children).
QString shownText(QWidget *top);

// Every visible text and accessible name, description or value inside `top` that carries `mark`
// (an account's mark from the stand-in's VEMTOR_STANDIN_MARK_TOKEN or token_answers::markAnswers),
// one line per widget or accessible part: "QLabel bubbleBody: [user] Hello".
QStringList markedTexts(QWidget *top, const QString &mark);

// A place in the stand-in's request log: what it received before now. Take it right after a switch
// of session has ended (its awaited task returned) and check the requests after it.
qsizetype requestLogMark(const StandinServer &server);
// Every request the stand-in received after `mark` whose bearer token is `token`, as
// "GET /api/admin/users": none may carry the token of a session that has ended.
QStringList requestsWithToken(const StandinServer &server, qsizetype mark, const QByteArray &token);

// Which texts may show less than their whole: none (texts of everyday length), or also a long text
// of the server's that the kit bounds to a line's beginning and elides in place (a kit label on
// one line, a drop-down's entry), where the ellipsis tells that it goes on; a text of ours, or one
// cut with no ellipsis in sight (a wrapped label lower than its lines), never.
enum class Cut { None, ElidedBeginnings };

// Every shown text of `top` that is cut (a label narrower or, when it wraps, lower than its text
// needs, a button or drop-down narrower than its text), and every shown part that runs past its
// parent's right edge, except inside stock controls and areas that scroll sideways on purpose.
QStringList misfits(QWidget *top, Cut allowed = Cut::None);
// Every enabled control (button, field, drop-down, switch) shown in `top` whose place lies outside
// its window, so that no scrolling brings it into view; controls inside a scroll area count where
// the area itself lies, and a page parked beside the view counts (it must be hidden). And when
// `top` is a dialog: a dialog taller or wider than its screen's available area or than the window
// it opens over.
QStringList outOfReach(QWidget *top);
// Both of the above: what "fits the smallest window" means for a screen or a dialog.
QStringList fitProblems(QWidget *top, Cut allowed = Cut::None);

}  // namespace screen_checks
