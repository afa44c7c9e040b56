// What the board sends to the server and how it narrows and orders the posts it already holds:
// the shared filter values, the two query maps, and the client-side filter and sort that give
// feedback at every keystroke before the debounced query answers.
#pragma once

#include "core/net/query_map.h"
#include "core/records/exchange_records.h"

#include <QList>
#include <QString>
#include <optional>

enum class BoardKind { loads, vehicles };

// The filter set both boards share: the origin text is "Origin" on the load board and
// "Current city" on the vehicle board, and so on. Texts are kept as typed.
struct BoardFilterValues {
  QString search;
  QString origin;
  QString destination;
  QString date;
  QString maxWeight;
  QString minRate;
  QString minCapacity;
  QString equipment;
  QString sortKey = QStringLiteral("newest");
  bool urgentOnly = false;

  bool operator==(const BoardFilterValues &) const = default;
};

QueryMap loadQueryParams(const BoardFilterValues &values);
QueryMap vehicleQueryParams(const BoardFilterValues &values);

// What the filter and the sort read of one post, worked out once whenever the list changes so
// that a keystroke only compares prepared texts.
struct BoardPostKeys {
  qint64 id = 0;
  QString search;       // lower-cased, single blanks between the searchable fields
  QString origin;       // lower-cased
  QString destination;  // lower-cased
  QString date;         // pickup or available day, as stored
  QString equipment;    // equipment or truck type, as stored
  bool urgent = false;
  std::optional<double> weight;
  std::optional<double> rate;
  std::optional<double> capacity;
  QString placeKey;  // loads: origin country then destination country; vehicles: current city

  static BoardPostKeys of(const FreightLoad &load);
  static BoardPostKeys of(const VehiclePost &vehicle);
};

// The filter values of one board prepared for testing posts: texts trimmed (and lower-cased
// where the test ignores case), numbers parsed.
struct BoardCriteria {
  BoardKind kind = BoardKind::loads;
  QString search;
  QString origin;
  QString destination;
  QString date;
  QString equipment;
  bool urgentOnly = false;
  std::optional<double> maxWeight;
  std::optional<double> minRate;
  std::optional<double> minCapacity;
  QString sortKey = QStringLiteral("newest");

  static BoardCriteria from(const BoardFilterValues &values, BoardKind kind);
  bool operator==(const BoardCriteria &) const = default;

  bool passes(const BoardPostKeys &post) const;
  // Whether `a` comes before `b`; posts with equal keys keep the order they were given in.
  bool before(const BoardPostKeys &a, const BoardPostKeys &b) const;
  // True when every post these criteria pass also passed `previous`, in the same order: only
  // the search text grew, so the rows shown before are the only ones worth testing again.
  bool narrows(const BoardCriteria &previous) const;
};

// The indexes of the posts that pass, in the board's order.
QList<int> filterAndSort(const QList<BoardPostKeys> &posts, const BoardCriteria &criteria);
// `shown` (indexes into `posts` in board order) narrowed again; the order stays.
QList<int> narrowRows(const QList<BoardPostKeys> &posts, const QList<int> &shown, const BoardCriteria &criteria);

// The posts the board shows for `values`: a new list, filtered and sorted.
QList<FreightLoad> filteredLoads(const QList<FreightLoad> &loads, const BoardFilterValues &values);
QList<VehiclePost> filteredVehicles(const QList<VehiclePost> &vehicles, const BoardFilterValues &values);
