// The console's notification delivery tab: how the back end's outgoing notifications fare, with
// headline counts, a status card per delivery channel (e-mail, push, SMS and one-time codes),
// the delivery queue and the recent delivery failures from the back end's log. It only reads.
#pragma once

#include "core/net/json.h"
#include "features/admin/dashboard/admin_dashboard_page.h"

#include <QList>

// The status card of one delivery channel: ok while nothing failed, else a warning, with the
// channel's counts as its message and its facts as details.
QWidget *makeDeliveryStatusCard(const QString &title, const QString &icon, const JsonObject &stats);
// The queue's status card; a missing queue status is unknown.
QWidget *makeQueueStatusCard(const JsonValue &queueStatus);
// The failures in the order sent; a value that is no list shows none.
QWidget *makeRecentFailurePanel(const JsonValue &failures);

class AdminNotificationsTab : public AdminDashboardPage {
  Q_OBJECT
 public:
  explicit AdminNotificationsTab(QWidget *parent = nullptr);
  const JsonObject &overview() const { return overview_; }

 protected:
  void take(const JsonObject &report) override { overview_ = report; }
  QWidget *makeContent() override;

 private:
  JsonObject overview_;
};
