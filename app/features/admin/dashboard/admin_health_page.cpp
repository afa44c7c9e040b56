/*
 * Turns the stored health report into the tab's content: the time of the check, a row of status
 * cards and the panel of administrator roles. The base page fetches the report and hands it to
 * take(), which stores it; makeContent() then reads only that stored copy. A fixed table decides
 * which records become cards and in what order, so a record the report lacks still has its card,
 * with an unknown state. The roles panel joins two parts of the answer, the list of roles and a
 * separate map of holder counts.
 */
#include "features/admin/dashboard/admin_health_page.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/format/admin_format.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The text form of a value that may be missing; none when it is.
std::optional<QString> reportTimeText(const JsonValue &value) {
  // A missing time stays apart from an empty text, so that the date formatter can choose what to
  // show when there is no date.
  if (json_read::isAbsent(value)) return std::nullopt;
  return json_read::textForm(value);
}

}  // namespace

const QList<HealthItem> &adminHealthItems() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The order here is the order of the cards, and adding an entry is enough to get another
  // card.
  static const QList<HealthItem> kItems{
      {QStringLiteral("API"), QStringLiteral("api"), QStringLiteral("api_status")},
      {QStringLiteral("Database"), QStringLiteral("storage"), QStringLiteral("database_status")},
      {QStringLiteral("Queue worker"), QStringLiteral("work_history_outlined"), QStringLiteral("queue_worker_status")},
      {QStringLiteral("WebSocket / Reverb"), QStringLiteral("sensors"), QStringLiteral("websocket_reverb_status")},
      {QStringLiteral("Scheduler"), QStringLiteral("event_repeat_outlined"), QStringLiteral("scheduler_status")},
      {QStringLiteral("Storage"), QStringLiteral("folder_outlined"), QStringLiteral("storage_status")},
      {QStringLiteral("Last backup"), QStringLiteral("backup_outlined"), QStringLiteral("last_backup_time")},
      {QStringLiteral("Error logs"), QStringLiteral("bug_report_outlined"), QStringLiteral("error_logs_summary")},
      {QStringLiteral("Failed jobs"), QStringLiteral("report_problem_outlined"), QStringLiteral("failed_jobs_summary")},
  };
  return kItems;
}

QWidget *makeHealthCard(const HealthItem &item, const JsonValue &value) {
  const JsonObject record = admin_format::asMap(value);
  // With an empty record the status falls back to "unknown", which is amber, the empty message
  // leaves out its line, and the details read "No extra details."
  auto *card = new AdminStatusCard(item.title, item.icon, dashboardText(record, "status", QStringLiteral("unknown")),
                                   dashboardText(record, "message"),
                                   admin_format::asMap(record.value(QLatin1StringView("details"))));
  card->setAccessibleName(item.title);
  return card;
}

QWidget *makeAdminRolesPanel(const JsonObject &adminRoles) {
  RoundedPanel *panel = dashboardPanel(QStringLiteral("adminRolesPanel"), QStringLiteral("admin_panel_settings"),
                                       icon_colour::primary, QStringLiteral("Admin roles"));
  // The cast is unchecked and relies on dashboardPanel() giving its panel a QVBoxLayout; another
  // layout type there would break this line without a compile error.
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  // Only lists are read; a "roles" or "permissions" of another kind reads as empty.
  const JsonValue roles = adminRoles.value(QLatin1StringView("roles"));
  const JsonObject counts = admin_format::asMap(adminRoles.value(QLatin1StringView("counts")));
  for (const JsonValue &value : roles.isArray() ? roles.toArray() : JsonArray()) {
    const JsonObject role = admin_format::asMap(value);
    // The key links the role to its count and also stands in for a missing label. A role with the
    // key "auditor" and no label, with counts of {"auditor": 3}, is listed as "auditor" with 3 at
    // the end; without an entry in the counts it shows 0.
    const QString key = dashboardText(role, "key");
    QStringList permissions;
    const JsonValue granted = role.value(QLatin1StringView("permissions"));
    for (const JsonValue &permission : granted.isArray() ? granted.toArray() : JsonArray())
      permissions.append(json_read::textForm(permission));
    auto *holders = plainLabel(dashboardText(counts, key, QStringLiteral("0")));
    holders->setObjectName(QStringLiteral("adminRoleCount"));
    applyTextStyle(holders, &AppTypography::sectionTitle);
    // The permissions are joined into one subtitle of at most two lines, so a role with many of
    // them does not stretch the panel.
    column->addWidget(
        dashboardListEntry({}, dashboardText(role, "label", key), permissions.join(QStringLiteral(", ")), 2, holders));
  }
  return panel;
}

AdminSystemHealthTab::AdminSystemHealthTab(QWidget *parent)
    : AdminDashboardPage(QStringLiteral("health"), QStringLiteral("/admin/system/health"),
                         QStringLiteral("the system health report"), parent) {}

// Makes a whole new widget tree at each call and keeps no pointer into it, so nothing here has to
// be updated when a later report arrives.
QWidget *AdminSystemHealthTab::makeContent() {
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("adminHealthContent"));
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *checked = plainLabel(QStringLiteral("Checked ") +
                             admin_format::shortDate(reportTimeText(report_.value(QLatin1StringView("checked_at")))));
  checked->setObjectName(QStringLiteral("adminHealthChecked"));
  applyTextStyle(checked, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(checked);
  column->addSpacing(12);
  QList<QWidget *> cards;
  // The lookup goes by the table's key, and a key the report does not have yields an absent value,
  // which makeHealthCard() accepts.
  for (const HealthItem &item : adminHealthItems()) cards.append(makeHealthCard(item, report_.value(item.key)));
  column->addWidget(new ResponsiveCards(cards));
  column->addSpacing(16);
  // The panel is added even when the report names no roles; it then consists of its heading alone.
  column->addWidget(makeAdminRolesPanel(admin_format::asMap(report_.value(QLatin1StringView("admin_roles")))));
  return content;
}
