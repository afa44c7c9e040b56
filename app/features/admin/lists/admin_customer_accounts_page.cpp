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
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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

AdminListPage::Tab AdminCustomerAccountsPage::tab(AdminCustomerAccountsPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminAccounts");
  tab.what = QStringLiteral("load the customer accounts");
  tab.emptyText = QStringLiteral("No customer accounts found.");
  tab.failureOnRetry = true;
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    return fetchAccounts(page, std::move(api), adminListQuery(page->search_), ++page->fetches_);
  };
  tab.card = [page](const JsonObject &account, qsizetype row) {
    const QString id = accountText(account, "id");
    return adminCustomerAccountCard(account, id.isEmpty() ? QStringLiteral("#%1").arg(row) : id,
                                    !page->plans_.isEmpty());
  };
  return tab;
}

QCoro::Task<QList<JsonObject>> AdminCustomerAccountsPage::fetchAccounts(QPointer<AdminCustomerAccountsPage> page,
                                                                        QPointer<ApiClient> api, QueryMap query,
                                                                        quint64 ticket) {
  // Both at once; the load ends when both have answered.
  QCoro::Task<QList<JsonObject>> accountsFetch =
      fetchAdminPage(api, kCustomerAccountsPath, std::move(query), QStringLiteral("account"));
  QCoro::Task<QList<JsonObject>> plansFetch = fetchAdminRecords(api, kGrantablePlansPath, {}, QStringLiteral("plan"));
  QCoro::Task<Settled<QList<JsonObject>>> accountsRequest = settle(std::move(accountsFetch));
  QCoro::Task<Settled<QList<JsonObject>>> plansRequest = settle(std::move(plansFetch));
  Settled<QList<JsonObject>> accounts = co_await std::move(accountsRequest);
  const Settled<QList<JsonObject>> plans = co_await std::move(plansRequest);
  if (const std::exception_ptr failed = firstFailure({accounts.error, plans.error})) std::rethrow_exception(failed);
  // The list page drops every load but the latest, so only the latest may put up its plans; they
  // are in place before the page makes the accounts' cards.
  if (page && ticket == page->fetches_) {
    page->plans_.clear();
    for (const JsonObject &plan : plans.answer)
      if (accountText(plan, "code") != QLatin1String("review")) page->plans_.append(plan);
  }
  co_return std::move(accounts.answer);
}

AdminCustomerAccountsPage::AdminCustomerAccountsPage(QWidget *parent)
    : AdminListPage(tab(this), parent), search_(new QLineEdit) {
  setObjectName(QStringLiteral("admin-page-access"));
  list()->setObjectName(QStringLiteral("adminAccountList"));
  auto *column = qobject_cast<QVBoxLayout *>(layout());
  auto *title = plainLabel(QStringLiteral("Customer access and advertising credits"));
  title->setWordWrap(true);
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->insertWidget(0, title);
  auto *note = plainLabel(
      QStringLiteral("Changes apply to the selected user’s company. Every balance or plan change requires a fresh "
                     "authenticator or SMS verification code."));
  note->setWordWrap(true);
  applyTextStyle(note, &AppTypography::bodyMedium, TextTone::muted);
  column->insertWidget(1, note);

  const QString searchLabel = QStringLiteral("Search user, phone, email, or company");
  search_->setObjectName(QStringLiteral("adminAccountSearch"));
  header()->insertWidget(0, adminSearchField(search_, searchLabel, 420), 0, Qt::AlignBottom);
  const QString refreshText = QStringLiteral("Refresh customer accounts");
  refreshButton()->setToolTip(refreshText);
  refreshButton()->setAccessibleName(refreshText);
  header()->addStretch(1);

  debounce_.setSingleShot(true);
  connect(&debounce_, &QTimer::timeout, this, &AdminListPage::start);
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
  connect(this, &AdminListPage::action, this, &AdminCustomerAccountsPage::cardClicked);
}

QCoro::Task<> AdminCustomerAccountsPage::runOnAccount(QString key, QString button) {
  QPointer<AdminCustomerAccountsPage> self(this);
  const std::optional<JsonObject> account = recordFor(key);
  if (!account || isBusy(key)) co_return;
  setBusy(key, true);
  QCoro::Task<> running = button == kBalanceButton ? addBalance(*account) : activatePlan(*account);
  co_await std::move(running);
  if (self) self->setBusy(key, false);
}

void AdminCustomerAccountsPage::cardClicked(const QString &cardKey, const QString &button) {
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
