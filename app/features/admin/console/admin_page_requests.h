// What the console's pages that load on their own share: the API of the console they sit in,
// the spinner shown while they load and the read of a list answer.
#pragma once

#include "core/net/json.h"
#include "core/net/query_map.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <optional>

class ApiClient;
class QObject;
class QWidget;

// The API of the application state the page belongs to; none outside one.
QPointer<ApiClient> adminApi(const QObject *page);
// A spinner centred in the page's body.
QWidget *adminSpinnerPage();
// GET `path` with `query`, each entry of the answer's "data" (none when absent); an entry that
// is no object fails the load, naming `noun`.
QCoro::Task<QList<JsonObject>> fetchAdminRecords(QPointer<ApiClient> api, QString path, QueryMap query, QString noun);
// GET `path`, each entry of the answer's "data" as `fetchAdminRecords` reads it and then read by
// `Record::fromJson` as well: an entry whose members have the wrong types fails the load as a whole
// instead of the page that would show it.
template <typename Record>
QCoro::Task<QList<JsonObject>> fetchAdminRecordsOf(QPointer<ApiClient> api, QString path, QString noun) {
  QCoro::Task<QList<JsonObject>> request = fetchAdminRecords(std::move(api), std::move(path), {}, std::move(noun));
  QList<JsonObject> records = co_await std::move(request);
  for (const JsonObject &record : records) Record::fromJson(record);
  co_return records;
}
// GET `path` with `query` and read the first page of a paged answer, {"data": {"data": [...]}}:
// an absent page or list is empty; a page that is no object, a list that is no list or an entry
// that is no object fails the load, naming `noun`.
QCoro::Task<QList<JsonObject>> fetchAdminPage(QPointer<ApiClient> api, QString path, QueryMap query, QString noun);

enum class AdminMethod { Post, Put, Delete };
// The request of that method (a DELETE sends no body).
QCoro::Task<JsonObject> adminRequest(QPointer<ApiClient> api, AdminMethod method, QString path, QJsonObject body);
// Sends one change with the API of the console that `page` sits in: the answer, or none after a
// failure, whose text then shows in a message bar over the page while it lives (none also when
// the session ended).
QCoro::Task<std::optional<JsonObject>> sendAdminChange(QWidget *page, AdminMethod method, QString path,
                                                       QJsonObject body);
