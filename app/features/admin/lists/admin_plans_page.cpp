#include "features/admin/lists/admin_plans_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/dialogs/admin_plan_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_card_list.h"
#include "features/admin/lists/admin_plan_catalogue.h"
#include "shared/button_variant.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAdminPlansPath = QStringLiteral("/admin/plans");

}  // namespace

AdminPlansPage::AdminPlansPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("admin-page-plans"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(12);
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("adminPlansCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header->addWidget(count_, 1);
  refresh_ = roundIconButton(QStringLiteral("refresh"));
  refresh_->setObjectName(QStringLiteral("adminPlansRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  connect(refresh_, &QToolButton::clicked, this, [this] { runDetached(load(), QStringLiteral("load the plans")); });
  header->addWidget(refresh_);
  newPlan_ = new QPushButton(QStringLiteral("New plan"));
  newPlan_->setObjectName(QStringLiteral("adminPlansNew"));
  setButtonVariant(newPlan_, ButtonVariant::Filled);
  setThemedIcon(newPlan_, QStringLiteral("add"), icon_colour::onPrimary);
  connect(newPlan_, &QPushButton::clicked, this,
          [this] { runDetached(edit(std::nullopt), QStringLiteral("create a plan")); });
  header->addWidget(newPlan_);
  column->addLayout(header);

  auto *body = new QWidget;
  body_ = new QStackedLayout(body);
  spinnerPage_ = adminSpinnerPage();
  body_->addWidget(spinnerPage_);
  message_ = plainLabel();
  message_->setObjectName(QStringLiteral("adminPlansMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  applyTextStyle(message_, &AppTypography::bodyMedium, TextTone::muted);
  body_->addWidget(message_);
  list_ = new AdminCardList;
  list_->setObjectName(QStringLiteral("adminPlansList"));
  connect(list_, &AdminCardList::buttonClicked, this, [this](const QString &cardKey, const QString &) {
    const qsizetype row = cardKey.toLongLong();
    if (row < 0 || row >= plans_.size()) return;
    const std::optional<JsonObject> plan = plans_.at(row);
    runDetached(edit(plan), QStringLiteral("save a plan"));
  });
  body_->addWidget(list_);
  column->addWidget(body, 1);
  showState();

  loadWhenFirstShown(this, [this] { reload(); });
}

QCoro::Task<> AdminPlansPage::load() {
  QPointer<AdminPlansPage> self(this);
  const LatestRequest::Ticket request = latest_.begin();
  loading_ = true;
  error_.reset();
  showState();
  QPointer<ApiClient> api = adminApi(this);
  QList<JsonObject> loaded;
  std::optional<QString> failure;
  try {
    QCoro::Task<QList<JsonObject>> fetching = fetchAdminRecords(api, kAdminPlansPath, {}, QStringLiteral("plan"));
    loaded = co_await std::move(fetching);
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  // A newer load (a refresh, the reload after a save) has the last word.
  if (!self || !latest_.isLatest(request)) co_return;
  loading_ = false;
  if (failure)
    error_ = failure;
  else
    plans_ = std::move(loaded);
  showState();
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

void AdminPlansPage::showState() {
  count_->setText(QStringLiteral("%1 subscription plans").arg(plans_.size()));
  refresh_->setEnabled(!loading_);
  if (loading_) {
    body_->setCurrentWidget(spinnerPage_);
    return;
  }
  if (error_ || plans_.isEmpty()) {
    message_->setText(error_ ? *error_ : QStringLiteral("No plans configured."));
    body_->setCurrentWidget(message_);
    return;
  }
  QList<AdminCard> cards;
  for (qsizetype row = 0; row < plans_.size(); ++row)
    cards.append(admin_plans::planCard(plans_.at(row), QString::number(row)));
  list_->cardModel()->setCards(cards);
  body_->setCurrentWidget(list_);
}

void AdminPlansPage::reload() { runDetached(load(), QStringLiteral("load the plans")); }
