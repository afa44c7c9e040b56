// The console's first tab: the administrators' task list, the four platform-settings cards
// (mobile browser access, the review account, the app download links and the public content)
// and the headline figures in three groups. It loads once when first shown and keeps its data
// while the console shows other tabs; pulling the list down or the failure's button loads again.
#pragma once

#include "core/net/json.h"
#include "features/admin/dashboard/admin_dashboard_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class RecordActions;

// The part readers: a fresh copy of the part, or its fallback.
JsonObject overviewPublicContent(const JsonObject &settings);
JsonObject overviewAppDownloads(const JsonObject &settings);
JsonObject overviewReviewAccount(const JsonObject &settings);
bool overviewAllowsMobileWebApp(const JsonObject &settings);

// The task list with its urgency; rows in two columns from 820 pixels.
QWidget *makeAdminTasksPanel(const JsonObject &tasks);
QWidget *makeAdminPlatformAccessCard(bool allowed, bool saving, std::function<void(bool)> onChanged);
QWidget *makeAdminReviewAccountCard(const JsonObject &account, bool saving, std::function<void()> onEdit);
QWidget *makeAdminAppDownloadsCard(const JsonObject &downloads, bool saving, std::function<void()> onEdit);
QWidget *makeAdminPublicContentCard(const JsonObject &content, bool saving, std::function<void()> onEdit);

class AdminOverviewTab : public AdminDashboardPage {
  Q_OBJECT
 public:
  explicit AdminOverviewTab(QWidget *parent = nullptr);

  // A change of the settings runs: from its editor until the cards show the answer.
  bool isSaving() const;
  const JsonObject &settings() const { return settings_; }

  QCoro::Task<> editPublicContent();
  QCoro::Task<> editDownloadLinks();
  QCoro::Task<> editReviewAccount();
  QCoro::Task<> setMobileWebAccess(bool allowed);

 protected:
  // The figures, the tasks and the settings at once, as one object of the three; one failure
  // fails the load.
  QCoro::Task<JsonObject> fetch(QPointer<ApiClient> api) override;
  void take(const JsonObject &answers) override;
  QWidget *makeContent() override;

 private:
  // Runs `edit` through the tab's one step for the settings: the cards are off from the editor
  // until the answer is shown, and a failed save loads the tab again.
  QCoro::Task<> change(std::function<QCoro::Task<>()> edit);
  QCoro::Task<> askReviewAccount();
  QCoro::Task<> askPublicContent();
  QCoro::Task<> askDownloadLinks();
  QCoro::Task<> saveMobileWebAccess(bool allowed);
  // Stores one part and takes the server's settings; `refreshPublic` lets the application's own
  // copy of the public settings follow. Throws when the save fails.
  QCoro::Task<> savePart(QString key, JsonObject value, bool refreshPublic, QString success);
  void renderCards();

  QVBoxLayout *contentColumn_ = nullptr;
  QPointer<QWidget> cards_;
  QString focusedCard_;  // the object name of the cards' control that had the keyboard

  JsonObject overview_;
  JsonObject tasks_;
  JsonObject settings_;
  RecordActions *changes_;
};
