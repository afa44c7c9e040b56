// The two orders every chat operation shares, and the merge of message lists that keeps the
// thread order without sorting a whole thread again.
#pragma once

#include "core/records/chat_records.h"

#include <QList>

// Server messages by identifier ascending, then the messages that exist only on this client
// (negative temporary identifiers) in the order they were written: -1, -2, ... So an unsent
// message sits at the newest end, never among the oldest.
inline bool messageBefore(const ChatMessage &a, const ChatMessage &b) {
  const bool aLocal = a.id < 0;
  const bool bLocal = b.id < 0;
  if (aLocal != bLocal) return bLocal;
  return aLocal ? a.id > b.id : a.id < b.id;
}

// Newest last message first, the times compared as text; a room without one sorts last.
inline bool chatBefore(const ChatRoom &a, const ChatRoom &b) {
  return a.lastMessageAt.value_or(QString()) > b.lastMessageAt.value_or(QString());
}

// Sorts the rooms in chat order (stable). Most changes move one room, so an ordered list costs
// one pass; otherwise the order is found on indices and every room is moved once, because a
// room is a large record and a sort's temporary buffer of rooms costs more than the sort.
void sortInChatOrder(QList<ChatRoom> &chats);

// The union of `current` and `incoming` by identifier (incoming wins), in message order.
// Linear in the thread when `current` is already in order, which operations keep it. A caller
// that hands over a list nobody else holds (std::move) lets newer messages be appended to it
// without copying the thread; a list still shared with observers is copied first, as always.
QList<ChatMessage> mergeMessages(QList<ChatMessage> current, QList<ChatMessage> incoming);

// The list sorted in message order (stable).
QList<ChatMessage> inMessageOrder(QList<ChatMessage> messages);
