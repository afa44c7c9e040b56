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
