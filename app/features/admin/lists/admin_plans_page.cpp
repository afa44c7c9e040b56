#include "features/admin/lists/admin_plans_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/dialogs/admin_plan_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_plan_catalogue.h"
#include "shared/button_variant.h"
#include "shared/message_bar.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kAdminPlansPath = QStringLiteral("/admin/plans");

AdminListPage::Tab plansTab() {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminPlans");
  tab.what = QStringLiteral("load the plans");
  tab.emptyText = QStringLiteral("No plans configured.");
  tab.fetch = [](QPointer<ApiClient> api) {
    return fetchAdminRecords(api, kAdminPlansPath, {}, QStringLiteral("plan"));
  };
  // A plan without an id is listed too; editing it creates it, so its card keeps its buttons.
  tab.card = [](const JsonObject &plan, qsizetype row) { return admin_plans::planCard(plan, QString::number(row)); };
  return tab;
}

}  // namespace

AdminPlansPage::AdminPlansPage(QWidget *parent) : AdminListPage(plansTab(), parent) {
  setObjectName(QStringLiteral("admin-page-plans"));
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("adminPlansCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header()->insertWidget(0, count_, 1);
  newPlan_ = new QPushButton(QStringLiteral("New plan"));
  newPlan_->setObjectName(QStringLiteral("adminPlansNew"));
  setButtonVariant(newPlan_, ButtonVariant::Filled);
  setThemedIcon(newPlan_, QStringLiteral("add"), icon_colour::onPrimary);
  connect(newPlan_, &QPushButton::clicked, this,
          [this] { runDetached(edit(std::nullopt), QStringLiteral("create a plan")); });
  header()->addWidget(newPlan_);

  const auto count = [this] { count_->setText(QStringLiteral("%1 subscription plans").arg(plans().size())); };
  connect(this, &AdminListPage::loaded, this, count);
  count();
  connect(this, &AdminListPage::action, this, [this](const QString &key, const QString &) {
    runDetached(edit(recordFor(key)), QStringLiteral("save a plan"));
  });
}

QCoro::Task<> AdminPlansPage::edit(std::optional<JsonObject> plan) {
  QPointer<AdminPlansPage> self(this);
  QCoro::Task<std::optional<JsonObject>> asking = PlanDialog::ask(this, plan);
  const std::optional<JsonObject> saved = co_await std::move(asking);
  if (!self || !saved) co_return;
  const JsonValue id = plan ? plan->value(QLatin1StringView("id")) : JsonValue();
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  try {
    if (json_read::isAbsent(id)) {
      QCoro::Task<JsonObject> creating = api->postOrdered(kAdminPlansPath, *saved);
      co_await std::move(creating);
    } else {
      const QString path = admin_format::adminPath({QStringLiteral("plans"), json_read::textForm(id)});
      QCoro::Task<JsonObject> updating = api->putOrdered(path, *saved);
      co_await std::move(updating);
    }
  } catch (const std::exception &error) {
    if (self) MessageBar::show(this, errorText(error));
    co_return;
  }
  if (!self) co_return;
  QCoro::Task<> reloading = load();
  co_await std::move(reloading);
}
