// The exchange boards as the full refresh applies them: the board query and the storing of
// one page answer.
#include "core/state/app_state.h"
#include "core/records/json_read.h"
#include "core/state/list_reading.h"

namespace {

// Stores one page: the list (replaced, or merged by identifier when appending), the total
// (the list's length when the server gives none) and the paging as far as the server gives it.
template <typename T, typename FromJson>
void storePage(const JsonObject &answer, bool append, FromJson fromJson, const QString &label, QList<T> &list,
               qint64 &total, qint64 &page, qint64 &lastPage) {
  const QList<T> items = parseList(answer, fromJson, label);
  list = append ? mergeById(list, items, [](const T &item) { return item.id; }) : items;
  total = metaInt(answer, QStringLiteral("total"), list.size());
  page = metaInt(answer, QStringLiteral("current_page"), page);
  lastPage = metaInt(answer, QStringLiteral("last_page"), lastPage);
}

}  // namespace

QMap<QString, QString> AppState::exchangeQuery(QMap<QString, QString> filters, qint64 page) {
  filters.insert(QStringLiteral("page"), QString::number(page));
  filters.insert(QStringLiteral("per_page"), QStringLiteral("20"));
  return filters;
}

void AppState::applyExchangeLoadsResponse(const JsonObject &answer, bool append) {
  storePage(answer, append, FreightLoad::fromJson, QStringLiteral("loads"), exchangeLoads_, exchangeLoadsTotal_,
            exchangeLoadsPage_, exchangeLoadsLastPage_);
}

void AppState::applyExchangeVehiclesResponse(const JsonObject &answer, bool append) {
  storePage(answer, append, VehiclePost::fromJson, QStringLiteral("vehicles"), exchangeVehicles_,
            exchangeVehiclesTotal_, exchangeVehiclesPage_, exchangeVehiclesLastPage_);
}
