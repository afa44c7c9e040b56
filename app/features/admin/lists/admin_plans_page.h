// The console's plan catalogue: every subscription plan the service has (inactive ones and the
// store reviewers' plan too) as cards, with the editor for a new plan or a listed one.
#pragma once

#include "features/admin/lists/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLabel;
class QPushButton;

class AdminPlansPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminPlansPage(QWidget *parent = nullptr);

  const QList<JsonObject> &plans() const { return records(); }
  QLabel *countLabel() const { return count_; }
  QPushButton *newPlanButton() const { return newPlan_; }

  // Opens the editor for `plan` (none: a new plan) and saves what it gives, then reloads.
  QCoro::Task<> edit(std::optional<JsonObject> plan);

 private:
  QLabel *count_;
  QPushButton *newPlan_;
};
