// The exchange boards: the board query, page answers, paging, single posts for deep links,
// saved load filters, the city search and contacting a poster.
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/records/record_readers.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"

#include <QJsonArray>

namespace {

// A single post of a deep-link answer: its "data" when present, else the whole answer. A "data"
// that is no object (null, say) names no post: that is a failure, not an empty post.
JsonObject postObject(const JsonObject &answer) {
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (data.isUndefined()) return answer;
  if (!data.isMap()) throw JsonFormatException(QStringLiteral("response data is not an object"));
  return jsonMap(data);
}

}  // namespace

// Sets the loaded flag even when both pages are empty, so an empty board can be told from one that
// was never answered. It neither notifies nor touches the generation: both callers,
// refreshExchangeBoard and takeRefreshed, do that around it.
void ExchangeStore::applyBoardPages(const ListPage<FreightLoad> &loads, const ListPage<VehiclePost> &vehicles) {
  boardLoaded_ = true;
  loads_.store(loads, false);
  vehicles_.store(vehicles, false);
}

// Filters that are given are stored before anything is awaited, so they stay in force when the
// requests fail, beside the posts shown before. A filter set left out keeps its stored value,
// which makes a call without arguments a plain reload.
QCoro::Task<> ExchangeStore::refreshExchangeBoard(std::optional<QueryMap> loadFilters,
                                                  std::optional<QueryMap> vehicleFilters) {
  if (loadFilters) {
    loadBoardFilters_ = *loadFilters;
    // Page 1 of 1 reads as the last page, so no further page is due under the new filters until
    // their first page has landed.
    loads_.page = loads_.lastPage = 1;
  }
  if (vehicleFilters) {
    vehicleBoardFilters_ = *vehicleFilters;
    vehicles_.page = vehicles_.lastPage = 1;
  }
  // Raising the generation outdates whatever was asked for earlier. If this query gets 5 and
  // another starts before it lands, the counter stands at 6, and this one finds 5 != 6 below and
  // drops its answers.
  const quint64 generation = ++boardGeneration_;
  // Taken before the requests leave, so an announcement at any moment of their travel shows up as
  // a difference.
  const int updatesBefore = boardUpdateCount_;
  // All three are under way; a failure of one still lets the others end before it is passed on.
  QCoro::Task<Settled<JsonDocument>> loadsRequest =
      settle(guard().getDocument(QStringLiteral("/loads"), pageQuery(loadBoardFilters_, 1)));
  QCoro::Task<Settled<JsonDocument>> vehiclesRequest =
      settle(guard().getDocument(QStringLiteral("/vehicles"), pageQuery(vehicleBoardFilters_, 1)));
  QCoro::Task<SettledAnswer> bannersRequest = settle(guard().get(QStringLiteral("/advertisements/banners")));
  const Settled<JsonDocument> loads = co_await std::move(loadsRequest);
  const Settled<JsonDocument> vehicles = co_await std::move(vehiclesRequest);
  const SettledAnswer banners = co_await std::move(bannersRequest);
  // Failures are looked at before the generation, so a query that was overtaken still reports its
  // failure to its own caller. A failed banner request also keeps both boards as they were.
  if (const std::exception_ptr failure = firstFailure({loads.error, vehicles.error, banners.error}))
    std::rethrow_exception(failure);
  // A newer board query overtook this one: its answers are the ones to show.
  if (generation != boardGeneration_) co_return;
  // The second rise marks the landing. A further page asked for while this query travelled carries
  // the number given at its start and no longer matches, so it cannot be added behind the new page
  // 1. A sweep that took its mark in that time loses its claim on the boards too.
  ++boardGeneration_;
  // Both pages read before either is shown: one that cannot be read changes neither board.
  const ListPage<FreightLoad> loadsPage = readListPage<FreightLoad>(loads.answer, QStringLiteral("loads"));
  const ListPage<VehiclePost> vehiclesPage = readListPage<VehiclePost>(vehicles.answer, QStringLiteral("vehicles"));
  applyBoardPages(loadsPage, vehiclesPage);
  bannerAds_ = parseList(banners.answer, AdvertisementBanner::fromJson, QStringLiteral("banner advertisements"));
  // Posts announced while the pages travelled may be missing from them.
  if (boardUpdateCount_ == updatesBefore) boardHasUpdates_ = false;
  notify(StateArea::Boards);
}

// Passes the stored filters together with the generation they belong to; a page asked for under
// generation 5 is out of date once a refresh has made it 6.
QCoro::Task<> ExchangeStore::loadMoreExchangeLoads() {
  QCoro::Task<> fetching = loadMore(loads_, QStringLiteral("/loads"), loadBoardFilters_, boardGeneration_,
                                    StateArea::Boards, QStringLiteral("loads"));
  co_await std::move(fetching);
}

QCoro::Task<> ExchangeStore::loadMoreExchangeVehicles() {
  QCoro::Task<> fetching = loadMore(vehicles_, QStringLiteral("/vehicles"), vehicleBoardFilters_, boardGeneration_,
                                    StateArea::Boards, QStringLiteral("vehicles"));
  co_await std::move(fetching);
}

// Answers from the loaded posts without a request when it can. A fetched post joins the board
// without being checked against the current filters, since a deep link may point at any post.
QCoro::Task<FreightLoad> ExchangeStore::ensureExchangeLoad(qint64 id) {
  for (const FreightLoad &load : loads_.items)
    if (load.id == id) co_return load;
  QCoro::Task<JsonObject> request = guard().get(QStringLiteral("/loads/%1").arg(id));
  const JsonObject answer = co_await std::move(request);
  const FreightLoad load = FreightLoad::fromJson(postObject(answer));
  // The board may have gained this very post while the request travelled, so it is merged by
  // identifier instead of being appended blindly. Parsing is finished by now, which means an
  // unreadable answer has thrown without changing the list.
  loads_.items = mergeById(loads_.items, QList<FreightLoad>{load}, [](const FreightLoad &l) { return l.id; });
  // Keeps the total from falling below what is listed: 20 of 20 becomes 21 once a post is added,
  // while a total of 300 with 21 posts loaded stays 300.
  loads_.total = std::max<qint64>(loads_.total, loads_.items.size());
  notify(StateArea::Boards);
  co_return load;
}

// Follows the same steps as ensureExchangeLoad, on the vehicle board.
QCoro::Task<VehiclePost> ExchangeStore::ensureExchangeVehicle(qint64 id) {
  for (const VehiclePost &vehicle : vehicles_.items)
    if (vehicle.id == id) co_return vehicle;
  QCoro::Task<JsonObject> request = guard().get(QStringLiteral("/vehicles/%1").arg(id));
  const JsonObject answer = co_await std::move(request);
  const VehiclePost vehicle = VehiclePost::fromJson(postObject(answer));
  vehicles_.items = mergeById(vehicles_.items, QList<VehiclePost>{vehicle}, [](const VehiclePost &v) { return v.id; });
  vehicles_.total = std::max<qint64>(vehicles_.total, vehicles_.items.size());
  notify(StateArea::Boards);
  co_return vehicle;
}

QCoro::Task<> ExchangeStore::saveLoadFilter(QJsonObject filters, QString name, bool pushEnabled) {
  QCoro::Task<JsonObject> request =
      guard().post(QStringLiteral("/saved-load-filters"), QJsonObject{{QStringLiteral("name"), name},
                                                                      {QStringLiteral("push_enabled"), pushEnabled},
                                                                      {QStringLiteral("filters"), filters}});
  const JsonObject answer = co_await std::move(request);
  // The entry is built from the server's record and not from the arguments, because later updates
  // and deletes need the identifier in it.
  const SavedLoadFilter saved = SavedLoadFilter::fromJson(recordObject(answer));
  QList<SavedLoadFilter> next{saved};
  // The list is read after the await, so changes made to it while the request travelled are kept
  // behind the new entry.
  next.append(savedLoadFilters_);
  savedLoadFilters_ = std::move(next);
  notify(StateArea::Boards);
}

// The request carries the name and the filters unchanged along with the new flag, so `filter` has
// to be a complete record and not just an identifier.
QCoro::Task<> ExchangeStore::updateSavedLoadFilterPush(SavedLoadFilter filter, bool pushEnabled) {
  QCoro::Task<JsonObject> request =
      guard().put(QStringLiteral("/saved-load-filters/%1").arg(filter.id),
                  QJsonObject{{QStringLiteral("name"), filter.name},
                              {QStringLiteral("push_enabled"), pushEnabled},
                              {QStringLiteral("filters"), toQJsonObject(filter.filters)}});
  const JsonObject answer = co_await std::move(request);
  const SavedLoadFilter updated = SavedLoadFilter::fromJson(recordObject(answer));
  QList<SavedLoadFilter> next = savedLoadFilters_;
  // An entry deleted while the request travelled finds no match here and is not brought back by
  // the answer.
  for (SavedLoadFilter &entry : next)
    if (entry.id == filter.id) entry = updated;
  savedLoadFilters_ = std::move(next);
  notify(StateArea::Boards);
}

QCoro::Task<> ExchangeStore::deleteSavedLoadFilter(qint64 id) {
  QCoro::Task<JsonObject> request = guard().del(QStringLiteral("/saved-load-filters/%1").arg(id));
  co_await std::move(request);
  QList<SavedLoadFilter> next = savedLoadFilters_;
  // An identifier that is not listed removes nothing.
  next.removeIf([id](const SavedLoadFilter &entry) { return entry.id == id; });
  savedLoadFilters_ = std::move(next);
  notify(StateArea::Boards);
}

QCoro::Task<QList<LocationOption>> ExchangeStore::searchCities(QString query) {
  const QString trimmed = query.trimmed();
  // Counted after trimming: " a " has one character left and gets an empty list.
  if (trimmed.size() < 2) co_return QList<LocationOption>{};
  QCoro::Task<JsonObject> request =
      guard().get(QStringLiteral("/locations/cities"), QueryMap{{QStringLiteral("query"), trimmed}});
  const JsonObject answer = co_await std::move(request);
  // Read strictly: one malformed city fails the search.
  const JsonValue data = answer.value(QLatin1StringView("data"));
  // A missing or null "data" means no matches; any other value that is not a list is an error.
  if (data.isUndefined() || data.isNull()) co_return QList<LocationOption>{};
  if (!data.isArray()) throw JsonFormatException(QStringLiteral("The list of cities could not be read."));
  QList<LocationOption> cities;
  for (const JsonValue &item : data.toArray()) {
    if (!item.isMap()) throw JsonFormatException(QStringLiteral("A city of the list could not be read."));
    cities.append(LocationOption::fromJson(item.toMap()));
  }
  co_return cities;
}

// Shared by the three contact methods, which differ only in the path. The server answers with the
// chat room, and only its identifier goes on to the chat area, which opens it.
QCoro::Task<> ExchangeStore::openContactedChat(QString path) {
  const quint64 session = guard().generation();
  QCoro::Task<JsonObject> request = guard().post(path, QJsonObject{});
  const JsonObject answer = co_await std::move(request);
  // After a sign-out or switch of user the room belongs to someone else's session. The method then
  // ends without an exception, so its caller sees no difference from success.
  if (!isCurrentSession(session)) co_return;
  const ChatRoom room = ChatRoom::fromJson(recordObject(answer));
  QCoro::Task<> opening = chats().openContactedChat(room.id);
  co_await std::move(opening);
}

QCoro::Task<> ExchangeStore::contactLoad(FreightLoad load) {
  QCoro::Task<> contacting = openContactedChat(QStringLiteral("/chats/contact-load/%1").arg(load.id));
  co_await std::move(contacting);
}

QCoro::Task<> ExchangeStore::contactVehicle(VehiclePost vehicle) {
  QCoro::Task<> contacting = openContactedChat(QStringLiteral("/chats/contact-vehicle/%1").arg(vehicle.id));
  co_await std::move(contacting);
}

QCoro::Task<> ExchangeStore::contactAdvertisement(AdvertisementBanner banner) {
  QCoro::Task<> contacting = openContactedChat(QStringLiteral("/advertisements/%1/contact").arg(banner.id));
  co_await std::move(contacting);
}

// Records that new posts exist without loading them. The counter rises before the notification and
// the signal, so listeners to either read the new value. Queries under way compare it as well: one
// that noted 3 and lands at 4 leaves the flag set.
void ExchangeStore::announceBoardUpdate() {
  boardHasUpdates_ = true;
  ++boardUpdateCount_;
  notify(StateArea::Boards);
  Q_EMIT state().exchangeBoardUpdates(boardUpdateCount_);
}

namespace {

// Leaves the items out; takeRefreshed compares those itself.
bool samePaging(const Paging &a, const Paging &b) {
  return a.total == b.total && a.page == b.page && a.lastPage == b.lastPage;
}

}  // namespace

void ExchangeStore::takeRefreshed(const ListPage<FreightLoad> &loads, const ListPage<VehiclePost> &vehicles,
                                  const QList<SavedLoadFilter> &savedLoadFilters,
                                  const QList<EquipmentOption> &equipmentTypes,
                                  const QList<AdvertisementBanner> &bannerAds, SweepMark mark) {
  bool changed = false;
  // The mark guards only the two boards. Saved filters, equipment types and banners below are
  // taken whatever the generation is.
  if (boardGeneration_ == mark.boardGeneration) {
    // Outdates a board query that was already under way when the sweep took its mark: both hold 5,
    // the sweep lands first and makes it 6, and the query then drops its answers.
    ++boardGeneration_;
    // Copies are needed because applyBoardPages overwrites both lists in place, and the comparison
    // below needs their former contents.
    const PagedList<FreightLoad> loadsBefore = loads_;
    const PagedList<VehiclePost> vehiclesBefore = vehicles_;
    const bool loadedBefore = boardLoaded_;
    const bool updatesBefore = boardHasUpdates_;
    applyBoardPages(loads, vehicles);
    // The boards are reloaded: the "new posts" flag goes unless posts were announced meanwhile
    // (a board refresh this sweep overtook leaves it to the sweep).
    if (boardUpdateCount_ == mark.boardUpdates) boardHasUpdates_ = false;
    // Flags and paging count as changes too: a first answer with no posts still has to be
    // announced, since it turns boardLoaded_ on.
    changed = loadedBefore != boardLoaded_ || updatesBefore != boardHasUpdates_ || loadsBefore.items != loads_.items ||
              vehiclesBefore.items != vehicles_.items || !samePaging(loadsBefore, loads_) ||
              !samePaging(vehiclesBefore, vehicles_);
  }
  if (savedLoadFilters_ != savedLoadFilters) {
    savedLoadFilters_ = savedLoadFilters;
    changed = true;
  }
  if (equipmentTypes_ != equipmentTypes) {
    equipmentTypes_ = equipmentTypes;
    changed = true;
  }
  if (bannerAds_ != bannerAds) {
    bannerAds_ = bannerAds;
    changed = true;
  }
  // One notification covers the whole sweep, and a sweep that brought nothing new causes none.
  if (changed) notify(StateArea::Boards);
}

// The generation is raised and not zeroed like the other counter: starting again from 0 would
// repeat old numbers, and a late answer could match one of them. The equipment types stay, and
// nothing is announced from here.
void ExchangeStore::reset() {
  loads_ = {};
  vehicles_ = {};
  savedLoadFilters_.clear();
  bannerAds_.clear();
  boardUpdateCount_ = 0;
  boardHasUpdates_ = false;
  boardLoaded_ = false;
  loadBoardFilters_ = QueryMap();
  vehicleBoardFilters_ = QueryMap();
  // Board pages still under way belong to the user who left.
  ++boardGeneration_;
}
