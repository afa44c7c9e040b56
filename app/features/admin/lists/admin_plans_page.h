// The console's plan catalogue: every subscription plan the service has (inactive ones and the
// store reviewers' plan too) as cards, with the editor for a new plan or a listed one.
#pragma once

#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <optional>

class QPushButton;

class AdminPlansPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminPlansPage(QWidget *parent = nullptr);

  const QList<JsonObject> &plans() const { return records(); }
  QPushButton *newPlanButton() const { return newPlan_; }

 private:
  static AdminListPage::Tab tab(AdminPlansPage *page);
  // "New plan": the editor and the creation it sends, one at a time.
  QCoro::Task<> create();
  // The editor for `plan` (none: a new plan) and what its Save sends: an update of a plan with
  // an id, else a creation.
  QCoro::Task<std::optional<AdminChange>> ask(std::optional<JsonObject> plan);

  QPushButton *newPlan_;
};
