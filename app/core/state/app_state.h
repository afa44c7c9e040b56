// The one observable state of the application: a facade over the area stores (session,
// preferences, chats, exchange, own posts, inbox, account), each with its own data and
// operations. The state keeps the session generation (the one session guard every store
// operation passes), the full refresh, the realtime connection and the one place that announces
// changes. Screens read immutable records through the stores' const getters and update on
// `changed(changes)`, for the areas they show; nothing else writes shared data.
#pragma once

#include "core/state/account_store.h"
#include "core/state/chats_store.h"
#include "core/state/exchange_store.h"
#include "core/state/inbox_store.h"
#include "core/state/own_posts_store.h"
#include "core/state/preferences_store.h"
#include "core/state/realtime_delays.h"
#include "core/state/record_marks.h"
#include "core/state/refreshed_data.h"
#include "core/state/session_guard.h"
#include "core/state/session_store.h"
#include "core/state/state_changes.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

class ApiClient;
class AppState;
class HostBridge;
class NotificationHooks;
class QSettings;
class QTimer;
class RealtimeService;

class AppState : public QObject {
  Q_OBJECT
 public:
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

  // The area stores.
  SessionStore &session() { return session_; }
  const SessionStore &session() const { return session_; }
  PreferencesStore &preferences() { return preferences_; }
  const PreferencesStore &preferences() const { return preferences_; }
  ChatsStore &chats() { return chats_; }
  const ChatsStore &chats() const { return chats_; }
  ExchangeStore &exchange() { return exchange_; }
  const ExchangeStore &exchange() const { return exchange_; }
  OwnPostsStore &ownPosts() { return ownPosts_; }
  const OwnPostsStore &ownPosts() const { return ownPosts_; }
  InboxStore &inbox() { return inbox_; }
  const InboxStore &inbox() const { return inbox_; }
  AccountStore &account() { return account_; }
  const AccountStore &account() const { return account_; }

  // The busy marks of the records of `kind` ("session", "campaign", "admin.company" ...), shared
  // by every view of them under this state; made on first use and kept for the state's life.
  RecordMarks &recordMarks(const QString &kind);

  // Reloads all shared data in one sweep. While one runs, further calls complete at once and
  // cause exactly one more sweep after it succeeds. Fails with the first error of the sweep.
  QCoro::Task<> refreshAll();
  // A sweep runs or one is due (the realtime channel's debounce): what is shown may still change.
  bool refreshPending() const;

  // Which session the shown data belongs to: it changes at every sign-in, sign-out and switch
  // of user. A screen that loads its own lists compares it with the one it loaded for.
  quint64 sessionGeneration() const { return guard_.generation(); }

  void setRealtimeDelays(RealtimeDelays delays) { realtimeDelays_ = delays; }
  // Stops the pending refreshes and typing expiries and forgets who is typing (sign-out).
  void resetRealtimeState();

 Q_SIGNALS:
  // What changed since the last announcement: the marks of one event-loop turn, merged and
  // announced once from the event loop. Observers read the fields of their areas again.
  void changed(const StateChanges &changes);
  // New inbox notifications from the realtime channel, for the in-app banner; not those about
  // the open chat. Delivered from the event loop, to the listeners present then.
  void inAppNotifications(const AppNotification &notification);
  // The server announced a change of the boards; `count` is the new boardUpdateCount().
  void exchangeBoardUpdates(int count);

 private:
  // The stores' base reaches the services and the session's steps for them.
  friend class AreaStore;

  // Marks what changed; the announcement follows once the current event-loop turn is over.
  void notify(const StateChanges &changes);
  void announce();
  bool event(QEvent *event) override;

  // The session generation (the guard's): raised at the start and at the end of a sign-out
  // and by every sign-in or switch of session, so that answers and rollbacks of operations
  // started for an earlier session, or during a sign-out, change nothing.
  void startSessionGeneration();
  // Sign-out: every store's shared data back to its initial value.
  void resetSharedData();
  // A new session begins (a sign-in, acting as another user or back): whatever the previous one
  // still has under way lands on nothing, and every per-account list is emptied. The
  // preferences stay until the new session's own arrive.
  void startNewSession();
  // Every store's per-account data (all but the preferences) back to its initial value.
  void resetAccountData();

  // Full refresh (app_state_refresh.cpp): the requests of one sweep, sent with the filters and
  // chat query given by `client`, and the answers handed to the stores. A switch of session
  // fetches with the initial filters and the new session's token before it changes anything, and
  // hands the answers over once it commits.
  struct RefreshQuery {
    QueryMap loadFilters;
    QueryMap vehicleFilters;
    QueryMap chatQuery;
  };
  QCoro::Task<QList<JsonDocument>> fetchFullRefresh(RefreshQuery query, ApiClient &client);
  QCoro::Task<> runFullRefresh();

  // Fails when an answer cannot be read.
  static RefreshedData readFullRefresh(const QList<JsonDocument> &answers);
  // The same on a worker thread: the records of a sweep's answers are many, and their texts of
  // any length (nothing of the state is touched there). Its answer is taken only while `owner`
  // (the state) lives.
  static QCoro::Task<RefreshedData> readFullRefreshAway(QList<JsonDocument> answers, const QObject *owner);
  // The data of a switch's sweep, taken by the session just started (no await in between).
  void applyNewSessionRefresh(const RefreshedData &read);

  // Realtime (app_state_realtime.cpp): the connection, the subscriptions, each event handed to
  // the store it is about, and the catching up after a reconnection.
  // After a switch of session the lists are the new session's, fetched just now: the
  // acknowledgements of the channels it subscribes (`listsFresh`) bring no second sweep, while
  // any other event still does.
  QCoro::Task<> connectRealtime(bool listsFresh = false);
  QCoro::Task<> subscribeRealtimeChannels();
  void handleRealtimeEvent(const QString &event, const JsonObject &payload);
  void dispatchRealtimeEvent(const QString &event, const JsonObject &payload);
  QCoro::Task<> syncAfterRealtimeReconnect();
  // Restarts the pause before a sweep; `wanted`: the event asks for one.
  void scheduleFullRefresh(bool wanted = true);

  ApiClient *api_;
  NotificationHooks *notificationHooks_;
  RealtimeService *realtime_;
  HostBridge *host_;
  QSettings *settings_;
  // Every request, step and rollback of the stores' operations passes it.
  SessionGuard guard_;
  RealtimeDelays realtimeDelays_;
  QTimer *fullRefreshTimer_ = nullptr;
  // Whether the timer's end sweeps: an event asked for it (not only acknowledgements that
  // follow a switch's own sweep).
  bool fullRefreshWanted_ = false;
  // The acknowledgements of the channels a switch subscribes ask for no sweep, until the first
  // quiet pause once they are all asked for.
  bool acknowledgementsFresh_ = false;
  bool subscribingFresh_ = false;

  QHash<QString, RecordMarks *> recordMarks_;
  StateChanges pendingChanges_;
  bool announcementPosted_ = false;

  bool refreshing_ = false;
  bool refreshQueued_ = false;
  // Numbers the load-mores of every paged list.
  quint64 loadMoreTicket_ = 0;

  SessionStore session_{*this};
  PreferencesStore preferences_{*this, this};
  ChatsStore chats_{*this};
  ExchangeStore exchange_{*this};
  OwnPostsStore ownPosts_{*this};
  InboxStore inbox_{*this};
  AccountStore account_{*this};
};

// The full refresh of `state`, nothing once it is gone: the reload of a step whose records the
// full refresh holds, after a change of one failed.
QCoro::Task<> refreshAllOf(QPointer<AppState> state);
