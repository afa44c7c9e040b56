#include "backend/sample_admin_monitoring.h"

#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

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
  // Written out by hand: the breakdowns keep the server's order, which a QJsonObject would sort.
  QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("series"), series}}).toJson(QJsonDocument::Compact);
  data.chop(1);
  data += R"(, "users_by_type": {"transport_company": 684, "freight_forwarder": 412, "shipper": 171, "admin": 4},
    "verification_levels": {"unverified": 74, "basic": 121, "verified": 98, "premium_verified": 19}})";
  return StandinResponse::raw(200, "{\"data\": " + data + "}", "application/json");
}

StandinResponse notificationsOverview() {
  QJsonObject data = parse(R"({"sent_notifications": 1842, "failed_notifications": 7,
    "email_delivery_status": {"status": "ok", "sent": 612, "failed": 0, "skipped": 14, "mailer": "smtp",
      "from_address": "no-reply@vemtor.app", "bounced_7d": 3, "queue": "mail"},
    "push_notification_status": {"sent": 1188, "failed": 5, "skipped": 31, "registered_device_tokens": 2317,
      "active_devices_7d": 1904, "invalid_tokens_pruned": 12, "platforms": {"android": 1388, "ios": 741, "web": 188},
      "last_failure": "Device token is no longer registered."},
    "sms_otp_delivery_status": {"failed": 2, "otp_sends_allowed": 318, "otp_sends_blocked": 9,
      "failed_verifications": 21, "otp_challenges": 327, "gateway": "sms-eu-1", "rate_limit": "5 per hour per number",
      "blocked_numbers": 3},
    "queue_status": {"status": "ok", "message": "Workers are picking up notification jobs.",
      "details": {"connection": "redis", "pending_jobs": 3, "oldest_pending_seconds": 14, "workers": 2,
        "failed_jobs_24h": 1}}})");
  const struct {
    const char *channel, *category, *error;
    int minutesAgo;
  } kFailures[] = {
      {"push", "chat_message", "Device token is no longer registered.", 18},
      {"push", "load_match", "Push gateway answered 503 Service Unavailable.", 95},
      {"sms_otp", "login_code", "Carrier rejected the message: number unreachable.", 240},
      {"email", "invoice_ready", "Mailbox full: 552 5.2.2 quota exceeded.", 610},
      {"push", "support_reply", "Payload larger than 4 KB was refused.", 1290},
  };
  QJsonArray failures;
  for (const auto &failure : kFailures)
    failures.append(QJsonObject{{QStringLiteral("channel"), QString::fromLatin1(failure.channel)},
                                {QStringLiteral("category"), QString::fromLatin1(failure.category)},
                                {QStringLiteral("error_message"), QString::fromLatin1(failure.error)},
                                {QStringLiteral("created_at"), isoMinutesAgo(failure.minutesAgo)}});
  data.insert(QStringLiteral("recent_failures"), failures);
  return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
}

StandinResponse systemHealth() {
  QJsonObject data = parse(R"({
    "api_status": {"status": "ok", "message": "Responding normally.",
      "details": {"version": "2.14.3", "environment": "production", "response_time_ms": 42}},
    "database_status": {"status": "ok", "message": "Connected to the primary database.",
      "details": {"driver": "mysql", "latency_ms": 3, "size": "2.4 GB", "open_connections": 18}},
    "queue_worker_status": {"status": "warning", "message": "2 of 3 workers are running.",
      "details": {"running_workers": 2, "expected_workers": 3, "pending_jobs": 41, "queues": ["default", "mail", "push"]}},
    "websocket_reverb_status": {"status": "ok", "message": "Realtime server reachable.",
      "details": {"host": "ws.vemtor.app", "port": 443, "connections": 214}},
    "scheduler_status": {"status": "ok", "message": "Scheduled tasks ran on time.",
      "details": {"tasks": 12, "overdue_tasks": 0}},
    "storage_status": {"status": "warning", "message": "Disk is 82 % full.",
      "details": {"disk_used": "164 GB", "disk_total": "200 GB", "uploads": "97 GB", "attachments": "51 GB"}},
    "last_backup_time": {"status": "disabled", "message": "Backup monitoring is not set up on this server.",
      "details": {"schedule": "Not configured", "destination": "None"}},
    "error_logs_summary": {"status": "error", "message": "14 errors in the last 24 hours.",
      "details": {"errors_24h": 14, "warnings_24h": 52,
        "latest_error": "Deadlock on the payments table"}},
    "failed_jobs_summary": {"status": "warning", "message": "3 failed jobs wait for a retry.",
      "details": {"failed_jobs": 3, "oldest_failure": "SendPushNotification", "retried_today": 5}},
    "admin_roles": {
      "roles": [
        {"key": "super_admin", "label": "Super admin",
         "permissions": ["users.manage", "companies.manage", "verification.review", "reports.review",
           "support.reply", "payments.refund", "plans.manage", "credits.grant", "ads.review", "settings.manage",
           "audit.view", "admins.manage"]},
        {"key": "support_admin", "label": "Support admin",
         "permissions": ["support.reply", "feedback.review", "users.view", "reports.review"]},
        {"key": "finance_admin", "label": "Finance admin",
         "permissions": ["payments.view", "payments.refund", "plans.manage", "credits.grant"]}],
      "counts": {"super_admin": 1, "support_admin": 2, "finance_admin": 1}}})");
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
