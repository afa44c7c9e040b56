#include "features/admin/lists/admin_companies_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/console/admin_search_field.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "shared/button_variant.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/pull_to_refresh.h"
#include "shared/round_icon_button.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAll = QStringLiteral("all");
const QString kOwner = QStringLiteral("owner");
const QLatin1StringView kMemberKey("member:");

QString text(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

JsonArray list(const JsonObject &record, const char *key) { return record.value(QLatin1StringView(key)).toArray(); }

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

QString memberChipText(const JsonObject &member) {
  const QString person = memberPerson(member);
  return (person.isEmpty() ? QStringLiteral("Member") : person) + QStringLiteral(" - ") +
         admin_format::humanize(text(member, "role"));
}

QString orDefault(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

QString companyName(const JsonObject &company) {
  return orDefault(text(company, "company_name"), QStringLiteral("Company"));
}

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
  card.leadingText = card.title;
  const JsonObject owner = admin_format::asMap(company.value(QLatin1StringView("owner")));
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
  const qint64 memberCount = json_read::isAbsent(count) ? team.size() : admin_format::number(count);
  card.chips.append(
      {QStringLiteral("verified_outlined"),
       admin_format::humanize(orDefault(text(company, "verification_level"), QStringLiteral("bronze"))) +
           QStringLiteral(" - ") +
           admin_format::humanize(orDefault(text(company, "verification_status"), QStringLiteral("pending")))});
  card.chips.append({QStringLiteral("people_outline"), QStringLiteral("%1 members").arg(memberCount)});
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
    for (qsizetype i = 0; i < team.size() && i < AdminCompaniesPage::kTeamChips; ++i)
      card.groupChips.append({kMemberKey + QString::number(i), QStringLiteral("badge"), memberChipText(team[i])});
    if (team.size() > AdminCompaniesPage::kTeamChips)
      card.groupChips.append(
          {QString(), QString(), QStringLiteral("+%1 more").arg(team.size() - AdminCompaniesPage::kTeamChips)});
  }
  card.menu = {
      {QStringLiteral("verification"), QStringLiteral("verified_outlined"), QStringLiteral("Update verification")}};
  card.menuTooltip = QStringLiteral("Company actions");
  return card;
}

AdminCompaniesPage::Timings &AdminCompaniesPage::timings() {
  static Timings timings;
  return timings;
}

AdminCompaniesPage::AdminCompaniesPage(QWidget *parent)
    : QWidget(parent),
      search_(new QLineEdit),
      filter_(new QComboBox),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      body_(new QStackedWidget),
      spinner_(adminSpinnerPage()),
      retry_(new QPushButton),
      empty_(plainLabel(QStringLiteral("No companies found."))),
      list_(new AdminCardList) {
  setObjectName(QStringLiteral("admin-page-companies"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *controls = new QHBoxLayout;
  controls->setSpacing(12);
  const QString searchLabel = QStringLiteral("Search company, VAT or EORI");
  search_->setObjectName(QStringLiteral("adminCompanySearch"));
  controls->addWidget(adminSearchField(search_, searchLabel, 330), 0, Qt::AlignBottom);
  const QString filterLabel = QStringLiteral("Verification status");
  filter_->setObjectName(QStringLiteral("adminCompanyStatus"));
  filter_->setAccessibleName(filterLabel);
  filter_->addItem(admin_format::humanize(kAll), kAll);
  for (const QString &status : companyVerificationStatuses()) filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 220);
  controls->addWidget(labelledField(filterLabel, filter_), 0, Qt::AlignBottom);
  refresh_->setObjectName(QStringLiteral("adminCompaniesRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh companies"));
  refresh_->setAccessibleName(QStringLiteral("Refresh companies"));
  controls->addWidget(refresh_, 0, Qt::AlignBottom);
  controls->addStretch(1);
  column->addLayout(controls);

  body_->addWidget(spinner_);

  retry_->setObjectName(QStringLiteral("adminCompaniesRetry"));
  retry_->setAccessibleName(QStringLiteral("Retry"));
  body_->addWidget(adminRetryPage(retry_));

  empty_->setObjectName(QStringLiteral("adminCompaniesEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  applyTextStyle(empty_, &AppTypography::bodyMedium, TextTone::muted);
  body_->addWidget(empty_);

  list_->setObjectName(QStringLiteral("adminCompanyList"));
  body_->addWidget(list_);
  column->addWidget(body_, 1);
  new PullToRefresh(
      list_, [this] { return load(); }, QStringLiteral("refresh the companies"));

  debounce_.setSingleShot(true);
  const auto start = [this] { runDetached(load(), QStringLiteral("load the companies")); };
  connect(&debounce_, &QTimer::timeout, this, start);
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
  connect(filter_, &QComboBox::currentIndexChanged, this, start);
  connect(refresh_, &QToolButton::clicked, this, start);
  connect(retry_, &QPushButton::clicked, this, start);
  connect(list_, &AdminCardList::buttonClicked, this, &AdminCompaniesPage::cardClicked);
  showState();
  loadWhenFirstShown(this, [this] { reload(); });
}

QCoro::Task<> AdminCompaniesPage::load() {
  QPointer<AdminCompaniesPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  const LatestRequest::Ticket ticket = latest_.begin();
  loading_ = true;
  error_.reset();
  showState();
  QueryMap query = adminListQuery(search_);
  if (const QString status = filter_->currentData().toString(); !status.isEmpty() && status != kAll)
    query.insert(QStringLiteral("verification_status"), status);
  QList<JsonObject> companies;
  QStringList keys;
  QList<AdminCard> cards;
  std::optional<QString> failure;
  try {
    QCoro::Task<QList<JsonObject>> request =
        fetchAdminRecords(api, QStringLiteral("/admin/companies"), query, QStringLiteral("company"));
    companies = co_await std::move(request);
    for (const JsonObject &company : companies) {
      QString key = text(company, "id");
      if (key.isEmpty() || keys.contains(key)) key = QStringLiteral("#%1").arg(keys.size());
      cards.append(adminCompanyCard(company, key));
      keys.append(key);
    }
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  // A load that a newer one overtook would put older results over the current ones.
  if (!self || !latest_.isLatest(ticket)) co_return;
  loading_ = false;
  error_ = failure;
  companies_ = failure ? QList<JsonObject>() : companies;
  keys_ = failure ? QStringList() : keys;
  list_->cardModel()->setCards(failure ? QList<AdminCard>() : cards);
  showState();
}

void AdminCompaniesPage::showState() {
  if (loading_) {
    body_->setCurrentWidget(spinner_);
  } else if (error_) {
    retry_->setText(*error_);
    retry_->setAccessibleName(*error_);
    body_->setCurrentWidget(retry_->parentWidget());
  } else {
    body_->setCurrentWidget(companies_.isEmpty() ? static_cast<QWidget *>(empty_) : list_);
  }
}

void AdminCompaniesPage::cardClicked(const QString &cardKey, const QString &entry) {
  const qsizetype at = keys_.indexOf(cardKey);
  if (at < 0) return;
  const JsonObject company = companies_.at(at);
  if (entry == QLatin1String("verification")) {
    runDetached(reviewCompany(company), QStringLiteral("update a company's verification"));
  } else if (entry.startsWith(kMemberKey)) {
    const QList<JsonObject> team = members(company);
    const qsizetype member = entry.mid(kMemberKey.size()).toLongLong();
    if (member >= 0 && member < team.size())
      runDetached(showMemberActions(company, team[member]), QStringLiteral("act on a company member"));
  }
}

QCoro::Task<> AdminCompaniesPage::send(AdminMethod method, QString path, QJsonObject body) {
  QPointer<AdminCompaniesPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  try {
    QCoro::Task<JsonObject> request = adminRequest(api, method, path, body);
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
}

QCoro::Task<> AdminCompaniesPage::reviewCompany(JsonObject company) {
  QPointer<AdminCompaniesPage> self(this);
  QCoro::Task<std::optional<CompanyVerificationResult>> asking = askCompanyVerification(this, company);
  const std::optional<CompanyVerificationResult> result = co_await std::move(asking);
  if (!result || !self) co_return;
  QJsonObject body{{QStringLiteral("verification_level"), result->verificationLevel},
                   {QStringLiteral("verification_status"), result->verificationStatus}};
  if (!result->reason.isEmpty()) body.insert(QStringLiteral("reason"), result->reason);
  const QString path =
      admin_format::adminPath({QStringLiteral("companies"), text(company, "id"), QStringLiteral("verify")});
  QCoro::Task<> sending = self->send(AdminMethod::Post, path, body);
  co_await std::move(sending);
}

QCoro::Task<> AdminCompaniesPage::showMemberActions(JsonObject company, JsonObject member) {
  QPointer<AdminCompaniesPage> self(this);
  // Ownership moves only by a transfer to another member.
  const bool owner = text(member, "role") == kOwner;
  const QString person = memberPerson(member);
  QList<AdminOptionDialog::Option> options{
      {QStringLiteral("role"), QStringLiteral("Change role"), QStringLiteral("badge"), !owner},
      {QStringLiteral("transfer"), QStringLiteral("Transfer ownership"), QStringLiteral("key"), !owner},
      {QStringLiteral("remove"), QStringLiteral("Remove from company"), QStringLiteral("logout"), !owner}};
  const QString title = person.isEmpty() ? QStringLiteral("Member actions") : person;
  QCoro::Task<std::optional<QString>> asking = askAdminOption(this, title, options);
  const std::optional<QString> choice = co_await std::move(asking);
  if (!choice || !self) co_return;
  const QString companyId = text(company, "id");
  const QString userId = text(member, "user_id");
  QCoro::Task<> acting =
      *choice == QLatin1String("role") ? self->changeMemberRole(company, member)
      : *choice == QLatin1String("transfer")
          ? self->sendWithReason(
                QStringLiteral("Why transfer ownership?"),
                admin_format::adminPath({QStringLiteral("companies"), companyId, QStringLiteral("transfer-ownership")}),
                QJsonObject{{QStringLiteral("user_id"), member.value(QLatin1StringView("user_id")).toJsonValue()}})
          : self->sendWithReason(QStringLiteral("Why remove this member?"),
                                 admin_format::adminPath({QStringLiteral("companies"), companyId,
                                                          QStringLiteral("members"), userId, QStringLiteral("remove")}),
                                 QJsonObject());
  co_await std::move(acting);
}

QCoro::Task<> AdminCompaniesPage::changeMemberRole(JsonObject company, JsonObject member) {
  QPointer<AdminCompaniesPage> self(this);
  QCoro::Task<std::optional<QString>> choosing =
      askAdminOption(this, QStringLiteral("Choose company role"), roleOptions());
  const std::optional<QString> role = co_await std::move(choosing);
  if (!role || !self) co_return;
  QCoro::Task<std::optional<QString>> asking = askMemberReason(self, QStringLiteral("Why change this role?"));
  const std::optional<QString> reason = co_await std::move(asking);
  if (!reason || !self) co_return;
  QJsonObject body{{QStringLiteral("role"), *role}};
  if (!reason->isEmpty()) body.insert(QStringLiteral("reason"), *reason);
  const QString path =
      admin_format::adminPath({QStringLiteral("companies"), text(company, "id"), QStringLiteral("members"),
                               text(member, "user_id"), QStringLiteral("role")});
  QCoro::Task<> sending = self->send(AdminMethod::Put, path, body);
  co_await std::move(sending);
}

QCoro::Task<> AdminCompaniesPage::sendWithReason(QString question, QString path, QJsonObject body) {
  QPointer<AdminCompaniesPage> self(this);
  QCoro::Task<std::optional<QString>> asking = askMemberReason(this, question);
  const std::optional<QString> reason = co_await std::move(asking);
  if (!reason || reason->isEmpty() || !self) co_return;
  body.insert(QStringLiteral("reason"), *reason);
  QCoro::Task<> sending = self->send(AdminMethod::Post, path, body);
  co_await std::move(sending);
}

void AdminCompaniesPage::reload() { runDetached(load(), QStringLiteral("load the companies")); }
