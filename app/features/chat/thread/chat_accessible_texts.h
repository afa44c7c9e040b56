// What a screen reader hears of the thread's items: a message's sender, its text (the beginning
// the bubble shows; "Show all" reads the rest) or the kind of its attachment, its time and, for
// the user's own messages, how far it got; an album's sender, photo count and time. Made from the
// records, so an item that was never laid out reads the same.
#pragma once

#include "core/records/chat_records.h"

#include <QList>
#include <QString>

class AppLocalizations;

namespace chat_accessible {

// `texts` may be null (an item outside any window): the time and the kind words are left out.
QString messageText(const ChatMessage &message, bool mine, bool readReceipts, const AppLocalizations *texts);
QString albumText(const QList<ChatMessage> &oldestFirst, const AppLocalizations *texts);

}  // namespace chat_accessible
