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

// The server's grouping: pinned chats first, then newest last message first within each group,
// the times compared as text; a room without one sorts last of its group.
inline bool chatBefore(const ChatRoom &a, const ChatRoom &b) {
  if (a.isPinned != b.isPinned) return a.isPinned;
  // Compared where they are: a copy per comparison is a reference count changed twice.
  if (!b.lastMessageAt) return a.lastMessageAt && !a.lastMessageAt->isEmpty();
  if (!a.lastMessageAt) return false;
  return *a.lastMessageAt > *b.lastMessageAt;
}

// After one room, `changed`, got a new time (or was added): that room alone moves, up past the
// rooms it now comes before or down past those that now come before it, and every other room
// keeps its place and its order (the server's, after a refresh). On a list in chat order this is
// where a stable sort puts it. An index outside the list changes nothing.
void placeInChatOrder(QList<ChatRoom> &chats, qsizetype changed);

// The union of `current` and `incoming` by identifier (incoming wins), in message order.
// Linear in the thread when `current` is already in order, which operations keep it; no record
// is copied, the result shares them with both lists.
ChatMessageList mergeMessages(ChatMessageList current, ChatMessageList incoming);

// The list sorted in message order (stable).
ChatMessageList inMessageOrder(ChatMessageList messages);
