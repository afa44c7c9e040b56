// The texts of a chat notification hold what other people wrote (a sender's name, a message) and
// may be of any length; the desktop's notification server and the reply window lay them out
// whole. What goes to them is a bounded beginning: a title on one line, a body of a few lines'
// worth, each ending with "…" when cut.
#pragma once

#include <QString>

namespace notification_text {

inline constexpr int kTitleChars = 200;
inline constexpr int kBodyChars = 1000;

// At most kTitleChars characters of `text`, line breaks as blanks.
QString titleOf(const QString &text);
// At most kBodyChars characters of `text`.
QString bodyOf(const QString &text);

}  // namespace notification_text
