#include "backend/sample_admin_monitoring.h"

#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString isoMinutesAgo(qint64 minutes) {
  return QDateTime::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

// Thirty days up to today with a working week's rhythm: busy from Monday to Friday, quiet at
// the weekend, a little busier towards the end.
StandinResponse statistics() {
  constexpr int kUsers[7] = {9, 11, 12, 10, 13, 5, 2};  // Monday first
  constexpr int kLoads[7] = {58, 64, 71, 66, 80, 27, 9};
  constexpr int kVehicles[7] = {31, 36, 38, 34, 41, 18, 7};
  const QDate today = QDate::currentDate();
  QJsonArray series;
  for (int back = 29; back >= 0; --back) {
    const QDate date = today.addDays(-back);
    const int weekday = date.dayOfWeek() - 1;
    const int growth = (29 - back) / 10;  // 0, 1 or 2
    const int wobble = (back * 7) % 5 - 2;
    const int loads = qMax(0, kLoads[weekday] + growth * 3 + wobble);
    series.append(QJsonObject{
        {QStringLiteral("date"), date.toString(Qt::ISODate)},
        {QStringLiteral("users"), qMax(0, kUsers[weekday] + growth + wobble / 2)},
        {QStringLiteral("loads"), loads},
        {QStringLiteral("vehicles"), qMax(0, kVehicles[weekday] + growth * 2 - wobble)},
        {QStringLiteral("payments_cents"), weekday < 5 ? 41900 + loads * 530 + growth * 4990 : 4990 * (weekday - 4)}});
  }
  // The breakdowns keep the server's order, which a QJsonObject would sort: their file is spliced
  // in as written.
  QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("series"), series}}).toJson(QJsonDocument::Compact);
  data.chop(1);
  data += ", " + sample::adminSampleBytes(QStringLiteral("statistics-breakdowns")).trimmed().mid(1);
  return StandinResponse::raw(200, "{\"data\": " + data + "}", "application/json");
}

// The file gives each recent failure's age ("minutes_ago"); the answer gives its time.
StandinResponse notificationsOverview() {
  QJsonObject data = sample::adminSample(QStringLiteral("notifications-overview")).object();
  QJsonArray failures = data.value(QStringLiteral("recent_failures")).toArray();
  for (qsizetype i = 0; i < failures.size(); ++i) {
    QJsonObject failure = failures[i].toObject();
    failure.insert(QStringLiteral("created_at"),
                   isoMinutesAgo(failure.take(QStringLiteral("minutes_ago")).toInteger()));
    failures[i] = failure;
  }
  data.insert(QStringLiteral("recent_failures"), failures);
  return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
}

StandinResponse systemHealth() {
  QJsonObject data = sample::adminSample(QStringLiteral("system-health")).object();
  data.insert(QStringLiteral("checked_at"), isoMinutesAgo(2));
  QJsonObject scheduler = data.value(QStringLiteral("scheduler_status")).toObject();
  QJsonObject details = scheduler.value(QStringLiteral("details")).toObject();
  details.insert(QStringLiteral("last_run_at"),
                 QDateTime::currentDateTimeUtc().addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  scheduler.insert(QStringLiteral("details"), details);
  data.insert(QStringLiteral("scheduler_status"), scheduler);
  return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
}

}  // namespace

void installSampleAdminMonitoring(StandinServer &server) {
  // Made at each request, so the dates follow the clock of a long run.
  const auto route = [&server](const char *path, StandinResponse (*answer)()) {
    server.route("GET", QStringLiteral("/api") + QLatin1String(path),
                 sample::adminOnly([answer](const StandinRequest &) { return answer(); }));
  };
  route("/admin/statistics", &statistics);
  route("/admin/notifications/overview", &notificationsOverview);
  route("/admin/system/health", &systemHealth);
}
