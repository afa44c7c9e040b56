/*
 * Lists advertising campaigns with a status filter, offers review decisions on each, and shows the
 * billing rates in a card above them. One load fetches campaigns and rates together: fetch returns
 * the rates in the answer's beside part, takeBeside stores them in rates_, and showRates brings
 * them to the card. A review goes through askReview and a rates edit through askRates; each
 * returns an AdminChange for the base page to carry out. After a rates edit the answer updates
 * rates_ directly, without another load. The card is shown only while the page counts as loaded.
 */
#include "features/admin/lists/admin_advertisements_page.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/plain_text.h"
#include "shared/step_controls.h"

#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_ad_rates.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/labelled_field.h"
#include "shared/money_text.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands for no filter. It is an entry of the drop-down but not a campaign status, so fetch leaves
// it out of the query.
const QString kAllCampaigns = QStringLiteral("all");
const QString kRejectedCampaign = QStringLiteral("rejected");
const QString kAdRatesPath = QStringLiteral("/admin/advertisements/rates");
const QString kCampaignSeparator = QStringLiteral("  - ");
// The rates are the page's one object beside its list: their change is an action of its own.
const QString kRatesKey = QStringLiteral("rates");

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
  // Rows of {impressions: 700, clicks: 60} and {impressions: 500, clicks: 36} add up to 1200 and
  // 96. A count missing from a row adds 0, and so does a row that is no object, because asMap
  // wraps it under "value". With no rows the line still appears, with three zeros.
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

// Takes the object out of the answer's "data" envelope. Used for both the loaded and the saved
// rates, so the two must arrive in the same shape; anything but an object there gives an empty
// one.
JsonObject answerDataObject(const JsonObject &answer) {
  const JsonValue data = answer.value(QLatin1StringView("data"));
  return data.isMap() ? data.toMap() : JsonObject();
}

}  // namespace

// The order is that of the drop-down, and "all" comes first because a combo box selects the first
// item it is given, which makes the unfiltered list the starting view.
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
  // Draft has no entry of its own: it shares the outlined icon with any status the table does not
  // know.
  return kIcons.value(status, QStringLiteral("campaign_outlined"));
}

AdminCard adminAdvertisementCard(const JsonObject &campaign, const QString &key) {
  AdminCard card;
  card.key = key;
  const QString status = campaignText(campaign, "status");
  card.leading = AdminCard::Leading::Icon;
  // An empty status is treated as a draft for the icon only; the text line below still uses the
  // status as it came.
  card.leadingText = advertisementStatusIcon(status.isEmpty() ? QStringLiteral("draft") : status);
  const QString title = campaignText(campaign, "title");
  card.title = title.isEmpty() ? QStringLiteral("Ad") : title;
  // When the company is missing or no object, asMap still returns an object, just without
  // "company_name", so the lookup needs no check of its own and the card says "Unknown company".
  const QString company =
      campaignText(admin_format::asMap(campaign.value(QLatin1StringView("company"))), "company_name");
  card.subtitles.append((company.isEmpty() ? QStringLiteral("Unknown company") : company) + kCampaignSeparator +
                        campaignText(admin_format::asMap(campaign.value(QLatin1StringView("created_by"))), "name"));
  card.subtitles.append(admin_format::humanize(campaignText(campaign, "type")) + kCampaignSeparator +
                        admin_format::humanize(status));
  // Both amounts are held in cents and go to moneyText as such, without being divided here.
  card.subtitles.append(QStringLiteral("Budget ") + moneyText(campaignNumber(campaign, "budget_cents")) +
                        QStringLiteral("  - spent ") + moneyText(campaignNumber(campaign, "spent_cents")));
  card.subtitles.append(campaignMetricsLine(campaign));
  card.subtitles.append(campaignText(campaign, "starts_at") + QStringLiteral(" -> ") +
                        campaignText(campaign, "ends_at"));
  // Five lines are added for every campaign, while countries and reason appear only when there is
  // something to show. A card therefore has five to seven lines, and no line can be relied on by
  // position after the fifth.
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

// Runs while the base class is still waiting for its argument, before any member of the page
// exists. It may store the page pointer in the callbacks but must not read through it here.
AdminListPage::Tab AdminAdvertisementsPage::tab(AdminAdvertisementsPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminAdvertisements");
  tab.what = QStringLiteral("load the advertisements");
  tab.emptyText = QStringLiteral("No advertisements found.");
  tab.count = QStringLiteral("%1 advertisements");
  // The header's refresh loads again; the failure has no button of its own.
  tab.retry = false;
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    // The filter is read each time a load starts and passed on as a copy, so changing the
    // selection during a load does not alter the request under way.
    return fetch(std::move(api), page->filter_->currentData().toString());
  };
  tab.takeBeside = [page](const JsonObject &rates) { page->rates_ = rates; };
  tab.card = [](const AdminRecord &record) { return adminAdvertisementCard(record.json, record.key); };
  // The menu entry's key is itself the status to send: "approved", "paused" or "rejected".
  tab.act = [page](AdminRecord record, QString entry) { return page->askReview(record, entry); };
  return tab;
}

AdminAdvertisementsPage::AdminAdvertisementsPage(QWidget *parent)
    : AdminListPage(tab(this), parent), filter_(new QComboBox), ratesCard_(new AdRatesCard([this] {
        runDetached(editRates(), QStringLiteral("edit the advertisement rates"));
      })) {
  setObjectName(QStringLiteral("admin-page-ads"));
  list()->setObjectName(QStringLiteral("adminAdvertisementList"));
  emptyLabel()->setObjectName(QStringLiteral("adminAdvertisementListEmpty"));
  const QString filterLabel = QStringLiteral("Status");
  filter_->setObjectName(QStringLiteral("adminAdvertisementStatus"));
  filter_->setAccessibleName(filterLabel);
  fitDropDown(filter_, 190);
  for (const QString &status : adminAdvertisementStatuses()) filter_->addItem(admin_format::humanize(status), status);
  header()->insertWidget(1, labelledField(filterLabel, filter_));
  column()->insertWidget(1, ratesCard_);
  // Connected after the items are added, because adding the first one moves the index from -1 to 0
  // and would otherwise start a load from within the constructor.
  connect(filter_, &QComboBox::currentIndexChanged, this, &AdminListPage::start);
  // A rates change going busy or idle has to reach the edit button, which showRates sets.
  connect(changes(), &RecordActions::busyChanged, this, &AdminAdvertisementsPage::showRates);
  showRates();
}

// The parameters are values, as the coroutine goes on after its caller has returned; the status in
// particular comes from a temporary text.
QCoro::Task<AdminListAnswer> AdminAdvertisementsPage::fetch(QPointer<ApiClient> api, QString status) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (status != kAllCampaigns) query.insert(QStringLiteral("status"), status);
  // Both at once; the load fails when either does.
  QCoro::Task<QList<JsonObject>> campaignsRequest =
      fetchAdminPage(api, QStringLiteral("/admin/advertisements"), query, QStringLiteral("advertisement"));
  // A QCoro task starts when it is created, not when it is awaited. Creating both before the first
  // co_await is what lets them overlap; awaiting the campaigns first would put the requests one
  // after the other.
  QCoro::Task<JsonObject> ratesRequest = api->get(kAdRatesPath);
  AdminListAnswer loaded;
  loaded.records = co_await std::move(campaignsRequest);
  const JsonObject rates = co_await std::move(ratesRequest);
  loaded.beside = answerDataObject(rates);
  co_return loaded;
}

// Whether rates may be shown depends on showsLoaded(), so the card is refreshed at every change of
// the load state, after the base class has handled it.
void AdminAdvertisementsPage::loadStateChanged() {
  AdminListPage::loadStateChanged();
  showRates();
}

// The member rates_ keeps its value from an earlier load, so the load state decides whether it may
// be used. Read the rates through this method rather than from the member.
std::optional<JsonObject> AdminAdvertisementsPage::rates() const {
  if (!showsLoaded()) return std::nullopt;
  return rates_;
}

void AdminAdvertisementsPage::showRates() {
  // Rates that did not load are no figures to show, nor values for the editor to start from.
  const std::optional<JsonObject> shown = rates();
  ratesCard_->setVisible(shown.has_value());
  // This method also runs when only the busy state or the load state changed. Comparing with the
  // rates last shown avoids deleting and rebuilding the same pills each time.
  if (shown && shownRates_ != *shown) {
    shownRates_ = *shown;
    ratesCard_->setRates(*shown);
  }
  // The order matters: the busy state is applied first, and missing rates then have the last word,
  // so the button stays disabled without them even when no change is running.
  showBusy(ratesCard_->editButton(), changes()->isBusy(kRatesKey));
  if (!shown) ratesCard_->editButton()->setEnabled(false);
}

// Approving and pausing ask nothing and give their change at once; only a rejection opens a
// prompt. The weak pointer is for that wait, during which the page may be closed.
QCoro::Task<std::optional<AdminChange>> AdminAdvertisementsPage::askReview(AdminRecord campaign, QString status) {
  QPointer<AdminAdvertisementsPage> self(this);
  std::optional<QString> reason;
  if (status == kRejectedCampaign) {
    AdminTextPrompt prompt{QStringLiteral("Reject advertisement"),
                           QStringLiteral("Reason for the advertiser"),
                           QStringLiteral("Reject"),
                           3,
                           6,
                           QStringLiteral("adminRejectAdvertisement")};
    QCoro::Task<std::optional<QString>> asking = askAdminText(this, std::move(prompt));
    reason = co_await std::move(asking);
    // A reason is required: an empty one counts like a cancelled prompt, and nothing is sent.
    if (!reason || reason->isEmpty() || !self) co_return std::nullopt;
  }
  QJsonObject body{{QStringLiteral("status"), status}};
  // The "reason" key is present for a rejection only. Approving sends just {"status": "approved"}.
  if (reason) body.insert(QStringLiteral("reason"), *reason);
  const QString path =
      admin_format::adminPath({QStringLiteral("advertisements"), campaign.id, QStringLiteral("review")});
  // No message and no reload choice are set here, so the defaults of AdminChange apply, unlike in
  // askRates.
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  co_return change;
}

// The key passed here is the one showRates asks about, which ties the edit button's busy state to
// this change. A different key in either place would leave the button without it.
QCoro::Task<> AdminAdvertisementsPage::editRates() {
  Ask ask = [this] { return askRates(); };
  QCoro::Task<bool> running = change(kRatesKey, std::move(ask));
  co_await std::move(running);
}

QCoro::Task<std::optional<AdminChange>> AdminAdvertisementsPage::askRates() {
  QPointer<AdminAdvertisementsPage> self(this);
  // The editor starts from the rates the page loaded, never from defaults.
  const std::optional<JsonObject> loaded = rates();
  // The rates may have stopped being available between the click and this call, for example when a
  // new load has begun, so they are checked again before the dialog opens.
  if (!loaded) co_return std::nullopt;
  QCoro::Task<std::optional<QJsonObject>> asking = askAdRates(this, *loaded);
  const std::optional<QJsonObject> edited = co_await std::move(asking);
  // The dialog was closed without a result, or the page went away while it was open; in both cases
  // nothing is sent.
  if (!edited || !self) co_return std::nullopt;
  AdminChange change = AdminChange::of(AdminMethod::Put, kAdRatesPath, *edited);
  change.saying(QStringLiteral("Advertisement rates updated."));
  // The answer holds the rates as saved; the campaigns stay as they are.
  change.reload = false;
  // The answer may arrive after the page is gone, so the callback holds the weak pointer and not
  // this. The saved rates replace rates_ first, because showRates reads them from there and
  // rebuilds the pills if they differ from those shown.
  change.took = [self](const JsonObject &answer) {
    if (!self) return;
    self->rates_ = answerDataObject(answer);
    self->showRates();
  };
  co_return change;
}
