// The paged lists of loads and vehicles that a board and the own posts both hold, with what the
// screens read of them.
#pragma once

#include "core/records/exchange_records.h"
#include "core/state/paged_list.h"

#include <QList>

class PostPages {
 public:
  const QList<FreightLoad> &loads() const { return loads_.items; }
  const QList<VehiclePost> &vehicles() const { return vehicles_.items; }
  qint64 loadsTotal() const { return loads_.total; }
  qint64 vehiclesTotal() const { return vehicles_.total; }
  qint64 loadsPage() const { return loads_.page; }
  qint64 loadsLastPage() const { return loads_.lastPage; }
  qint64 vehiclesPage() const { return vehicles_.page; }
  qint64 vehiclesLastPage() const { return vehicles_.lastPage; }
  bool loadingMoreLoads() const { return loads_.loadingMore; }
  bool loadingMoreVehicles() const { return vehicles_.loadingMore; }

 protected:
  PagedList<FreightLoad> loads_;
  PagedList<VehiclePost> vehicles_;
};
