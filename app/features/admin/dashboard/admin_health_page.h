// The console's system health tab: the back end's own health report, nine status cards (API,
// database, queue worker, realtime server, scheduler, storage, backups, error logs, failed
// jobs) and the administrator roles with their permissions and holders. It only reads.
#pragma once

#include "core/net/json.h"
#include "features/admin/dashboard/admin_dashboard_page.h"

#include <QList>

// One card of the report: its title, icon and the key of its health record.
struct HealthItem {
  QString title;
  QString icon;
  QString key;
};
const QList<HealthItem> &adminHealthItems();

// The status card of one health record; a value that is no object is an unknown record.
QWidget *makeHealthCard(const HealthItem &item, const JsonValue &record);
// The roles in the order sent, each with its permissions and how many administrators hold it.
QWidget *makeAdminRolesPanel(const JsonObject &adminRoles);

class AdminSystemHealthTab : public AdminDashboardPage {
  Q_OBJECT
 public:
  explicit AdminSystemHealthTab(QWidget *parent = nullptr);
  const JsonObject &report() const { return report_; }

 protected:
  void take(const JsonObject &report) override { report_ = report; }
  QWidget *makeContent() override;

 private:
  JsonObject report_;
};
