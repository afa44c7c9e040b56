/*
 * Asks the server for the console pages and turns its answers into lists of objects. The API
 * client is looked up from the widget's application state, and both list reads throw an AppError
 * when it is missing or when the answer has the wrong shape, leaving the failure to their caller.
 * sendAdminChange instead handles failures itself, so its caller only has to test for an empty
 * result.
 */
#include "features/admin/console/admin_page_requests.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "shared/busy_spinner.h"
#include "shared/message_bar.h"

#include <QVBoxLayout>

QPointer<ApiClient> adminApi(const QObject *page) {
  AppState *state = AppState::of(page);
  return state ? state->api() : nullptr;
}

QWidget *adminSpinnerPage() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(new BusySpinner(32), 0, Qt::AlignHCenter);
  column->addStretch(2);
  return page;
}

// The parameters are taken by value because the coroutine keeps its own copies; references could
// dangle once it suspends.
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
    // One bad entry discards the entries already collected, so a caller gets the whole list or an
    // exception.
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
  // The outer "data" is the page object and the inner "data" its list, so {"data": {"data":
  // [{"id": 1}]}} yields one record.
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

QCoro::Task<JsonObject> adminRequest(QPointer<ApiClient> api, AdminMethod method, QString path, QJsonObject body) {
  switch (method) {
    case AdminMethod::Post:
      return api->post(path, body);
    case AdminMethod::Put:
      return api->put(path, body);
    case AdminMethod::Delete:
      break;
  }
  return api->del(path);
}

QCoro::Task<std::optional<JsonObject>> sendAdminChange(QWidget *page, AdminMethod method, QString path,
                                                       QJsonObject body) {
  // The page can be destroyed while the request is awaited, so only this guarded pointer may be
  // used after that.
  QPointer<QWidget> self(page);
  QPointer<ApiClient> api = adminApi(page);
  if (!api) co_return std::nullopt;
  try {
    QCoro::Task<JsonObject> request = adminRequest(api, method, path, body);
    co_return co_await std::move(request);
  } catch (const SessionEnded &) {
  } catch (const std::exception &error) {
    if (self) MessageBar::show(self, errorText(error));
  }
  // Both handlers end up here, so the caller cannot tell an ended session, which shows no message,
  // from a reported failure.
  co_return std::nullopt;
}
