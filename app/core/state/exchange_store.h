// The exchange area of the application state: the two boards with their filters and paging,
// the banners, the saved load filters, the equipment catalogue, the city search and contacting a
// poster or advertiser. Every board query supersedes the ones before it: an answer (or a further
// page) that a newer query overtook is dropped, so the boards always show the current filters.
// Request failures reach the caller.
#pragma once

#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/net/query_map.h"
#include "core/records/exchange_records.h"
#include "core/state/area_store.h"
#include "core/state/paged_list.h"
#include "core/state/post_pages.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

class ExchangeStore : public AreaStore, public PostPages {
 public:
  explicit ExchangeStore(AppState &state) : AreaStore(state) {}

  bool boardHasUpdates() const { return boardHasUpdates_; }
  // A first page of the boards has been answered in this session.
  bool boardLoaded() const { return boardLoaded_; }
  int boardUpdateCount() const { return boardUpdateCount_; }
  const QList<AdvertisementBanner> &bannerAds() const { return bannerAds_; }
  const QList<SavedLoadFilter> &savedLoadFilters() const { return savedLoadFilters_; }
  const QList<EquipmentOption> &equipmentTypes() const { return equipmentTypes_; }
  const QueryMap &loadBoardFilters() const { return loadBoardFilters_; }
  const QueryMap &vehicleBoardFilters() const { return vehicleBoardFilters_; }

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

  // The full refresh's part: what the boards were when it started, and its answers. The pages
  // count unless a board query started after the sweep did; marks the boards only when
  // something changed.
  struct SweepMark {
    quint64 boardGeneration = 0;
    int boardUpdates = 0;
  };
  SweepMark sweepMark() const { return {boardGeneration_, boardUpdateCount_}; }
  void takeRefreshed(const ListPage<FreightLoad> &loads, const ListPage<VehiclePost> &vehicles,
                     const QList<SavedLoadFilter> &savedLoadFilters, const QList<EquipmentOption> &equipmentTypes,
                     const QList<AdvertisementBanner> &bannerAds, SweepMark mark);
  // The server announced new posts on the boards (a realtime event).
  void announceBoardUpdate();
  // Sign-out and a switch of user: the boards and their filters go.
  void reset();

 private:
  // Page 1 of both boards, as a board query or the full refresh received them.
  void applyBoardPages(const ListPage<FreightLoad> &loads, const ListPage<VehiclePost> &vehicles);
  QCoro::Task<> openContactedChat(QString path);

  bool boardHasUpdates_ = false;
  bool boardLoaded_ = false;
  int boardUpdateCount_ = 0;
  QList<AdvertisementBanner> bannerAds_;
  QList<SavedLoadFilter> savedLoadFilters_;
  QList<EquipmentOption> equipmentTypes_;
  QueryMap loadBoardFilters_;
  QueryMap vehicleBoardFilters_;
  // The board generation rises when a query that replaces the boards starts or lands; an
  // answer counts only under the generation it was asked in.
  quint64 boardGeneration_ = 0;
};
