// What the console's pages that load on their own share: the API of the console they sit in,
// the spinner shown while they load and the read of a list answer.
#pragma once

#include "core/net/json.h"
#include "core/net/query_map.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <functional>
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
// GET `path` with `query` and read the first page of a paged answer, {"data": {"data": [...]}}:
// an absent page or list is empty; a page that is no object, a list that is no list or an entry
// that is no object fails the load, naming `noun`.
QCoro::Task<QList<JsonObject>> fetchAdminPage(QPointer<ApiClient> api, QString path, QueryMap query, QString noun);

enum class AdminMethod { Post, Put, Delete };

// What a list page's load brings: the records, and what the answer holds beside them (a
// summary, the rates, the catalogue the cards offer).
struct AdminListAnswer {
  QList<JsonObject> records;
  JsonObject beside;
};
// The records of `request` with nothing beside them.
QCoro::Task<AdminListAnswer> adminList(QCoro::Task<QList<JsonObject>> request);

// One change that an action sends, once its dialogs have given what it needs: its one request
// and what follows the answer.
struct AdminChange {
  // The request, with the console's API.
  std::function<QCoro::Task<JsonObject>(ApiClient *api)> request;
  // The message bar's text after success, read from the answer; none or empty: nothing is said.
  std::function<QString(const JsonObject &answer)> message;
  // What the answer changes on the page beside its list; runs before the list loads again.
  std::function<void(const JsonObject &answer)> took;
  // Whether the list loads again after success; a page that took the answer in place keeps it.
  bool reload = true;

  // A request of that method (a DELETE sends no body).
  static AdminChange of(AdminMethod method, QString path, QJsonObject body = {});
  // A POST or PUT whose body keeps the members in the order given.
  static AdminChange ordered(AdminMethod method, QString path, JsonObject body);
  // After success the message bar says `text`.
  AdminChange &saying(QString text);
  // After success the message bar says the answer's "message", or `fallback` without one.
  AdminChange &sayingAnswerOr(QString fallback);
};
