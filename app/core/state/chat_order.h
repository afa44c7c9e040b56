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
  // Compared where they are: a copy per comparison is a reference count changed twice.
  if (!b.lastMessageAt) return a.lastMessageAt && !a.lastMessageAt->isEmpty();
  if (!a.lastMessageAt) return false;
  return *a.lastMessageAt > *b.lastMessageAt;
}

// Sorts the rooms in chat order (stable). Most changes move one room, so an ordered list costs
// one pass; otherwise the order is found on indices and every room is moved once, because a
// room is a large record and a sort's temporary buffer of rooms costs more than the sort.
void sortInChatOrder(QList<ChatRoom> &chats);

// The same order after one room, `changed`, got a new time: that room alone is moved to its
// place, a binary search and one shift instead of a sort per message of a flood. The result is
// what sortInChatOrder gives; when the other rooms are not in order either, it sorts them all.
void placeInChatOrder(QList<ChatRoom> &chats, qsizetype changed);

// The union of `current` and `incoming` by identifier (incoming wins), in message order.
// Linear in the thread when `current` is already in order, which operations keep it; no record
// is copied, the result shares them with both lists.
ChatMessageList mergeMessages(ChatMessageList current, ChatMessageList incoming);

// The list sorted in message order (stable).
ChatMessageList inMessageOrder(ChatMessageList messages);
