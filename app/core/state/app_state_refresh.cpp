// The full refresh: every shared list reloaded in one coalesced sweep.
#include "core/net/api_client.h"
#include "core/records/record_readers.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/task_util.h"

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

QCoro::Task<> AppState::runFullRefresh() {
  // A preference change while the answers travel makes the server's copy stale.
  const quint64 preferenceGeneration = preferences_.generation_;
  const bool writePendingAtStart = preferences_.pendingWrites_ > 0;
  // Board pages asked with the filters of now; a board query started meanwhile overtakes them.
  const quint64 boardGenerationAtStart = exchange_.boardGeneration_;
  const int boardUpdatesAtStart = exchange_.boardUpdateCount_;
  const auto optionalQuery = [](QueryMap query) {
    return query.isEmpty() ? std::nullopt : std::optional<QueryMap>(std::move(query));
  };

  // The chat page and the inbox page may be overtaken while the sweep travels: a newer chat
  // query, or inbox entries arriving over the realtime channel.
  const QueryMap sentChatQuery = chats_.chatQuery();
  const quint64 chatTicket = chats_.startChatListRequest();
  struct InboxReload {
    InboxStore *inbox;
    quint64 arrivalsBefore;
    ~InboxReload() { inbox->endInboxReload(); }
  } inboxReload{&inbox_, inbox_.beginInboxReload()};

  // Every answer comes as a parsed document: the board pages and the chat list read their
  // records straight from it, the small answers from their map form.
  std::vector<QCoro::Task<JsonDocument>> requests;
  requests.push_back(guard_.getDocument(QStringLiteral("/me")));
  requests.push_back(guard_.getDocument(QStringLiteral("/dashboard")));
  requests.push_back(guard_.getDocument(QStringLiteral("/loads"), pageQuery(exchange_.loadBoardFilters_, 1)));
  requests.push_back(guard_.getDocument(QStringLiteral("/saved-load-filters")));
  requests.push_back(guard_.getDocument(QStringLiteral("/notification-preferences")));
  requests.push_back(guard_.getDocument(QStringLiteral("/preferences")));
  requests.push_back(guard_.getDocument(QStringLiteral("/notifications"),
                                        QueryMap{{QStringLiteral("per_page"), QStringLiteral("40")}}));
  requests.push_back(guard_.getDocument(QStringLiteral("/equipment-types")));
  requests.push_back(guard_.getDocument(QStringLiteral("/blocked-users")));
  requests.push_back(guard_.getDocument(QStringLiteral("/vehicles"), pageQuery(exchange_.vehicleBoardFilters_, 1)));
  requests.push_back(guard_.getDocument(QStringLiteral("/advertisements/banners")));
  requests.push_back(guard_.getDocument(QStringLiteral("/chats"), optionalQuery(sentChatQuery)));
  const quint64 session = guard_.generation();
  const QList<JsonDocument> answers = co_await allAnswers(std::move(requests));
  // Signed out or into another session meanwhile: these answers belong to the previous user.
  if (!guard_.isCurrent(session)) co_return;
  const JsonObject &me = answers[0].toObject();
  const JsonDocument &loads = answers[2];
  const JsonObject &savedFilters = answers[3].toObject();
  const JsonObject &notificationPreferences = answers[4].toObject();
  const JsonObject &preferences = answers[5].toObject();
  const JsonObject &notifications = answers[6].toObject();
  const JsonObject &equipmentTypes = answers[7].toObject();
  const JsonObject &blockedUsers = answers[8].toObject();
  const JsonDocument &vehicles = answers[9];
  const JsonObject &banners = answers[10].toObject();
  const JsonDocument &chats = answers[11];

  session_.user_ = UserProfile::fromJson(recordObject(me));
  exchange_.applyRefreshed(loads, vehicles, boardGenerationAtStart, boardUpdatesAtStart);
  const bool chatPageCurrent = chats_.acceptChatListAnswer(chatTicket, sentChatQuery);
  if (chatPageCurrent) chats_.applyChatPage(chats);
  exchange_.savedLoadFilters_ =
      parseList(savedFilters, SavedLoadFilter::fromJson, QStringLiteral("saved load filters"));
  exchange_.equipmentTypes_ = parseList(equipmentTypes, EquipmentOption::fromJson, QStringLiteral("equipment types"));
  account_.blockedUsers_ = parseList(blockedUsers, UserProfile::fromJson, QStringLiteral("blocked users"));
  exchange_.bannerAds_ = parseList(banners, AdvertisementBanner::fromJson, QStringLiteral("banner advertisements"));
  // Unlike the inbox reload, the sweep keeps every notification of its page.
  inbox_.applyInboxPage(notifications, inboxReload.arrivalsBefore,
                        int(metaInt(notifications, QStringLiteral("unread_count"), 0)));

  preferences_.applyRefreshed(preferences, notificationPreferences, preferenceGeneration, writePendingAtStart);

  if (chatPageCurrent) chats_.keepActiveChatValid();
  co_await subscribeRealtimeChannels();
  chats_.syncUnreadBadge();
  notify(StateChanges::everything());
}
