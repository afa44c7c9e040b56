/*
 * Turns the filter values of a board into query parameters for the server, and applies the same
 * values to posts already in memory. For the local half, BoardPostKeys::of prepares each post,
 * BoardCriteria::from prepares the filters, and filterAndSort returns indexes into the key list,
 * not posts. When narrows says that only the search text grew, narrowRows can test the previous
 * rows alone and skip the sort. Keys and criteria must be lower-cased alike, because the text
 * tests are plain substring checks.
 */
#include "features/exchange/board_query.h"

#include "shared/long_text.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A number typed into a filter; a text that is not one sets no limit.
std::optional<double> parsedLimit(const QString &text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || std::isnan(value)) return std::nullopt;
  return value;
}

void addTrimmed(QueryMap &query, const QString &key, const QString &text) {
  const QString trimmed = text.trimmed();
  // A blank filter leaves its key out of the query altogether, rather than sending an empty value.
  if (!trimmed.isEmpty()) query.insert(key, trimmed);
}

// A field's beginning: what anyone types to find a post, however long the field (a city, a
// company) the server sent.
QString searched(const QString &field) { return field.left(long_text::kLineChars); }

// One blank between the parts lets a search run across fields: "Lyon" and "FR" become "lyon fr",
// which both "lyon" and "lyon fr" find.
QString joined(std::initializer_list<QString> parts) {
  QStringList fields;
  for (const QString &part : parts) fields.append(searched(part));
  return fields.join(QLatin1Char(' ')).toLower();
}

// A country's English name after its two-letter code: a user who types "Germany" means the
// loads to "DE".
QString countryName(const QString &code) {
  if (code.size() != 2) return {};
  const QLocale::Territory territory = QLocale::codeToTerritory(code);
  // An unknown code maps to AnyTerritory; its name is kept out, or it would become searchable text
  // in the post.
  return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToString(territory);
}

template <typename T>
QList<T> pick(const QList<T> &items, const QList<int> &rows) {
  // The result follows the order of `rows`, which carries the sort. Each row must be a valid index
  // into `items`.
  QList<T> out;
  out.reserve(rows.size());
  for (int row : rows) out.append(items[row]);
  return out;
}

}  // namespace

QueryMap loadQueryParams(const BoardFilterValues &values) {
  QueryMap query;
  addTrimmed(query, QStringLiteral("search"), values.search);
  addTrimmed(query, QStringLiteral("origin"), values.origin);
  addTrimmed(query, QStringLiteral("destination"), values.destination);
  addTrimmed(query, QStringLiteral("date"), values.date);
  // Equipment goes out exactly as chosen, without trimming, just as passes compares it exactly.
  if (!values.equipment.isEmpty()) query.insert(QStringLiteral("equipment"), values.equipment);
  addTrimmed(query, QStringLiteral("weight"), values.maxWeight);
  addTrimmed(query, QStringLiteral("rate"), values.minRate);
  if (values.urgentOnly) query.insert(QStringLiteral("urgent_only"), QStringLiteral("1"));
  // "newest" is the default and is expressed by sending no sort at all.
  if (values.sortKey != QLatin1String("newest")) query.insert(QStringLiteral("sort"), values.sortKey);
  return query;
}

QueryMap vehicleQueryParams(const BoardFilterValues &values) {
  QueryMap query;
  addTrimmed(query, QStringLiteral("search"), values.search);
  // The shared origin and equipment values travel under other keys for vehicles. Weight, rate,
  // urgency and sort key are not sent; the sort is applied locally by BoardCriteria::before.
  addTrimmed(query, QStringLiteral("city"), values.origin);
  addTrimmed(query, QStringLiteral("destination"), values.destination);
  addTrimmed(query, QStringLiteral("date"), values.date);
  if (!values.equipment.isEmpty()) query.insert(QStringLiteral("truck_type"), values.equipment);
  addTrimmed(query, QStringLiteral("capacity"), values.minCapacity);
  return query;
}

BoardPostKeys BoardPostKeys::of(const FreightLoad &load) {
  BoardPostKeys keys;
  keys.id = load.id;
  keys.search = joined({load.referenceNumber, load.originCity, load.originCountry, load.destinationCity,
                        load.destinationCountry, load.equipmentType, load.company.companyName});
  // The country appears as code and as name, so a load from Madrid, "ES", is found by "es" and by
  // "spain". The general search text above holds only the code.
  keys.origin = joined({load.originCity, load.originCountry, countryName(load.originCountry)});
  keys.destination = joined({load.destinationCity, load.destinationCountry, countryName(load.destinationCountry)});
  keys.date = load.pickupDate;
  keys.equipment = load.equipmentType;
  keys.urgent = load.urgent;
  keys.weight = load.weight;
  keys.rate = load.rate;
  keys.placeKey = load.originCountry + load.destinationCountry;
  return keys;
}

BoardPostKeys BoardPostKeys::of(const VehiclePost &vehicle) {
  BoardPostKeys keys;
  // Weight, rate and urgency keep their defaults, since a vehicle post supplies none of them here.
  keys.id = vehicle.id;
  const QString destination = vehicle.destinationPreference.value_or(QString());
  keys.search = joined({vehicle.truckType, vehicle.currentCity, destination, vehicle.company.companyName});
  keys.origin = searched(vehicle.currentCity).toLower();
  keys.destination = searched(destination).toLower();
  keys.date = vehicle.availableDate;
  keys.equipment = vehicle.truckType;
  keys.capacity = vehicle.capacity;
  keys.placeKey = vehicle.currentCity;
  return keys;
}

BoardCriteria BoardCriteria::from(const BoardFilterValues &values, BoardKind kind) {
  BoardCriteria c;
  c.kind = kind;
  c.search = values.search.trimmed().toLower();
  c.origin = values.origin.trimmed().toLower();
  c.destination = values.destination.trimmed().toLower();
  c.date = values.date.trimmed();
  c.equipment = values.equipment;
  c.sortKey = values.sortKey;
  // Only the limits of this kind are taken over. The filter values are shared, so a maximum weight
  // left from the load board would otherwise reject every vehicle, whose keys have no weight.
  if (kind == BoardKind::loads) {
    c.urgentOnly = values.urgentOnly;
    c.maxWeight = parsedLimit(values.maxWeight);
    c.minRate = parsedLimit(values.minRate);
  } else {
    c.minCapacity = parsedLimit(values.minCapacity);
  }
  return c;
}

bool BoardCriteria::passes(const BoardPostKeys &post) const {
  if (!search.isEmpty() && !post.search.contains(search)) return false;
  if (!origin.isEmpty() && !post.origin.contains(origin)) return false;
  if (!destination.isEmpty() && !post.destination.contains(destination)) return false;
  if (!equipment.isEmpty() && post.equipment != equipment) return false;
  if (urgentOnly && !post.urgent) return false;
  // This compares texts, which gives day order for year-month-day strings: "2026-12-09" is below
  // "2026-12-16" and drops out, while the 16th itself passes.
  if (!date.isEmpty() && post.date < date) return false;
  // Limits are inclusive, and a post that lacks the value fails as soon as a limit is set.
  if (maxWeight && !(post.weight && *post.weight <= *maxWeight)) return false;
  if (minRate && !(post.rate && *post.rate >= *minRate)) return false;
  if (minCapacity && !(post.capacity && *post.capacity >= *minCapacity)) return false;
  return true;
}

bool BoardCriteria::before(const BoardPostKeys &a, const BoardPostKeys &b) const {
  if (kind == BoardKind::loads) {
    // A missing rate counts as 0 here, which puts it behind every positive rate. The comparisons
    // stay strict because std::stable_sort requires that equal posts are not before each other.
    if (sortKey == QLatin1String("highest_rate")) return a.rate.value_or(0) > b.rate.value_or(0);
    if (sortKey == QLatin1String("lowest_rate")) {
      // A load without a rate comes last.
      constexpr double kLast = std::numeric_limits<double>::max();
      return a.rate.value_or(kLast) < b.rate.value_or(kLast);
    }
    // "distance" measures nothing: it orders by the placeKey text, so "DEFR" comes before "FRDE".
    if (sortKey == QLatin1String("distance")) return a.placeKey < b.placeKey;
  } else {
    // Vehicle keys carry no rate, so this sort key orders by available day, earliest first.
    if (sortKey == QLatin1String("lowest_rate")) return a.date < b.date;
    if (sortKey == QLatin1String("distance")) return a.placeKey < b.placeKey;
  }
  // "newest", and a sort key not handled above, puts the highest id first.
  return a.id > b.id;
}

bool BoardCriteria::narrows(const BoardCriteria &previous) const {
  // Everything but the search text must be equal, including kind and sort key. A post that
  // contains the longer text also contains the shorter one, so "ber" to "berl" narrows and "berl"
  // to "ber" does not. An empty previous search is contained in any text.
  BoardCriteria sameSearch = *this;
  sameSearch.search = previous.search;
  return sameSearch == previous && search.contains(previous.search);
}

QList<int> filterAndSort(const QList<BoardPostKeys> &posts, const BoardCriteria &criteria) {
  QList<int> rows;
  rows.reserve(posts.size());
  for (int i = 0; i < posts.size(); ++i)
    if (criteria.passes(posts[i])) rows.append(i);
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return criteria.before(posts[a], posts[b]); });
  return rows;
}

// Valid only when criteria.narrows() held against the criteria that produced `shown` and `posts`
// has not changed since; otherwise posts that now pass would be missing.
QList<int> narrowRows(const QList<BoardPostKeys> &posts, const QList<int> &shown, const BoardCriteria &criteria) {
  QList<int> rows;
  rows.reserve(shown.size());
  for (int row : shown)
    if (criteria.passes(posts[row])) rows.append(row);
  return rows;
}

QList<FreightLoad> filteredLoads(const QList<FreightLoad> &loads, const BoardFilterValues &values) {
  QList<BoardPostKeys> keys;
  keys.reserve(loads.size());
  // One key per load in the same order, so that the indexes from filterAndSort also fit `loads`.
  for (const FreightLoad &load : loads) keys.append(BoardPostKeys::of(load));
  return pick(loads, filterAndSort(keys, BoardCriteria::from(values, BoardKind::loads)));
}

QList<VehiclePost> filteredVehicles(const QList<VehiclePost> &vehicles, const BoardFilterValues &values) {
  QList<BoardPostKeys> keys;
  keys.reserve(vehicles.size());
  for (const VehiclePost &vehicle : vehicles) keys.append(BoardPostKeys::of(vehicle));
  return pick(vehicles, filterAndSort(keys, BoardCriteria::from(values, BoardKind::vehicles)));
}
