// The console's plan catalogue: every subscription plan the service has (inactive ones and the
// store reviewers' plan too) as cards, with the editor for a new plan or a listed one. The page
// loads the plans itself and keeps them while the console lives.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class AdminCardList;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

class AdminPlansPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  explicit AdminPlansPage(QWidget *parent = nullptr);

  const QList<JsonObject> &plans() const { return plans_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  QLabel *countLabel() const { return count_; }
  QToolButton *refreshButton() const { return refresh_; }
  QPushButton *newPlanButton() const { return newPlan_; }
  QLabel *messageLabel() const { return message_; }
  AdminCardList *list() const { return list_; }

  // Never fails: a failed load shows its text in place of the list.
  QCoro::Task<> load();
  // Opens the editor for `plan` (none: a new plan) and saves what it gives, then reloads.
  QCoro::Task<> edit(std::optional<JsonObject> plan);

 private:
  void showState();

  QList<JsonObject> plans_;
  bool loading_ = true;
  std::optional<QString> error_;
  LatestRequest latest_;

  QLabel *count_;
  QToolButton *refresh_;
  QPushButton *newPlan_;
  QStackedLayout *body_;
  QWidget *spinnerPage_;
  QLabel *message_;
  AdminCardList *list_;
};
