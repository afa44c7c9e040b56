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

QList<ChatMessage> inMessageOrder(QList<ChatMessage> messages) {
  if (!std::is_sorted(messages.cbegin(), messages.cend(), messageBefore))
    std::stable_sort(messages.begin(), messages.end(), messageBefore);
  return messages;
}

QList<ChatMessage> mergeMessages(QList<ChatMessage> current, QList<ChatMessage> incoming) {
  if (incoming.isEmpty()) return inMessageOrder(std::move(current));
  incoming = inMessageOrder(std::move(incoming));
  QList<ChatMessage> base = inMessageOrder(std::move(current));
  // The fast and common case: everything new is newer than everything present.
  if (!base.isEmpty() && messageBefore(base.constLast(), incoming.constFirst())) {
    for (qsizetype j = 0; j < incoming.size(); ++j)
      if (j + 1 == incoming.size() || incoming[j].id != incoming[j + 1].id) base.append(std::move(incoming[j]));
    return base;
  }
  QList<ChatMessage> out;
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
      out.append(base[i++]);
    } else if (i == base.size()) {
      out.append(incoming[j++]);
    } else if (base[i].id == incoming[j].id) {
      out.append(incoming[j++]);
      ++i;
    } else if (messageBefore(base[i], incoming[j])) {
      out.append(base[i++]);
    } else {
      out.append(incoming[j++]);
    }
  }
  return out;
}
