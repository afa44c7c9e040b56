#include "features/admin/lists/admin_customer_accounts_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/console/admin_search_field.h"
#include "features/admin/dialogs/admin_customer_account_dialogs.h"
#include "features/admin/dialogs/admin_step_up_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_list_body.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/round_icon_button.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCustomerAccountsPath = QStringLiteral("/admin/customer-accounts");
const QString kGrantablePlansPath = QStringLiteral("/admin/plans");

QString accountText(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

JsonObject accountObject(const JsonObject &record, const char *key) {
  return admin_format::asMap(record.value(QLatin1StringView(key)));
}

qint64 accountCents(const JsonObject &record, const char *key) {
  return admin_format::number(record.value(QLatin1StringView(key)));
}

QString accountTextOr(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

// "<company> • <phone or email>", the empty parts left out. A phone given, even empty, stands
// for the contact: the email shows only when the account has no phone at all.
QString accountContactLine(const JsonObject &account) {
  const JsonValue phone = account.value(QLatin1StringView("phone"));
  const QString contact = json_read::isAbsent(phone) ? accountText(account, "email") : json_read::textForm(phone);
  QStringList parts{
      accountTextOr(accountText(accountObject(account, "company"), "company_name"), QStringLiteral("Unknown company"))};
  if (!contact.isEmpty()) parts.append(contact);
  return parts.join(QStringLiteral(" • "));
}

QString accountPlanChip(const JsonObject &access) {
  const JsonValue plan = access.value(QLatin1StringView("plan"));
  if (!plan.isMap() || plan.toMap().size() == 0) return QStringLiteral("No active plan");
  const JsonValue provider = access.value(QLatin1StringView("billing_provider"));
  return accountText(plan.toMap(), "name") + QStringLiteral(" • ") +
         admin_format::humanize(json_read::isAbsent(provider) ? QStringLiteral("unknown")
                                                              : json_read::textForm(provider));
}

// Amounts as the money text writes them, with the chip's own words after the currency.
QString accountAmountChip(qint64 amount, const QString &what) { return moneyText(amount) + QLatin1Char(' ') + what; }

// The list of a load's answer member; a member that is no list, or an entry that is no object,
// fails the load.
QList<JsonObject> accountLoadRecords(const JsonValue &list, const QString &noun) {
  if (json_read::isAbsent(list)) return {};
  if (!list.isArray()) throw AppError(QStringLiteral("The server sent the %1 in an unexpected form.").arg(noun));
  QList<JsonObject> out;
  for (const JsonValue &entry : list.toArray()) {
    if (!entry.isMap()) throw AppError(QStringLiteral("The server sent the %1 in an unexpected form.").arg(noun));
    out.append(entry.toMap());
  }
  return out;
}

}  // namespace

AdminCard adminCustomerAccountCard(const JsonObject &account, const QString &key, bool canGrant) {
  AdminCard card;
  card.key = key;
  card.leading = AdminCard::Leading::Initials;
  const QString name = accountText(account, "name");
  card.title = accountTextOr(name, QStringLiteral("User"));
  card.leadingText = accountTextOr(name, QStringLiteral("U"));
  card.subtitles.append(accountContactLine(account));

  const JsonObject access = accountObject(account, "plan_access");
  card.chips.append({QStringLiteral("workspace_premium"), accountPlanChip(access)});
  if (const QString ends = accountText(access, "current_period_ends_at"); !ends.isEmpty())
    card.chips.append({QStringLiteral("calendar_today"), QStringLiteral("Until ") + admin_format::shortDate(ends)});
  const JsonObject balance = accountObject(account, "advertising_balance");
  card.chips.append({QStringLiteral("account_balance_wallet"),
                     accountAmountChip(accountCents(balance, "available_cents"), QStringLiteral("available"))});
  if (const qint64 credit = accountCents(balance, "admin_credit_cents"); credit > 0)
    card.chips.append(
        {QStringLiteral("admin_panel_settings"), accountAmountChip(credit, QStringLiteral("admin credit"))});

  using Look = AdminCard::Button::Look;
  card.buttonsBelow = true;
  card.buttons = {{AdminCustomerAccountsPage::kBalanceButton, QStringLiteral("payments"),
                   QStringLiteral("Add advertising balance"), true, false, Look::Outlined},
                  {AdminCustomerAccountsPage::kPlanButton, QStringLiteral("event_available"),
                   QStringLiteral("Activate plan"), canGrant, false, Look::Outlined}};
  return card;
}

AdminCustomerAccountsPage::Timings &AdminCustomerAccountsPage::timings() {
  static Timings timings;
  return timings;
}

AdminCustomerAccountsPage::AdminCustomerAccountsPage(QWidget *parent)
    : QWidget(parent),
      search_(new QLineEdit),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      body_(new QStackedWidget),
      spinner_(adminSpinnerPage()),
      retry_(new QPushButton),
      content_(new AdminListBody(QStringLiteral("No customer accounts found."), QStringLiteral("adminAccountList"))) {
  setObjectName(QStringLiteral("admin-page-access"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *title = plainLabel(QStringLiteral("Customer access and advertising credits"));
  title->setWordWrap(true);
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->addWidget(title);
  auto *note = plainLabel(
      QStringLiteral("Changes apply to the selected user’s company. Every balance or plan change requires a fresh "
                     "authenticator or SMS verification code."));
  note->setWordWrap(true);
  applyTextStyle(note, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(note);

  auto *controls = new QHBoxLayout;
  controls->setSpacing(12);
  const QString searchLabel = QStringLiteral("Search user, phone, email, or company");
  search_->setObjectName(QStringLiteral("adminAccountSearch"));
  controls->addWidget(adminSearchField(search_, searchLabel, 420), 0, Qt::AlignBottom);
  const QString refreshText = QStringLiteral("Refresh customer accounts");
  refresh_->setObjectName(QStringLiteral("adminAccountsRefresh"));
  refresh_->setToolTip(refreshText);
  refresh_->setAccessibleName(refreshText);
  controls->addWidget(refresh_, 0, Qt::AlignBottom);
  controls->addStretch(1);
  column->addLayout(controls);

  body_->addWidget(spinner_);
  retry_->setObjectName(QStringLiteral("adminAccountsRetry"));
  retry_->setAccessibleName(QStringLiteral("Retry"));
  body_->addWidget(adminRetryPage(retry_));
  body_->addWidget(content_);
  column->addWidget(body_, 1);
  new PullToRefresh(
      content_->list(), [this] { return load(); }, QStringLiteral("refresh the customer accounts"));

  debounce_.setSingleShot(true);
  const auto start = [this] { runDetached(load(), QStringLiteral("load the customer accounts")); };
  connect(&debounce_, &QTimer::timeout, this, start);
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
  connect(refresh_, &QToolButton::clicked, this, start);
  connect(retry_, &QPushButton::clicked, this, start);
  connect(content_->list(), &AdminCardList::buttonClicked, this, &AdminCustomerAccountsPage::cardClicked);
  showState();
  loadWhenFirstShown(this, [this] { reload(); });
}

QCoro::Task<> AdminCustomerAccountsPage::load() {
  QPointer<AdminCustomerAccountsPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  const LatestRequest::Ticket ticket = latest_.begin();
  loading_ = true;
  error_.reset();
  showState();
  const QueryMap query = adminListQuery(search_);
  // Both at once; the load ends when both have answered.
  QCoro::Task<SettledAnswer> accountsRequest = settleAnswer(api->get(kCustomerAccountsPath, query));
  QCoro::Task<SettledAnswer> plansRequest = settleAnswer(api->get(kGrantablePlansPath));
  const SettledAnswer accountsAnswer = co_await std::move(accountsRequest);
  const SettledAnswer plansAnswer = co_await std::move(plansRequest);
  // A load that a newer one overtook would put older results over the current ones.
  if (!self || !latest_.isLatest(ticket)) co_return;
  QList<JsonObject> accounts;
  QList<JsonObject> plans;
  std::optional<QString> failure;
  try {
    if (const std::exception_ptr failed = firstFailure({accountsAnswer.error, plansAnswer.error}))
      std::rethrow_exception(failed);
    const JsonValue page = accountsAnswer.answer.value(QLatin1StringView("data"));
    if (page.isMap())
      accounts = accountLoadRecords(page.toMap().value(QLatin1StringView("data")), QStringLiteral("accounts"));
    for (const JsonObject &plan :
         accountLoadRecords(plansAnswer.answer.value(QLatin1StringView("data")), QStringLiteral("plans")))
      if (accountText(plan, "code") != QLatin1String("review")) plans.append(plan);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  loading_ = false;
  error_ = failure;
  if (!failure) {
    accounts_ = accounts;
    plans_ = plans;
    QStringList keys;
    for (const JsonObject &account : accounts_) {
      QString key = accountText(account, "id");
      if (key.isEmpty() || keys.contains(key)) key = QStringLiteral("#%1").arg(keys.size());
      keys.append(key);
    }
    keys_ = keys;
    showCards();
  }
  showState();
}

void AdminCustomerAccountsPage::showCards() {
  QList<AdminCard> cards;
  for (qsizetype i = 0; i < accounts_.size(); ++i) {
    AdminCard card = adminCustomerAccountCard(accounts_.at(i), keys_.at(i), !plans_.isEmpty());
    busy_.dress(card);
    cards.append(card);
  }
  content_->setCards(cards);
}

void AdminCustomerAccountsPage::setBusy(const QString &key, bool busy) {
  busy_.set(key, busy);
  showCards();
}

QCoro::Task<> AdminCustomerAccountsPage::runOnAccount(QString key, QString button) {
  QPointer<AdminCustomerAccountsPage> self(this);
  setBusy(key, true);
  const JsonObject account = accounts_.at(keys_.indexOf(key));
  QCoro::Task<> running = button == kBalanceButton ? addBalance(account) : activatePlan(account);
  co_await std::move(running);
  if (self) self->setBusy(key, false);
}

void AdminCustomerAccountsPage::showState() {
  refresh_->setEnabled(!loading_);
  if (loading_) {
    body_->setCurrentWidget(spinner_);
  } else if (error_) {
    retry_->setText(*error_);
    retry_->setAccessibleName(*error_);
    body_->setCurrentWidget(retry_->parentWidget());
  } else {
    body_->setCurrentWidget(content_);
  }
}

void AdminCustomerAccountsPage::cardClicked(const QString &cardKey, const QString &button) {
  if (!keys_.contains(cardKey) || !busy_.canAct(cardKey)) return;
  if (button == kBalanceButton)
    runDetached(runOnAccount(cardKey, button), QStringLiteral("add advertising balance"));
  else if (button == kPlanButton && !plans_.isEmpty())
    runDetached(runOnAccount(cardKey, button), QStringLiteral("activate a plan"));
}

QCoro::Task<> AdminCustomerAccountsPage::activatePlan(JsonObject account) {
  QPointer<AdminCustomerAccountsPage> self(this);
  QCoro::Task<std::optional<AdminPlanGrantResult>> asking = askAdminPlanGrant(this, account, plans_);
  const std::optional<AdminPlanGrantResult> grant = co_await std::move(asking);
  if (!grant || !self) co_return;
  JsonObject change;
  change.insert(QStringLiteral("plan_id"), grant->planId);
  change.insert(QStringLiteral("duration_value"), grant->durationValue);
  change.insert(QStringLiteral("duration_unit"), grant->durationUnit);
  change.insert(QStringLiteral("reason"), grant->reason);
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), accountText(account, "id"), QStringLiteral("plan-grants")});
  QCoro::Task<> sending = self->verifyAndSubmit(path, change, QStringLiteral("Plan access activated securely."));
  co_await std::move(sending);
}

QCoro::Task<> AdminCustomerAccountsPage::addBalance(JsonObject account) {
  QPointer<AdminCustomerAccountsPage> self(this);
  QCoro::Task<std::optional<AdminBalanceResult>> asking = askAdminBalance(this, account);
  const std::optional<AdminBalanceResult> credit = co_await std::move(asking);
  if (!credit || !self) co_return;
  JsonObject change;
  change.insert(QStringLiteral("amount_cents"), credit->amountCents);
  change.insert(QStringLiteral("reason"), credit->reason);
  const QString path = admin_format::adminPath(
      {QStringLiteral("users"), accountText(account, "id"), QStringLiteral("advertising-balance")});
  QCoro::Task<> sending = self->verifyAndSubmit(path, change, QStringLiteral("Advertising balance added securely."));
  co_await std::move(sending);
}

QCoro::Task<> AdminCustomerAccountsPage::verifyAndSubmit(QString path, JsonObject change, QString successText) {
  QPointer<AdminCustomerAccountsPage> self(this);
  const AppState *state = AppState::of(this);
  const bool twoFactor = state && state->session().user() && state->session().user()->twoFactorEnabled;
  QCoro::Task<std::optional<AdminStepUpResult>> asking = askAdminStepUp(this, twoFactor);
  const std::optional<AdminStepUpResult> verified = co_await std::move(asking);
  if (!verified || !self) co_return;
  // The server judges the code together with the change it authorises, after the change's own
  // members.
  const JsonObject verification = verified->toJson();
  for (auto entry = verification.cbegin(); entry != verification.cend(); ++entry)
    change.insert(entry.key(), entry.value());
  QCoro::Task<> sending = self->submit(path, change, successText);
  co_await std::move(sending);
}

QCoro::Task<> AdminCustomerAccountsPage::submit(QString path, JsonObject body, QString successText) {
  QPointer<AdminCustomerAccountsPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  try {
    QCoro::Task<JsonObject> request = api->postOrdered(path, body);
    co_await std::move(request);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    if (self) MessageBar::show(self, errorText(error));
    co_return;
  }
  if (!self) co_return;
  QCoro::Task<> reloading = self->load();
  co_await std::move(reloading);
  if (self) MessageBar::show(self, successText);
}

QLabel *AdminCustomerAccountsPage::emptyLabel() const { return content_->emptyLabel(); }
AdminCardList *AdminCustomerAccountsPage::list() const { return content_->list(); }

void AdminCustomerAccountsPage::reload() { runDetached(load(), QStringLiteral("load the customer accounts")); }
