/*
 * Gives the stores a way into the AppState that owns them: the accessors and session steps hold no
 * data of their own and read or forward to the state's members at the moment of the call. Two
 * operations do more. One fetches and reads a new session's data without applying it, leaving that
 * to a separate call. The other loads a further page into a list, using the list's generation and
 * a ticket counter shared by all lists to tell whether its answer and its loading flag still
 * count.
 */
#include "core/state/area_store.h"

#include <QDateTime>

#include "core/net/api_client.h"
#include "core/state/app_state.h"

ApiClient *AreaStore::api() const { return state_.api_; }
SessionGuard &AreaStore::guard() const { return state_.guard_; }
bool AreaStore::isCurrentSession(quint64 generation) const { return state_.guard_.isCurrent(generation); }
void AreaStore::notify(const StateChanges &changes) const { state_.notify(changes); }
NotificationHooks *AreaStore::notificationHooks() const { return state_.notificationHooks_; }
RealtimeService *AreaStore::realtime() const { return state_.realtime_; }
HostBridge *AreaStore::host() const { return state_.host_; }
QSettings *AreaStore::settings() const { return state_.settings_; }
const RealtimeDelays &AreaStore::realtimeDelays() const { return state_.realtimeDelays_; }
const std::optional<UserProfile> &AreaStore::signedInUser() const { return state_.session_.user(); }

// Copies the identifier out, so a caller may keep it across a co_await even if the user is reset
// meanwhile.
std::optional<qint64> AreaStore::userId() const {
  const std::optional<UserProfile> &user = signedInUser();
  return user ? std::optional<qint64>(user->id) : std::nullopt;
}

std::optional<qint64> AreaStore::localDraftOwner() const {
  if (state_.session_.impersonation()) return std::nullopt;
  return userId();
}

void AreaStore::startSessionGeneration() const { state_.startSessionGeneration(); }
void AreaStore::startNewSession() const { state_.startNewSession(); }
void AreaStore::resetSharedData() const { state_.resetSharedData(); }
QCoro::Task<> AreaStore::connectRealtime(bool listsFresh) const { return state_.connectRealtime(listsFresh); }
QCoro::Task<> AreaStore::subscribeRealtimeChannels() const { return state_.subscribeRealtimeChannels(); }
void AreaStore::applyNewSessionRefresh(const RefreshedData &data) const { state_.applyNewSessionRefresh(data); }

QCoro::Task<RefreshedData> AreaStore::fetchNewSessionData(QString token) const {
  // A separate client carries the new token, so `api()` keeps its own. It lives in this
  // coroutine's frame because the fetch holds a reference to it until the answers arrive.
  const std::unique_ptr<ApiClient> client = api()->withToken(std::move(token));
  QCoro::Task<QList<JsonDocument>> fetching = state_.fetchFullRefresh(AppState::RefreshQuery{}, *client);
  const QList<JsonDocument> answers = co_await std::move(fetching);
  QCoro::Task<RefreshedData> reading = AppState::readFullRefreshAway(answers, &state_);
  co_return co_await std::move(reading);
}

SessionStore &AreaStore::session() const { return state_.session_; }
PreferencesStore &AreaStore::preferences() const { return state_.preferences_; }
ChatsStore &AreaStore::chats() const { return state_.chats_; }
ExchangeStore &AreaStore::exchange() const { return state_.exchange_; }
OwnPostsStore &AreaStore::ownPosts() const { return state_.ownPosts_; }
InboxStore &AreaStore::inbox() const { return state_.inbox_; }
AccountStore &AreaStore::account() const { return state_.account_; }

QCoro::Task<> AreaStore::loadMorePage(Paging &paging, QString path, QueryMap query, const quint64 &generation,
                                      StateArea area, std::function<void(const JsonDocument &)> store) {
  if (paging.loadingMore || !paging.hasMore()) co_return;
  // `generation` is a reference to the live counter and this is a copy, so a difference after the
  // await means the list was replaced.
  const quint64 startedUnder = generation;
  const quint64 mine = ++state_.loadMoreTicket_;
  paging.ticket = mine;
  paging.loadingMore = true;
  notify(area);
  std::exception_ptr failure;
  try {
    QCoro::Task<JsonDocument> request = guard().getDocument(path, std::move(query));
    const JsonDocument answer = co_await std::move(request);
    // A page of the list as it was before a refresh never joins the refreshed list.
    if (startedUnder == generation) store(answer);
  } catch (const SessionEnded &) {
    // The reset of the session cleared the flags already.
    throw;
  } catch (...) {
    // Held rather than thrown at once, so the flag is released and announced first; an exception
    // from `store` takes the same path.
    failure = std::current_exception();
  }
  // If this call took ticket 7 and a later one took 8 on the same list, 7 leaves the flag to 8.
  if (paging.ticket == mine) paging.loadingMore = false;
  notify(area);
  if (failure) std::rethrow_exception(failure);
}

// The text has milliseconds but no zone offset.
QString AreaStore::nowLocalIso() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }
