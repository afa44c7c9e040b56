// The base of the application state's area stores: what a store reaches of the state that owns
// it (the services, the one session guard, the announcement of changes, the signed-in user and
// the other stores), always through the state, never through a global.
#pragma once

#include "core/net/json_document.h"
#include "core/net/query_map.h"
#include "core/records/account_records.h"
#include "core/state/paged_list.h"
#include "core/state/realtime_delays.h"
#include "core/state/refreshed_data.h"
#include "core/state/state_changes.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class AccountStore;
class ApiClient;
class AppState;
class ChatsStore;
class ExchangeStore;
class HostBridge;
class InboxStore;
class NotificationHooks;
class OwnPostsStore;
class PreferencesStore;
class QSettings;
class RealtimeService;
class SessionGuard;
class SessionStore;

class AreaStore {
 public:
  AreaStore(const AreaStore &) = delete;
  AreaStore &operator=(const AreaStore &) = delete;

 protected:
  explicit AreaStore(AppState &state) : state_(state) {}
  ~AreaStore() = default;

  AppState &state() const { return state_; }
  ApiClient *api() const;
  // Every request, step and rollback of a store's operations passes it.
  SessionGuard &guard() const;
  bool isCurrentSession(quint64 generation) const;
  // Marks what changed; the state announces the marks of one event-loop turn once.
  void notify(const StateChanges &changes) const;
  NotificationHooks *notificationHooks() const;
  RealtimeService *realtime() const;
  HostBridge *host() const;
  QSettings *settings() const;
  const RealtimeDelays &realtimeDelays() const;
  const std::optional<UserProfile> &signedInUser() const;
  std::optional<qint64> userId() const;
  // The account whose drafts this computer keeps a copy of: the signed-in user's own, and none
  // while an administrator acts as another user, whose drafts stay on the server and never in
  // the administrator's settings.
  std::optional<qint64> localDraftOwner() const;

  // This computer's time now, as the read and seen marks a store sets before the server answers.
  static QString nowLocalIso();

  // The steps of the session's life that the state owns (the session store's sign-ins, sign-out
  // and switches of user, the chat list's subscriptions).
  void startSessionGeneration() const;
  void startNewSession() const;
  void resetSharedData() const;
  QCoro::Task<> connectRealtime(bool listsFresh = false) const;
  QCoro::Task<> subscribeRealtimeChannels() const;
  // A new session's data, fetched with its `token` and read with the initial filters, while the
  // screens of the session shown still send theirs with its own; changes nothing.
  QCoro::Task<RefreshedData> fetchNewSessionData(QString token) const;
  void applyNewSessionRefresh(const RefreshedData &data) const;

  SessionStore &session() const;
  PreferencesStore &preferences() const;
  ChatsStore &chats() const;
  ExchangeStore &exchange() const;
  OwnPostsStore &ownPosts() const;
  InboxStore &inbox() const;
  AccountStore &account() const;

  // Fetches the next page of a paged list (the filters with the next page) and stores it,
  // unless a query that replaces the list (a new `generation`) started meanwhile; nothing while
  // one is fetched or on the last page. The loading flag follows the latest load-more.
  template <typename T>
  QCoro::Task<> loadMore(PagedList<T> &list, QString path, const QueryMap &filters, const quint64 &generation,
                         StateArea area, QString label) {
    std::function<void(const JsonDocument &)> store = [&list, label](const JsonDocument &answer) {
      list.store(answer, true, label);
    };
    return loadMorePage(list, std::move(path), pageQuery(filters, list.page + 1), generation, area, std::move(store));
  }

 private:
  QCoro::Task<> loadMorePage(Paging &paging, QString path, QueryMap query, const quint64 &generation, StateArea area,
                             std::function<void(const JsonDocument &)> store);

  AppState &state_;
};
