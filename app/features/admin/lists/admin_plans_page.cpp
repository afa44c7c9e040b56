/*
 * Lists the subscription plans and saves new or edited ones through one dialog. A card's button
 * and the "New plan" button both end in `ask()`, which shows the dialog and returns the change to
 * send. The card's way there is `tab.act`; the button goes through `create()` and the base page's
 * `change()`. Creations share the key `kNewPlan`, which also drives the button's busy look.
 */
#include "features/admin/lists/admin_plans_page.h"

#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_plan_catalogue.h"
#include "features/admin/dialogs/admin_plan_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/button_variant.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

// Used for reading the list and, with POST, for creating a plan.
const QString kAdminPlansPath = QStringLiteral("/admin/plans");
// A plan without an id is created when saved, as a new plan is: one creation at a time.
const QString kNewPlan = QStringLiteral("new");

}  // namespace

AdminListPage::Tab AdminPlansPage::tab(AdminPlansPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminPlans");
  tab.what = QStringLiteral("load the plans");
  tab.emptyText = QStringLiteral("No plans configured.");
  tab.count = QStringLiteral("%1 subscription plans");
  tab.fetch = [](QPointer<ApiClient> api) {
    return adminList(fetchAdminRecords(api, kAdminPlansPath, {}, QStringLiteral("plan")));
  };
  tab.card = [](const AdminRecord &record) { return admin_plans::planCard(record.json, record.key); };
  tab.idlessKey = kNewPlan;
  // The button's key is ignored: whichever button a plan's card has opens the dialog for that
  // plan.
  tab.act = [page](AdminRecord record, QString) { return page->ask(record.json); };
  return tab;
}

AdminPlansPage::AdminPlansPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-plans"));
  newPlan_ = new QPushButton(QStringLiteral("New plan"));
  newPlan_->setObjectName(QStringLiteral("adminPlansNew"));
  setButtonVariant(newPlan_, ButtonVariant::Filled);
  setThemedIcon(newPlan_, QStringLiteral("add"), icon_colour::onPrimary);
  // A click cannot wait for a coroutine, so the creation runs detached, with a text that says what
  // it was doing.
  connect(newPlan_, &QPushButton::clicked, this, [this] { runDetached(create(), QStringLiteral("create a plan")); });
  header()->addWidget(newPlan_);
  // Runs on every change of a busy state, also for other plans, and so asks for the state of
  // `kNewPlan` alone.
  const auto follow = [this] { showBusy(newPlan_, changes()->isBusy(kNewPlan)); };
  connect(changes(), &RecordActions::busyChanged, this, follow);
}

// `this->` is needed in the lambda: the local variable `ask` hides the method of the same name.
QCoro::Task<> AdminPlansPage::create() {
  Ask ask = [this] { return this->ask(std::nullopt); };
  QCoro::Task<bool> creating = change(kNewPlan, std::move(ask));
  co_await std::move(creating);
}

// Serves both creating and editing: without a plan, or with one that has no id, the result is a
// POST to the list's path. A plan with the id 7 gives a PUT to the path built from "plans" and
// "7".
QCoro::Task<std::optional<AdminChange>> AdminPlansPage::ask(std::optional<JsonObject> plan) {
  QPointer<AdminPlansPage> self(this);
  QCoro::Task<std::optional<JsonObject>> asking = PlanDialog::ask(this, plan);
  const std::optional<JsonObject> saved = co_await std::move(asking);
  // Covers a page destroyed while the dialog was open and a dialog closed without saving; either
  // way no change results.
  if (!self || !saved) co_return std::nullopt;
  const JsonValue id = plan ? plan->value(QLatin1StringView("id")) : JsonValue();
  const bool create = json_read::isAbsent(id);
  const QString path =
      create ? kAdminPlansPath : admin_format::adminPath({QStringLiteral("plans"), json_read::textForm(id)});
  AdminChange change = AdminChange::ordered(create ? AdminMethod::Post : AdminMethod::Put, path, *saved);
  co_return change;
}
