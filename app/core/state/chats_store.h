// The chats area of the application state: the chat list and the open chat, each chat's
// thread pages and receipts, sending and changing messages, the room actions, typing, and the
// realtime events about chats.
// The list (chats_store.cpp), threads (chats_store_thread.cpp), messages
// (chats_store_messages.cpp), room actions (chats_store_rooms.cpp) and realtime events
// (chats_store_events.cpp) live in their own files.
#pragma once

#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/net/query_map.h"
#include "core/records/chat_records.h"
#include "core/records/inbox_records.h"
#include "core/state/area_store.h"
#include "core/state/desktop_notification_action.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

struct ApiUpload;
class QTimer;

class ChatsStore : public AreaStore {
 public:
  explicit ChatsStore(AppState &state) : AreaStore(state) {}

  // ---- The list, the open chat and its thread.
  // The list in display order: the server's after a refresh, newest last message first after a
  // local merge. A room's messages: server messages by identifier, then this client's
  // unsent ones in the order they were written.
  const QList<ChatRoom> &list() const { return chats_; }
  const QString &chatSearch() const { return chatSearch_; }
  bool showArchivedChats() const { return showArchivedChats_; }
  std::optional<qint64> activeChatId() const { return activeChatId_; }
  // The listed room of the active chat, if any.
  std::optional<ChatRoom> activeChat() const;
  // Assigns the open chat and tells the notification service; notifies when it changed.
  void setActiveChatId(std::optional<qint64> chatId);
  // The sum of the rooms' unread counts (a chat only marked unread adds nothing).
  qint64 totalUnreadChatMessages() const;
  bool isLoadingInitialChatMessages(qint64 chatId) const { return loadingInitialMessages_.contains(chatId); }
  bool isLoadingOlderChatMessages(qint64 chatId) const { return loadingOlderMessages_.contains(chatId); }
  // The names of the users typing in the chat, in the order they started.
  QStringList typingNamesForChat(qint64 chatId) const;

  // Reloads the list (with a new search text when given), keeps the active chat valid,
  // subscribes the listed chats' channels and updates the badge. An answer that a newer query
  // superseded is dropped.
  QCoro::Task<> refreshChats(std::optional<QString> search = std::nullopt);
  // Switches between the archived and the active chats: clears the open chat and reloads.
  QCoro::Task<> setArchivedChatsVisible(bool visible);
  // Opens a listed chat: loads its first page and marks it read, neither waited for.
  void selectChat(qint64 chatId);
  // Opens any chat, fetching it when it is not listed; identifiers of 0 or below are ignored.
  QCoro::Task<> openChatById(qint64 chatId);
  void clearActiveChat();
  // The first page (50) of a room shown as a preview; failures are logged, not raised.
  QCoro::Task<> loadInitialChatMessages(qint64 chatId);
  // The next older page (50) while the server says there are more; failures are logged.
  QCoro::Task<> loadOlderChatMessages(qint64 chatId);
  // The messages after the newest one present, or after `after` when given (at most 100);
  // counts the other party's new ones as unread unless the chat is open and sends the receipts.
  // Refreshes the list instead when the chat is not listed.
  QCoro::Task<> syncChatMessages(qint64 chatId, std::optional<qint64> after = std::nullopt);
  // Clears the chat's unread state and its message notifications at once; a refused request
  // undoes exactly what this call changed and raises the error.
  QCoro::Task<> markRead(qint64 chatId);
  // A receipt covers every message up to its identifier: while one is on its way for the chat, a
  // newer one waits and only the newest waiting follows when it settled. A refusal goes to the
  // caller whose request it was.
  QCoro::Task<> markDelivered(qint64 chatId, qint64 lastMessageId);

  // ---- Messages. Texts and files show at once as pending messages with temporary negative
  // identifiers (-1, -2, ... for the life of the state); the server's answer replaces them, a
  // refusal marks them "failed" and raises. A send without an answer (a time-out, a lost
  // connection) may have been stored: the server's messages since it began are fetched first,
  // and it fails only when they lack its copy, which any later load or announcement still puts
  // in its place.
  QCoro::Task<> sendMessage(qint64 chatId, QString text, std::optional<qint64> replyToMessageId = std::nullopt);
  // Multipart with the upload as its one file part; the pending message shows at once, and the
  // upload's progress is kept beside it (uploadProgress) until the answer replaces it.
  QCoro::Task<> sendAttachment(qint64 chatId, ApiUpload upload, std::optional<QString> mediaType,
                               std::optional<QString> caption, QString messageType,
                               std::optional<qint64> replyToMessageId = std::nullopt,
                               std::optional<qint64> voiceDurationSeconds = std::nullopt);
  // No pending message: the location shows when the server answered; a refusal leaves nothing.
  QCoro::Task<> sendLocation(qint64 chatId, QString address, QString label, std::optional<qint64> replyToMessageId,
                             double latitude, double longitude);
  // The progress (0 to 1) of the upload of a pending message, while it runs. Kept apart from the
  // chat's messages so that a step costs no copy of a long chat and announces only Uploads.
  std::optional<double> uploadProgress(qint64 messageId) const;
  // Sends a failed message again as a new pending one; any other message is left alone. One whose
  // send got no answer is looked for on the server first and not sent again when it is there.
  QCoro::Task<> retryMessage(ChatMessage message);
  // One request per message, in order; a refusal stops the rest.
  QCoro::Task<> forwardMessages(qint64 targetChatId, QList<qint64> sourceMessageIds);
  QCoro::Task<> editMessage(qint64 messageId, QString body);
  QCoro::Task<> deleteMessage(qint64 messageId);
  QCoro::Task<> deleteMessageForEveryone(qint64 messageId);
  QCoro::Task<> reactToMessage(qint64 messageId, QString reaction);

  // ---- Room actions. Pin, mark unread, archive and back change the list first and undo only
  // their own change when refused; the others wait for the server.
  QCoro::Task<> muteChat(qint64 chatId, bool muted, std::optional<int> durationMinutes, bool muteForever);
  QCoro::Task<> pinChat(qint64 chatId, bool pinned);
  QCoro::Task<> markUnread(qint64 chatId);
  // Archives the chat.
  QCoro::Task<> closeChat(qint64 chatId);
  QCoro::Task<> unarchiveChat(qint64 chatId);
  QCoro::Task<> clearChat(qint64 chatId);
  QCoro::Task<> deleteChat(qint64 chatId);
  // The server keeps the draft; the local copy "draft:user:<user id>:chat:<id>" of the account's
  // own drafts is written only once it has (none while acting as another user).
  QCoro::Task<> saveChatDraft(qint64 chatId, QString body, std::optional<qint64> replyToMessageId);
  QCoro::Task<> deleteChatDraft(qint64 chatId);
  QCoro::Task<> sendTyping(qint64 chatId, bool typing);
  // A reply is sent and the chat marked read; mark-as-read marks it read; anything else is ignored.
  QCoro::Task<> handleDesktopNotificationAction(DesktopNotificationAction action);

  // ---- The full refresh's part.
  // The query the search field and the archived switch ask for.
  QueryMap chatQuery() const;
  // A chat-list request's ticket; its answer counts only while no newer answer was applied and
  // the query is still the one the search field and the archived switch ask for.
  quint64 startChatListRequest() { return ++chatListRequests_; }
  // The full refresh's page, under the ticket and query it was asked with; keeps the open chat
  // valid and marks the list only when it changed.
  void takeRefreshedPage(const QList<ChatRoom> &page, quint64 ticket, const QueryMap &query);

  // ---- For the other areas.
  // A conversation the server just opened for this user (contacting a poster): it becomes the
  // open chat, the list is reloaded without a search and it opens as one picked from the list.
  QCoro::Task<> openContactedChat(qint64 chatId);
  // Whether the inbox entry is about the open chat (whose banner is not shown).
  bool notificationTargetsActiveChat(const AppNotification &notification) const;
  // Passes the unread total to the dock badge.
  void syncUnreadBadge();
  // The realtime event about chats named `event`; false when it is none of theirs.
  bool handleRealtimeEvent(const QString &event, const JsonObject &payload);
  // Stops the pending list refresh and the typing expiries and forgets who is typing.
  void resetRealtime();
  // Sign-out and a switch of user: the list, the open chat's search and switch and the flags of
  // pages under way go.
  void reset();

 private:
  // ---- The list (chats_store.cpp).
  bool acceptChatListAnswer(quint64 ticket, const QueryMap &query);
  void applyChatPage(const QList<ChatRoom> &incoming);
  void keepActiveChatValid();
  // Changes the open chat without notifying; tells the notification service when it changed.
  void assignActiveChat(std::optional<qint64> chatId);
  qsizetype indexOfChat(qint64 chatId) const;
  // Puts the room at `changed`, the only one whose time changed, back in chat order.
  void sortChats(qsizetype changed);

  // ---- Threads (chats_store_thread.cpp).
  void mergeMessagePage(qint64 chatId, const ChatRoom &page, bool replace);

  // ---- Messages and rooms (chats_store_messages.cpp, chats_store_rooms.cpp).
  std::optional<ChatMessage> findMessageById(std::optional<qint64> messageId) const;
  // The chat's and the message's positions in the list.
  std::optional<std::pair<qsizetype, qsizetype>> locateMessage(qint64 messageId) const;
  ChatMessage newOptimisticMessage(qint64 chatId, std::optional<QString> body, std::optional<qint64> replyToMessageId);
  void showOptimisticMessage(const ChatMessage &message);
  void replaceOptimisticMessage(qint64 temporaryId, const JsonObject &answer);
  // Sets the status ("pending", "failed") of this client's unsent message.
  void setOptimisticStatus(qint64 temporaryId, const QString &status);
  // After a failed send: true when the server turned out to hold the message, whose copy then
  // stands in the pending one's place; otherwise the pending one is marked failed.
  QCoro::Task<bool> settleFailedSend(qint64 chatId, qint64 temporaryId, qint64 newestBefore, bool refused);
  // The unsent messages of the listed room at `at` whose send got no answer give way to the
  // server's copies the room now holds.
  void giveWayToServerCopies(qsizetype at);
  // The highest message identifier the listed chat holds (0 when none).
  qint64 newestMessageId(qint64 chatId) const;
  // Replaces the listed room's draft and announces it; nothing when it is the same.
  void setRoomDraft(qint64 chatId, std::optional<ChatDraft> draft);
  void updateOptimisticUploadProgress(qint64 temporaryId, double fraction);
  void removeMessage(qint64 messageId);
  QCoro::Task<> moveChatOutOfList(qint64 chatId, bool archive);
  QCoro::Task<> requestThenRefreshChats(QCoro::Task<JsonObject> request);
  void cacheDraft(const QString &key, const QJsonObject &draft);
  void removeCachedDraft(const QString &key);

  // ---- Realtime events (chats_store_events.cpp).
  // Adds a message unless its identifier is already in its chat; false when its chat is not
  // listed or it has no identifiers. Counts it unread and sends the receipts as the open chat
  // and the sender require.
  bool mergeIncomingMessage(const ChatMessage &message);
  // Replaces a listed message in place; false when there is none to replace.
  bool mergeUpdatedMessage(const ChatMessage &message, bool evictDeletedMedia = true);
  QCoro::Task<> evictMessageMedia(std::optional<ChatMessage> message);
  void applyReceipt(const JsonObject &payload, bool isRead);
  void handleTypingEvent(const JsonObject &payload);
  void removeTypingUser(qint64 chatId, qint64 typingUser, bool notifyObservers = true);
  // The events' sync of one conversation, or a debounced list refresh without one.
  void syncOrRefresh(const JsonObject &payload);
  void scheduleChatRefresh();

  QList<ChatRoom> chats_;
  QString chatSearch_;
  bool showArchivedChats_ = false;
  std::optional<qint64> activeChatId_;
  QSet<qint64> loadingInitialMessages_;
  QSet<qint64> loadingOlderMessages_;
  // The uploads under way, by their pending message's temporary identifier.
  QHash<qint64, double> uploads_;
  // This client's messages whose send got no answer, by temporary identifier: the newest
  // message identifier their chat held when the send began.
  QHash<qint64, qint64> unanswered_;
  quint64 chatListRequests_ = 0;
  quint64 chatListApplied_ = 0;
  quint64 openChatRequests_ = 0;
  qint64 nextTemporaryMessageId_ = -1;
  QTimer *chatRefreshTimer_ = nullptr;
  // Per chat, the users typing (identifier and name) in the order they started.
  QHash<qint64, QList<QPair<qint64, QString>>> typingUsers_;
  QHash<QString, QTimer *> typingTimers_;
  // Per chat with a delivered receipt on its way: the newest identifier waiting to follow it
  // (0 when none).
  QHash<qint64, qint64> deliveredWaiting_;
};
