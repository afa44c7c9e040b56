// The full refresh: every shared list reloaded in one coalesced sweep.
#include "core/net/api_client.h"
#include "core/records/record_readers.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/state/read_away.h"
#include "core/task_util.h"

#include <QTimer>
#include <vector>

namespace {

// One request's outcome; a failure remembers when it happened among its siblings.
struct Settled {
  JsonDocument answer;
  std::exception_ptr error;
  int failedAs = 0;
};

QCoro::Task<Settled> settle(QCoro::Task<JsonDocument> request, std::shared_ptr<int> failures) {
  Settled out;
  try {
    out.answer = co_await std::move(request);
  } catch (...) {
    out.error = std::current_exception();
    out.failedAs = ++*failures;
  }
  co_return out;
}

// Waits until every request (all already under way) has ended; the answers in request order,
// or the first failure once all have ended.
QCoro::Task<QList<JsonDocument>> allAnswers(std::vector<QCoro::Task<JsonDocument>> requests) {
  auto failures = std::make_shared<int>(0);
  std::vector<QCoro::Task<Settled>> pending;
  pending.reserve(requests.size());
  for (auto &request : requests) pending.push_back(settle(std::move(request), failures));
  QList<JsonDocument> answers;
  Settled first;
  for (auto &task : pending) {
    Settled settled = co_await std::move(task);
    if (settled.error && (!first.error || settled.failedAs < first.failedAs)) first = settled;
    answers.append(settled.answer);
  }
  if (first.error) std::rethrow_exception(first.error);
  co_return answers;
}

}  // namespace

bool AppState::refreshPending() const {
  return refreshing_ || refreshQueued_ || (fullRefreshTimer_ && fullRefreshTimer_->isActive());
}

QCoro::Task<> AppState::refreshAll() {
  // Coalescing: a call during a sweep asks for one more and returns at once.
  if (refreshing_) {
    refreshQueued_ = true;
    co_return;
  }
  const quint64 session = guard_.generation();
  refreshing_ = true;
  try {
    co_await runFullRefresh();
  } catch (...) {
    if (guard_.isCurrent(session)) refreshing_ = false;
    throw;
  }
  // A new session owns the coalescing flags now; this sweep's answers were dropped.
  if (!guard_.isCurrent(session)) co_return;
  refreshing_ = false;
  if (refreshQueued_) {
    refreshQueued_ = false;
    co_await refreshAll();
  }
}

namespace {

// The answers of one sweep, by request.
namespace sweep {
enum Answer {
  Me,
  Dashboard,
  Loads,
  SavedFilters,
  NotificationPreferences,
  Preferences,
  Notifications,
  EquipmentTypes,
  BlockedUsers,
  Vehicles,
  Banners,
  Chats,
};
}  // namespace sweep

}  // namespace

QCoro::Task<QList<JsonDocument>> AppState::fetchFullRefresh(RefreshQuery query, ApiClient &client) {
  const auto optionalQuery = [](QueryMap map) {
    return map.isEmpty() ? std::nullopt : std::optional<QueryMap>(std::move(map));
  };
  const auto get = [this, &client](QString path, std::optional<QueryMap> parameters = std::nullopt) {
    return guard_.bind(client.getDocument(std::move(path), std::move(parameters)));
  };
  // Every answer comes as a parsed document: the board pages and the chat list read their
  // records straight from it, the small answers from their map form.
  std::vector<QCoro::Task<JsonDocument>> requests;
  requests.push_back(get(QStringLiteral("/me")));
  requests.push_back(get(QStringLiteral("/dashboard")));
  requests.push_back(get(QStringLiteral("/loads"), pageQuery(query.loadFilters, 1)));
  requests.push_back(get(QStringLiteral("/saved-load-filters")));
  requests.push_back(get(QStringLiteral("/notification-preferences")));
  requests.push_back(get(QStringLiteral("/preferences")));
  requests.push_back(
      get(QStringLiteral("/notifications"), QueryMap{{QStringLiteral("per_page"), QStringLiteral("40")}}));
  requests.push_back(get(QStringLiteral("/equipment-types")));
  requests.push_back(get(QStringLiteral("/blocked-users")));
  requests.push_back(get(QStringLiteral("/vehicles"), pageQuery(query.vehicleFilters, 1)));
  requests.push_back(get(QStringLiteral("/advertisements/banners")));
  requests.push_back(get(QStringLiteral("/chats"), optionalQuery(std::move(query.chatQuery))));
  QCoro::Task<QList<JsonDocument>> answering = allAnswers(std::move(requests));
  co_return co_await std::move(answering);
}

namespace {

// What the stores were when a sweep started: a newer query, change or arrival meanwhile wins
// over the sweep's answer.
struct SweepMarks {
  PreferencesStore::SweepMark preferences;
  ExchangeStore::SweepMark boards;
  QueryMap chatQuery;
  quint64 chatTicket = 0;
  quint64 inboxArrivals = 0;
  quint64 inboxChanges = 0;
};

// The marks of a sweep that starts now, under the inbox reload `reload`.
SweepMarks markSweepStart(PreferencesStore &preferences, ExchangeStore &exchange, ChatsStore &chats,
                          const InboxStore &inbox, const InboxStore::Reload &reload) {
  return SweepMarks{preferences.sweepMark(),      exchange.sweepMark(),    chats.chatQuery(),
                    chats.startChatListRequest(), reload.arrivalsBefore(), inbox.localChangeMark()};
}

}  // namespace

QCoro::Task<RefreshedData> AppState::readFullRefreshAway(QList<JsonDocument> answers, const QObject *owner) {
  return readAway([answers = std::move(answers)] { return readFullRefresh(answers); }, owner);
}

// Every answer read before any store takes its part: one that cannot be read fails the sweep
// and changes nothing.
RefreshedData AppState::readFullRefresh(const QList<JsonDocument> &answers) {
  RefreshedData read;
  read.user = UserProfile::fromJson(recordObject(answers[sweep::Me].toObject()));
  read.loads = readListPage<FreightLoad>(answers[sweep::Loads], QStringLiteral("loads"));
  read.vehicles = readListPage<VehiclePost>(answers[sweep::Vehicles], QStringLiteral("vehicles"));
  read.savedLoadFilters = parseList(answers[sweep::SavedFilters].toObject(), SavedLoadFilter::fromJson,
                                    QStringLiteral("saved load filters"));
  read.equipmentTypes = parseList(answers[sweep::EquipmentTypes].toObject(), EquipmentOption::fromJson,
                                  QStringLiteral("equipment types"));
  read.bannerAds = parseList(answers[sweep::Banners].toObject(), AdvertisementBanner::fromJson,
                             QStringLiteral("banner advertisements"));
  read.chats = parseList<ChatRoom>(answers[sweep::Chats], &json_read::readRecord<ChatRoom>, QStringLiteral("chats"));
  read.blockedUsers =
      parseList(answers[sweep::BlockedUsers].toObject(), UserProfile::fromJson, QStringLiteral("blocked users"));
  const JsonObject &notifications = answers[sweep::Notifications].toObject();
  read.notifications = parseList(notifications, AppNotification::fromJson, QStringLiteral("notifications"));
  read.unreadNotifications = int(metaInt(notifications, QStringLiteral("unread_count"), 0));
  read.preferences = answers[sweep::Preferences].toObject();
  read.notificationPreferences = answers[sweep::NotificationPreferences].toObject();
  return read;
}

namespace {

// Each store takes its part through its own operation and marks only what it changed, so a
// sweep that brings nothing new announces nothing.
void handOver(SessionStore &session, PreferencesStore &preferences, ChatsStore &chats, ExchangeStore &exchange,
              InboxStore &inbox, AccountStore &account, const RefreshedData &read, const SweepMarks &marks) {
  session.takeRefreshedProfile(read.user);
  exchange.takeRefreshed(read.loads, read.vehicles, read.savedLoadFilters, read.equipmentTypes, read.bannerAds,
                         marks.boards);
  chats.takeRefreshedPage(read.chats, marks.chatTicket, marks.chatQuery);
  account.takeRefreshedBlockedUsers(read.blockedUsers);
  // Unlike the inbox reload, the sweep keeps every notification of its page.
  inbox.takeRefreshedPage(read.notifications, marks.inboxArrivals, read.unreadNotifications, marks.inboxChanges);
  preferences.takeRefreshed(read.preferences, read.notificationPreferences, marks.preferences);
}

}  // namespace

QCoro::Task<> AppState::runFullRefresh() {
  // The chat page and the inbox page may be overtaken while the sweep travels: a newer chat
  // query, or inbox entries arriving over the realtime channel.
  const InboxStore::Reload inboxReload(inbox_);
  const SweepMarks marks = markSweepStart(preferences_, exchange_, chats_, inbox_, inboxReload);
  RefreshQuery query{exchange_.loadBoardFilters(), exchange_.vehicleBoardFilters(), marks.chatQuery};
  const quint64 session = guard_.generation();
  QCoro::Task<QList<JsonDocument>> fetching = fetchFullRefresh(std::move(query), *api_);
  const QList<JsonDocument> answers = co_await std::move(fetching);
  // Signed out or into another session meanwhile: these answers belong to the previous user.
  if (!guard_.isCurrent(session)) co_return;
  // A state gone before the reading ends is not resumed into.
  QCoro::Task<RefreshedData> reading = readFullRefreshAway(answers, this);
  const RefreshedData read = co_await std::move(reading);
  if (!guard_.isCurrent(session)) co_return;
  handOver(session_, preferences_, chats_, exchange_, inbox_, account_, read, marks);
  co_await subscribeRealtimeChannels();
  chats_.syncUnreadBadge();
}

void AppState::applyNewSessionRefresh(const RefreshedData &read) {
  // The session has just begun, so nothing can have overtaken the sweep: its marks are now's.
  {
    const InboxStore::Reload inboxReload(inbox_);
    const SweepMarks marks = markSweepStart(preferences_, exchange_, chats_, inbox_, inboxReload);
    handOver(session_, preferences_, chats_, exchange_, inbox_, account_, read, marks);
  }
  chats_.syncUnreadBadge();
}
