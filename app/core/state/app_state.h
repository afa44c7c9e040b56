// The one observable state of the application: the session, the signed-in user, every shared
// list and the preferences, and every operation that changes them. Screens read it through
// the const getters and update on `changed(changes)`, for the areas they show; nothing else
// writes shared data.
// The operations live in app_state_*.cpp by area.
#pragma once

#include "core/media/attachment_cache_info.h"
#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/net/query_map.h"
#include "core/records/account_records.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/inbox_records.h"
#include "core/records/session_records.h"
#include "core/state/app_preferences.h"
#include "core/state/desktop_notification_action.h"
#include "core/state/paged_list.h"
#include "core/state/serial_queue.h"
#include "core/state/session_guard.h"
#include "core/state/state_changes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class ApiClient;
struct ApiUpload;
class HostBridge;
class NotificationHooks;
class PasskeyAuthenticator;
class QSettings;
class QTimer;
class RealtimeService;

class AppState : public QObject {
  Q_OBJECT
 public:
  enum class ThemeMode { System, Light, Dark };

  // The AppState that the root view above `object` provides, or null: views find the one
  // state through their parents without knowing the root view.
  static AppState *of(const QObject *object);
  // Makes `root` provide `state` to everything below it.
  static void provide(QObject *root, AppState *state);

  // Sets every field to its initial value; sends no request and reads no storage. `host` and
  // `notifications` may be null while those services are not wired; `settings` is the
  // preferences store (a private default one when null). None of them is owned.
  AppState(ApiClient *api, NotificationHooks *notifications, RealtimeService *realtime, HostBridge *host = nullptr,
           QSettings *settings = nullptr, QObject *parent = nullptr);
  ~AppState() override;

  // The posted event that carries an announcement: whoever waits for an operation to end may
  // deliver it at once with QCoreApplication::sendPostedEvents (the tests' awaitTask does).
  static QEvent::Type announcementEvent();

  ApiClient *api() const { return api_; }
  RealtimeService *realtime() const { return realtime_; }

  // Session.
  bool busy() const { return busy_; }
  bool initialized() const { return initialized_; }
  bool restoringSession() const { return restoringSession_; }
  const std::optional<UserProfile> &user() const { return user_; }
  const std::optional<JsonObject> &impersonation() const { return impersonation_; }
  const std::optional<QString> &otpChallengeId() const { return otpChallengeId_; }
  const std::optional<QString> &otpDebugCode() const { return otpDebugCode_; }
  const std::optional<OtpRequestState> &otpRequestState() const { return otpRequestState_; }
  // The "review_account" public platform setting, read by the sign-in screens.
  const JsonObject &reviewAccount() const { return reviewAccount_; }

  // Preferences and what derives from them.
  const AppPreferences &preferences() const { return preferences_; }
  const NotificationPreferences &notificationPreferences() const { return notificationPreferences_; }
  ThemeMode themeMode() const { return themeMode_; }
  QLocale locale() const { return QLocale(preferences_.language); }

  // The exchange boards and the user's own posts.
  const QList<FreightLoad> &exchangeLoads() const { return exchangeLoads_.items; }
  const QList<VehiclePost> &exchangeVehicles() const { return exchangeVehicles_.items; }
  qint64 exchangeLoadsTotal() const { return exchangeLoads_.total; }
  qint64 exchangeVehiclesTotal() const { return exchangeVehicles_.total; }
  qint64 exchangeLoadsPage() const { return exchangeLoads_.page; }
  qint64 exchangeLoadsLastPage() const { return exchangeLoads_.lastPage; }
  qint64 exchangeVehiclesPage() const { return exchangeVehicles_.page; }
  qint64 exchangeVehiclesLastPage() const { return exchangeVehicles_.lastPage; }
  bool loadingMoreExchangeLoads() const { return exchangeLoads_.loadingMore; }
  bool loadingMoreExchangeVehicles() const { return exchangeVehicles_.loadingMore; }
  bool boardHasUpdates() const { return boardHasUpdates_; }
  // A first page of the boards has been answered in this session.
  bool exchangeBoardLoaded() const { return exchangeBoardLoaded_; }
  int boardUpdateCount() const { return boardUpdateCount_; }
  const QList<AdvertisementBanner> &bannerAds() const { return bannerAds_; }
  const QList<SavedLoadFilter> &savedLoadFilters() const { return savedLoadFilters_; }
  const QList<EquipmentOption> &equipmentTypes() const { return equipmentTypes_; }
  const QList<FreightLoad> &myLoads() const { return myLoads_.items; }
  const QList<VehiclePost> &myVehicles() const { return myVehicles_.items; }
  qint64 myLoadsTotal() const { return myLoads_.total; }
  qint64 myVehiclesTotal() const { return myVehicles_.total; }
  qint64 myLoadsPage() const { return myLoads_.page; }
  qint64 myLoadsLastPage() const { return myLoads_.lastPage; }
  qint64 myVehiclesPage() const { return myVehicles_.page; }
  qint64 myVehiclesLastPage() const { return myVehicles_.lastPage; }
  bool loadingMoreMyLoads() const { return myLoads_.loadingMore; }
  bool loadingMoreMyVehicles() const { return myVehicles_.loadingMore; }

  const QueryMap &loadBoardFilters() const { return loadBoardFilters_; }
  const QueryMap &vehicleBoardFilters() const { return vehicleBoardFilters_; }
  const QString &myPostsSearch() const { return myPostsSearch_; }
  const QString &myPostsScope() const { return myPostsScope_; }
  const QString &myLoadsStatus() const { return myLoadsStatus_; }
  const QString &myVehiclesStatus() const { return myVehiclesStatus_; }
  const QueryMap &myLoadsQuery() const { return myLoadsQuery_; }
  const QueryMap &myVehiclesQuery() const { return myVehiclesQuery_; }

  // A board or own-posts query: the filters, then "page" and "per_page" = "20".
  static QueryMap exchangeQuery(QueryMap filters, qint64 page);

  // Account lists.
  const QList<UserProfile> &blockedUsers() const { return blockedUsers_; }
  const QList<DeviceSession> &sessions() const { return sessions_; }
  const QList<ActivityItem> &activity() const { return activity_; }
  int unreadNotificationCount() const { return unreadNotificationCount_; }

  // Start-up: applies the guest preferences, reads the saved token and restores the session.
  // Never fails; started without waiting by the root view.
  QCoro::Task<> bootstrap();
  // Reloads all shared data in one sweep. While one runs, further calls complete at once and
  // cause exactly one more sweep after it succeeds. Fails with the first error of the sweep.
  QCoro::Task<> refreshAll();
  // Reloads the review-account setting; falls back to an empty one on any error.
  QCoro::Task<> refreshPublicPlatformSettings();

  // Session operations (app_state_auth.cpp, app_state_session.cpp). The sign-ins, the code
  // requests and the registration run with `busy` set. Every failure reaches the caller as it
  // came; steps done before it stay done (a sign-in whose refresh fails stays signed in).
  // The name every sign-in gives this client ("device_name").
  static inline const QString kDeviceName = QStringLiteral("Vemtor Desktop");
  static inline const QString kDeviceIdKey = QStringLiteral("vemtor_device_id");
  // The identifier is trimmed and goes as "email" when it contains "@", else as "phone".
  QCoro::Task<> loginWithPassword(QString identifier, QString password);
  // Fails with the authenticator's error when the user cancels or the computer has none.
  QCoro::Task<> loginWithPasskey();
  QCoro::Task<> requestOtp(QString phone);
  QCoro::Task<> requestRegistrationOtp(QString phone);
  // `purpose` is "login" or "registration".
  QCoro::Task<> requestOtpWithRiskChallenge(QString phone, QString purpose, QString riskChallengeId);
  QCoro::Task<OtpRiskChallengeState> getOtpRiskChallenge(QString riskChallengeId);
  // Fails at once with "Request a verification code first." without a code request.
  QCoro::Task<> verifyOtp(QString code, QString twoFactorCode);
  // The registration form's members; the push token follows at the next start.
  QCoro::Task<> registerAccount(QJsonObject fields);
  // After a forced reset (empty current password) the rest of the sign-in follows.
  QCoro::Task<> updatePassword(QString currentPassword, QString newPassword);
  // Never fails through the server; ends signed out with the shared data reset.
  QCoro::Task<> logout();
  // `answer` is the server's answer to the console's request to act as a user.
  QCoro::Task<> beginImpersonation(JsonObject answer);
  QCoro::Task<> endImpersonation();
  // The platform's authenticator of the passkey sign-in; none: passkeys are unavailable. Not owned.
  void setPasskeyAuthenticator(PasskeyAuthenticator *authenticator) { passkeys_ = authenticator; }

  // Preferences: each change applies at once; saves run one at a time in the order of the
  // changes, and a later change voids the answer (and the rollback) of an earlier one.
  QCoro::Task<> updatePreferences(AppPreferences next);
  QCoro::Task<> setThemeMode(QString mode);
  QCoro::Task<> setLanguage(QString code);
  QCoro::Task<> setFontScale(int percent);
  QCoro::Task<> setPrivacy(std::optional<QString> about, std::optional<QString> lastSeen,
                           std::optional<QString> profilePicture);
  QCoro::Task<> setReadReceiptsEnabled(bool enabled);
  QCoro::Task<> setEnterIsSend(bool enabled);
  QCoro::Task<> setChatWallpaperKey(QString key);
  QCoro::Task<> setChatWallpaperDoodles(bool enabled);
  QCoro::Task<> setMinimizeToSystemTray(bool enabled);
  // Asks the host first; a failed save afterwards puts the host's login item back.
  QCoro::Task<> setStartAtLogin(bool enabled);
  // Shows the change at once; rolls back to the record current before it when the server refuses.
  QCoro::Task<> updateNotificationPreferences(NotificationPreferences next);

  // ---- Chats: the list, the open chat and its thread (app_state_chats.cpp, app_state_thread.cpp).
  // The list in display order: the server's after a refresh, newest last message first after a
  // local merge. A room's messages: server messages by identifier, then this client's
  // unsent ones in the order they were written.
  const QList<ChatRoom> &chats() const { return chats_; }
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
  // The messages after the newest one present (at most 100); counts the other party's as
  // unread unless the chat is open and sends the receipts. Refreshes the list instead when the
  // chat is not listed.
  QCoro::Task<> syncChatMessages(qint64 chatId);
  // Clears the chat's unread state and its message notifications at once; a refused request
  // undoes exactly what this call changed and raises the error.
  QCoro::Task<> markRead(qint64 chatId);
  QCoro::Task<> markDelivered(qint64 chatId, qint64 lastMessageId);

  // ---- Chat messages (app_state_messages.cpp). Texts and files show at once as pending
  // messages with temporary negative identifiers (-1, -2, ... for the life of the state); the
  // server's answer replaces them, a refusal marks them "failed" and raises.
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
  // Sends a failed message again as a new pending one; any other message is left alone.
  QCoro::Task<> retryMessage(ChatMessage message);
  // One request per message, in order; a refusal stops the rest.
  QCoro::Task<> forwardMessages(qint64 targetChatId, QList<qint64> sourceMessageIds);
  QCoro::Task<> editMessage(qint64 messageId, QString body);
  QCoro::Task<> deleteMessage(qint64 messageId);
  QCoro::Task<> deleteMessageForEveryone(qint64 messageId);
  QCoro::Task<> reactToMessage(qint64 messageId, QString reaction);

  // ---- Chat room actions (app_state_rooms.cpp). Pin, mark unread, archive and back change the
  // list first and undo only their own change when refused; the others wait for the server.
  QCoro::Task<> muteChat(qint64 chatId, bool muted, std::optional<int> durationMinutes, bool muteForever);
  QCoro::Task<> pinChat(qint64 chatId, bool pinned);
  QCoro::Task<> markUnread(qint64 chatId);
  // Archives the chat.
  QCoro::Task<> closeChat(qint64 chatId);
  QCoro::Task<> unarchiveChat(qint64 chatId);
  QCoro::Task<> clearChat(qint64 chatId);
  QCoro::Task<> deleteChat(qint64 chatId);
  // The server keeps the draft; the local copy "draft:chat:<id>" is written only once it has.
  QCoro::Task<> saveChatDraft(qint64 chatId, QString body, std::optional<qint64> replyToMessageId);
  QCoro::Task<> deleteChatDraft(qint64 chatId);
  QCoro::Task<> sendTyping(qint64 chatId, bool typing);
  // A reply is sent and the chat marked read; mark-as-read marks it read; anything else is ignored.
  QCoro::Task<> handleDesktopNotificationAction(DesktopNotificationAction action);

  // ---- Realtime events (app_state_realtime.cpp).
  // The debounces of the refreshes that events cause and the life of a typing signal; tests
  // shorten them.
  struct RealtimeDelays {
    std::chrono::milliseconds fullRefresh{450};
    std::chrono::milliseconds chatRefresh{300};
    std::chrono::milliseconds typingExpiry{4000};
  };
  void setRealtimeDelays(RealtimeDelays delays) { realtimeDelays_ = delays; }
  // The names of the users typing in the chat, in the order they started.
  QStringList typingNamesForChat(qint64 chatId) const;
  // Stops the pending refreshes and typing expiries and forgets who is typing (sign-out).
  void resetRealtimeState();

  // ---- Inbox (app_state_inbox.cpp): the user's notifications, newest first.
  const QList<AppNotification> &notifications() const { return notifications_; }
  // Reloads the first 50 notifications, without those about the user's own messages. An entry
  // that arrived over the realtime channel while the reload travelled is kept.
  QCoro::Task<> refreshInbox();
  // The marks and the delete apply at once; a refused request reloads the inbox and raises.
  QCoro::Task<> markNotificationRead(QString id);
  QCoro::Task<> markAllNotificationsRead();
  QCoro::Task<> deleteAllNotifications();

  // Exchange boards (app_state_exchange.cpp). Every board query supersedes the ones before
  // it: an answer (or a further page) that a newer query overtook is dropped, so the boards
  // always show the current filters. Request failures reach the caller.
  // Page 1 of both boards and the banners; given filters replace the stored ones.
  QCoro::Task<> refreshExchangeBoard(std::optional<QueryMap> loadFilters = std::nullopt,
                                     std::optional<QueryMap> vehicleFilters = std::nullopt);
  // The next page of one board; nothing while one is fetched or on the last page.
  QCoro::Task<> loadMoreExchangeLoads();
  QCoro::Task<> loadMoreExchangeVehicles();
  // The post from the board, fetched (and added to the board) when it is not there.
  QCoro::Task<FreightLoad> ensureExchangeLoad(qint64 id);
  QCoro::Task<VehiclePost> ensureExchangeVehicle(qint64 id);
  // Saved load filters; the list changes only once the server has answered.
  QCoro::Task<> saveLoadFilter(QJsonObject filters, QString name, bool pushEnabled);
  QCoro::Task<> updateSavedLoadFilterPush(SavedLoadFilter filter, bool pushEnabled);
  QCoro::Task<> deleteSavedLoadFilter(qint64 id);
  // Cities for the posting dialogs' city fields; no request below two characters.
  QCoro::Task<QList<LocationOption>> searchCities(QString query);
  // Open the private conversation with the poster or advertiser and make it the active chat.
  QCoro::Task<> contactLoad(FreightLoad load);
  QCoro::Task<> contactVehicle(VehiclePost vehicle);
  QCoro::Task<> contactAdvertisement(AdvertisementBanner banner);

  // Own posts and post changes (app_state_posts.cpp).
  // Page 1 of the user's loads and vehicles; an omitted value keeps the stored one.
  QCoro::Task<> refreshMyPosts(std::optional<QString> search = std::nullopt,
                               std::optional<QString> scope = std::nullopt,
                               std::optional<QString> loadStatus = std::nullopt,
                               std::optional<QString> vehicleStatus = std::nullopt);
  QCoro::Task<> loadMoreMyLoads();
  QCoro::Task<> loadMoreMyVehicles();
  // Once the server has accepted a create or an update, the refreshes that follow may fail
  // without failing the operation (they are logged): the post exists either way.
  QCoro::Task<> createLoad(QJsonObject payload);
  QCoro::Task<> createVehicle(QJsonObject payload);
  QCoro::Task<> updateLoad(qint64 id, QJsonObject payload);
  QCoro::Task<> updateVehicle(qint64 id, QJsonObject payload);
  QCoro::Task<> deleteLoad(qint64 id);
  QCoro::Task<> deleteVehicle(qint64 id);
  QCoro::Task<> transitionLoad(qint64 id, QString status, std::optional<QString> expiresAt = std::nullopt);
  QCoro::Task<> transitionVehicle(qint64 id, QString status, std::optional<QString> expiresAt = std::nullopt);
  QCoro::Task<> restoreLoad(qint64 id);
  QCoro::Task<> restoreVehicle(qint64 id);
  QCoro::Task<> duplicateLoad(qint64 id);
  QCoro::Task<> duplicateVehicle(qint64 id);

  // Drafts of the posting dialogs ("load" or "vehicle"): the server's copy first, the local
  // one (kept per signed-in user) as a fallback; an empty object when signed in with neither.
  QCoro::Task<std::optional<QJsonObject>> loadDraft(QString kind);
  QCoro::Task<> saveDraft(QString kind, QJsonObject payload);
  // Never fails because of the server.
  QCoro::Task<> deleteDraft(QString kind);

  // Account (app_state_account.cpp). Each fails with the request's error and leaves the state
  // as it was; nothing here is optimistic.
  // Saves the company profile; returns once the user's company is replaced.
  QCoro::Task<> updateCompany(QJsonObject fields);
  QCoro::Task<> uploadProfilePicture(ApiUpload upload);
  QCoro::Task<> uploadCoverPicture(ApiUpload upload);
  QCoro::Task<> uploadCompanyDocument(QString documentType, std::optional<QString> expiresAt,
                                      std::optional<qint64> replacesDocumentId, ApiUpload upload);
  QCoro::Task<> refreshSessions();
  // Ends one session, then reloads the list.
  QCoro::Task<> revokeSession(QString sessionId);
  // Ends every session but this client's, then reloads the list.
  QCoro::Task<> revokeOtherSessions();
  // The newest 100 entries of the activity log.
  QCoro::Task<> refreshActivity();
  // Blocks the user and reloads the chat list; the blocked list follows with the next full refresh.
  QCoro::Task<> blockUser(qint64 userId);
  QCoro::Task<> unblockUser(qint64 userId);
  QCoro::Task<> reportUser(qint64 reportedUserId, qint64 chatRoomId, QString reason, QString details);
  // The process-wide attachment cache, for the settings' storage page.
  QCoro::Task<AttachmentCacheInfo> attachmentCacheInfo();
  QCoro::Task<> clearAttachmentCache();

  // The preferences-store key of a user's copy, or of the guest copy without a user.
  static QString preferenceStorageKey(std::optional<qint64> userId);

 Q_SIGNALS:
  // What changed since the last announcement: the marks of one event-loop turn, merged and
  // announced once from the event loop. Observers read the fields of their areas again.
  void changed(const StateChanges &changes);
  // New inbox notifications from the realtime channel, for the in-app banner; not those about
  // the open chat. Delivered from the event loop, to the listeners present then.
  void inAppNotifications(const AppNotification &notification);
  // The server announced a change of the boards; `count` is the new boardUpdateCount().
  void exchangeBoardUpdates(int count);

 protected:
  // Runs a sign-in action with the busy flag set; the flag clears however it ends.
  QCoro::Task<> runBusy(std::function<QCoro::Task<>()> action);

 private:
  // Marks what changed; the announcement follows once the current event-loop turn is over.
  void notify(const StateChanges &changes);
  void announce();
  bool event(QEvent *event) override;
  std::optional<qint64> userId() const { return user_ ? std::optional<qint64>(user_->id) : std::nullopt; }

  // Session (app_state_session.cpp).
  QCoro::Task<> restoreSavedSession();
  // Ends start-up on the sign-in screens with both saved tokens deleted.
  QCoro::Task<> endStartupSignedOut();
  QCoro::Task<> finishAuthenticatedStartup();
  // The session generation (the guard's): raised at the start and at the end of a sign-out
  // and by every sign-in or switch of session, so that answers and rollbacks of operations
  // started for an earlier session, or during a sign-out, change nothing.
  bool isCurrentSession(quint64 generation) const { return session_.isCurrent(generation); }
  void startSessionGeneration();
  QString ensureDeviceId();
  // Saves the token, sets the user and applies the user's cached preferences.
  QCoro::Task<> openSession(QString token, JsonValue user);
  // The rest of a sign-in: full refresh, realtime, and the push token when asked. Stops when
  // another session began meanwhile.
  QCoro::Task<> startSessionServices(bool registerPush);
  QCoro::Task<> loginWithPasswordNow(QString identifier, QString password);
  QCoro::Task<> loginWithPasskeyNow();
  QCoro::Task<> requestOtpNow(QJsonObject body);
  QCoro::Task<> verifyOtpNow(QString challengeId, QString code, QString twoFactorCode);
  QCoro::Task<> registerAccountNow(QJsonObject fields);
  void clearOtpState();
  void resetSharedData();

  // Chat messages and rooms (app_state_messages.cpp, app_state_rooms.cpp).
  std::optional<ChatMessage> findMessageById(std::optional<qint64> messageId) const;
  // The chat's and the message's positions in the list.
  std::optional<std::pair<qsizetype, qsizetype>> locateMessage(qint64 messageId) const;
  ChatMessage newOptimisticMessage(qint64 chatId, std::optional<QString> body, std::optional<qint64> replyToMessageId);
  void showOptimisticMessage(const ChatMessage &message);
  void replaceOptimisticMessage(qint64 temporaryId, const JsonObject &answer);
  void markOptimisticMessageFailed(qint64 temporaryId);
  // The highest message identifier the listed chat holds (0 when none).
  qint64 newestMessageId(qint64 chatId) const;
  // When the chat holds a newer own message than `newestBefore` that is this pending one (same
  // type, text and file) — its realtime copy came while the send failed — the pending one goes.
  bool dropIfDeliveredMeanwhile(qint64 temporaryId, qint64 newestBefore);
  // Replaces the listed room's draft and announces it; nothing when it is the same.
  void setRoomDraft(qint64 chatId, std::optional<ChatDraft> draft);
  void updateOptimisticUploadProgress(qint64 temporaryId, double fraction);
  void removeMessage(qint64 messageId);
  QCoro::Task<> moveChatOutOfList(qint64 chatId, bool archive);
  QCoro::Task<> requestThenRefreshChats(QCoro::Task<JsonObject> request);
  void cacheDraft(const QString &key, const QJsonObject &draft);
  void removeCachedDraft(const QString &key);

  // Realtime (app_state_realtime.cpp).
  QCoro::Task<> connectRealtime();
  QCoro::Task<> subscribeRealtimeChannels();
  void handleRealtimeEvent(const QString &event, const JsonObject &payload);
  void dispatchRealtimeEvent(const QString &event, const JsonObject &payload);
  QCoro::Task<> syncAfterRealtimeReconnect();
  // Adds a message unless its identifier is already in its chat; false when its chat is not
  // listed or it has no identifiers. Counts it unread and sends the receipts as the open chat
  // and the sender require.
  bool mergeIncomingMessage(const ChatMessage &message);
  // Replaces a listed message in place; false when there is none to replace.
  bool mergeUpdatedMessage(const ChatMessage &message, bool evictDeletedMedia = true);
  QCoro::Task<> evictMessageMedia(std::optional<ChatMessage> message);
  void handleTypingEvent(const JsonObject &payload);
  void removeTypingUser(qint64 chatId, qint64 typingUser, bool notifyObservers = true);
  bool notificationTargetsActiveChat(const AppNotification &notification) const;
  void playNotificationSound();
  void scheduleFullRefresh();
  void scheduleChatRefresh();

  // Account (app_state_account.cpp): a copy of the signed-in user with another company.
  void replaceCompany(const Company &company);

  // Full refresh (app_state_refresh.cpp).
  QCoro::Task<> runFullRefresh();

  // The pieces of the chat and board operations that the full refresh shares
  // (app_state_chats.cpp, app_state_exchange.cpp).
  QueryMap chatQuery() const;
  // A chat-list request's ticket; its answer counts only while no newer answer was applied and
  // the query is still the one the search field and the archived switch ask for.
  quint64 startChatListRequest() { return ++chatListRequests_; }
  bool acceptChatListAnswer(quint64 ticket, const QueryMap &query);
  void applyChatPage(const JsonDocument &answer);
  void keepActiveChatValid();
  void syncUnreadBadge();
  // An inbox reload under way: realtime arrivals are remembered until the last one ends.
  quint64 beginInboxReload();
  void endInboxReload();
  // Reads the full refresh's inbox page (every entry kept) and the server's unread count.
  void applyInboxPage(const JsonObject &answer, quint64 arrivalsBefore, int unreadCount);

  // ---- Chats and inbox internals (app_state_chats.cpp, app_state_thread.cpp, app_state_inbox.cpp).
  // Changes the open chat without notifying; tells the notification service when it changed.
  void assignActiveChat(std::optional<qint64> chatId);
  qsizetype indexOfChat(qint64 chatId) const;
  // Re-sorts the list in chat order (one stable sort).
  void sortChats();
  void mergeMessagePage(qint64 chatId, const ChatRoom &page, bool replace);
  // Marks the chat's unread message notifications read in memory; the identifiers it marked.
  QSet<QString> markChatNotificationsRead(qint64 chatId, const QString &readAt);
  // Puts a notification that arrived over the realtime channel first and counts it unread.
  void addIncomingNotification(const AppNotification &notification);
  bool notificationLooksLikeOwnMessage(const AppNotification &notification) const;
  // `page` with the realtime arrivals since `arrivalsBefore` that it lacks put back in front.
  QList<AppNotification> withRecentArrivals(QList<AppNotification> page, quint64 arrivalsBefore) const;
  // Page 1 of both boards, as a board query or the full refresh received them.
  void applyBoardPages(const JsonDocument &loads, const JsonDocument &vehicles);
  // The board generation rises when a query that replaces the boards starts or lands; an
  // answer counts only under the generation it was asked in.
  quint64 boardGeneration() const { return boardGeneration_; }
  // Fetches the next page of a paged list (the filters with the next page) and stores it,
  // unless a query that replaces the list (a new `generation`) started meanwhile; nothing while
  // one is fetched or on the last page. The loading flag follows the latest load-more.
  template <typename T>
  QCoro::Task<> loadMore(PagedList<T> &list, QString path, const QueryMap &filters, const quint64 &generation,
                         StateArea area, QString label) {
    std::function<void(const JsonDocument &)> store = [&list, label](const JsonDocument &answer) {
      list.store(answer, true, label);
    };
    return loadMorePage(list, std::move(path), exchangeQuery(filters, list.page + 1), generation, area,
                        std::move(store));
  }
  QCoro::Task<> loadMorePage(Paging &paging, QString path, QueryMap query, const quint64 &generation, StateArea area,
                             std::function<void(const JsonDocument &)> store);
  QCoro::Task<> openContactedChat(QString path);
  QCoro::Task<> changePost(QCoro::Task<JsonObject> request);
  QCoro::Task<> refreshAfterAcceptedChange(bool withMyPosts);

  // Preferences (app_state_preferences.cpp).
  QCoro::Task<> loadLocalPreferences(std::optional<qint64> userId);
  void saveLocalPreferences(std::optional<qint64> userId, const AppPreferences &record);
  void applyPreferences(const AppPreferences &record);
  QCoro::Task<> savePreferences(AppPreferences next, AppPreferences previous, quint64 generation,
                                std::optional<qint64> rememberedUser);

  ApiClient *api_;
  NotificationHooks *notificationHooks_;
  RealtimeService *realtime_;
  HostBridge *host_;
  QSettings *settings_;
  // Every request, step and rollback of the state's operations passes it.
  SessionGuard session_;

  bool busy_ = false;
  bool initialized_ = false;
  bool restoringSession_ = false;
  std::optional<UserProfile> user_;
  std::optional<JsonObject> impersonation_;
  std::optional<QString> otpChallengeId_;
  std::optional<QString> otpDebugCode_;
  std::optional<OtpRequestState> otpRequestState_;
  std::optional<QString> deviceId_;
  PasskeyAuthenticator *passkeys_ = nullptr;
  JsonObject reviewAccount_;

  AppPreferences preferences_;
  NotificationPreferences notificationPreferences_;
  ThemeMode themeMode_ = ThemeMode::System;

  QList<UserProfile> blockedUsers_;
  QList<DeviceSession> sessions_;
  QList<ActivityItem> activity_;
  int unreadNotificationCount_ = 0;

  // ---- Chats and inbox.
  QList<ChatRoom> chats_;
  QString chatSearch_;
  bool showArchivedChats_ = false;
  std::optional<qint64> activeChatId_;
  QSet<qint64> loadingInitialMessages_;
  QSet<qint64> loadingOlderMessages_;
  // The uploads under way, by their pending message's temporary identifier.
  QHash<qint64, double> uploads_;
  quint64 chatListRequests_ = 0;
  quint64 chatListApplied_ = 0;
  quint64 openChatRequests_ = 0;
  QList<AppNotification> notifications_;
  // Notifications added by the realtime channel, numbered, so a reload that started before one
  // arrived keeps it.
  quint64 inboxArrivals_ = 0;
  QList<QPair<quint64, QString>> recentInboxArrivals_;
  int inboxReloadsInFlight_ = 0;
  qint64 nextTemporaryMessageId_ = -1;
  RealtimeDelays realtimeDelays_;
  QTimer *fullRefreshTimer_ = nullptr;
  QTimer *chatRefreshTimer_ = nullptr;
  // Per chat, the users typing (identifier and name) in the order they started.
  QHash<qint64, QList<QPair<qint64, QString>>> typingUsers_;
  QHash<QString, QTimer *> typingTimers_;

  PagedList<FreightLoad> exchangeLoads_;
  PagedList<VehiclePost> exchangeVehicles_;
  bool boardHasUpdates_ = false;
  bool exchangeBoardLoaded_ = false;
  int boardUpdateCount_ = 0;
  QList<AdvertisementBanner> bannerAds_;
  QList<SavedLoadFilter> savedLoadFilters_;
  QList<EquipmentOption> equipmentTypes_;
  PagedList<FreightLoad> myLoads_;
  PagedList<VehiclePost> myVehicles_;
  QueryMap loadBoardFilters_;
  QueryMap vehicleBoardFilters_;
  QString myPostsSearch_;
  QString myPostsScope_ = QStringLiteral("mine");
  QString myLoadsStatus_;
  QString myVehiclesStatus_;
  QueryMap myLoadsQuery_;
  QueryMap myVehiclesQuery_;

  quint64 boardGeneration_ = 0;
  quint64 myPostsGeneration_ = 0;
  // Numbers the load-mores of every list.
  quint64 loadMoreTicket_ = 0;

  StateChanges pendingChanges_;
  bool announcementPosted_ = false;

  bool refreshing_ = false;
  bool refreshQueued_ = false;

  SerialQueue preferenceWrites_;
  quint64 preferenceGeneration_ = 0;
  int pendingPreferenceWrites_ = 0;
  quint64 notificationPreferenceChanges_ = 0;
};
