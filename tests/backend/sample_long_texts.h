// The long-text switch: the texts that people write at length (messages, bodies, descriptions,
// notes, reasons, details) reach the client lengthened to a given size, as a customer pasting a
// log or an attacker would send them, so every screen that shows such a text can be tried with it.
#pragma once

#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

class RealtimeStandin;
class StandinServer;

namespace sample_long_texts {

// `text` followed by a pasted log of about `size` characters in all: lines of a log, one long
// line without a blank (an encoded file) in its middle, and more lines.
QString lengthened(const QString &text, qsizetype size);

// The shapes a lengthened text takes: the pasted log above, about `size` long; or exactly `size`
// characters beginning with `text`: lines of a log, one paragraph without any blank or line break
// (an encoded file pasted into a name), or lines holding every line break and special space that a
// multi-line editor keeps in forms of its own ("\r\n", a lone "\r", paragraph and line
// separators, no-break and narrow no-break spaces, tabs). The exact shapes name the member they
// are made for, so that no two members of one record hold the same text; none ends in a blank.
enum class Shape { Log, Lines, Unbroken, BreaksAndSpaces };
QString shaped(const QString &text, const QString &key, qsizetype size, Shape shape);
// The shape a switch names: "log", "lines", "unbroken" or "spaces".
std::optional<Shape> shapeNamed(const QString &name);

// A copy of `value` whose long-form texts (by their keys), the first `budget` of them in the
// order they are met, are lengthened to `size` in `shape`; the others stay, so that a list of
// hundreds stays a list the program can load.
QJsonValue withLongTexts(const QJsonValue &value, qsizetype size, int budget = 8, Shape shape = Shape::Log);
// Every JSON answer of `server` and every event's data of `realtime` (when given) from now on,
// after any filter already in place.
void install(StandinServer &server, RealtimeStandin *realtime, qsizetype size, Shape shape = Shape::Log);

// The lengthening switches' shared parts. A copy of `value` in which each string, given with the
// key it stands under (an array's items under the array's key) in the order met, is replaced by
// what `change` answers for it, or kept when it answers nothing.
using StringChange = std::function<std::optional<QString>(const QString &key, const QString &text)>;
QJsonValue withStringsChanged(const QJsonValue &value, const StringChange &change);
// Every JSON answer of `server` and every event's data of `realtime` (when given) from now on
// passes through `rewrite`, after any filter already in place.
void rewriteEveryAnswer(StandinServer &server, RealtimeStandin *realtime,
                        std::function<QJsonValue(const QJsonValue &)> rewrite);

}  // namespace sample_long_texts
