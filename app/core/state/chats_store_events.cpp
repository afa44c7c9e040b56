// The realtime events about chats: new and changed messages, receipts and typing, each turned
// into a change of the chat list or a thread, and the debounced list refresh they may ask for.
#include "core/media/attachment_cache.h"
#include "core/media/media_cache_keys.h"
#include "core/records/chat_receipts.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/chat_order.h"
#include "core/task_util.h"

#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

using L1 = QLatin1StringView;

// Identifiers may come as numbers or as text; anything else counts as 0.
qint64 idFrom(const JsonValue &value) {
  if (json_read::isAbsent(value)) return 0;
  bool ok = false;
  // Text is trimmed first, so " 42 " gives 42, while "4x" or a number too large for 64 bits fails
  // the conversion and gives 0, which the callers treat as no identifier.
  const qint64 id = json_read::textForm(value).trimmed().toLongLong(&ok);
  return ok ? id : 0;
}

// Text must match exactly: "1" and "true" count, "TRUE" does not. Whatever is not recognised, an
// absent value included, means the user stopped typing.
bool isTyping(const JsonValue &value) {
  if (value.isTrue()) return true;
  if (value.isInteger()) return value.toInteger() == 1;
  if (value.isDouble()) return value.toDouble() == 1.0;
  if (value.isString()) return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
  return false;
}

// The separator keeps pairs apart: chat 1 with user 23 is "1:23", chat 12 with user 3 is "12:3".
QString typingKey(qint64 chatId, qint64 userId) { return QStringLiteral("%1:%2").arg(chatId).arg(userId); }

}  // namespace

// Names are matched by their ending, so a prefix before them does not matter. True means the event
// was one of these, even when its payload was unusable and only led to a refresh.
bool ChatsStore::handleRealtimeEvent(const QString &event, const JsonObject &payload) {
  const auto endsWith = [&](const char *ending) { return event.endsWith(QLatin1String(ending)); };
  const JsonValue message = payload.value(L1("message"));
  if (endsWith("message.sent")) {
    // A merge that returns false could not place the message, so the server is asked instead. A
    // message already present returns true and causes no request.
    if (!(message.isMap() && mergeIncomingMessage(ChatMessage::fromJson(message.toMap())))) syncOrRefresh(payload);
  } else if (endsWith("message.reaction.updated") || endsWith("message.updated")) {
    if (!(message.isMap() && mergeUpdatedMessage(ChatMessage::fromJson(message.toMap())))) syncOrRefresh(payload);
  } else if (endsWith("typing")) {
    handleTypingEvent(payload);
  } else if (endsWith("message.read") || endsWith("message.delivered")) {
    applyReceipt(payload, endsWith("message.read"));
  } else if (endsWith("user.inbox.updated")) {
    scheduleChatRefresh();
  } else {
    return false;
  }
  return true;
}

void ChatsStore::syncOrRefresh(const JsonObject &payload) {
  const qint64 conversation = idFrom(payload.value(L1("conversation_id")));
  // With a conversation only its newer messages are fetched, without waiting for the answer; an
  // identifier that is missing or unreadable leaves only the list refresh.
  if (conversation != 0)
    runDetached(syncChatMessages(conversation), QStringLiteral("sync chat messages"));
  else
    scheduleChatRefresh();
}

void ChatsStore::applyReceipt(const JsonObject &payload, bool isRead) {
  const JsonValue at = payload.value(isRead ? L1("read_at") : L1("delivered_at"));
  const MessageReceipt receipt{.chatRoomId = idFrom(payload.value(L1("conversation_id"))),
                               .userId = userId().value_or(0),
                               .lastMessageId = idFrom(payload.value(L1("last_message_id"))),
                               .isRead = isRead,
                               .at = json_read::isAbsent(at) ? QString() : json_read::textForm(at),
                               .readerId = idFrom(payload.value(L1("user_id")))};
  const QList<ChatRoom> next = applyMessageReceiptToChats(chats_, receipt);
  // QList shares its data until it is changed, so a result still sharing with chats_ means the
  // receipt altered nothing here, and the list is reloaded instead.
  if (next.isSharedWith(chats_)) {
    scheduleChatRefresh();
  } else {
    chats_ = next;
    notify(StateArea::ChatList | StateChanges::thread(receipt.chatRoomId));
  }
}

// Also takes the answers to this client's own sends, locations and forwards, which is why the
// sender is checked before anything is counted or acknowledged.
bool ChatsStore::mergeIncomingMessage(const ChatMessage &message) {
  if (message.id == 0 || message.chatRoomId == 0) return false;
  const qsizetype at = indexOfChat(message.chatRoomId);
  if (at < 0) return false;
  // Checked before anything changes: a message arriving both as an answer and as an event must not
  // raise the unread count or send receipts twice.
  for (const ChatMessage &m : std::as_const(chats_)[at].messages)
    if (m.id == message.id) return true;
  const bool mine = signedInUser() && message.sender.id == signedInUser()->id;
  const bool isActive = activeChatId_ == message.chatRoomId;
  // Taken out and put back at once, so that the thread is extended, not copied.
  ChatRoom room = std::move(chats_[at]);
  // Only the messages were moved out of room, so its unread count is still readable. With 3
  // unread, another user's message in a chat that is not open gives 4; an own message, or one in
  // the open chat, leaves 3.
  chats_[at] = room.copyWith({.messages = mergeMessages(std::move(room.messages), {message}),
                              .unreadCount = room.unreadCount + (mine || isActive ? 0 : 1),
                              .lastMessageAt = message.createdAt});
  // Must run before the sort, which may move the room and leave the index pointing at another
  // chat.
  giveWayToServerCopies(at);
  sortChats(at);
  syncUnreadBadge();
  notify(StateArea::ChatList | StateChanges::thread(message.chatRoomId));
  if (!mine) {
    runDetached(markDelivered(message.chatRoomId, message.id), QStringLiteral("mark chat delivered"));
    if (isActive) runDetached(markRead(message.chatRoomId), QStringLiteral("mark chat read"));
  }
  return true;
}

// Unlike a new message, a changed one touches neither the unread count nor the chat order.
// deleteMessageForEveryone passes false for the eviction because it evicts the media itself and
// waits for it.
bool ChatsStore::mergeUpdatedMessage(const ChatMessage &message, bool evictDeletedMedia) {
  if (message.id == 0 || message.chatRoomId == 0) return false;
  const qsizetype at = indexOfChat(message.chatRoomId);
  if (at < 0) return false;
  const ChatRoom &room = chats_[at];
  qsizetype position = -1;
  for (qsizetype i = 0; i < room.messages.size() && position < 0; ++i)
    if (room.messages[i].id == message.id) position = i;
  if (position < 0) return false;
  // A copy, since room refers into chats_ and is overwritten below; the eviction needs the message
  // as it was before the deletion.
  const ChatMessage previous = room.messages[position];
  ChatMessageList messages = room.messages;
  messages.replace(position, message);
  chats_[at] = room.copyWith({.messages = std::move(messages)});
  notify(StateArea::ChatList | StateChanges::thread(message.chatRoomId));
  if (evictDeletedMedia && message.isDeletedForEveryone)
    runDetached(evictMessageMedia(previous), QStringLiteral("evict message media"));
  return true;
}

// The message is taken by value so that it outlives the caller when the task runs detached. An
// empty one, from a lookup that found nothing, is ignored.
QCoro::Task<> ChatsStore::evictMessageMedia(std::optional<ChatMessage> message) {
  if (!message) co_return;
  QList<QByteArray> bytes;
  if (message->localBytes) bytes.append(*message->localBytes);
  QCoro::Task<> evicting = AttachmentCache::instance().evictAll(chatMessageCacheKeys(*message), bytes);
  co_await std::move(evicting);
}

void ChatsStore::handleTypingEvent(const JsonObject &payload) {
  const qint64 chatId = idFrom(payload.value(L1("chat_room_id")));
  const qint64 typingUser = idFrom(payload.value(L1("user_id")));
  if (chatId == 0 || typingUser == 0 || typingUser == userId()) return;
  const QString key = typingKey(chatId, typingUser);
  // Every valid event drops the user's previous expiry timer; a repeated typing event then starts
  // a full new period, and a stop event needs none.
  if (QTimer *timer = typingTimers_.take(key)) timer->deleteLater();
  if (isTyping(payload.value(L1("typing")))) {
    const JsonValue name = payload.value(L1("name"));
    QList<QPair<qint64, QString>> names = typingUsers_.value(chatId);
    const QString shown = json_read::isAbsent(name) ? QStringLiteral("User") : json_read::textForm(name);
    // A user already listed keeps the place and only the name is renewed, so the names stay in the
    // order typing started.
    auto found = std::find_if(names.begin(), names.end(), [&](const auto &entry) { return entry.first == typingUser; });
    if (found != names.end())
      found->second = shown;
    else
      names.append({typingUser, shown});
    typingUsers_.insert(chatId, names);
    auto *timer = new QTimer(&state());
    timer->setSingleShot(true);
    // The expiry runs on its own, so it must announce the change itself.
    QObject::connect(timer, &QTimer::timeout, &state(),
                     [this, chatId, typingUser] { removeTypingUser(chatId, typingUser, true); });
    timer->start(realtimeDelays().typingExpiry);
    typingTimers_.insert(key, timer);
  } else {
    // No notification from here, because the one below covers both branches.
    removeTypingUser(chatId, typingUser, false);
  }
  notify(StateChanges::typing(chatId));
}

void ChatsStore::removeTypingUser(qint64 chatId, qint64 typingUser, bool notifyObservers) {
  QList<QPair<qint64, QString>> names = typingUsers_.value(chatId);
  const auto removed =
      std::remove_if(names.begin(), names.end(), [&](const auto &entry) { return entry.first == typingUser; });
  // Nothing to do when the user is not listed, for example on a stop event without an earlier
  // start.
  if (removed == names.end()) return;
  names.erase(removed, names.end());
  // A chat where nobody types any more keeps no empty entry.
  if (names.isEmpty())
    typingUsers_.remove(chatId);
  else
    typingUsers_.insert(chatId, names);
  // After an expiry this is the very timer whose signal is being handled, so it is deleted later,
  // not at once. After a stop event it has already been taken out.
  if (QTimer *timer = typingTimers_.take(typingKey(chatId, typingUser))) timer->deleteLater();
  if (notifyObservers) notify(StateChanges::typing(chatId));
}

QStringList ChatsStore::typingNamesForChat(qint64 chatId) const {
  QStringList names;
  for (const auto &entry : typingUsers_.value(chatId)) names.append(entry.second);
  return names;
}

bool ChatsStore::notificationTargetsActiveChat(const AppNotification &notification) const {
  if (!activeChatId_ || notification.category.toLower() != QLatin1String("message")) return false;
  // chat_room_id goes before conversation_id, which is read only when the first is absent.
  JsonValue conversation = notification.data.value(L1("chat_room_id"));
  if (json_read::isAbsent(conversation)) conversation = notification.data.value(L1("conversation_id"));
  if (!json_read::isAbsent(conversation)) {
    bool ok = false;
    const qint64 id = json_read::textForm(conversation).trimmed().toLongLong(&ok);
    // A readable identifier settles the question, even against the link; an unreadable one falls
    // through to it.
    if (ok) return id == *activeChatId_;
  }
  const QUrl link(notification.deepLink.value_or(QString()).trimmed());
  const QStringList segments = link.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  bool ok = false;
  // With chat 42 open, a link path of "/chats/42" or "/chats/42/info" matches. The conversion sets
  // ok before it is tested, so the 0 from a failed conversion never counts as a match.
  return segments.size() >= 2 && segments[0] == QLatin1String("chats") &&
         segments[1].toLongLong(&ok) == *activeChatId_ && ok;
}

void ChatsStore::scheduleChatRefresh() {
  if (!chatRefreshTimer_) {
    chatRefreshTimer_ = new QTimer(&state());
    chatRefreshTimer_->setSingleShot(true);
    QObject::connect(chatRefreshTimer_, &QTimer::timeout, &state(),
                     [this] { runDetached(refreshChats(), QStringLiteral("refresh chats")); });
  }
  // Starting a running timer begins its delay again, so several events in quick succession lead to
  // one refresh after the last of them.
  chatRefreshTimer_->start(realtimeDelays().chatRefresh);
}

void ChatsStore::resetRealtime() {
  // The timer is only stopped and kept, so the next scheduled refresh reuses it.
  if (chatRefreshTimer_) chatRefreshTimer_->stop();
  // Stopped first: a timer waiting for its deletion must not fire into the next session.
  for (QTimer *timer : std::as_const(typingTimers_)) {
    timer->stop();
    timer->deleteLater();
  }
  // The entries go together with their timers, so that no later typing event takes out a pointer
  // to a deleted one.
  typingTimers_.clear();
  typingUsers_.clear();
}
