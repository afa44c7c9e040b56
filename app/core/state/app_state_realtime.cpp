// The realtime channel as the application state uses it: connecting with a session,
// subscribing the board, the user and the listed chats, turning each event into a change of
// the shared data, and catching up after a reconnection.
#include "core/media/attachment_cache.h"
#include "core/media/media_cache_keys.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/records/chat_receipts.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/chat_order.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/task_util.h"

#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

using L1 = QLatin1StringView;

// Identifiers may come as numbers or as text; anything else counts as 0.
qint64 idFrom(const JsonValue &value) {
  if (json_read::isAbsent(value)) return 0;
  bool ok = false;
  const qint64 id = json_read::textForm(value).trimmed().toLongLong(&ok);
  return ok ? id : 0;
}

bool isTyping(const JsonValue &value) {
  if (value.isTrue()) return true;
  if (value.isInteger()) return value.toInteger() == 1;
  if (value.isDouble()) return value.toDouble() == 1.0;
  if (value.isString()) return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
  return false;
}

QString typingKey(qint64 chatId, qint64 userId) { return QStringLiteral("%1:%2").arg(chatId).arg(userId); }

}  // namespace

QCoro::Task<> AppState::connectRealtime() {
  if (!api_->token() || !realtime_) co_return;
  try {
    // The handlers are built before the await: GCC 12 destroys temporaries made inside a
    // co_await expression twice.
    RealtimeService::EventHandler onEvent = [this](const QString &event, const JsonObject &payload) {
      handleRealtimeEvent(event, payload);
    };
    RealtimeService::ReconnectHandler afterReconnect = [this]() { return syncAfterRealtimeReconnect(); };
    QCoro::Task<> connecting =
        session_.bind(realtime_->connect(*api_->token(), std::move(onEvent), std::move(afterReconnect)));
    co_await std::move(connecting);
    co_await subscribeRealtimeChannels();
  } catch (const SessionEnded &) {
    throw;
  } catch (...) {
    // The client keeps retrying on its own; a realtime failure never fails a session.
  }
}

QCoro::Task<> AppState::subscribeRealtimeChannels() {
  if (!realtime_ || !realtime_->isConnected() || !user_) co_return;
  // Each step through the session guard: a sign-out meanwhile ends the loop, so no channel of
  // the user who left is asked for again.
  QCoro::Task<> board = session_.bind(realtime_->subscribeExchangeBoard());
  co_await std::move(board);
  QCoro::Task<> user = session_.bind(realtime_->subscribeUser(user_->id));
  co_await std::move(user);
  // A copy: the list may be replaced while a subscription waits for its authorisation.
  const QList<ChatRoom> rooms = chats_;
  for (const ChatRoom &room : rooms) {
    QCoro::Task<> chat = session_.bind(realtime_->subscribeChat(room.id));
    co_await std::move(chat);
  }
}

void AppState::handleRealtimeEvent(const QString &event, const JsonObject &payload) {
  // Called inside the socket's listener: nothing may escape. A message or notification that
  // fails to read ends the handling of its event and changes nothing.
  try {
    dispatchRealtimeEvent(event, payload);
  } catch (...) {
    logFailure(QStringLiteral("handle realtime event"), std::current_exception());
  }
}

void AppState::dispatchRealtimeEvent(const QString &event, const JsonObject &payload) {
  const auto endsWith = [&](const char *ending) { return event.endsWith(QLatin1String(ending)); };
  const JsonValue message = payload.value(L1("message"));
  const auto syncOrRefresh = [&] {
    const qint64 conversation = idFrom(payload.value(L1("conversation_id")));
    if (conversation != 0)
      runDetached(syncChatMessages(conversation), QStringLiteral("sync chat messages"));
    else
      scheduleChatRefresh();
  };

  if (endsWith("message.sent")) {
    if (!(message.isMap() && mergeIncomingMessage(ChatMessage::fromJson(message.toMap())))) syncOrRefresh();
  } else if (endsWith("message.reaction.updated") || endsWith("message.updated")) {
    if (!(message.isMap() && mergeUpdatedMessage(ChatMessage::fromJson(message.toMap())))) syncOrRefresh();
  } else if (endsWith("typing")) {
    handleTypingEvent(payload);
  } else if (endsWith("message.read") || endsWith("message.delivered")) {
    const bool isRead = endsWith("message.read");
    const JsonValue at = payload.value(isRead ? L1("read_at") : L1("delivered_at"));
    const MessageReceipt receipt{.chatRoomId = idFrom(payload.value(L1("conversation_id"))),
                                 .userId = userId().value_or(0),
                                 .lastMessageId = idFrom(payload.value(L1("last_message_id"))),
                                 .isRead = isRead,
                                 .at = json_read::isAbsent(at) ? QString() : json_read::textForm(at),
                                 .readerId = idFrom(payload.value(L1("user_id")))};
    const QList<ChatRoom> next = applyMessageReceiptToChats(chats_, receipt);
    if (next.isSharedWith(chats_)) {
      scheduleChatRefresh();
    } else {
      chats_ = next;
      notify(StateArea::ChatList | StateChanges::thread(receipt.chatRoomId));
    }
  } else if (endsWith("user.inbox.updated")) {
    scheduleChatRefresh();
  } else if (endsWith("notification.created")) {
    const JsonValue value = payload.value(L1("notification"));
    if (!value.isMap()) {
      playNotificationSound();
      runDetached(refreshInbox(), QStringLiteral("refresh notifications"));
      return;
    }
    const AppNotification notification = AppNotification::fromJson(value.toMap());
    if (notificationLooksLikeOwnMessage(notification)) return;
    addIncomingNotification(notification);
    playNotificationSound();
    notify(StateArea::Inbox);
    if (!notificationTargetsActiveChat(notification)) {
      // Delivered from the event loop, never inside the caller's own change.
      QTimer::singleShot(0, this, [this, notification] { Q_EMIT inAppNotifications(notification); });
    }
  } else if (endsWith("exchange.board.updated") || endsWith("load.updated")) {
    boardHasUpdates_ = true;
    ++boardUpdateCount_;
    notify(StateArea::Boards);
    Q_EMIT exchangeBoardUpdates(boardUpdateCount_);
  } else {
    // Subscription acknowledgements end up here too: a burst of them makes one refresh.
    scheduleFullRefresh();
  }
}

bool AppState::mergeIncomingMessage(const ChatMessage &message) {
  if (message.id == 0 || message.chatRoomId == 0) return false;
  const qsizetype at = indexOfChat(message.chatRoomId);
  if (at < 0) return false;
  for (const ChatMessage &m : std::as_const(chats_)[at].messages)
    if (m.id == message.id) return true;
  const bool mine = user_ && message.sender.id == user_->id;
  const bool isActive = activeChatId_ == message.chatRoomId;
  // Taken out and put back at once, so that the thread is extended, not copied.
  ChatRoom room = std::move(chats_[at]);
  chats_[at] = room.copyWith({.messages = mergeMessages(std::move(room.messages), {message}),
                              .unreadCount = room.unreadCount + (mine || isActive ? 0 : 1),
                              .lastMessageAt = message.createdAt});
  sortChats();
  syncUnreadBadge();
  notify(StateArea::ChatList | StateChanges::thread(message.chatRoomId));
  if (!mine) {
    runDetached(markDelivered(message.chatRoomId, message.id), QStringLiteral("mark chat delivered"));
    if (isActive) runDetached(markRead(message.chatRoomId), QStringLiteral("mark chat read"));
  }
  return true;
}

bool AppState::mergeUpdatedMessage(const ChatMessage &message, bool evictDeletedMedia) {
  if (message.id == 0 || message.chatRoomId == 0) return false;
  const qsizetype at = indexOfChat(message.chatRoomId);
  if (at < 0) return false;
  const ChatRoom &room = chats_[at];
  qsizetype position = -1;
  for (qsizetype i = 0; i < room.messages.size() && position < 0; ++i)
    if (room.messages[i].id == message.id) position = i;
  if (position < 0) return false;
  const ChatMessage previous = room.messages[position];
  QList<ChatMessage> messages = room.messages;
  messages[position] = message;
  chats_[at] = room.copyWith({.messages = std::move(messages)});
  notify(StateArea::ChatList | StateChanges::thread(message.chatRoomId));
  if (evictDeletedMedia && message.isDeletedForEveryone)
    runDetached(evictMessageMedia(previous), QStringLiteral("evict message media"));
  return true;
}

QCoro::Task<> AppState::evictMessageMedia(std::optional<ChatMessage> message) {
  if (!message) co_return;
  QList<QByteArray> bytes;
  if (message->localBytes) bytes.append(*message->localBytes);
  QCoro::Task<> evicting = AttachmentCache::instance().evictAll(chatMessageCacheKeys(*message), bytes);
  co_await std::move(evicting);
}

void AppState::handleTypingEvent(const JsonObject &payload) {
  const qint64 chatId = idFrom(payload.value(L1("chat_room_id")));
  const qint64 typingUser = idFrom(payload.value(L1("user_id")));
  if (chatId == 0 || typingUser == 0 || typingUser == userId()) return;
  const QString key = typingKey(chatId, typingUser);
  if (QTimer *timer = typingTimers_.take(key)) timer->deleteLater();
  if (isTyping(payload.value(L1("typing")))) {
    const JsonValue name = payload.value(L1("name"));
    QList<QPair<qint64, QString>> names = typingUsers_.value(chatId);
    const QString shown = json_read::isAbsent(name) ? QStringLiteral("User") : json_read::textForm(name);
    auto found = std::find_if(names.begin(), names.end(), [&](const auto &entry) { return entry.first == typingUser; });
    if (found != names.end())
      found->second = shown;
    else
      names.append({typingUser, shown});
    typingUsers_.insert(chatId, names);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, chatId, typingUser] { removeTypingUser(chatId, typingUser, true); });
    timer->start(realtimeDelays_.typingExpiry);
    typingTimers_.insert(key, timer);
  } else {
    removeTypingUser(chatId, typingUser, false);
  }
  notify(StateChanges::typing(chatId));
}

void AppState::removeTypingUser(qint64 chatId, qint64 typingUser, bool notifyObservers) {
  QList<QPair<qint64, QString>> names = typingUsers_.value(chatId);
  const auto removed =
      std::remove_if(names.begin(), names.end(), [&](const auto &entry) { return entry.first == typingUser; });
  if (removed == names.end()) return;
  names.erase(removed, names.end());
  if (names.isEmpty())
    typingUsers_.remove(chatId);
  else
    typingUsers_.insert(chatId, names);
  if (QTimer *timer = typingTimers_.take(typingKey(chatId, typingUser))) timer->deleteLater();
  if (notifyObservers) notify(StateChanges::typing(chatId));
}

QStringList AppState::typingNamesForChat(qint64 chatId) const {
  QStringList names;
  for (const auto &entry : typingUsers_.value(chatId)) names.append(entry.second);
  return names;
}

bool AppState::notificationTargetsActiveChat(const AppNotification &notification) const {
  if (!activeChatId_ || notification.category.toLower() != QLatin1String("message")) return false;
  JsonValue conversation = notification.data.value(L1("chat_room_id"));
  if (json_read::isAbsent(conversation)) conversation = notification.data.value(L1("conversation_id"));
  if (!json_read::isAbsent(conversation)) {
    bool ok = false;
    const qint64 id = json_read::textForm(conversation).trimmed().toLongLong(&ok);
    if (ok) return id == *activeChatId_;
  }
  const QUrl link(notification.deepLink.value_or(QString()).trimmed());
  const QStringList segments = link.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  bool ok = false;
  return segments.size() >= 2 && segments[0] == QLatin1String("chats") &&
         segments[1].toLongLong(&ok) == *activeChatId_ && ok;
}

void AppState::playNotificationSound() {
  if (notificationHooks_) notificationHooks_->playNotification(notificationPreferences_.soundEnabled);
}

void AppState::scheduleFullRefresh() {
  if (!fullRefreshTimer_) {
    fullRefreshTimer_ = new QTimer(this);
    fullRefreshTimer_->setSingleShot(true);
    connect(fullRefreshTimer_, &QTimer::timeout, this,
            [this] { runDetached(refreshAll(), QStringLiteral("refresh after a realtime event")); });
  }
  fullRefreshTimer_->start(realtimeDelays_.fullRefresh);
}

void AppState::scheduleChatRefresh() {
  if (!chatRefreshTimer_) {
    chatRefreshTimer_ = new QTimer(this);
    chatRefreshTimer_->setSingleShot(true);
    connect(chatRefreshTimer_, &QTimer::timeout, this,
            [this] { runDetached(refreshChats(), QStringLiteral("refresh chats")); });
  }
  chatRefreshTimer_->start(realtimeDelays_.chatRefresh);
}

void AppState::resetRealtimeState() {
  if (fullRefreshTimer_) fullRefreshTimer_->stop();
  if (chatRefreshTimer_) chatRefreshTimer_->stop();
  // Stopped first: a timer waiting for its deletion must not fire into the next session.
  for (QTimer *timer : std::as_const(typingTimers_)) {
    timer->stop();
    timer->deleteLater();
  }
  typingTimers_.clear();
  typingUsers_.clear();
}

QCoro::Task<> AppState::syncAfterRealtimeReconnect() {
  // The client has re-subscribed the channels it remembers; this adds the chats listed since.
  co_await subscribeRealtimeChannels();
  std::vector<QCoro::Task<>> syncs;
  for (const ChatRoom &room : chats_) syncs.push_back(syncChatMessages(room.id));
  std::exception_ptr firstFailure;
  for (auto &sync : syncs) {
    try {
      co_await std::move(sync);
    } catch (...) {
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  co_await refreshExchangeBoard();
  co_await refreshInbox();
}
