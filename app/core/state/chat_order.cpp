#include "core/state/chat_order.h"

#include <algorithm>

namespace {

// Moves the room at `from` to `to`, the rooms between one step towards `from`. A room is a large
// record: each is moved once, where QList::move's rotation swaps, three moves a room.
void shiftRoom(QList<ChatRoom> &chats, qsizetype from, qsizetype to) {
  if (from == to) return;
  ChatRoom *rooms = chats.data();
  ChatRoom moving = std::move(rooms[from]);
  if (to < from)
    std::move_backward(rooms + to, rooms + from, rooms + from + 1);
  else
    std::move(rooms + from + 1, rooms + to + 1, rooms + from);
  rooms[to] = std::move(moving);
}

}  // namespace

void placeInChatOrder(QList<ChatRoom> &chats, qsizetype changed) {
  const QList<ChatRoom> &rooms = chats;
  if (changed < 0 || changed >= rooms.size()) return;
  const ChatRoom &room = rooms[changed];
  // Up past the rooms it comes before; on a tie it stays after the rooms that stood before it.
  qsizetype to = changed;
  while (to > 0 && chatBefore(room, rooms[to - 1])) --to;
  // Otherwise down past the rooms that come before it, staying before a tie that stood after it.
  if (to == changed)
    while (to + 1 < rooms.size() && chatBefore(rooms[to + 1], room)) ++to;
  // The rooms passed are moved one step each, so a search for the place would save nothing.
  shiftRoom(chats, changed, to);
}

ChatMessageList inMessageOrder(ChatMessageList messages) {
  if (std::is_sorted(messages.cbegin(), messages.cend(), messageBefore)) return messages;
  QList<ChatMessageList::Record> records = messages.records();
  std::stable_sort(
      records.begin(), records.end(),
      [](const ChatMessageList::Record &a, const ChatMessageList::Record &b) { return messageBefore(*a, *b); });
  return ChatMessageList(std::move(records));
}

ChatMessageList mergeMessages(ChatMessageList current, ChatMessageList incoming) {
  if (incoming.isEmpty()) return inMessageOrder(std::move(current));
  incoming = inMessageOrder(std::move(incoming));
  ChatMessageList base = inMessageOrder(std::move(current));
  // The fast and common case: everything new is newer than everything present.
  if (!base.isEmpty() && messageBefore(base.constLast(), incoming.constFirst())) {
    for (qsizetype j = 0; j < incoming.size(); ++j)
      if (j + 1 == incoming.size() || incoming[j].id != incoming[j + 1].id) base.append(incoming.record(j));
    return base;
  }
  ChatMessageList out;
  out.reserve(base.size() + incoming.size());
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < base.size() || j < incoming.size()) {
    // Within one list a repeated identifier keeps its last copy.
    if (j < incoming.size() && j + 1 < incoming.size() && incoming[j].id == incoming[j + 1].id) {
      ++j;
      continue;
    }
    if (j == incoming.size()) {
      out.append(base.record(i++));
    } else if (i == base.size()) {
      out.append(incoming.record(j++));
    } else if (base[i].id == incoming[j].id) {
      out.append(incoming.record(j++));
      ++i;
    } else if (messageBefore(base[i], incoming[j])) {
      out.append(base.record(i++));
    } else {
      out.append(incoming.record(j++));
    }
  }
  return out;
}
