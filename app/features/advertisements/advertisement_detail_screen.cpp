/*
 * Loads one campaign with its daily metrics and shows them under a header as a card, a box of
 * figures and a box of days. The first load and the header's refresh go through
 * ScreenLoader::start, while CampaignChanges gets a callback of its own; both lead to load(). From
 * there fetch() requests and parses the answer, and showLoaded() stores it and replaces the whole
 * content widget. Parsing is finished before showLoaded() can run, so an unreadable answer leaves
 * the stored campaign and metrics as they were.
 */
#include "features/advertisements/advertisement_detail_screen.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/advertisements/advertisement_cards.h"
#include "features/advertisements/advertising_format.h"
#include "features/advertisements/campaign_changes.h"
#include "shared/content_scroll_area.h"
#include "shared/flow_layout.h"
#include "shared/load_state_pages.h"
#include "shared/money_text.h"
#include "shared/page_header.h"
#include "shared/plain_text.h"
#include "shared/screen_loader.h"
#include "theme/theme.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The campaign of an answer: a missing "data" is an empty record, anything but an object fails.
JsonObject readCampaign(const JsonObject &answer) {
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (data.isUndefined() || data.isNull()) return {};
  if (!data.isMap()) throw JsonFormatException(QStringLiteral("The campaign could not be read."));
  return data.toMap();
}

// No "metrics" at all, or null, means no days to show. Any other value that is not an array, or a
// single entry that is not an object, fails the whole answer, so a list with silent gaps is never
// shown.
QList<JsonObject> readMetrics(const JsonObject &answer) {
  const JsonValue metrics = answer.value(QLatin1StringView("metrics"));
  if (metrics.isUndefined() || metrics.isNull()) return {};
  if (!metrics.isArray()) throw JsonFormatException(QStringLiteral("The campaign's metrics could not be read."));
  QList<JsonObject> out;
  for (const JsonValue &item : metrics.toArray()) {
    if (!item.isMap()) throw JsonFormatException(QStringLiteral("The campaign's metrics could not be read."));
    out.append(item.toMap());
  }
  return out;
}

// The frame has no parent until the caller adds it to a layout.
QFrame *cardFrame(const QString &objectName) {
  auto *frame = new QFrame;
  frame->setObjectName(objectName);
  frame->setProperty("card", true);
  return frame;
}

// Worded like the counters line of campaignLines, so that a day and the whole campaign read alike;
// a change of one calls for the other.
QString metricLine(const JsonObject &metric) {
  const auto count = [&metric](const char *key) {
    return advertising::text(metric, QLatin1StringView(key), QStringLiteral("0"));
  };
  return QStringLiteral("%1 impressions - %2 clicks - %3 chats started")
      .arg(count("impressions"), count("clicks"), count("chats_started"));
}

}  // namespace

AdvertisementDetailScreen::AdvertisementDetailScreen(qint64 campaignId, bool compact, std::function<void()> onClose,
                                                     QWidget *parent)
    : QWidget(parent),
      campaignId_(campaignId),
      compact_(compact),
      onClose_(std::move(onClose)),
      header_(new PageHeader([this] { onClose_(); }, PageHeader::Refresh::Silent)) {
  setObjectName(QStringLiteral("advertisementDetail"));
  state_ = AppState::of(parent ? static_cast<QObject *>(parent) : this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);

  auto *contentPage = new QWidget;
  contentHolder_ = new QVBoxLayout(contentPage);
  contentHolder_->setContentsMargins(0, 0, 0, 0);
  body_ = new LoadStatePages(contentPage, QStringLiteral("detailError"));
  column->addWidget(body_, 1);
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load a campaign"));
  connect(header_, &PageHeader::refreshRequested, loader_, &ScreenLoader::start);
  QPointer<AdvertisementDetailScreen> self(this);
  // The callback may be called when the screen is already gone; the QPointer is null by then and
  // the task does nothing. The lambda is not a coroutine itself but passes on the task of load(),
  // so no suspended code depends on its captures.
  changes_ = new CampaignChanges(this, [self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); });

  header_->retranslate();
  showTitle();
  // This comes last because a load uses the header, the content holder and changes_, which must
  // all exist by then.
  loader_->start();
}

bool AdvertisementDetailScreen::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &AdvertisementDetailScreen::error() const { return loader_->error(); }

void AdvertisementDetailScreen::changeEvent(QEvent *event) {
  // Just the header is given its texts again; the content keeps those it was built with.
  if (event->type() == QEvent::LanguageChange) header_->retranslate();
  QWidget::changeEvent(event);
}

// Finds the labels by object name: two for each day, the date and its figures, so three days give
// six texts. A campaign without days gives the one placeholder sentence, and before the first
// successful load the list is empty.
QStringList AdvertisementDetailScreen::metricTexts() const {
  QStringList out;
  if (!content_) return out;
  for (QLabel *label : content_->findChildren<QLabel *>(QStringLiteral("metricText"))) out.append(label->text());
  return out;
}

void AdvertisementDetailScreen::showTitle() {
  const QString title = campaign_ ? advertising::text(*campaign_, QLatin1StringView("title")) : QString();
  // The general title stands in until a campaign has been loaded, and afterwards for one whose
  // title is empty.
  header_->setTitle(title.isEmpty() ? QStringLiteral("Campaign stats") : title);
}

void AdvertisementDetailScreen::showLoaded(Loaded loaded) {
  // Both members are set before showTitle() and makeContent(), which read them instead of taking
  // parameters.
  campaign_ = std::move(loaded.campaign);
  metrics_ = std::move(loaded.metrics);
  showTitle();
  if (content_) {
    // deleteLater() removes the old content only once control is back in the event loop, so it is
    // hidden at once to keep it from sharing the page with its successor. Deleting it directly
    // could destroy a button whose click is still being handled.
    content_->hide();
    content_->deleteLater();
  }
  content_ = makeContent();
  contentHolder_->addWidget(content_);
  content_->show();
}

// Builds everything anew from campaign_ and metrics_, and returns the scroll area, not the inner
// widget. card_ is replaced too, so a pointer to the former card must not be kept across a reload.
QWidget *AdvertisementDetailScreen::makeContent() {
  const JsonObject campaign = campaign_.value_or(JsonObject());
  const QString status = advertising::text(campaign, QLatin1StringView("status"));
  auto *rows = new QWidget;
  auto *column = new QVBoxLayout(rows);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  // The campaign is already open, so the card gets no function to open it. It does get changes_,
  // and with that the buttons its status allows.
  card_ = new AdvertisementCard(campaign, {}, changes_);
  // Pressing the card does nothing here, so the pointer should not suggest it.
  card_->setCursor(Qt::ArrowCursor);
  column->addWidget(card_);
  column->addSpacing(12);

  QFrame *figures = cardFrame(QStringLiteral("campaignFigures"));
  auto *tiles = new FlowLayout(10, 10, figures);
  tiles->setContentsMargins(16, 16, 16, 16);
  const auto tile = [&](const QString &label, const QString &value) {
    auto *t = new BalanceTile(label, value, false);
    // The width is fixed because, unlike BalanceCard, nothing here sizes the tiles later.
    t->setFixedWidth(180);
    tiles->addWidget(t);
  };
  const auto count = [&campaign](const char *key) {
    return advertising::text(campaign, QLatin1StringView(key), QStringLiteral("0"));
  };
  tile(QStringLiteral("Impressions"), count("impressions"));
  tile(QStringLiteral("Clicks"), count("clicks"));
  tile(QStringLiteral("Chats started"), count("chats_started"));
  tile(QStringLiteral("Spent"), moneyText(advertising::cents(campaign, QLatin1StringView("spent_cents"))));
  // The same test as in campaignLines, so that the tile and the card's budget line name the same
  // amount.
  if (advertising::isReserving(status))
    tile(QStringLiteral("Remaining reserved"),
         moneyText(advertising::cents(campaign, QLatin1StringView("remaining_cents"))));
  else
    tile(QStringLiteral("Unspent returned"),
         moneyText(advertising::cents(campaign, QLatin1StringView("unspent_cents"))));
  column->addWidget(figures);
  column->addSpacing(12);

  QFrame *daily = cardFrame(QStringLiteral("dailyMetrics"));
  auto *dailyColumn = new QVBoxLayout(daily);
  dailyColumn->setContentsMargins(16, 16, 16, 16);
  dailyColumn->setSpacing(0);
  auto *heading = plainLabel(QStringLiteral("Daily metrics"));
  applyTextStyle(heading, &AppTypography::cardTitle);
  dailyColumn->addWidget(heading);
  dailyColumn->addSpacing(8);
  // The placeholder has the object name of the real lines, which is how metricTexts() finds it as
  // well.
  if (metrics_.isEmpty()) {
    auto *none = plainLabel(QStringLiteral("No impressions or clicks yet."));
    none->setObjectName(QStringLiteral("metricText"));
    applyTextStyle(none, &AppTypography::bodyMedium, TextTone::muted);
    dailyColumn->addWidget(none);
  }
  // Days appear in the order the server sent them, with no sorting here.
  for (const JsonObject &metric : std::as_const(metrics_)) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    row->addWidget(
        new ThemedIcon(QStringLiteral("bar_chart"), 24, [] { return VemtorTheme::current().scheme.primary; }), 0,
        Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *day = plainLabel(advertising::text(metric, QLatin1StringView("metric_date")));
    day->setObjectName(QStringLiteral("metricText"));
    applyTextStyle(day, &AppTypography::bodyLarge);
    auto *line = plainLabel(metricLine(metric));
    line->setObjectName(QStringLiteral("metricText"));
    line->setWordWrap(true);
    applyTextStyle(line, &AppTypography::bodySmall, TextTone::muted);
    texts->addWidget(day);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    dailyColumn->addLayout(row);
  }
  column->addWidget(daily);
  // On a tall window the spare height gathers under the last box instead of stretching the boxes.
  column->addStretch(1);

  QScrollArea *scroll = contentScrollArea(rows);
  scroll->setObjectName(QStringLiteral("detailList"));
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

// Works from its parameters alone. They are taken by value and live in the coroutine, so nothing
// here reads the screen once the answer arrives.
QCoro::Task<AdvertisementDetailScreen::Loaded> AdvertisementDetailScreen::fetch(QPointer<ApiClient> api,
                                                                                qint64 campaignId) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  const QString path = QStringLiteral("/advertisements/%1").arg(campaignId);
  QCoro::Task<JsonObject> request = api->get(path);
  const JsonObject answer = co_await std::move(request);
  // The braces evaluate from left to right: if both parts are unreadable, the error is the one
  // about the campaign.
  Loaded loaded{readCampaign(answer), readMetrics(answer)};
  co_return loaded;
}

QCoro::Task<> AdvertisementDetailScreen::load() {
  // Without an AppState or without a client, fetch() gets a null pointer and fails with "Not
  // signed in." The exception travels in the task to the loader, which error() asks.
  QCoro::Task<Loaded> request = fetch(state_ ? state_->api() : nullptr, campaignId_);
  // Handed over separately from the request, because it needs a complete Loaded and so has nothing
  // to show after a failure.
  std::function<void(Loaded)> show = [this](Loaded loaded) { showLoaded(std::move(loaded)); };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}
