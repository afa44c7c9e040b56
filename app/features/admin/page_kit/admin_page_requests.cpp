/*
 * Reads the console's list answers into JSON objects and packs its changes as requests to be sent
 * later. The two fetches check an answer layer by layer and throw an AppError at the first part of
 * the wrong shape, so a caller gets the whole list or none of it. A change holds its path and body
 * until it is given an API to run on.
 */
#include "features/admin/page_kit/admin_page_requests.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "shared/busy_spinner.h"

#include <QVBoxLayout>

QPointer<ApiClient> adminApi(const QObject *page) {
  AppState *state = AppState::of(page);
  return state ? state->api() : nullptr;
}

// The page is made without a parent, so the caller must take ownership. The stretches share the
// free height 1 to 2: of 300 spare pixels, 100 go above the spinner and 200 below.
QWidget *adminSpinnerPage() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(new BusySpinner(32), 0, Qt::AlignHCenter);
  column->addStretch(2);
  return page;
}

// The parameters are taken by value so that they live in the coroutine across the wait: `noun` is
// still read after it, while `api`, which may be gone by then, is not.
QCoro::Task<QList<JsonObject>> fetchAdminRecords(QPointer<ApiClient> api, QString path, QueryMap query, QString noun) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QCoro::Task<JsonObject> request = api->get(path, query);
  const JsonObject answer = co_await std::move(request);
  // A "data" that is no list is an answer the page cannot read, not an empty list; none at all
  // is an empty list.
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (json_read::isAbsent(data)) co_return QList<JsonObject>();
  if (!data.isArray()) throw AppError(QStringLiteral("The server sent the %1 list in an unexpected form.").arg(noun));
  QList<JsonObject> out;
  for (const JsonValue &entry : data.toArray()) {
    if (!entry.isMap()) throw AppError(QStringLiteral("The server sent a %1 in an unexpected form.").arg(noun));
    out.append(entry.toMap());
  }
  co_return out;
}

QCoro::Task<QList<JsonObject>> fetchAdminPage(QPointer<ApiClient> api, QString path, QueryMap query, QString noun) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QCoro::Task<JsonObject> request = api->get(path, query);
  const JsonObject answer = co_await std::move(request);
  const auto unexpected = [&noun] {
    return AppError(QStringLiteral("The server sent the %1 list in an unexpected form.").arg(noun));
  };
  // The outer "data" is the page and the inner one its entries: {"data": {}} gives an empty list,
  // {"data": [1]} throws.
  const JsonValue page = answer.value(QLatin1StringView("data"));
  if (json_read::isAbsent(page)) co_return QList<JsonObject>();
  if (!page.isMap()) throw unexpected();
  const JsonValue items = page.toMap().value(QLatin1StringView("data"));
  if (json_read::isAbsent(items)) co_return QList<JsonObject>();
  if (!items.isArray()) throw unexpected();
  QList<JsonObject> out;
  for (const JsonValue &entry : items.toArray()) {
    if (!entry.isMap()) throw unexpected();
    out.append(entry.toMap());
  }
  co_return out;
}

QCoro::Task<AdminListAnswer> adminList(QCoro::Task<QList<JsonObject>> request) {
  AdminListAnswer answer;
  answer.records = co_await std::move(request);
  co_return answer;
}

AdminChange AdminChange::of(AdminMethod method, QString path, QJsonObject body) {
  AdminChange change;
  // The captures are copies that a call leaves intact, since the request runs after this function
  // has returned.
  change.request = [method, path = std::move(path), body = std::move(body)](ApiClient *api) {
    switch (method) {
      case AdminMethod::Post:
        return api->post(path, body);
      case AdminMethod::Put:
        return api->put(path, body);
      case AdminMethod::Delete:
        // Leaves the switch for the DELETE below it; `body` is dropped.
        break;
    }
    return api->del(path);
  };
  return change;
}

AdminChange AdminChange::ordered(AdminMethod method, QString path, JsonObject body) {
  AdminChange change;
  change.request = [method, path = std::move(path), body = std::move(body)](ApiClient *api) {
    // Any method but Put goes out as a POST, so a DELETE belongs in `of`.
    return method == AdminMethod::Put ? api->putOrdered(path, body) : api->postOrdered(path, body);
  };
  return change;
}

// Returns the change itself for chaining; a later call replaces the message set before.
AdminChange &AdminChange::saying(QString text) {
  message = [text = std::move(text)](const JsonObject &) { return text; };
  return *this;
}

AdminChange &AdminChange::sayingAnswerOr(QString fallback) {
  message = [fallback = std::move(fallback)](const JsonObject &answer) {
    const JsonValue said = answer.value(QLatin1StringView("message"));
    return json_read::isAbsent(said) ? fallback : json_read::textForm(said);
  };
  return *this;
}
