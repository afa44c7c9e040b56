// The exchange boards: the board query, page answers, paging, single posts for deep links,
// saved load filters, the city search and contacting a poster.
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/records/record_readers.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"

#include <QJsonArray>

namespace {

// A single post of a deep-link answer: its "data" when present, else the whole answer. A "data"
// that is no object (null, say) names no post: that is a failure, not an empty post.
JsonObject postObject(const JsonObject &answer) {
  // A missing key reads as undefined and a null one does not, so {"id": 7} is taken whole while
  // {"data": null} goes on to the failure below.
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (data.isUndefined()) return answer;
  if (!data.isMap()) throw JsonFormatException(QStringLiteral("response data is not an object"));
  return jsonMap(data);
}

}  // namespace

// Works on its own copy of `filters`, so the board's stored filters never pick up a page number.
QueryMap AppState::exchangeQuery(QueryMap filters, qint64 page) {
  // Paging always follows the filters, even when the filters carried paging of their own.
  filters.remove(QStringLiteral("page"));
  // Filters that carry page=3 and per_page=50, asked for page 1, leave here with page=1 and
  // per_page=20.
  filters.remove(QStringLiteral("per_page"));
  filters.insert(QStringLiteral("page"), QString::number(page));
  filters.insert(QStringLiteral("per_page"), QStringLiteral("20"));
  return filters;
}

// Neither compares generations nor announces anything; refreshExchangeBoard does both around the
// call.
void AppState::applyBoardPages(const JsonDocument &loads, const JsonDocument &vehicles) {
  exchangeBoardLoaded_ = true;
  exchangeLoads_.store(loads, false, QStringLiteral("loads"));
  exchangeVehicles_.store(vehicles, false, QStringLiteral("vehicles"));
}

// Reloads the first page of both boards and the banners. A missing argument keeps that board's
// filters, while an empty map replaces them with none. New filters are stored before the requests
// go out, so they also hold for the next refresh if this one fails.
QCoro::Task<> AppState::refreshExchangeBoard(std::optional<QueryMap> loadFilters,
                                             std::optional<QueryMap> vehicleFilters) {
  if (loadFilters) {
    loadBoardFilters_ = *loadFilters;
    // The old numbers counted pages of another query.
    exchangeLoads_.page = exchangeLoads_.lastPage = 1;
  }
  if (vehicleFilters) {
    vehicleBoardFilters_ = *vehicleFilters;
    exchangeVehicles_.page = exchangeVehicles_.lastPage = 1;
  }
  // Outdates every refresh still under way. If this call gets 5 and another refresh raises the
  // counter to 6 before the answers are in, 5 no longer matches and these pages are dropped.
  const quint64 generation = ++boardGeneration_;
  // Compared again at the end: if the count was 3 and is 4 by then, the hint about new posts stays
  // up.
  const int updatesBefore = boardUpdateCount_;
  // A QCoro task starts running when it is created, not when it is awaited, so creating all three
  // first lets the requests travel side by side.
  QCoro::Task<JsonDocument> loadsRequest =
      session_.getDocument(QStringLiteral("/loads"), exchangeQuery(loadBoardFilters_, 1));
  QCoro::Task<JsonDocument> vehiclesRequest =
      session_.getDocument(QStringLiteral("/vehicles"), exchangeQuery(vehicleBoardFilters_, 1));
  QCoro::Task<JsonObject> bannersRequest = session_.get(QStringLiteral("/advertisements/banners"));
  // All three are under way; a failure of one still lets the others end before it is passed on.
  std::exception_ptr failure;
  JsonDocument loads, vehicles;
  JsonObject banners;
  try {
    loads = co_await std::move(loadsRequest);
  } catch (...) {
    // The failure kept is the first in the order of awaiting (loads, vehicles, banners), which
    // need not be the first in time.
    failure = std::current_exception();
  }
  try {
    vehicles = co_await std::move(vehiclesRequest);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    banners = co_await std::move(bannersRequest);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // One failed request discards the other two answers as well, so the boards never mix old and new
  // pages. This comes before the generation check, so an overtaken refresh still reports its
  // failure.
  if (failure) std::rethrow_exception(failure);
  // A newer board query overtook this one: its answers are the ones to show.
  if (generation != boardGeneration_) co_return;
  // Raised a second time for load-mores that began while the pages travelled: one that noted 5
  // finds 6 and drops its page instead of adding it to the new list.
  ++boardGeneration_;
  applyBoardPages(loads, vehicles);
  bannerAds_ = parseList(banners, AdvertisementBanner::fromJson, QStringLiteral("banner advertisements"));
  // Posts announced while the pages travelled may be missing from them.
  if (boardUpdateCount_ == updatesBefore) boardHasUpdates_ = false;
  notify(StateArea::Boards);
}

// `generation` and `paging` are references because both are read again after the await. They must
// outlive the coroutine, and a copied generation would always equal the one noted at the start.
QCoro::Task<> AppState::loadMorePage(Paging &paging, QString path, QueryMap query, const quint64 &generation,
                                     StateArea area, std::function<void(const JsonDocument &)> store) {
  // A call during a running load-more, or on the last page, completes without a request or an
  // error.
  if (paging.loadingMore || !paging.hasMore()) co_return;
  const quint64 startedUnder = generation;
  // The ticket tells whose loadingMore flag it is. If the flag was cleared while ticket 7 was
  // under way and ticket 8 has started since, the end of 7 leaves the flag to 8.
  const quint64 mine = ++loadMoreTicket_;
  paging.ticket = mine;
  paging.loadingMore = true;
  notify(area);
  std::exception_ptr failure;
  try {
    QCoro::Task<JsonDocument> request = session_.getDocument(path, std::move(query));
    const JsonDocument answer = co_await std::move(request);
    // A page of the list as it was before a refresh never joins the refreshed list.
    if (startedUnder == generation) store(answer);
  } catch (const SessionEnded &) {
    // The reset of the session cleared the flags already.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Also reached after a failure or a dropped page, so the next page can be asked for again; views
  // hear of it before the failure is passed on.
  if (paging.ticket == mine) paging.loadingMore = false;
  notify(area);
  if (failure) std::rethrow_exception(failure);
}

// Uses the same generation counter as the vehicles, because a board refresh replaces both lists
// together.
QCoro::Task<> AppState::loadMoreExchangeLoads() {
  QCoro::Task<> fetching = loadMore(exchangeLoads_, QStringLiteral("/loads"), loadBoardFilters_, boardGeneration_,
                                    StateArea::Boards, QStringLiteral("loads"));
  co_await std::move(fetching);
}

QCoro::Task<> AppState::loadMoreExchangeVehicles() {
  QCoro::Task<> fetching = loadMore(exchangeVehicles_, QStringLiteral("/vehicles"), vehicleBoardFilters_,
                                    boardGeneration_, StateArea::Boards, QStringLiteral("vehicles"));
  co_await std::move(fetching);
}

// A load already on the board is returned without a request. One that is fetched joins the board's
// items, so the next call for the same id finds it there.
QCoro::Task<FreightLoad> AppState::ensureExchangeLoad(qint64 id) {
  for (const FreightLoad &load : exchangeLoads_.items)
    if (load.id == id) co_return load;
  QCoro::Task<JsonObject> request = session_.get(QStringLiteral("/loads/%1").arg(id));
  const JsonObject answer = co_await std::move(request);
  // Parsed before the board is touched: an unreadable answer throws here and leaves the items as
  // they were.
  const FreightLoad load = FreightLoad::fromJson(postObject(answer));
  exchangeLoads_.items =
      mergeById(exchangeLoads_.items, QList<FreightLoad>{load}, [](const FreightLoad &l) { return l.id; });
  // Keeps the total from falling below what is held: 21 items under a total of 20 raise it to 21,
  // while a total of 50 stays.
  exchangeLoads_.total = std::max<qint64>(exchangeLoads_.total, exchangeLoads_.items.size());
  notify(StateArea::Boards);
  co_return load;
}

// Works like ensureExchangeLoad on the vehicle list; ids are looked up per board, so load 7 and
// vehicle 7 do not meet.
QCoro::Task<VehiclePost> AppState::ensureExchangeVehicle(qint64 id) {
  for (const VehiclePost &vehicle : exchangeVehicles_.items)
    if (vehicle.id == id) co_return vehicle;
  QCoro::Task<JsonObject> request = session_.get(QStringLiteral("/vehicles/%1").arg(id));
  const JsonObject answer = co_await std::move(request);
  const VehiclePost vehicle = VehiclePost::fromJson(postObject(answer));
  exchangeVehicles_.items =
      mergeById(exchangeVehicles_.items, QList<VehiclePost>{vehicle}, [](const VehiclePost &v) { return v.id; });
  exchangeVehicles_.total = std::max<qint64>(exchangeVehicles_.total, exchangeVehicles_.items.size());
  notify(StateArea::Boards);
  co_return vehicle;
}

QCoro::Task<> AppState::saveLoadFilter(QJsonObject filters, QString name, bool pushEnabled) {
  QCoro::Task<JsonObject> request =
      session_.post(QStringLiteral("/saved-load-filters"), QJsonObject{{QStringLiteral("name"), name},
                                                                       {QStringLiteral("push_enabled"), pushEnabled},
                                                                       {QStringLiteral("filters"), filters}});
  const JsonObject answer = co_await std::move(request);
  const SavedLoadFilter saved = SavedLoadFilter::fromJson(recordObject(answer));
  // The new filter goes in front of the existing ones. The list changes only once the server's
  // record has been read.
  QList<SavedLoadFilter> next{saved};
  next.append(savedLoadFilters_);
  savedLoadFilters_ = std::move(next);
  notify(StateArea::Boards);
}

// PUT stands for the whole record in HTTP, so name and filters go along though only the switch
// changes. Both come from the `filter` passed in, not from the stored list.
QCoro::Task<> AppState::updateSavedLoadFilterPush(SavedLoadFilter filter, bool pushEnabled) {
  QCoro::Task<JsonObject> request =
      session_.put(QStringLiteral("/saved-load-filters/%1").arg(filter.id),
                   QJsonObject{{QStringLiteral("name"), filter.name},
                               {QStringLiteral("push_enabled"), pushEnabled},
                               {QStringLiteral("filters"), toQJsonObject(filter.filters)}});
  const JsonObject answer = co_await std::move(request);
  const SavedLoadFilter updated = SavedLoadFilter::fromJson(recordObject(answer));
  QList<SavedLoadFilter> next = savedLoadFilters_;
  // The server's answer replaces the entry. A filter removed from the list in the meantime is not
  // added again.
  for (SavedLoadFilter &entry : next)
    if (entry.id == filter.id) entry = updated;
  savedLoadFilters_ = std::move(next);
  notify(StateArea::Boards);
}

QCoro::Task<> AppState::deleteSavedLoadFilter(qint64 id) {
  QCoro::Task<JsonObject> request = session_.del(QStringLiteral("/saved-load-filters/%1").arg(id));
  co_await std::move(request);
  // Reached only after the server accepted the deletion; a failed request throws above and the
  // entry stays.
  QList<SavedLoadFilter> next = savedLoadFilters_;
  next.removeIf([id](const SavedLoadFilter &entry) { return entry.id == id; });
  savedLoadFilters_ = std::move(next);
  notify(StateArea::Boards);
}

QCoro::Task<QList<LocationOption>> AppState::searchCities(QString query) {
  const QString trimmed = query.trimmed();
  // Counted after trimming: " a " sends nothing, "ab" does. A query this short gives the same
  // empty list as a search without results.
  if (trimmed.size() < 2) co_return QList<LocationOption>{};
  QCoro::Task<JsonObject> request =
      session_.get(QStringLiteral("/locations/cities"), QueryMap{{QStringLiteral("query"), trimmed}});
  const JsonObject answer = co_await std::move(request);
  // Read strictly: one malformed city fails the search.
  const JsonValue data = answer.value(QLatin1StringView("data"));
  // No data means no cities, but data of any other kind than a list is a failure.
  if (data.isUndefined() || data.isNull()) co_return QList<LocationOption>{};
  if (!data.isArray()) throw JsonFormatException(QStringLiteral("The list of cities could not be read."));
  QList<LocationOption> cities;
  for (const JsonValue &item : data.toArray()) {
    if (!item.isMap()) throw JsonFormatException(QStringLiteral("A city of the list could not be read."));
    cities.append(LocationOption::fromJson(item.toMap()));
  }
  co_return cities;
}

// The shared path of the three contact operations: the server answers the POST with the chat,
// which becomes active, is listed by a reload and is then selected.
QCoro::Task<> AppState::openContactedChat(QString path) {
  // Noted before the first await and compared after each one, so a sign-out or switch of user on
  // the way does not open this chat in the next session.
  const quint64 session = session_.generation();
  QCoro::Task<JsonObject> request = session_.post(path, QJsonObject{});
  const JsonObject answer = co_await std::move(request);
  if (!isCurrentSession(session)) co_return;
  const ChatRoom room = ChatRoom::fromJson(recordObject(answer));
  // A leftover search could keep the room out of the reloaded list, and keepActiveChatValid would
  // then unset the chat just opened.
  chatSearch_.clear();
  // Through the chat list's own assignment, so the notification service knows the open chat.
  assignActiveChat(room.id);
  // An empty string, not a missing value: the latter would keep whatever search is set by then.
  QCoro::Task<> listed = refreshChats(QString());
  co_await std::move(listed);
  if (!isCurrentSession(session)) co_return;
  // Opened like a conversation picked from the list: the list holds only its newest message, so
  // its first page loads, and it is read.
  selectChat(room.id);
}

// Only the id is sent: load 42 posts to /chats/contact-load/42.
QCoro::Task<> AppState::contactLoad(FreightLoad load) {
  QCoro::Task<> contacting = openContactedChat(QStringLiteral("/chats/contact-load/%1").arg(load.id));
  co_await std::move(contacting);
}

QCoro::Task<> AppState::contactVehicle(VehiclePost vehicle) {
  QCoro::Task<> contacting = openContactedChat(QStringLiteral("/chats/contact-vehicle/%1").arg(vehicle.id));
  co_await std::move(contacting);
}

// Here the id stands inside the path: banner 5 posts to /advertisements/5/contact.
QCoro::Task<> AppState::contactAdvertisement(AdvertisementBanner banner) {
  QCoro::Task<> contacting = openContactedChat(QStringLiteral("/advertisements/%1/contact").arg(banner.id));
  co_await std::move(contacting);
}
