// What the console's pages that load on their own share: the API of the console they sit in,
// the spinner shown while they load and the read of a list answer.
#pragma once

#include "core/net/json.h"
#include "core/net/query_map.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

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
