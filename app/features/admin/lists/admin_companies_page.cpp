/*
 * Turns the companies of /admin/companies into cards, and a choice made on a card into the change
 * to send. The search field and the status box supply the query whenever the tab fetches; typing
 * waits for a timer, while the box reloads at once. A card's entry goes through ask(), which picks
 * the verification dialog or the member actions by its key. Those coroutines send nothing
 * themselves: they return an AdminChange with method, path and body, or nullopt when there is
 * nothing to send. After each dialog they check that the page still exists.
 */
#include "features/admin/lists/admin_companies_page.h"

#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/labelled_field.h"
#include "shared/plain_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace {

// The status box's entry for no filter; the fetch compares with it and then sends no status.
const QString kAll = QStringLiteral("all");
// The role value that switches off all three actions on a member.
const QString kOwner = QStringLiteral("owner");
// Prefix of a team chip's key, followed by the member's index: "member:0" is the first of the
// team. adminCompanyCard writes it and ask() takes it apart, so the two must change together.
const QLatin1StringView kMemberKey("member:");
const QString kVerification = QStringLiteral("verification");
// The last segment of the request's path, not to be confused with kVerification, the key of the
// menu entry.
const QString kVerify = QStringLiteral("verify");

// A task that ends at once with no change. ask() is a plain function, not a coroutine, and needs a
// task to return for entries it doesn't handle.
QCoro::Task<std::optional<AdminChange>> noCompanyChange() { co_return std::nullopt; }

// The callers here test the result for emptiness to skip a line or fall back to a default.
QString text(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

// Inside the page's own methods the name list() finds the inherited member, the card list, and not
// this function.
JsonArray list(const JsonObject &record, const char *key) { return record.value(QLatin1StringView(key)).toArray(); }

// Keeps the array's order and yields one object per element. The card and ask() both build the
// team through it, so an index in a chip's key means the same position in both.
QList<JsonObject> members(const JsonObject &company) {
  QList<JsonObject> out;
  for (const JsonValue &member : list(company, "members")) out.append(admin_format::asMap(member));
  return out;
}

// "<name> - <phone>" of a member's user, the empty parts left out.
QString memberPerson(const JsonObject &member) {
  const JsonObject user = admin_format::asMap(member.value(QLatin1StringView("user")));
  QStringList parts;
  for (const char *key : {"name", "phone"})
    if (const QString part = text(user, key); !part.isEmpty()) parts.append(part);
  return parts.join(QStringLiteral(" - "));
}

// A member with neither name nor phone still gets a readable chip, with "Member" standing before
// the role.
QString memberChipText(const JsonObject &member) {
  const QString person = memberPerson(member);
  return (person.isEmpty() ? QStringLiteral("Member") : person) + QStringLiteral(" - ") +
         admin_format::humanize(text(member, "role"));
}

QString orDefault(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

QString companyName(const JsonObject &company) {
  return orDefault(text(company, "company_name"), QStringLiteral("Company"));
}

// The first string of each option is the value askMemberRole sends as "role"; the second is its
// label. The owner role isn't offered, since it can't be assigned this way.
QList<AdminOptionDialog::Option> roleOptions() {
  return {{QStringLiteral("company_admin"), QStringLiteral("Company admin"), {}},
          {QStringLiteral("dispatcher"), QStringLiteral("Dispatcher"), {}},
          {QStringLiteral("billing_manager"), QStringLiteral("Billing manager"), {}},
          {QStringLiteral("viewer"), QStringLiteral("Viewer"), {}}};
}

}  // namespace

AdminCard adminCompanyCard(const JsonObject &company, const QString &key) {
  AdminCard card;
  card.key = key;
  card.leading = AdminCard::Leading::Initials;
  card.title = companyName(company);
  // Taken from the title, so a company without a name gets its initials from the fallback
  // "Company".
  card.leadingText = card.title;
  const JsonObject owner = admin_format::asMap(company.value(QLatin1StringView("owner")));
  // The city decides whether the line appears; a country alone isn't shown.
  if (const QString city = text(company, "city"); !city.isEmpty())
    card.subtitles.append(city + QStringLiteral(", ") + text(company, "country"));
  if (const QString name = text(owner, "name"); !name.isEmpty())
    card.subtitles.append(QStringLiteral("Owner: ") + name);
  if (const QString vat = text(company, "vat_number"); !vat.isEmpty())
    card.subtitles.append(QStringLiteral("VAT: ") + vat);
  if (const QString eori = text(company, "eori_number"); !eori.isEmpty())
    card.subtitles.append(QStringLiteral("EORI: ") + eori);

  const QList<JsonObject> team = members(company);
  const JsonValue count = company.value(QLatin1StringView("members_count"));
  // The reported count wins over the embedded members: members_count 40 with 5 members in the
  // record shows "40 members". Only when the count is absent does the team's size, here 5, take
  // its place.
  const qint64 memberCount = json_read::isAbsent(count) ? team.size() : admin_format::number(count);
  card.chips.append(
      {QStringLiteral("verified_outlined"),
       admin_format::humanize(orDefault(text(company, "verification_level"), QStringLiteral("bronze"))) +
           QStringLiteral(" - ") +
           admin_format::humanize(orDefault(text(company, "verification_status"), QStringLiteral("pending")))});
  card.chips.append({QStringLiteral("people_outline"), QStringLiteral("%1 members").arg(memberCount)});
  // Shown only when something is pending, unlike the loads, vehicles and documents below, which
  // appear even at zero.
  if (const qsizetype invites = list(company, "pending_invitations").size(); invites > 0)
    card.chips.append({QStringLiteral("mail_outline"), QStringLiteral("%1 pending invites").arg(invites)});
  if (const QString phone = text(owner, "phone"); !phone.isEmpty())
    card.chips.append({QStringLiteral("admin_panel_settings"), QStringLiteral("Owner ") + phone});
  card.chips.append(
      {QStringLiteral("inventory_2"),
       QStringLiteral("%1 loads").arg(admin_format::number(company.value(QLatin1StringView("loads_count"))))});
  card.chips.append(
      {QStringLiteral("local_shipping"),
       QStringLiteral("%1 vehicles").arg(admin_format::number(company.value(QLatin1StringView("vehicles_count"))))});
  card.chips.append(
      {QStringLiteral("description"), QStringLiteral("%1 documents").arg(list(company, "documents").size())});

  if (!team.isEmpty()) {
    card.groupTitle = QStringLiteral("Team");
    // Chips cover the first kTeamChips members, and the loop index goes into the key as the
    // position in the whole team.
    for (qsizetype i = 0; i < team.size() && i < AdminCompaniesPage::kTeamChips; ++i)
      card.groupChips.append({kMemberKey + QString::number(i), QStringLiteral("badge"), memberChipText(team[i])});
    // Stands for the members cut off above and has no key or icon. With a limit of 6, a team of 9
    // would read "+3 more". It counts the members in the record, not members_count.
    if (team.size() > AdminCompaniesPage::kTeamChips)
      card.groupChips.append(
          {QString(), QString(), QStringLiteral("+%1 more").arg(team.size() - AdminCompaniesPage::kTeamChips)});
  }
  card.menu = {{kVerification, QStringLiteral("verified_outlined"), QStringLiteral("Update verification")}};
  card.menuTooltip = QStringLiteral("Company actions");
  return card;
}

// One instance shared by all pages and returned by reference, so a changed value applies from the
// next keystroke on.
AdminCompaniesPage::Timings &AdminCompaniesPage::timings() {
  static Timings timings;
  return timings;
}

// Static because it runs as an argument to the base constructor, before search_ and filter_ are
// set. The lambdas may capture `page` but must not read those fields until construction is over.
AdminListPage::Tab AdminCompaniesPage::tab(AdminCompaniesPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminCompanies");
  tab.what = QStringLiteral("load the companies");
  tab.emptyText = QStringLiteral("No companies found.");
  tab.failureOnRetry = true;
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    QueryMap query = adminListQuery(page->search_);
    // An entry without data and "all" both leave verification_status out of the query.
    if (const QString status = page->filter_->currentData().toString(); !status.isEmpty() && status != kAll)
      query.insert(QStringLiteral("verification_status"), status);
    return adminList(fetchAdminRecords(api, QStringLiteral("/admin/companies"), query, QStringLiteral("company")));
  };
  tab.card = [](const AdminRecord &record) { return adminCompanyCard(record.json, record.key); };
  // Passes the record's JSON and the pressed entry's key to ask(), whose task yields the change,
  // if there is one.
  tab.act = [page](AdminRecord record, QString entry) { return page->ask(record.json, entry); };
  tab.kind = record_kind::kAdminCompany;
  return tab;
}

AdminCompaniesPage::AdminCompaniesPage(QWidget *parent)
    : AdminListPage(tab(this), parent), search_(plainField()), filter_(new QComboBox) {
  setObjectName(QStringLiteral("admin-page-companies"));
  list()->setObjectName(QStringLiteral("adminCompanyList"));
  const QString searchLabel = QStringLiteral("Search company, VAT or EORI");
  search_->setObjectName(QStringLiteral("adminCompanySearch"));
  // Positions 0 and 1 put the search field and the status box ahead of what the header already
  // holds.
  header()->insertWidget(0, adminSearchField(search_, searchLabel, 330), 0, Qt::AlignBottom);
  const QString filterLabel = QStringLiteral("Verification status");
  filter_->setObjectName(QStringLiteral("adminCompanyStatus"));
  filter_->setAccessibleName(filterLabel);
  // Added first: Qt makes the first item of an empty box current, so the page opens unfiltered.
  filter_->addItem(admin_format::humanize(kAll), kAll);
  for (const QString &status : companyVerificationStatuses()) filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 220);
  header()->insertWidget(1, labelledField(filterLabel, filter_), 0, Qt::AlignBottom);
  refreshButton()->setToolTip(QStringLiteral("Refresh companies"));
  refreshButton()->setAccessibleName(QStringLiteral("Refresh companies"));
  header()->addStretch(1);

  debounce_.setSingleShot(true);
  connect(&debounce_, &QTimer::timeout, this, &AdminListPage::start);
  // Starting a running timer restarts it, so a load comes only after a pause in typing. With a
  // delay of 300 ms, keys at 0, 100 and 200 ms lead to one load at 500 ms.
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
  // Connected after the box is filled, because adding its first item already changes the current
  // index and would start a load during construction.
  connect(filter_, &QComboBox::currentIndexChanged, this, &AdminListPage::start);
}

// Goes through press() with the company's id and the menu's key instead of calling askVerification
// directly, so it takes the same way as the entry on the card.
QCoro::Task<> AdminCompaniesPage::reviewCompany(JsonObject company) {
  QCoro::Task<> pressing = press(text(company, "id"), kVerification);
  co_await std::move(pressing);
}

// Only chooses the coroutine that does the asking. An entry it doesn't know, or a member index
// outside the team, ends without a change.
QCoro::Task<std::optional<AdminChange>> AdminCompaniesPage::ask(JsonObject company, QString entry) {
  if (entry == kVerification) return askVerification(std::move(company));
  if (entry.startsWith(kMemberKey)) {
    const QList<JsonObject> team = members(company);
    // Cuts off the prefix, so "member:2" leaves 2, the third member.
    const qsizetype member = entry.mid(kMemberKey.size()).toLongLong();
    // `team` is a separate list, so moving `company` into the call leaves team[member] intact.
    if (member >= 0 && member < team.size()) return askMemberAction(std::move(company), team[member]);
  }
  return noCompanyChange();
}

// Takes the company by value because the coroutine is suspended while the dialog is open, and a
// reference to the caller's record might not last that long.
QCoro::Task<std::optional<AdminChange>> AdminCompaniesPage::askVerification(JsonObject company) {
  QPointer<AdminCompaniesPage> self(this);
  QCoro::Task<std::optional<CompanyVerificationResult>> asking = askCompanyVerification(this, company);
  const std::optional<CompanyVerificationResult> result = co_await std::move(asking);
  // The page can be destroyed while the dialog is awaited; the QPointer is then null. That case
  // and a cancelled dialog both end without a change.
  if (!self || !result) co_return std::nullopt;
  QJsonObject body{{QStringLiteral("verification_level"), result->verificationLevel},
                   {QStringLiteral("verification_status"), result->verificationStatus}};
  // The reason is optional here, and an empty one is left out of the body instead of being sent as
  // an empty text.
  if (!result->reason.isEmpty()) body.insert(QStringLiteral("reason"), result->reason);
  const QString path = admin_format::adminPath({QStringLiteral("companies"), text(company, "id"), kVerify});
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  co_return change;
}

QCoro::Task<std::optional<AdminChange>> AdminCompaniesPage::askMemberAction(JsonObject company, JsonObject member) {
  QPointer<AdminCompaniesPage> self(this);
  const QString companyId = text(company, "id");
  const QString userId = text(member, "user_id");
  // Without a user id no request could name the member, so this ends before a dialog opens.
  if (userId.isEmpty()) co_return std::nullopt;
  // Ownership moves only by a transfer to another member.
  const bool owner = text(member, "role") == kOwner;
  const QString person = memberPerson(member);
  // The last value of each option says whether it can be chosen; for the owner it is false on all
  // three. The keys are compared as text below, so they must stay in step with those tests.
  QList<AdminOptionDialog::Option> options{
      {QStringLiteral("role"), QStringLiteral("Change role"), QStringLiteral("badge"), !owner},
      {QStringLiteral("transfer"), QStringLiteral("Transfer ownership"), QStringLiteral("key"), !owner},
      {QStringLiteral("remove"), QStringLiteral("Remove from company"), QStringLiteral("logout"), !owner}};
  const QString title = person.isEmpty() ? QStringLiteral("Member actions") : person;
  QCoro::Task<std::optional<QString>> asking = askAdminOption(this, title, options);
  const std::optional<QString> choice = co_await std::move(asking);
  if (!self || !choice) co_return std::nullopt;
  // A role change needs a second choice and has its own rule for the reason, hence a coroutine of
  // its own.
  if (*choice == QLatin1String("role")) {
    QCoro::Task<std::optional<AdminChange>> changing = self->askMemberRole(company, member);
    co_return co_await std::move(changing);
  }
  // From here on, whatever isn't "transfer" is handled as a removal. A new option needs its own
  // branch above this line, or choosing it would remove the member.
  const bool transfer = *choice == QLatin1String("transfer");
  const QString question =
      transfer ? QStringLiteral("Why transfer ownership?") : QStringLiteral("Why remove this member?");
  // The two requests name the member differently: a removal carries the user id in its path, a
  // transfer in its body.
  const QString path =
      transfer ? admin_format::adminPath({QStringLiteral("companies"), companyId, QStringLiteral("transfer-ownership")})
               : admin_format::adminPath({QStringLiteral("companies"), companyId, QStringLiteral("members"), userId,
                                          QStringLiteral("remove")});
  QJsonObject body;
  // Sends the id as the JSON value the record holds, so a numeric id stays a number; `userId` is
  // its text form, made for the path.
  if (transfer) body.insert(QStringLiteral("user_id"), member.value(QLatin1StringView("user_id")).toJsonValue());
  QCoro::Task<std::optional<AdminChange>> reasoning = self->withReason(question, path, body);
  co_return co_await std::move(reasoning);
}

// Asks for the role and then for the reason, and cancelling either one ends it without a change.
// Unlike withReason, it accepts an empty reason.
QCoro::Task<std::optional<AdminChange>> AdminCompaniesPage::askMemberRole(JsonObject company, JsonObject member) {
  QPointer<AdminCompaniesPage> self(this);
  QCoro::Task<std::optional<QString>> choosing =
      askAdminOption(this, QStringLiteral("Choose company role"), roleOptions());
  const std::optional<QString> role = co_await std::move(choosing);
  if (!role || !self) co_return std::nullopt;
  QCoro::Task<std::optional<QString>> asking = askMemberReason(self, QStringLiteral("Why change this role?"));
  const std::optional<QString> reason = co_await std::move(asking);
  // Only a missing reason means the dialog was cancelled; an empty one goes on and is merely left
  // out of the body.
  if (!reason || !self) co_return std::nullopt;
  QJsonObject body{{QStringLiteral("role"), *role}};
  if (!reason->isEmpty()) body.insert(QStringLiteral("reason"), *reason);
  const QString path =
      admin_format::adminPath({QStringLiteral("companies"), text(company, "id"), QStringLiteral("members"),
                               text(member, "user_id"), QStringLiteral("role")});
  AdminChange change = AdminChange::of(AdminMethod::Put, path, body);
  co_return change;
}

// The last step of a transfer and a removal: it adds the reason to the body it is given and makes
// the POST. The arguments are taken by value so that they last while the dialog is open.
QCoro::Task<std::optional<AdminChange>> AdminCompaniesPage::withReason(QString question, QString path,
                                                                       QJsonObject body) {
  QPointer<AdminCompaniesPage> self(this);
  QCoro::Task<std::optional<QString>> asking = askMemberReason(this, question);
  const std::optional<QString> reason = co_await std::move(asking);
  // The reason is required here, so an empty one ends the action just as cancelling does.
  if (!reason || reason->isEmpty() || !self) co_return std::nullopt;
  body.insert(QStringLiteral("reason"), *reason);
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  co_return change;
}
