/*
 * Shows a company's advertising balance and campaigns, and swaps that list for one campaign's
 * details inside a stacked layout. A load runs through load(): fetch() sends three requests
 * together and reads the answers on a worker thread, and the loader is given showLoaded() to put
 * the result into the members and the rows. Those members then feed the new-campaign dialog.
 * Presses that change or create a campaign go through the step of changes_. Callbacks handed to
 * cards, dialogs and steps hold the screen by QPointer, as it may be gone when they run.
 */
#include "features/advertisements/advertisements_screen.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/read_away.h"
#include "core/task_util.h"
#include "features/advertisements/advertisement_cards.h"
#include "features/advertisements/advertisement_detail_screen.h"
#include "features/advertisements/advertising_format.h"
#include "features/advertisements/campaign_changes.h"
#include "l10n/app_localizations.h"
#include "shared/button_variant.h"
#include "shared/content_scroll_area.h"
#include "shared/load_state_pages.h"
#include "shared/page_header.h"
#include "shared/plain_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/record_actions.h"
#include "shared/screen_loader.h"
#include "shared/step_controls.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kCampaignsPath = QStringLiteral("/advertisements");
// The step's key of a new campaign: one creation at a time.
const QString kNewCampaign = QStringLiteral("new");

// One entry that is no object fails the whole answer, so a damaged list shows as an error and not
// as a shorter list.
QList<JsonObject> readCampaigns(const JsonObject &answer) {
  const JsonArray items = json_read::Reader(answer).strictArray(QLatin1StringView("data"));
  QList<JsonObject> campaigns;
  for (const JsonValue &item : items) {
    if (!item.isMap()) throw JsonFormatException(QStringLiteral("The campaigns could not be read."));
    campaigns.append(item.toMap());
  }
  return campaigns;
}

// Where the reader yields no object an empty one stands in, from which advertising::cents later
// reads 0.
JsonObject readBalance(const JsonObject &answer) {
  return json_read::Reader(answer).strictObject(QLatin1StringView("balance")).value_or(JsonObject());
}

}  // namespace

// Members are initialised in the order the header declares them, so rows_ must stay declared
// before cards_, and list_ before body_. The page header takes this->onBack because the parameter
// of the same name has already been moved from.
AdvertisementsScreen::AdvertisementsScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : QWidget(parent),
      onBack(std::move(onBack)),
      compact(compact),
      modes_(new QStackedLayout(this)),
      listPage_(new QWidget),
      header_(new PageHeader(this->onBack, PageHeader::Refresh::WithTooltip)),
      newCampaign_(new QPushButton),
      list_(contentScrollArea()),
      rows_(new QVBoxLayout(new QWidget)),
      total_(plainLabel()),
      emptyCard_(new EmptyCampaignsCard),
      cards_(rows_, 3),
      body_(new LoadStatePages(list_, QStringLiteral("advertisingError"))) {
  setObjectName(QStringLiteral("advertisementsScreen"));
  state_ = AppState::of(parent ? static_cast<QObject *>(parent) : this);

  auto *column = new QVBoxLayout(listPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  newCampaign_->setObjectName(QStringLiteral("newCampaign"));
  setButtonVariant(newCampaign_, ButtonVariant::Filled);
  setThemedIcon(newCampaign_, QStringLiteral("add"), [] { return VemtorTheme::current().scheme.onPrimary; });
  header_->addAction(newCampaign_);
  column->addWidget(header_);

  // The list: the balance, the heading with the count, then the campaigns (or the card saying
  // there is none).
  rows_->setContentsMargins(16, 16, 16, 16);
  rows_->setSpacing(10);
  // A placeholder until the first answer. balance_ is still unset then, so showLoaded replaces
  // this card even when the server's balance is an empty object too.
  balanceCard_ = new BalanceCard(JsonObject());
  rows_->addWidget(balanceCard_);
  auto *heading = new QHBoxLayout;
  auto *title = plainLabel(QStringLiteral("Your campaigns"));
  title->setObjectName(QStringLiteral("campaignsHeading"));
  applyTextStyle(title, &AppTypography::sectionTitle);
  heading->addWidget(title, 1);
  total_->setObjectName(QStringLiteral("campaignsTotal"));
  applyTextStyle(total_, &AppTypography::bodyMedium, TextTone::muted);
  heading->addWidget(total_);
  rows_->addLayout(heading);
  rows_->addWidget(emptyCard_);
  rows_->addStretch(1);
  list_->setObjectName(QStringLiteral("campaignList"));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setWidget(rows_->parentWidget());
  column->addWidget(body_, 1);
  // The first widget added to a stacked layout becomes the current one, so the screen opens on the
  // list.
  modes_->addWidget(listPage_);
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load advertising"));
  connect(header_, &PageHeader::refreshRequested, loader_, &ScreenLoader::start);
  pull_ = new PullToRefresh(
      list_, [this] { return load(); }, QStringLiteral("refresh advertising"));
  connect(loader_, &ScreenLoader::sessionChanged, this, &AdvertisementsScreen::dropForNewSession);
  // The campaigns' changes go through the kit's step: a campaign is busy on its card and in its
  // details (and in another advertising screen) from the press until the lists hold the answer.
  QPointer<AdvertisementsScreen> self(this);
  changes_ = new CampaignChanges(this, [self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); });
  pressThroughStep(
      newCampaign_, changes_->step(), kNewCampaign,
      [self]() -> QCoro::Task<> { return self ? self->create() : nothingToDo(); }, QStringLiteral("create a campaign"));

  retranslate();
  // Started last, because showing an answer needs the rows, the loader and changes_, which
  // makeCard hands to each card.
  loader_->start();
}

RecordActions *AdvertisementsScreen::changes() const { return changes_->step(); }

bool AdvertisementsScreen::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &AdvertisementsScreen::error() const { return loader_->error(); }
// isHidden tells what was last asked of the card itself. isVisible would also be false while the
// details cover the list or the window is not shown.
bool AdvertisementsScreen::showsEmptyCard() const { return !emptyCard_->isHidden(); }

void AdvertisementsScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  header_->retranslate();
  header_->setTitle(l10n.advertising());
  newCampaign_->setText(l10n.newCampaign());
  newCampaign_->setAccessibleName(l10n.newCampaign());
}

void AdvertisementsScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// The balance is compared before the members are overwritten: an equal one keeps its card, a
// different one gets a new card at the top. loaded.balance is moved from further down, so the new
// card must be built first.
void AdvertisementsScreen::showLoaded(Loaded loaded) {
  if (!balance_ || *balance_ != loaded.balance) {
    // The old card goes later: the pull or a button may be what led here.
    if (balanceCard_) {
      balanceCard_->hide();
      balanceCard_->deleteLater();
    }
    balanceCard_ = new BalanceCard(loaded.balance);
    rows_->insertWidget(0, balanceCard_);
  }
  campaigns_ = std::move(loaded.campaigns);
  balance_ = std::move(loaded.balance);
  loads_ = std::move(loaded.loads);
  vehicles_ = std::move(loaded.vehicles);
  total_->setText(QStringLiteral("%1 total").arg(campaigns_.size()));
  emptyCard_->setVisible(campaigns_.isEmpty());
  // A campaign the server sends unchanged keeps its card; a changed one gets a new card, as
  // its buttons follow its status.
  cards_.show(
      campaigns_,
      [](const JsonObject &campaign) { return json_read::textForm(campaign.value(QLatin1StringView("id"))); },
      [this](const JsonObject &campaign) { return makeCard(campaign); },
      [](AdvertisementCard *card, const JsonObject &campaign) { return card->campaign() == campaign; });
}

// The click works on a copy of the campaign. It cannot fall behind what the card shows, since a
// changed campaign gets a new card.
AdvertisementCard *AdvertisementsScreen::makeCard(const JsonObject &campaign) {
  QPointer<AdvertisementsScreen> self(this);
  return new AdvertisementCard(
      campaign,
      [self, campaign] {
        if (self) self->openDetails(campaign);
      },
      changes_);
}

// Static and given just the client, so a fetch under way touches nothing of the screen. A missing
// client ends in an exception kept in the returned task.
QCoro::Task<AdvertisementsScreen::Loaded> AdvertisementsScreen::fetch(QPointer<ApiClient> api) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // One page of each list is requested, with 100 records asked for; no further page follows.
  const QueryMap firstPage{{QStringLiteral("per_page"), QStringLiteral("100")}};
  // All three at once; the load ends when every one has answered.
  QCoro::Task<SettledAnswer> campaignsRequest = settleAnswer(api->get(kCampaignsPath, firstPage));
  QCoro::Task<SettledAnswer> loadsRequest = settleAnswer(api->get(QStringLiteral("/my/loads"), firstPage));
  QCoro::Task<SettledAnswer> vehiclesRequest = settleAnswer(api->get(QStringLiteral("/my/vehicles"), firstPage));
  // The requests are already running, so awaiting them one after another takes as long as the
  // slowest and not the sum.
  const SettledAnswer campaignsAnswer = co_await std::move(campaignsRequest);
  const SettledAnswer loadsAnswer = co_await std::move(loadsRequest);
  const SettledAnswer vehiclesAnswer = co_await std::move(vehiclesRequest);
  // Errors were kept beside the answers until all three had settled. The order here decides which
  // one is told: if loads and vehicles both failed, the loads' error is thrown.
  for (const SettledAnswer *settled : {&campaignsAnswer, &loadsAnswer, &vehiclesAnswer})
    if (settled->error) std::rethrow_exception(settled->error);
  // The records hold texts of any length: they are read on a worker thread.
  QCoro::Task<Loaded> reading =
      readAway([campaigns = campaignsAnswer.answer, loads = loadsAnswer.answer, vehicles = vehiclesAnswer.answer] {
        Loaded loaded;
        loaded.campaigns = readCampaigns(campaigns);
        // The balance comes in the campaigns' answer, so it needs no request of its own.
        loaded.balance = readBalance(campaigns);
        loaded.loads =
            json_read::Reader(loads).strictList<FreightLoad>(QLatin1StringView("data"), &FreightLoad::fromJson);
        loaded.vehicles =
            json_read::Reader(vehicles).strictList<VehiclePost>(QLatin1StringView("data"), &VehiclePost::fromJson);
        return loaded;
      });
  co_return co_await std::move(reading);
}

// Having no application state is not handled here: fetch is a coroutine, so its exception reaches
// the loader inside the task, like a failed request.
QCoro::Task<> AdvertisementsScreen::load() {
  QCoro::Task<Loaded> request = fetch(state_ ? state_->api() : nullptr);
  std::function<void(Loaded)> show = [this](Loaded loaded) { showLoaded(std::move(loaded)); };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}

void AdvertisementsScreen::openDetails(const JsonObject &campaign) {
  // As the server names it; an unreadable identifier opens 0, which the server refuses.
  selectedCampaignId_ = advertising::campaignId(campaign).value_or(0);
  // A campaign may already be open. Its page goes later, and detail_ points to the new page from
  // here on.
  if (detail_) detail_->deleteLater();
  QPointer<AdvertisementsScreen> self(this);
  detail_ = new AdvertisementDetailScreen(
      *selectedCampaignId_, false,
      [self] {
        if (self) self->closeDetails();
      },
      this);
  modes_->addWidget(detail_);
  modes_->setCurrentWidget(detail_);
}

// The way back for the user. It loads the list again, so that a change made in the details shows
// there; leaveDetails alone loads nothing.
void AdvertisementsScreen::closeDetails() {
  leaveDetails();
  loader_->start();
}

// Also runs with no campaign open, when it just clears the identifier and shows the list page.
void AdvertisementsScreen::leaveDetails() {
  selectedCampaignId_.reset();
  if (detail_) {
    // Its back button may be what runs this.
    detail_->hide();
    detail_->deleteLater();
    // The QPointer would keep pointing to the page until the deferred deletion, and detail() would
    // report a campaign as open.
    detail_ = nullptr;
  }
  modes_->setCurrentWidget(listPage_);
}

void AdvertisementsScreen::dropForNewSession() {
  // The campaign open and what a new campaign may advertise were the old account's.
  leaveDetails();
  // Without a balance create() offers 0 cents, and the next showLoaded builds a new balance card
  // even if both accounts have equal balances.
  balance_.reset();
  loads_.clear();
  vehicles_.clear();
}

// The dialog gets the posts and the balance of the last load; before one has arrived, that is
// empty lists and 0 cents.
QCoro::Task<> AdvertisementsScreen::create() {
  const qint64 available = balance_ ? advertising::cents(*balance_, QLatin1StringView("available_cents")) : qint64(0);
  QPointer<AdvertisementsScreen> self(this);
  AdvertisementDialog::Send send = [self](AdvertisementResult entered) {
    return sendCampaign(self, std::move(entered));
  };
  // A campaign created from a dialog closed before this one: the list and the balance it left.
  AdvertisementDialog::Reload reload = [self] { return reloadBalance(self); };
  // A refusal stays in the dialog, beside what was entered; a taken campaign reloads the list.
  QCoro::Task<bool> asking =
      AdvertisementDialog::ask(this, loads_, vehicles_, available, std::move(send), std::move(reload));
  co_await std::move(asking);
}

// The screen is checked again after the wait, because it may be destroyed while the load runs.
// Without a screen or a balance the answer is 0.
QCoro::Task<qint64> AdvertisementsScreen::reloadBalance(QPointer<AdvertisementsScreen> self) {
  if (!self) co_return 0;
  QCoro::Task<> loading = self->load();
  co_await std::move(loading);
  co_return self && self->balance_ ? advertising::cents(*self->balance_, QLatin1StringView("available_cents"))
                                   : qint64(0);
}

// An exception from here is how the dialog learns of a refusal, so nothing is caught.
QCoro::Task<> AdvertisementsScreen::sendCampaign(QPointer<AdvertisementsScreen> self, AdvertisementResult entered) {
  QPointer<ApiClient> api = self && self->state_ ? self->state_->api() : nullptr;
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // Amounts travel as whole cents in text: a budget of 1250 cents is sent as "1250". Fields left
  // out by the user are added below only when set.
  QueryMap fields{{QStringLiteral("type"), entered.type},
                  {QStringLiteral("title"), entered.title},
                  {QStringLiteral("budget_cents"), QString::number(entered.budgetCents)},
                  {QStringLiteral("starts_at"), advertising::wireDateTime(entered.startsAt)},
                  {QStringLiteral("ends_at"), advertising::wireDateTime(entered.endsAt)}};
  if (entered.loadId) fields.insert(QStringLiteral("load_id"), QString::number(*entered.loadId));
  if (entered.vehicleId) fields.insert(QStringLiteral("vehicle_id"), QString::number(*entered.vehicleId));
  if (!entered.destinationUrl.isEmpty()) fields.insert(QStringLiteral("destination_url"), entered.destinationUrl);
  // Each country gets a field named by its place: DE and AT become target_countries[0]=DE and
  // target_countries[1]=AT.
  for (qsizetype i = 0; i < entered.targetCountries.size(); ++i)
    fields.insert(QStringLiteral("target_countries[%1]").arg(i), entered.targetCountries.at(i));
  QList<ApiUpload> uploads;
  if (entered.creative) uploads.append(*entered.creative);
  QCoro::Task<JsonObject> request = api->multipartPost(kCampaignsPath, uploads, fields);
  // A refused request throws here, which skips the reload below.
  co_await std::move(request);
  // Taken, also when the dialog was closed meanwhile: the list shows the new campaign.
  if (self) self->loader_->start();
}
