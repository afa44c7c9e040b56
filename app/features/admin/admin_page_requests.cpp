/*
 * Reaches the API client through the page's application state, builds the loading page and unwraps
 * a list answer into its record objects.
 */
#include "features/admin/admin_page_requests.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "shared/busy_spinner.h"

#include <QVBoxLayout>

QPointer<ApiClient> adminApi(const QObject *page) {
  AppState *state = AppState::of(page);
  return state ? state->api() : nullptr;
}

QWidget *adminSpinnerPage() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  // One part of the spare height above and two below set the spinner a third of the way down.
  column->addStretch(1);
  column->addWidget(new BusySpinner(32), 0, Qt::AlignHCenter);
  column->addStretch(2);
  return page;
}

QCoro::Task<QList<JsonObject>> fetchAdminRecords(QPointer<ApiClient> api, QString path, QueryMap query, QString noun) {
  if (!api) throw SessionEnded();
  QCoro::Task<JsonObject> request = api->get(path, query);
  const JsonObject answer = co_await std::move(request);
  QList<JsonObject> out;
  for (const JsonValue &entry : answer.value(QLatin1StringView("data")).toArray()) {
    // One bad entry discards the records gathered before it: no partial list is returned.
    if (!entry.isMap()) throw AppError(QStringLiteral("The server sent a %1 in an unexpected form.").arg(noun));
    out.append(entry.toMap());
  }
  co_return out;
}
