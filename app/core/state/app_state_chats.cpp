// The chat list as the full refresh applies it: the list query, the page that keeps threads
// already loaded, the active chat and the unread badge.
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"

#include <algorithm>
#include <limits>

QueryMap AppState::chatQuery() const {
  QueryMap query;
  const QString search = chatSearch_.trimmed();
  if (!search.isEmpty()) query.insert(QStringLiteral("search"), search);
  if (showArchivedChats_) query.insert(QStringLiteral("archived"), QStringLiteral("1"));
  return query;
}

// The answer decides which rooms remain and in what order: a room missing from it goes, even with
// its thread loaded.
void AppState::applyChatPage(const JsonObject &answer) {
  const QList<ChatRoom> incoming = parseList(answer, ChatRoom::fromJson, QStringLiteral("chats"));
  // Points into `chats_`, which therefore may be replaced only after the loop.
  QHash<qint64, const ChatRoom *> current;
  for (const ChatRoom &room : chats_) current.insert(room.id, &room);
  QList<ChatRoom> next;
  next.reserve(incoming.size());
  for (const ChatRoom &room : incoming) {
    const ChatRoom *known = current.value(room.id);
    // A list entry carries only a preview: keep the thread already loaded.
    if (known && known->messagesLoaded && !room.messagesLoaded) {
      QList<ChatMessage> messages =
          mergeById(known->messages, room.messages, [](const ChatMessage &m) { return m.id; });
      // The merged thread ends up in ascending id order, whatever order the merge gave.
      std::stable_sort(messages.begin(), messages.end(),
                       [](const ChatMessage &a, const ChatMessage &b) { return a.id < b.id; });
      // The paging position belongs to the kept thread, so it comes from the known room; fields
      // not named here come from the fresh entry.
      next.append(room.copyWith({.messages = std::move(messages),
                                 .messagesLoaded = true,
                                 .hasOlderMessages = known->hasOlderMessages,
                                 .olderMessagesCursor = known->olderMessagesCursor}));
    } else {
      next.append(room);
    }
  }
  chats_ = std::move(next);
}

// Runs after applyChatPage, since it checks against the new list.
void AppState::keepActiveChatValid() {
  if (!activeChatId_) return;
  const bool listed =
      std::any_of(chats_.cbegin(), chats_.cend(), [&](const ChatRoom &room) { return room.id == *activeChatId_; });
  if (!listed) activeChatId_.reset();
}

void AppState::syncUnreadBadge() {
  if (!notificationHooks_) return;
  // A chat that is only marked unread adds nothing.
  qint64 total = 0;
  for (const ChatRoom &room : chats_) total += room.unreadCount;
  // Summed in 64 bits and clamped before narrowing: 2 and 3 unread give 5, a negative total gives
  // 0.
  notificationHooks_->updateUnreadBadge(int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max())));
}

QCoro::Task<> AppState::refreshChats(std::optional<QString> search) {
  // No value keeps the current search; an empty string clears it.
  if (search) chatSearch_ = search->trimmed();
  const QueryMap query = chatQuery();
  const std::optional<QueryMap> sent = query.isEmpty() ? std::nullopt : std::optional<QueryMap>(query);
  QCoro::Task<JsonObject> request = api_->get(QStringLiteral("/chats"), sent);
  const JsonObject answer = co_await std::move(request);
  applyChatPage(answer);
  keepActiveChatValid();
  // Follows the new list and active chat; if it throws, the badge update and the announcement
  // below do not run.
  co_await subscribeRealtimeChannels();
  syncUnreadBadge();
  notify();
}
