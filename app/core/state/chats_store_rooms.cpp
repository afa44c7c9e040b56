// Actions on a whole conversation: mute, pin, mark unread, archive and back, clear, delete, the
// server-kept draft, the typing signal and the actions of desktop chat notifications.
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/state/chat_order.h"
#include "core/state/desktop_notification_action.h"

#include <QJsonDocument>
#include <QSettings>
#include <vector>

namespace {

// Changes one conversation on the server and mirrors the change in chats_, telling observers
// through notify. Pin, mark unread and archive edit the list first and, if the attempt fails, undo
// that edit and rethrow; clear and delete edit it only after the server has answered, and mute
// leaves it to a reload. The list can change while a coroutine is suspended, so a room is looked
// up again by id after a co_await before it is edited. Chat 7 with "/pin" becomes /chats/7/pin.
QString chatPath(qint64 chatId, const char *rest = "") {
  return QStringLiteral("/chats/%1").arg(chatId) + QLatin1String(rest);
}

}  // namespace

// Nothing is changed locally beforehand: the new mute state arrives with the reload at the end,
// which an exception from the request skips. muteForever wins over a duration, a missing duration
// is sent as 0, and unmuting ignores both.
QCoro::Task<> ChatsStore::muteChat(qint64 chatId, bool muted, std::optional<int> durationMinutes, bool muteForever) {
  if (muted) {
    QJsonObject body;
    if (muteForever)
      body.insert(QStringLiteral("forever"), true);
    else
      body.insert(QStringLiteral("duration_minutes"), durationMinutes.value_or(0));
    QCoro::Task<JsonObject> request = guard().post(chatPath(chatId, "/mute"), body);
    co_await std::move(request);
  } else {
    QCoro::Task<JsonObject> request = guard().del(chatPath(chatId, "/mute"));
    co_await std::move(request);
  }
  co_await refreshChats();
}

// Joins request and reload into one task, so that a caller can pass both to a single attempt. If
// the request throws, the reload is not started.
QCoro::Task<> ChatsStore::requestThenRefreshChats(QCoro::Task<JsonObject> request) {
  co_await std::move(request);
  co_await refreshChats();
}

QCoro::Task<> ChatsStore::pinChat(qint64 chatId, bool pinned) {
  bool changed = false;
  // A room that is unlisted or already in the wanted state is left alone and changed stays false,
  // which later keeps the rollback from flipping a flag this call never set. The request goes out
  // either way.
  if (const qsizetype at = indexOfChat(chatId); at >= 0 && chats_[at].isPinned != pinned) {
    chats_[at] = chats_[at].copyWith({.isPinned = pinned});
    changed = true;
    notify(StateArea::ChatList);
  }
  QCoro::Task<JsonObject> request =
      pinned ? guard().post(chatPath(chatId, "/pin"), QJsonObject{}) : guard().del(chatPath(chatId, "/pin"));
  QCoro::Task<> pinning = requestThenRefreshChats(std::move(request));
  // An ordinary failure comes back as a value, so the rollback can run before the rethrow. An
  // ended session throws out of attempt instead and skips the rollback.
  const std::exception_ptr failure = co_await guard().attempt(std::move(pinning));
  if (!failure) co_return;
  // Only the flag this call set goes back; the rest of the room stays as it is now.
  if (const qsizetype at = indexOfChat(chatId); changed && at >= 0 && chats_[at].isPinned == pinned)
    chats_[at] = chats_[at].copyWith({.isPinned = !pinned});
  notify(StateArea::ChatList);
  std::rethrow_exception(failure);
}

QCoro::Task<> ChatsStore::markUnread(qint64 chatId) {
  bool changed = false;
  // The mark is set only on a room with nothing unread: one with unreadCount 3 keeps its count and
  // gets no mark, though the server is still told.
  if (const qsizetype at = indexOfChat(chatId); at >= 0 && chats_[at].unreadCount == 0 && !chats_[at].isMarkedUnread) {
    chats_[at] = chats_[at].copyWith({.isMarkedUnread = true});
    changed = true;
    syncUnreadBadge();
    notify(StateArea::ChatList);
  }
  QCoro::Task<JsonObject> request = guard().post(chatPath(chatId, "/unread"), QJsonObject{});
  QCoro::Task<> marking = requestThenRefreshChats(std::move(request));
  const std::exception_ptr failure = co_await guard().attempt(std::move(marking));
  if (!failure) co_return;
  // Taken back only if this call set the mark, so a room marked earlier keeps it.
  if (const qsizetype at = indexOfChat(chatId); changed && at >= 0 && chats_[at].isMarkedUnread)
    chats_[at] = chats_[at].copyWith({.isMarkedUnread = false});
  syncUnreadBadge();
  notify(StateArea::ChatList);
  std::rethrow_exception(failure);
}

// Archiving and unarchiving both take the room out of the list at once; only the request differs.
QCoro::Task<> ChatsStore::moveChatOutOfList(qint64 chatId, bool archive) {
  const qsizetype at = indexOfChat(chatId);
  std::optional<ChatRoom> removed;
  if (at >= 0) {
    // The copy and its old index outlive the request, to put the room back on failure. The index
    // is clamped then: a room from position 5 goes to position 3 if only three rooms are left.
    removed = chats_[at];
    chats_.removeAt(at);
  }
  const bool wasActive = activeChatId_ == chatId;
  if (wasActive) assignActiveChat(std::nullopt);
  notify(StateArea::ChatList);
  QCoro::Task<JsonObject> request =
      archive ? guard().post(chatPath(chatId, "/archive"), QJsonObject{}) : guard().del(chatPath(chatId, "/archive"));
  const std::exception_ptr failure = co_await guard().attempt(std::move(request));
  if (!failure) co_return;
  // A list refresh during the request may have brought the chat back already.
  if (removed && indexOfChat(chatId) < 0) chats_.insert(std::min(at, chats_.size()), *removed);
  // The chat is reopened only if no other chat became active meanwhile, so a failure does not pull
  // the user out of a newer one.
  if (wasActive && !activeChatId_ && indexOfChat(chatId) >= 0) assignActiveChat(chatId);
  notify(StateArea::ChatList);
  std::rethrow_exception(failure);
}

QCoro::Task<> ChatsStore::closeChat(qint64 chatId) { co_await moveChatOutOfList(chatId, true); }

QCoro::Task<> ChatsStore::unarchiveChat(qint64 chatId) { co_await moveChatOutOfList(chatId, false); }

QCoro::Task<> ChatsStore::clearChat(qint64 chatId) {
  QCoro::Task<JsonObject> request = guard().post(chatPath(chatId, "/clear"), QJsonObject{});
  co_await std::move(request);
  const qsizetype at = indexOfChat(chatId);
  if (at < 0) co_return;
  // Keeps the messages after the room is emptied, since their media is evicted last, once
  // observers have been notified.
  const ChatMessageList cleared = chats_[at].messages;
  chats_[at] = chats_[at].copyWith({.messages = ChatMessageList(), .unreadCount = 0, .isMarkedUnread = false});
  syncUnreadBadge();
  notify(StateArea::ChatList | StateChanges::thread(chatId));
  // QCoro tasks start when they are created, so the evictions can overlap; the second loop only
  // waits for them.
  std::vector<QCoro::Task<>> evictions;
  for (const ChatMessage &m : cleared) evictions.push_back(evictMessageMedia(m));
  for (auto &eviction : evictions) co_await std::move(eviction);
}

QCoro::Task<> ChatsStore::deleteChat(qint64 chatId) {
  QCoro::Task<JsonObject> request = guard().del(chatPath(chatId));
  co_await std::move(request);
  if (const qsizetype at = indexOfChat(chatId); at >= 0) chats_.removeAt(at);
  // Checked by id, so the active chat is closed even if the room was no longer listed.
  if (activeChatId_ == chatId) assignActiveChat(std::nullopt);
  notify(StateArea::ChatList);
}

namespace {

// A chat's draft belongs to its account: the same conversation seen from two accounts of this
// computer keeps two drafts.
QString chatDraftKey(qint64 owner, qint64 chatId) { return QStringLiteral("user:%1:chat:%2").arg(owner).arg(chatId); }

}  // namespace

// Stores the draft as compact JSON text. The "draft:" prefix must match the one in
// removeCachedDraft, or deleted drafts would stay in the settings.
void ChatsStore::cacheDraft(const QString &key, const QJsonObject &draft) {
  settings()->setValue(QStringLiteral("draft:") + key,
                       QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact)));
}

void ChatsStore::removeCachedDraft(const QString &key) { settings()->remove(QStringLiteral("draft:") + key); }

// An unchanged draft returns early, so saving the same text again does not notify the list.
void ChatsStore::setRoomDraft(qint64 chatId, std::optional<ChatDraft> draft) {
  const qsizetype at = indexOfChat(chatId);
  if (at < 0 || chats_[at].draft == draft) return;
  chats_[at] = chats_[at].copyWith({.draft = std::move(draft)});
  notify(StateArea::ChatList);
}

QCoro::Task<> ChatsStore::saveChatDraft(qint64 chatId, QString body, std::optional<qint64> replyToMessageId) {
  // The listed room's copy follows at once: a composer opened on it again fills from there.
  setRoomDraft(chatId, ChatDraft{body});
  QJsonObject draft{{QStringLiteral("body"), body}};
  // Without a reply the key is left out rather than sent as null.
  if (replyToMessageId) draft.insert(QStringLiteral("reply_to_message_id"), *replyToMessageId);
  QCoro::Task<JsonObject> request = guard().put(chatPath(chatId, "/draft"), draft);
  co_await std::move(request);
  if (const std::optional<qint64> owner = localDraftOwner())
    cacheDraft(chatDraftKey(*owner, chatId), QJsonObject{{QStringLiteral("body"), body}});
}

// The room's draft goes at once, the cached one only after the server has confirmed.
QCoro::Task<> ChatsStore::deleteChatDraft(qint64 chatId) {
  setRoomDraft(chatId, std::nullopt);
  QCoro::Task<JsonObject> request = guard().del(chatPath(chatId, "/draft"));
  co_await std::move(request);
  if (const std::optional<qint64> owner = localDraftOwner()) removeCachedDraft(chatDraftKey(*owner, chatId));
}

QCoro::Task<> ChatsStore::sendTyping(qint64 chatId, bool typing) {
  QCoro::Task<JsonObject> request =
      guard().post(chatPath(chatId, "/typing"), QJsonObject{{QStringLiteral("typing"), typing}});
  co_await std::move(request);
}

// The action is taken by value, so its text stays valid across the awaits.
QCoro::Task<> ChatsStore::handleDesktopNotificationAction(DesktopNotificationAction action) {
  bool ok = false;
  // An empty or non-numeric id clears ok and the action is dropped; " 42 " still gives 42.
  const qint64 chatId = action.conversationId.trimmed().toLongLong(&ok);
  if (!ok) co_return;
  // An empty reply matches neither branch and does nothing. The chat is marked read after the
  // send, so an exception from sendMessage leaves it unread.
  if (action.action == QLatin1String("CHAT_REPLY") && !action.replyText.isEmpty()) {
    co_await sendMessage(chatId, action.replyText);
    co_await markRead(chatId);
  } else if (action.action == QLatin1String("CHAT_MARK_READ")) {
    co_await markRead(chatId);
  }
}
