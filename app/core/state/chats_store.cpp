// The chat list: its query and refresh, the page that keeps threads already loaded, the open
// chat and the unread badge.
#include "core/net/api_client.h"
#include "core/records/record_readers.h"
#include "core/state/app_state.h"
#include "core/state/chat_order.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/task_util.h"

#include <QSet>
#include <algorithm>
#include <limits>

QueryMap ChatsStore::chatQuery() const {
  QueryMap query;
  const QString search = chatSearch_.trimmed();
  if (!search.isEmpty()) query.insert(QStringLiteral("search"), search);
  if (showArchivedChats_) query.insert(QStringLiteral("archived"), QStringLiteral("1"));
  return query;
}

bool ChatsStore::acceptChatListAnswer(quint64 ticket, const QueryMap &query) {
  // A slow answer to an older search or archived setting must not replace the list that the
  // search field and the switch now show.
  if (ticket < chatListApplied_ || query != chatQuery()) return false;
  chatListApplied_ = ticket;
  return true;
}

void ChatsStore::applyChatPage(const QList<ChatRoom> &incoming) {
  QHash<qint64, const ChatRoom *> current;
  for (const ChatRoom &room : chats_) current.insert(room.id, &room);
  QList<ChatRoom> next;
  next.reserve(incoming.size());
  // A conversation named twice (a search matching two participants, overlapping pages) is listed
  // once, where it first appears.
  QSet<qint64> listed;
  listed.reserve(incoming.size());
  for (const ChatRoom &room : incoming) {
    if (listed.contains(room.id)) continue;
    listed.insert(room.id);
    const ChatRoom *known = current.value(room.id);
    // A list entry carries only a preview: keep the thread already loaded.
    if (known && known->messagesLoaded && !room.messagesLoaded) {
      next.append(room.copyWith({.messages = mergeMessages(known->messages, room.messages),
                                 .messagesLoaded = true,
                                 .hasOlderMessages = known->hasOlderMessages,
                                 .olderMessagesCursor = known->olderMessagesCursor}));
    } else {
      next.append(room);
    }
  }
  chats_ = std::move(next);
  for (qsizetype at = 0; at < chats_.size() && !unanswered_.isEmpty(); ++at) giveWayToServerCopies(at);
}

qsizetype ChatsStore::indexOfChat(qint64 chatId) const {
  for (qsizetype i = 0; i < chats_.size(); ++i)
    if (chats_[i].id == chatId) return i;
  return -1;
}

void ChatsStore::sortChats(qsizetype changed) { placeInChatOrder(chats_, changed); }

std::optional<ChatRoom> ChatsStore::activeChat() const {
  if (!activeChatId_) return std::nullopt;
  const qsizetype at = indexOfChat(*activeChatId_);
  return at < 0 ? std::nullopt : std::optional<ChatRoom>(chats_[at]);
}

void ChatsStore::assignActiveChat(std::optional<qint64> chatId) {
  if (activeChatId_ == chatId) return;
  activeChatId_ = chatId;
  if (notificationHooks())
    runDetached(notificationHooks()->setActiveConversationId(chatId), QStringLiteral("sync active conversation"));
}

void ChatsStore::setActiveChatId(std::optional<qint64> chatId) {
  if (activeChatId_ == chatId) return;
  assignActiveChat(chatId);
  notify(StateArea::ChatList);
}

void ChatsStore::clearActiveChat() {
  assignActiveChat(std::nullopt);
  notify(StateArea::ChatList);
}

void ChatsStore::keepActiveChatValid() {
  if (activeChatId_ && indexOfChat(*activeChatId_) < 0) assignActiveChat(std::nullopt);
}

qint64 ChatsStore::totalUnreadChatMessages() const {
  qint64 total = 0;
  for (const ChatRoom &room : chats_) total += room.unreadCount;
  return total;
}

void ChatsStore::syncUnreadBadge() {
  if (!notificationHooks()) return;
  notificationHooks()->updateUnreadBadge(
      int(std::clamp<qint64>(totalUnreadChatMessages(), 0, std::numeric_limits<int>::max())));
}

QCoro::Task<> ChatsStore::refreshChats(std::optional<QString> search) {
  if (search) chatSearch_ = search->trimmed();
  const QueryMap query = chatQuery();
  const quint64 ticket = startChatListRequest();
  const std::optional<QueryMap> sent = query.isEmpty() ? std::nullopt : std::optional<QueryMap>(query);
  const quint64 session = guard().generation();
  QCoro::Task<JsonDocument> request = guard().getDocument(QStringLiteral("/chats"), sent);
  const JsonDocument answer = co_await std::move(request);
  if (!isCurrentSession(session)) co_return;
  const QList<ChatRoom> page = parseList<ChatRoom>(answer, &json_read::readRecord<ChatRoom>, QStringLiteral("chats"));
  if (!acceptChatListAnswer(ticket, query)) co_return;
  applyChatPage(page);
  keepActiveChatValid();
  co_await subscribeRealtimeChannels();
  syncUnreadBadge();
  notify(StateChanges(StateArea::ChatList | StateArea::Threads));
}

QCoro::Task<> ChatsStore::setArchivedChatsVisible(bool visible) {
  if (showArchivedChats_ == visible) co_return;
  showArchivedChats_ = visible;
  assignActiveChat(std::nullopt);
  notify(StateArea::ChatList);
  co_await refreshChats();
}

void ChatsStore::selectChat(qint64 chatId) {
  // An open by identifier still waiting for its chat is overtaken.
  ++openChatRequests_;
  assignActiveChat(chatId);
  runDetached(loadInitialChatMessages(chatId), QStringLiteral("load chat messages"));
  runDetached(markRead(chatId), QStringLiteral("mark chat read"));
  notify(StateArea::ChatList);
}

QCoro::Task<> ChatsStore::openChatById(qint64 chatId) {
  if (chatId <= 0) co_return;
  chatSearch_.clear();
  // The newest open wins: a slower answer to an earlier one opens nothing, nor does one that
  // lands after the user picked another chat.
  const quint64 ticket = ++openChatRequests_;
  if (indexOfChat(chatId) < 0) {
    const quint64 session = guard().generation();
    QCoro::Task<JsonDocument> request = guard().getDocument(QStringLiteral("/chats/%1").arg(chatId),
                                                            QueryMap{{QStringLiteral("limit"), QStringLiteral("50")}});
    const JsonDocument answer = co_await std::move(request);
    if (!isCurrentSession(session) || ticket != openChatRequests_) co_return;
    ChatRoom room = readRecordAnswer<ChatRoom>(answer);
    room = room.copyWith({.messages = inMessageOrder(room.messages)});
    // The chat may have been listed while the request travelled.
    const qsizetype at = indexOfChat(room.id);
    if (at >= 0)
      chats_[at] = std::move(room);
    else
      chats_.append(std::move(room));
    sortChats(at >= 0 ? at : chats_.size() - 1);
  }
  selectChat(chatId);
}

void ChatsStore::takeRefreshedPage(const QList<ChatRoom> &page, quint64 ticket, const QueryMap &query) {
  if (!acceptChatListAnswer(ticket, query)) return;
  const QList<ChatRoom> before = chats_;
  const std::optional<qint64> activeBefore = activeChatId_;
  applyChatPage(page);
  keepActiveChatValid();
  // A refresh that brought nothing new announces nothing.
  if (activeChatId_ != activeBefore || before != chats_) notify(StateChanges(StateArea::ChatList | StateArea::Threads));
}

QCoro::Task<> ChatsStore::openContactedChat(qint64 chatId) {
  const quint64 session = guard().generation();
  chatSearch_.clear();
  // Through the list's own assignment, so the notification service knows the open chat.
  assignActiveChat(chatId);
  QCoro::Task<> listed = refreshChats(QString());
  co_await std::move(listed);
  if (!isCurrentSession(session)) co_return;
  // Opened like a conversation picked from the list: the list holds only its newest message, so
  // its first page loads, and it is read.
  selectChat(chatId);
}

void ChatsStore::reset() {
  chats_.clear();
  chatSearch_.clear();
  showArchivedChats_ = false;
  // Thread pages still under way end with the session and never clear these themselves.
  loadingInitialMessages_.clear();
  loadingOlderMessages_.clear();
  uploads_.clear();
  unanswered_.clear();
  deliveredWaiting_.clear();
}
