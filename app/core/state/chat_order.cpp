#include "core/state/chat_order.h"

#include <algorithm>
#include <numeric>
#include <vector>

void sortInChatOrder(QList<ChatRoom> &chats) {
  const QList<ChatRoom> &rooms = chats;
  if (std::is_sorted(rooms.cbegin(), rooms.cend(), chatBefore)) return;
  std::vector<qsizetype> order(rooms.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](qsizetype a, qsizetype b) { return chatBefore(rooms[a], rooms[b]); });
  // Room `order[i]` belongs at `i`: each cycle of the permutation is closed with swaps, in place,
  // so no second list of rooms is allocated.
  for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
    qsizetype at = start;
    while (order[at] != start) {
      const qsizetype from = order[at];
      std::swap(chats[at], chats[from]);
      order[at] = at;
      at = from;
    }
    order[at] = at;
  }
}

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
  if (changed < 0 || changed >= rooms.size()) {
    sortInChatOrder(chats);
    return;
  }
  const ChatRoom &room = rooms[changed];
  // Where a stable sort puts it: after the rooms of its time that stood before it, before those
  // that stood after it.
  const auto before = rooms.cbegin() + changed;
  qsizetype to = std::upper_bound(rooms.cbegin(), before, room, chatBefore) - rooms.cbegin();
  if (to == changed) to = std::lower_bound(before + 1, rooms.cend(), room, chatBefore) - rooms.cbegin() - 1;
  shiftRoom(chats, changed, to);
  if (std::is_sorted(rooms.cbegin(), rooms.cend(), chatBefore)) return;
  // The searches assumed an order that was not there: back as it was, then a whole sort, so that
  // rooms of equal time keep the order they had.
  shiftRoom(chats, to, changed);
  sortInChatOrder(chats);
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
