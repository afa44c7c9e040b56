// One chat's thread: the first and older pages, the sync after an event, and the delivered
// and read receipts.
#include "core/net/api_client.h"
#include "core/records/record_readers.h"
#include "core/state/app_state.h"
#include "core/state/chat_order.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"

#include <QDateTime>

namespace {

constexpr int kPageSize = 50;
constexpr int kSyncSize = 100;

}  // namespace

void ChatsStore::mergeMessagePage(qint64 chatId, const ChatRoom &page, bool replace) {
  const qsizetype at = indexOfChat(chatId);
  if (at < 0) return;
  const ChatRoom &room = chats_[at];
  ChatMessageList messages;
  if (replace) {
    qint64 highest = 0;
    for (const ChatMessage &m : page.messages) highest = std::max(highest, m.id);
    // Messages that arrived while the page travelled, and this client's unsent ones, stay.
    ChatMessageList kept;
    for (qsizetype i = 0; i < room.messages.size(); ++i) {
      const ChatMessage &m = room.messages[i];
      if (m.status == QLatin1String("pending") || m.status == QLatin1String("failed") || m.id > highest)
        kept.append(room.messages.record(i));
    }
    messages = mergeMessages(kept, page.messages);
  } else {
    messages = mergeMessages(room.messages, page.messages);
  }
  chats_[at] = room.copyWith({.messages = std::move(messages),
                              .messagesLoaded = true,
                              .hasOlderMessages = page.hasOlderMessages,
                              .olderMessagesCursor = page.olderMessagesCursor});
  giveWayToServerCopies(at);
}

QCoro::Task<> ChatsStore::loadInitialChatMessages(qint64 chatId) {
  const qsizetype at = indexOfChat(chatId);
  if (at < 0 || chats_[at].messagesLoaded || loadingInitialMessages_.contains(chatId)) co_return;
  loadingInitialMessages_.insert(chatId);
  notify(StateChanges::thread(chatId));
  const quint64 session = guard().generation();
  try {
    QCoro::Task<JsonDocument> request = guard().getDocument(
        QStringLiteral("/chats/%1").arg(chatId), QueryMap{{QStringLiteral("limit"), QString::number(kPageSize)}});
    const JsonDocument answer = co_await std::move(request);
    if (isCurrentSession(session)) mergeMessagePage(chatId, readRecordAnswer<ChatRoom>(answer), true);
  } catch (const SessionEnded &) {
    // The reset of the session cleared the loading flags already.
    co_return;
  } catch (...) {
    logFailure(QStringLiteral("load chat messages"), std::current_exception());
  }
  loadingInitialMessages_.remove(chatId);
  notify(StateChanges::thread(chatId));
}

QCoro::Task<> ChatsStore::loadOlderChatMessages(qint64 chatId) {
  const qsizetype at = indexOfChat(chatId);
  if (at < 0) co_return;
  const ChatRoom &room = chats_[at];
  std::optional<qint64> cursor = room.olderMessagesCursor;
  if (!cursor && !room.messages.isEmpty()) cursor = room.messages.constFirst().id;
  if (!room.messagesLoaded || !room.hasOlderMessages || !cursor || loadingOlderMessages_.contains(chatId)) co_return;
  loadingOlderMessages_.insert(chatId);
  notify(StateChanges::thread(chatId));
  const quint64 session = guard().generation();
  try {
    QCoro::Task<JsonDocument> request =
        guard().getDocument(QStringLiteral("/chats/%1").arg(chatId),
                            QueryMap{{QStringLiteral("before_message_id"), QString::number(*cursor)},
                                     {QStringLiteral("limit"), QString::number(kPageSize)}});
    const JsonDocument answer = co_await std::move(request);
    if (isCurrentSession(session)) mergeMessagePage(chatId, readRecordAnswer<ChatRoom>(answer), false);
  } catch (const SessionEnded &) {
    // The reset of the session cleared the loading flags already.
    co_return;
  } catch (...) {
    logFailure(QStringLiteral("load older chat messages"), std::current_exception());
  }
  loadingOlderMessages_.remove(chatId);
  notify(StateChanges::thread(chatId));
}

QCoro::Task<> ChatsStore::syncChatMessages(qint64 chatId, std::optional<qint64> after) {
  if (indexOfChat(chatId) < 0) {
    co_await refreshChats();
    co_return;
  }
  // The messages after this one are asked for: by default the newest present.
  const qint64 from = after ? std::max<qint64>(0, *after) : newestMessageId(chatId);
  QueryMap query{{QStringLiteral("limit"), QString::number(kSyncSize)}};
  if (from > 0) query.insert(QStringLiteral("last_message_id"), QString::number(from));
  const quint64 session = guard().generation();
  QCoro::Task<JsonDocument> request = guard().getDocument(QStringLiteral("/chats/%1").arg(chatId), query);
  const JsonDocument answer = co_await std::move(request);
  if (!isCurrentSession(session)) co_return;
  const ChatRoom fetched = readRecordAnswer<ChatRoom>(answer);
  if (fetched.messages.isEmpty()) co_return;
  // The list may have changed while the request travelled.
  const qsizetype at = indexOfChat(chatId);
  if (at < 0) co_return;
  // The room is taken out and put back at once, so that its thread is extended, not copied.
  ChatRoom room = std::move(chats_[at]);
  const qint64 me = userId().value_or(0);
  qint64 fromOthers = 0;
  qint64 newestFromOthers = 0;
  // Only messages new to the thread count: one that a realtime event merged while the sync
  // travelled is in the answer as well.
  QSet<qint64> present;
  for (const ChatMessage &m : room.messages)
    if (m.id > from) present.insert(m.id);
  for (const ChatMessage &m : fetched.messages) {
    if (m.sender.id == me || m.id <= from || present.contains(m.id)) continue;
    ++fromOthers;
    newestFromOthers = std::max(newestFromOthers, m.id);
  }
  const bool isActive = activeChatId_ == chatId;
  ChatMessageList messages = mergeMessages(std::move(room.messages), fetched.messages);
  // Only a message the server has dates the chat; this client's unsent ones do not.
  std::optional<QString> lastAt = room.lastMessageAt;
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (it->id > 0 && it->status != QLatin1String("pending") && it->status != QLatin1String("failed")) {
      lastAt = it->createdAt;
      break;
    }
  }
  chats_[at] = room.copyWith({.messages = std::move(messages),
                              .unreadCount = room.unreadCount + (isActive ? 0 : fromOthers),
                              .lastMessageAt = lastAt});
  giveWayToServerCopies(at);
  sortChats(at);
  syncUnreadBadge();
  notify(StateArea::ChatList | StateChanges::thread(chatId));
  if (newestFromOthers > 0) {
    runDetached(markDelivered(chatId, newestFromOthers), QStringLiteral("mark chat delivered"));
    if (isActive) runDetached(markRead(chatId), QStringLiteral("mark chat read"));
  }
}

QCoro::Task<> ChatsStore::markRead(qint64 chatId) {
  // Only what this call changes is remembered, so that a rollback leaves the messages and
  // counts that arrive while the request travels alone.
  qint64 clearedUnread = 0;
  bool clearedMark = false;
  bool changed = false;
  if (const qsizetype at = indexOfChat(chatId); at >= 0) {
    const ChatRoom &room = chats_[at];
    if (room.unreadCount > 0 || room.isMarkedUnread) {
      clearedUnread = room.unreadCount;
      clearedMark = room.isMarkedUnread;
      chats_[at] = room.copyWith({.unreadCount = 0, .isMarkedUnread = false});
      syncUnreadBadge();
      changed = true;
    }
  }
  const QString readAt = nowLocalIso();
  const int inboxCountBefore = inbox().unreadNotificationCount();
  const QSet<QString> marked = inbox().markChatNotificationsRead(chatId, readAt);
  const int inboxCleared = marked.isEmpty() ? 0 : inboxCountBefore - inbox().unreadNotificationCount();
  if (!marked.isEmpty()) changed = true;
  if (changed) notify(StateChanges(StateArea::ChatList | StateArea::Inbox));

  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/chats/%1/read").arg(chatId), QJsonObject{});
  const std::exception_ptr failure = co_await guard().attempt(std::move(request));
  if (failure) {
    if (clearedUnread > 0 || clearedMark) {
      if (const qsizetype at = indexOfChat(chatId); at >= 0) {
        const ChatRoom &room = chats_[at];
        chats_[at] = room.copyWith(
            {.unreadCount = room.unreadCount + clearedUnread, .isMarkedUnread = room.isMarkedUnread || clearedMark});
      }
    }
    if (!marked.isEmpty()) inbox().undoChatNotificationsRead(marked, readAt, inboxCleared);
    syncUnreadBadge();
    notify(StateChanges(StateArea::ChatList | StateArea::Inbox));
    std::rethrow_exception(failure);
  }
}

QCoro::Task<> ChatsStore::markDelivered(qint64 chatId, qint64 lastMessageId) {
  // A flood of messages then costs a request per answer, not one per message.
  if (const auto waiting = deliveredWaiting_.find(chatId); waiting != deliveredWaiting_.end()) {
    *waiting = std::max(*waiting, lastMessageId);
    co_return;
  }
  deliveredWaiting_.insert(chatId, 0);
  std::exception_ptr failure;
  for (qint64 sent = lastMessageId;;) {
    QJsonObject body{{QStringLiteral("last_message_id"), sent}};
    QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/chats/%1/delivered").arg(chatId), std::move(body));
    // An ended session throws here, before this store is touched again: the sign-out already
    // forgot what waited.
    const std::exception_ptr attempt = co_await guard().attempt(std::move(request));
    if (attempt && !failure) failure = attempt;
    const qint64 next = deliveredWaiting_.value(chatId);
    if (next <= sent) break;
    deliveredWaiting_[chatId] = 0;
    sent = next;
  }
  deliveredWaiting_.remove(chatId);
  if (failure) std::rethrow_exception(failure);
}
