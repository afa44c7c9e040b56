#include "features/admin/lists/admin_advertisements_page.h"
#include "features/admin/console/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_ad_rates.h"
#include "features/admin/lists/admin_list_body.h"
#include "shared/labelled_field.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "shared/round_icon_button.h"
#include "shared/screen_loader.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAllCampaigns = QStringLiteral("all");
const QString kRejectedCampaign = QStringLiteral("rejected");
const QString kAdRatesPath = QStringLiteral("/admin/advertisements/rates");
const QString kCampaignSeparator = QStringLiteral("  - ");

QString campaignText(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

qint64 campaignNumber(const JsonObject &record, const char *key) {
  return admin_format::number(record.value(QLatin1StringView(key)));
}

// "1200 impressions  - 96 clicks  - 8 chats started" over every daily row.
QString campaignMetricsLine(const JsonObject &campaign) {
  qint64 impressions = 0;
  qint64 clicks = 0;
  qint64 chats = 0;
  for (const JsonValue &value : campaign.value(QLatin1StringView("metrics")).toArray()) {
    const JsonObject row = admin_format::asMap(value);
    impressions += campaignNumber(row, "impressions");
    clicks += campaignNumber(row, "clicks");
    chats += campaignNumber(row, "chats_started");
  }
  return QStringList{QString::number(impressions) + QStringLiteral(" impressions"),
                     QString::number(clicks) + QStringLiteral(" clicks"),
                     QString::number(chats) + QStringLiteral(" chats started")}
      .join(kCampaignSeparator);
}

JsonObject answerDataObject(const JsonObject &answer) {
  const JsonValue data = answer.value(QLatin1StringView("data"));
  return data.isMap() ? data.toMap() : JsonObject();
}

}  // namespace

const QStringList &adminAdvertisementStatuses() {
  static const QStringList kStatuses{kAllCampaigns,
                                     QStringLiteral("draft"),
                                     QStringLiteral("pending_payment"),
                                     QStringLiteral("pending_review"),
                                     QStringLiteral("approved"),
                                     QStringLiteral("active"),
                                     QStringLiteral("paused"),
                                     kRejectedCampaign,
                                     QStringLiteral("expired")};
  return kStatuses;
}

QString advertisementStatusIcon(const QString &status) {
  static const QHash<QString, QString> kIcons{{QStringLiteral("pending_payment"), QStringLiteral("payments")},
                                              {QStringLiteral("pending_review"), QStringLiteral("fact_check")},
                                              {QStringLiteral("approved"), QStringLiteral("campaign")},
                                              {QStringLiteral("active"), QStringLiteral("campaign")},
                                              {QStringLiteral("paused"), QStringLiteral("pause_circle")},
                                              {kRejectedCampaign, QStringLiteral("cancel")},
                                              {QStringLiteral("expired"), QStringLiteral("event_busy")}};
  return kIcons.value(status, QStringLiteral("campaign_outlined"));
}

AdminCard adminAdvertisementCard(const JsonObject &campaign, const QString &key) {
  AdminCard card;
  card.key = key;
  const QString status = campaignText(campaign, "status");
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = advertisementStatusIcon(status.isEmpty() ? QStringLiteral("draft") : status);
  const QString title = campaignText(campaign, "title");
  card.title = title.isEmpty() ? QStringLiteral("Ad") : title;
  const QString company =
      campaignText(admin_format::asMap(campaign.value(QLatin1StringView("company"))), "company_name");
  card.subtitles.append((company.isEmpty() ? QStringLiteral("Unknown company") : company) + kCampaignSeparator +
                        campaignText(admin_format::asMap(campaign.value(QLatin1StringView("created_by"))), "name"));
  card.subtitles.append(admin_format::humanize(campaignText(campaign, "type")) + kCampaignSeparator +
                        admin_format::humanize(status));
  card.subtitles.append(QStringLiteral("Budget ") + moneyText(campaignNumber(campaign, "budget_cents")) +
                        QStringLiteral("  - spent ") + moneyText(campaignNumber(campaign, "spent_cents")));
  card.subtitles.append(campaignMetricsLine(campaign));
  card.subtitles.append(campaignText(campaign, "starts_at") + QStringLiteral(" -> ") +
                        campaignText(campaign, "ends_at"));
  QStringList countries;
  for (const JsonValue &country : campaign.value(QLatin1StringView("target_countries")).toArray())
    countries.append(json_read::textForm(country));
  if (!countries.isEmpty()) card.subtitles.append(QStringLiteral("Countries: ") + countries.join(QStringLiteral(", ")));
  if (const QString reason = campaignText(campaign, "rejection_reason"); !reason.isEmpty())
    card.subtitles.append(QStringLiteral("Reason: ") + reason);
  // Every decision is offered whatever the status: the server decides what a change means.
  card.menu = {{QStringLiteral("approved"), QStringLiteral("check"), QStringLiteral("Approve")},
               {QStringLiteral("paused"), QStringLiteral("pause"), QStringLiteral("Pause")},
               {kRejectedCampaign, QStringLiteral("cancel"), QStringLiteral("Reject with reason")}};
  card.menuTooltip = QStringLiteral("Advertisement actions");
  return card;
}

AdminAdvertisementsPage::AdminAdvertisementsPage(QWidget *parent)
    : QWidget(parent),
      count_(plainLabel()),
      filter_(new QComboBox),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      ratesCard_(new AdRatesCard([this] { runDetached(editRates(), QStringLiteral("edit the advertisement rates")); })),
      listBody_(
          new AdminListBody(QStringLiteral("No advertisements found."), QStringLiteral("adminAdvertisementList"))),
      body_(new LoadStatePages(listBody_, QStringLiteral("adminAdvertisementsError"))) {
  setObjectName(QStringLiteral("admin-page-ads"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(12);
  count_->setObjectName(QStringLiteral("adminAdvertisementsCount"));
  count_->setWordWrap(true);
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header->addWidget(count_, 1, Qt::AlignBottom);
  const QString filterLabel = QStringLiteral("Status");
  filter_->setObjectName(QStringLiteral("adminAdvertisementStatus"));
  filter_->setAccessibleName(filterLabel);
  fitDropDown(filter_, 190);
  for (const QString &status : adminAdvertisementStatuses()) filter_->addItem(admin_format::humanize(status), status);
  header->addWidget(labelledField(filterLabel, filter_));
  refresh_->setObjectName(QStringLiteral("adminAdvertisementsRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  header->addWidget(refresh_, 0, Qt::AlignBottom);
  column->addLayout(header);

  column->addWidget(ratesCard_);
  // The header's refresh loads again; the failure has no button of its own.
  body_->retryButton()->hide();
  column->addWidget(body_, 1);

  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load the advertisements"));
  connect(loader_, &ScreenLoader::stateChanged, this, &AdminAdvertisementsPage::sync);
  connect(refresh_, &QToolButton::clicked, loader_, &ScreenLoader::start);
  connect(filter_, &QComboBox::currentIndexChanged, loader_, &ScreenLoader::start);
  connect(list(), &AdminCardList::buttonClicked, this, &AdminAdvertisementsPage::cardClicked);
  sync();
}

bool AdminAdvertisementsPage::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &AdminAdvertisementsPage::error() const { return loader_->error(); }
QLabel *AdminAdvertisementsPage::emptyLabel() const { return listBody_->emptyLabel(); }
AdminCardList *AdminAdvertisementsPage::list() const { return listBody_->list(); }

void AdminAdvertisementsPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  loader_->start();
}

QCoro::Task<AdminAdvertisementsPage::Loaded> AdminAdvertisementsPage::fetch(QPointer<ApiClient> api, QString status) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (status != kAllCampaigns) query.insert(QStringLiteral("status"), status);
  // Both at once; the load fails when either does.
  QCoro::Task<QList<JsonObject>> campaignsRequest =
      fetchAdminPage(api, QStringLiteral("/admin/advertisements"), query, QStringLiteral("advertisement"));
  QCoro::Task<JsonObject> ratesRequest = api->get(kAdRatesPath);
  Loaded loaded;
  loaded.advertisements = co_await std::move(campaignsRequest);
  const JsonObject rates = co_await std::move(ratesRequest);
  loaded.rates = answerDataObject(rates);
  co_return loaded;
}

QCoro::Task<> AdminAdvertisementsPage::load() {
  QCoro::Task<Loaded> request = fetch(adminApi(this), filter_->currentData().toString());
  std::function<void(Loaded)> show = [this](Loaded loaded) {
    advertisements_ = std::move(loaded.advertisements);
    rates_ = std::move(loaded.rates);
    ratesCard_->setRates(rates_);
  };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}

void AdminAdvertisementsPage::sync() {
  count_->setText(QStringLiteral("%1 advertisements").arg(advertisements_.size()));
  refresh_->setEnabled(!isLoading());
  keys_.clear();
  QList<AdminCard> cards;
  for (const JsonObject &campaign : std::as_const(advertisements_)) {
    QString key = campaignText(campaign, "id");
    if (key.isEmpty() || keys_.contains(key)) key = QStringLiteral("#%1").arg(keys_.size());
    cards.append(adminAdvertisementCard(campaign, key));
    keys_.append(key);
  }
  listBody_->setCards(cards);
}

void AdminAdvertisementsPage::cardClicked(const QString &cardKey, const QString &entry) {
  const qsizetype at = keys_.indexOf(cardKey);
  if (at < 0) return;
  const JsonObject campaign = advertisements_.at(at);
  if (entry == kRejectedCampaign)
    runDetached(reject(campaign), QStringLiteral("reject an advertisement"));
  else
    runDetached(review(campaign, entry), QStringLiteral("review an advertisement"));
}

QCoro::Task<> AdminAdvertisementsPage::reject(JsonObject campaign) {
  QPointer<AdminAdvertisementsPage> self(this);
  AdminTextPrompt prompt{QStringLiteral("Reject advertisement"),
                         QStringLiteral("Reason for the advertiser"),
                         QStringLiteral("Reject"),
                         3,
                         6,
                         QStringLiteral("adminRejectAdvertisement")};
  QCoro::Task<std::optional<QString>> asking = askAdminText(this, std::move(prompt));
  const std::optional<QString> reason = co_await std::move(asking);
  if (!reason || reason->isEmpty() || !self) co_return;
  QCoro::Task<> reviewing = self->review(campaign, kRejectedCampaign, reason);
  co_await std::move(reviewing);
}

QCoro::Task<> AdminAdvertisementsPage::review(JsonObject campaign, QString status, std::optional<QString> reason) {
  QPointer<AdminAdvertisementsPage> self(this);
  QJsonObject body{{QStringLiteral("status"), status}};
  if (reason) body.insert(QStringLiteral("reason"), *reason);
  const QString path = admin_format::adminPath(
      {QStringLiteral("advertisements"), campaignText(campaign, "id"), QStringLiteral("review")});
  QCoro::Task<std::optional<JsonObject>> sending = sendAdminChange(this, AdminMethod::Post, path, body);
  const std::optional<JsonObject> answer = co_await std::move(sending);
  if (!answer || !self) co_return;
  QCoro::Task<> reloading = self->load();
  co_await std::move(reloading);
}

QCoro::Task<> AdminAdvertisementsPage::editRates() {
  QPointer<AdminAdvertisementsPage> self(this);
  QCoro::Task<std::optional<QJsonObject>> asking = askAdRates(this, rates_);
  const std::optional<QJsonObject> rates = co_await std::move(asking);
  if (!rates || !self) co_return;
  QCoro::Task<std::optional<JsonObject>> sending = sendAdminChange(this, AdminMethod::Put, kAdRatesPath, *rates);
  const std::optional<JsonObject> answer = co_await std::move(sending);
  if (!answer || !self) co_return;
  rates_ = answerDataObject(*answer);
  ratesCard_->setRates(rates_);
  MessageBar::show(this, QStringLiteral("Advertisement rates updated."));
}

void AdminAdvertisementsPage::reload() {
  if (!started_) return;  // its first show loads
  loader_->start();
}
