/*
 * Lists customer accounts for an administrator to search and turns a card's two buttons into POST
 * changes. One load asks for the accounts and the plans together, and the plans reach plans_
 * before the cards are made, because each card is told whether there is a plan to grant. A pressed
 * button goes through ask to a dialog for the details, then through verified, which adds the
 * step-up entries and returns an AdminChange. An empty optional at any of these stages means that
 * there is nothing to send. The coroutines that wait on a dialog hold a QPointer to the page,
 * since it can be destroyed meanwhile.
 */
#include "features/admin/lists/admin_customer_accounts_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_customer_account_dialogs.h"
#include "features/admin/dialogs/admin_step_up_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "features/admin/page_kit/admin_search_field.h"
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

// Lets ask, which is not a coroutine itself, return the same task type when it has no flow to
// start.
QCoro::Task<std::optional<AdminChange>> nothingToChange() { co_return std::nullopt; }

const QString kCustomerAccountsPath = QStringLiteral("/admin/customer-accounts");
const QString kGrantablePlansPath = QStringLiteral("/admin/plans");

QString accountText(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

JsonObject accountObject(const JsonObject &record, const char *key) {
  return admin_format::asMap(record.value(QLatin1StringView(key)));
}

// Amounts are carried as whole cents; accountAmountChip is where they become money text.
qint64 accountCents(const JsonObject &record, const char *key) {
  return admin_format::number(record.value(QLatin1StringView(key)));
}

// Only an empty string gives way to the fallback; a value made of blanks is kept.
QString accountTextOr(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

// "<company> • <phone or email>", the empty parts left out. A phone given, even empty, stands
// for the contact: the email shows only when the account has no phone at all.
QString accountContactLine(const JsonObject &account) {
  const JsonValue phone = account.value(QLatin1StringView("phone"));
  // With an empty phone and a filled email, contact is empty and the line is the company name
  // alone.
  const QString contact = json_read::isAbsent(phone) ? accountText(account, "email") : json_read::textForm(phone);
  // The company part always has text, so the line is never empty and never begins with the bullet.
  QStringList parts{
      accountTextOr(accountText(accountObject(account, "company"), "company_name"), QStringLiteral("Unknown company"))};
  if (!contact.isEmpty()) parts.append(contact);
  return parts.join(QStringLiteral(" • "));
}

QString accountPlanChip(const JsonObject &access) {
  const JsonValue plan = access.value(QLatin1StringView("plan"));
  // A missing plan, a value that is not an object and an object without members all count as no
  // plan.
  if (!plan.isMap() || plan.toMap().size() == 0) return QStringLiteral("No active plan");
  const JsonValue provider = access.value(QLatin1StringView("billing_provider"));
  return accountText(plan.toMap(), "name") + QStringLiteral(" • ") +
         admin_format::humanize(json_read::isAbsent(provider) ? QStringLiteral("unknown")
                                                              : json_read::textForm(provider));
}

// Amounts as the money text writes them, with the chip's own words after the currency.
QString accountAmountChip(qint64 amount, const QString &what) { return moneyText(amount) + QLatin1Char(' ') + what; }

}  // namespace

// Builds the card from the account and its nested plan_access and advertising_balance objects. The
// chips appear in the order they are appended, so optional ones leave no gap when they are
// skipped.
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
  // The available amount is shown even at zero, but admin credit gets a chip only above zero.
  if (const qint64 credit = accountCents(balance, "admin_credit_cents"); credit > 0)
    card.chips.append(
        {QStringLiteral("admin_panel_settings"), accountAmountChip(credit, QStringLiteral("admin credit"))});

  using Look = AdminCard::Button::Look;
  card.buttonsBelow = true;
  // The two keys are the ones ask compares with. Both buttons are on every card, and canGrant
  // stands where the balance button passes a plain true.
  card.buttons = {{AdminCustomerAccountsPage::kBalanceButton, QStringLiteral("payments"),
                   QStringLiteral("Add advertising balance"), true, false, Look::Outlined},
                  {AdminCustomerAccountsPage::kPlanButton, QStringLiteral("event_available"),
                   QStringLiteral("Activate plan"), canGrant, false, Look::Outlined}};
  return card;
}

// One object is shared by all pages, and the reference lets a caller change it. The wait is read
// each time the timer starts, so a new value applies from the next edit of the search.
AdminCustomerAccountsPage::Timings &AdminCustomerAccountsPage::timings() {
  static Timings timings;
  return timings;
}

// The constructor calls this before search_ and plans_ have been built. The body may therefore
// only store the page pointer in the lambdas; reading a member here directly would touch an object
// that does not exist yet.
AdminListPage::Tab AdminCustomerAccountsPage::tab(AdminCustomerAccountsPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminAccounts");
  tab.what = QStringLiteral("load the customer accounts");
  tab.emptyText = QStringLiteral("No customer accounts found.");
  tab.failureOnRetry = true;
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) { return fetchAccounts(std::move(api), adminListQuery(page->search_)); };
  // The plans are in place before the page makes the accounts' cards.
  tab.takeBeside = [page](const JsonObject &beside) {
    // A reload replaces the plans; without the clear, each load would add the same ones again.
    page->plans_.clear();
    for (const JsonValue &plan : beside.value(QLatin1StringView("plans")).toArray()) page->plans_.append(plan.toMap());
  };
  tab.card = [page](const AdminRecord &record) {
    return adminCustomerAccountCard(record.json, record.key, !page->plans_.isEmpty());
  };
  tab.act = [page](AdminRecord record, QString button) { return page->ask(record.json, button); };
  return tab;
}

// Works from its arguments alone and touches no page member, so the page may go away while it
// waits. Both arguments are held by value in the coroutine.
QCoro::Task<AdminListAnswer> AdminCustomerAccountsPage::fetchAccounts(QPointer<ApiClient> api, QueryMap query) {
  // Both at once; the load ends when both have answered.
  QCoro::Task<QList<JsonObject>> accountsFetch =
      fetchAdminPage(api, kCustomerAccountsPath, std::move(query), QStringLiteral("account"));
  QCoro::Task<QList<JsonObject>> plansFetch = fetchAdminRecords(api, kGrantablePlansPath, {}, QStringLiteral("plan"));
  // settle keeps a failure as a value, so a failed accounts request does not throw past the plans
  // request that is still running.
  QCoro::Task<Settled<QList<JsonObject>>> accountsRequest = settle(std::move(accountsFetch));
  QCoro::Task<Settled<QList<JsonObject>>> plansRequest = settle(std::move(plansFetch));
  Settled<QList<JsonObject>> accounts = co_await std::move(accountsRequest);
  const Settled<QList<JsonObject>> plans = co_await std::move(plansRequest);
  if (const std::exception_ptr failed = firstFailure({accounts.error, plans.error})) std::rethrow_exception(failed);
  // The plan coded "review" is dropped here, so the cards, the grant dialog and ask all see the
  // same list. If it is the only plan, plans_ ends up empty and no card can grant one.
  JsonArray grantable;
  for (const JsonObject &plan : plans.answer)
    if (accountText(plan, "code") != QLatin1String("review")) grantable.append(plan);
  AdminListAnswer answer;
  answer.records = std::move(accounts.answer);
  // The key has to match the one takeBeside reads.
  answer.beside.insert(QStringLiteral("plans"), grantable);
  co_return answer;
}

// The base builds the list, the header and the refresh button from the tab; the body adds the
// title, the note and the search around them.
AdminCustomerAccountsPage::AdminCustomerAccountsPage(QWidget *parent)
    : AdminListPage(tab(this), parent), search_(plainField()) {
  setObjectName(QStringLiteral("admin-page-access"));
  list()->setObjectName(QStringLiteral("adminAccountList"));
  // Relies on the base using a QVBoxLayout: the cast gives null for any other kind, and column is
  // used at once.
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

  // Each edit restarts the single-shot timer, so a burst of typing causes one load. Three letters
  // typed 100 ms apart start it once, 350 ms after the last letter with the default wait.
  debounce_.setSingleShot(true);
  connect(&debounce_, &QTimer::timeout, this, &AdminListPage::start);
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
}

// Chooses the flow for a button's key and hands back that flow's own task. The plans are checked
// again at the press, so the grant dialog is never opened with an empty catalogue; an unknown key
// changes nothing.
QCoro::Task<std::optional<AdminChange>> AdminCustomerAccountsPage::ask(JsonObject account, QString button) {
  if (button == kBalanceButton) return addBalance(std::move(account));
  if (button == kPlanButton && !plans_.isEmpty()) return activatePlan(std::move(account));
  return nothingToChange();
}

QCoro::Task<std::optional<AdminChange>> AdminCustomerAccountsPage::activatePlan(JsonObject account) {
  QPointer<AdminCustomerAccountsPage> self(this);
  QCoro::Task<std::optional<AdminPlanGrantResult>> asking = askAdminPlanGrant(this, account, plans_);
  const std::optional<AdminPlanGrantResult> grant = co_await std::move(asking);
  // A dismissed dialog and a page destroyed while it was open both end here, before self is used.
  if (!grant || !self) co_return std::nullopt;
  JsonObject change;
  change.insert(QStringLiteral("plan_id"), grant->planId);
  change.insert(QStringLiteral("duration_value"), grant->durationValue);
  change.insert(QStringLiteral("duration_unit"), grant->durationUnit);
  change.insert(QStringLiteral("reason"), grant->reason);
  // The path names the user, not the company: account 42 gives the segments users, 42 and
  // plan-grants.
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), accountText(account, "id"), QStringLiteral("plan-grants")});
  QCoro::Task<std::optional<AdminChange>> verifying =
      self->verified(path, change, QStringLiteral("Plan access activated securely."));
  co_return co_await std::move(verifying);
}

// Takes the same steps as activatePlan: dialog, body, path, step-up. The amount goes out in cents,
// so a credit of 25.00 is sent as 2500.
QCoro::Task<std::optional<AdminChange>> AdminCustomerAccountsPage::addBalance(JsonObject account) {
  QPointer<AdminCustomerAccountsPage> self(this);
  QCoro::Task<std::optional<AdminBalanceResult>> asking = askAdminBalance(this, account);
  const std::optional<AdminBalanceResult> credit = co_await std::move(asking);
  if (!credit || !self) co_return std::nullopt;
  JsonObject change;
  change.insert(QStringLiteral("amount_cents"), credit->amountCents);
  change.insert(QStringLiteral("reason"), credit->reason);
  const QString path = admin_format::adminPath(
      {QStringLiteral("users"), accountText(account, "id"), QStringLiteral("advertising-balance")});
  QCoro::Task<std::optional<AdminChange>> verifying =
      self->verified(path, change, QStringLiteral("Advertising balance added securely."));
  co_return co_await std::move(verifying);
}

// The last stage of both flows. It runs after the details are complete, so the code is asked for
// just before the change is handed over to be sent.
QCoro::Task<std::optional<AdminChange>> AdminCustomerAccountsPage::verified(QString path, JsonObject change,
                                                                            QString successText) {
  QPointer<AdminCustomerAccountsPage> self(this);
  const AppState *state = AppState::of(this);
  // Without an app state or a signed-in user this is false, and the step-up is asked for as if
  // two-step sign-in were off.
  const bool twoFactor = state && state->session().user() && state->session().user()->twoFactorEnabled;
  QCoro::Task<std::optional<AdminStepUpResult>> asking = askAdminStepUp(this, twoFactor);
  const std::optional<AdminStepUpResult> verification = co_await std::move(asking);
  if (!verification || !self) co_return std::nullopt;
  // The server judges the code together with the change it authorises, after the change's own
  // members.
  const JsonObject entries = verification->toJson();
  for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) change.insert(entry.key(), entry.value());
  // The body stays a JsonObject up to this point because the order of its members matters; a
  // QJsonObject would sort them by key.
  AdminChange sending = AdminChange::ordered(AdminMethod::Post, path, change);
  sending.saying(successText);
  co_return sending;
}
