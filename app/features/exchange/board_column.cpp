#include "features/exchange/board_column.h"

#include "core/state/app_state.h"
#include "features/exchange/ad_events.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_parts.h"
#include "features/exchange/board_post_model.h"
#include "features/exchange/exchange_banner_ad.h"
#include "features/exchange/post_card_view.h"
#include "l10n/app_localizations.h"
#include "shared/busy_spinner.h"
#include "shared/content_scroll_area.h"
#include "shared/find_shortcut.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "shared/tab_order.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kSearchWidth = 360;

// The narrow form's result summary: the board's icon and its counts on a pill.
class SummaryPill : public QLabel {
 public:
  SummaryPill() {
    showAsPlainText(this);
    setObjectName(QStringLiteral("boardSummary"));
    setIndent(0);
    setContentsMargins(40, 8, 14, 8);
  }
  void setIcon(const QString &icon) {
    icon_ = icon;
    update();
  }

 protected:
  void paintEvent(QPaintEvent *event) override {
    const VemtorTheme &theme = VemtorTheme::current();
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(theme.scheme.secondaryContainer);
      painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
      painter.drawPixmap(14, (height() - 18) / 2,
                         tintedIcon(icon_, 18, theme.scheme.onSecondaryContainer, devicePixelRatioF()));
    }
    QLabel::paintEvent(event);
  }

 private:
  QString icon_;
};

QString boardIcon(BoardKind kind) {
  return kind == BoardKind::loads ? QStringLiteral("inventory") : QStringLiteral("local_shipping_outlined");
}

}  // namespace

BoardColumn::BoardColumn(BoardKind mode, std::optional<int> narrowTopPadding, BoardFilterProxy *loads,
                         BoardFilterProxy *vehicles, Actions actions, QWidget *parent)
    : QWidget(parent),
      mode_(mode),
      narrowTopPadding_(narrowTopPadding),
      loads_(loads),
      vehicles_(vehicles),
      actions_(std::move(actions)),
      filtersToggle_(new QPushButton),
      statsToggle_(new QPushButton),
      filterSlot_(new QWidget),
      stats_(new BoardStatsStrip),
      bannerSlot_(new QWidget),
      scroll_(contentScrollArea()),
      list_(new BoardCardList),
      noMatch_(plainLabel()),
      loading_(new BusySpinner(32)),
      noMatchBox_(new QWidget),
      loadMore_(new BoardLoadMore) {
  setObjectName(isNarrow() ? QStringLiteral("narrowBoard") : QStringLiteral("wideBoard"));
  filtersToggle_->setObjectName(QStringLiteral("filtersToggle"));
  statsToggle_->setObjectName(QStringLiteral("statsToggle"));
  // The filter panel and the sponsored banner fill these slots.
  filterSlot_->setObjectName(QStringLiteral("filterSlot"));
  bannerSlot_->setObjectName(QStringLiteral("bannerSlot"));
  new QVBoxLayout(filterSlot_);
  filterSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  new QVBoxLayout(bannerSlot_);
  bannerSlot_->layout()->setContentsMargins(0, 0, 0, 0);

  list_->setObjectName(QStringLiteral("postList"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  list_->setModel(proxy());
  delegate_ = new BoardCardDelegate(list_, actions_.onContacted);
  list_->setItemDelegate(delegate_);
  for (BoardFilterProxy *p : {loads_, vehicles_}) {
    connect(p, &QAbstractItemModel::modelReset, this, &BoardColumn::refresh);
    connect(p, &QAbstractItemModel::rowsInserted, this, &BoardColumn::refresh);
    connect(p, &QAbstractItemModel::layoutChanged, this, &BoardColumn::refresh);
  }

  noMatch_->setObjectName(QStringLiteral("noMatch"));
  noMatch_->setAlignment(Qt::AlignCenter);
  noMatch_->setWordWrap(true);
  applyTextStyle(noMatch_, &AppTypography::bodyMedium, TextTone::muted);
  auto *noMatchLayout = new QVBoxLayout(noMatchBox_);
  noMatchLayout->setContentsMargins(0, 0, 0, 0);
  noMatchLayout->addWidget(noMatch_, 1, Qt::AlignCenter);
  loading_->setObjectName(QStringLiteral("boardLoading"));
  noMatchLayout->addWidget(loading_, 1, Qt::AlignCenter);

  auto *toggles = new QHBoxLayout;
  toggles->setSpacing(8);
  toggles->addWidget(filtersToggle_);
  toggles->addWidget(statsToggle_);
  toggles->addStretch(1);
  connect(filtersToggle_, &QPushButton::clicked, this, [this] {
    if (actions_.toggleFilters) actions_.toggleFilters();
  });
  connect(statsToggle_, &QPushButton::clicked, this, [this] {
    if (actions_.toggleStats) actions_.toggleStats();
  });
  connect(loadMore_, &BoardLoadMore::loadMore, this, [this] {
    if (actions_.loadMore) actions_.loadMore(mode_);
  });

  scroll_->setObjectName(QStringLiteral("postScroll"));
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto *inner = new QWidget;
  inner->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(inner);
  auto *root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);

  if (isNarrow()) {
    auto *pill = new SummaryPill;
    summary_ = pill;
    applyTextStyle(summary_, &AppTypography::chipLabel);
    column->setContentsMargins(0, *narrowTopPadding_, 0, 104);
    column->setSpacing(12);
    column->addWidget(summary_, 0, Qt::AlignLeft);
    column->addLayout(toggles);
    column->addWidget(filterSlot_);
    column->addWidget(stats_);
    column->addWidget(bannerSlot_);
    column->addWidget(list_);
    noMatchBox_->setFixedHeight(180);
    column->addWidget(noMatchBox_);
    column->addWidget(loadMore_);
    column->addStretch(1);
    root->addWidget(scroll_);
  } else {
    title_ = plainLabel();
    title_->setObjectName(QStringLiteral("boardTitle"));
    applyTextStyle(title_, &AppTypography::screenTitle);
    summary_ = plainLabel();
    summary_->setObjectName(QStringLiteral("shownCount"));
    applyTextStyle(summary_, &AppTypography::bodySmall, TextTone::muted);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title_);
    titles->addWidget(summary_);
    loadsItem_ = new BoardModeItem(boardIcon(BoardKind::loads), 40);
    vehiclesItem_ = new BoardModeItem(boardIcon(BoardKind::vehicles), 40);
    loadsItem_->setObjectName(QStringLiteral("loadsSegment"));
    vehiclesItem_->setObjectName(QStringLiteral("vehiclesSegment"));
    auto *segments = new QWidget;
    segments->setObjectName(QStringLiteral("modeSegments"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(4);
    segmentRow->addWidget(loadsItem_);
    segmentRow->addWidget(vehiclesItem_);
    for (BoardModeItem *item : {loadsItem_, vehiclesItem_}) {
      const BoardKind kind = item == loadsItem_ ? BoardKind::loads : BoardKind::vehicles;
      connect(item, &QAbstractButton::clicked, this, [this, kind] {
        if (actions_.setMode) actions_.setMode(kind);
      });
    }
    search_ = plainField();
    search_->setObjectName(QStringLiteral("boardSearch"));
    search_->setFixedWidth(kSearchWidth);
    focusOnFind(search_);
    connect(search_, &QLineEdit::textEdited, this, [this](const QString &text) {
      if (actions_.searchEdited) actions_.searchEdited(text);
    });
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addLayout(titles, 1);
    header->addWidget(segments, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(search_, 0, Qt::AlignVCenter);

    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list_);
    column->addWidget(loadMore_);
    column->addStretch(1);
    root->setSpacing(12);
    root->addLayout(header);
    root->addLayout(toggles);
    root->addWidget(filterSlot_);
    root->addWidget(stats_);
    root->addWidget(bannerSlot_);
    root->addWidget(scroll_, 1);
    root->addWidget(noMatchBox_, 1);
  }
  scroll_->setWidget(inner);
  // The filter panel comes into its slot above the list later: Tab still reaches it first.
  keepTabsInDrawnOrder(isNarrow() ? column : root);
  // After the column stands in its final place, so the tracker sees every widget around it.
  impressions_ = new AdImpressionTracker(
      list_,
      [this](int row) {
        const QModelIndex source = proxy()->mapToSource(proxy()->index(row, 0));
        const BoardPostModel *posts = proxy()->posts();
        if (posts->kind() == BoardKind::loads) {
          const FreightLoad &load = posts->load(source.row());
          return AdImpressionTracker::Row{load.id, load.activeAdvertisementId};
        }
        const VehiclePost &vehicle = posts->vehicle(source.row());
        return AdImpressionTracker::Row{vehicle.id, vehicle.activeAdvertisementId};
      },
      [this]() -> ApiClient * {
        AppState *state = AppState::of(this);
        return state ? state->api() : nullptr;
      });
  for (BoardFilterProxy *p : {loads_, vehicles_}) {
    connect(p, &QAbstractItemModel::modelReset, impressions_, &AdImpressionTracker::schedule);
    connect(p, &QAbstractItemModel::rowsInserted, impressions_, &AdImpressionTracker::schedule);
    connect(p, &QAbstractItemModel::rowsRemoved, impressions_, &AdImpressionTracker::schedule);
    connect(p, &QAbstractItemModel::layoutChanged, impressions_, &AdImpressionTracker::schedule);
    connect(p, &QAbstractItemModel::dataChanged, impressions_, &AdImpressionTracker::schedule);
  }
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (actions_.scrolled) actions_.scrolled(mode_, value, scroll_->verticalScrollBar()->maximum());
  });
  filterSlot_->hide();
  stats_->hide();
  retranslate();
  restyle();
  refresh();
}

BoardFilterProxy *BoardColumn::proxy() const { return mode_ == BoardKind::loads ? loads_ : vehicles_; }

int BoardColumn::shownCount() const { return proxy()->rowCount(); }

void BoardColumn::setMode(BoardKind mode) {
  if (mode == mode_) return;
  mode_ = mode;
  list_->setModel(proxy());
  // The new delegate starts without the other board's hovered or pressed row.
  BoardCardDelegate *old = delegate_;
  delegate_ = new BoardCardDelegate(list_, actions_.onContacted);
  list_->setItemDelegate(delegate_);
  old->deleteLater();
  // The other board's rows are new rows: each sponsored one in view records again.
  impressions_->reset();
  if (filters_) {
    filters_->deleteLater();
    filters_ = nullptr;
  }
  retranslate();
  refresh();
}

void BoardColumn::setFigures(const Figures &figures) {
  figures_ = figures;
  stats_->setWindow(figures.windowWidth, isNarrow());
  refresh();
}

void BoardColumn::setSearchText(const QString &text) {
  if (search_ && search_->text() != text) search_->setText(text);
}

void BoardColumn::refresh() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const bool loads = mode_ == BoardKind::loads;
  const int shown = shownCount();
  const qint64 total = loads ? figures_.loadsTotal : figures_.vehiclesTotal;
  const bool loaded = figures_.boardLoaded;
  const QString board = loads ? l10n.availableLoads() : l10n.availableVehicles();
  if (isNarrow())
    summary_->setText(loaded ? board + QStringLiteral(" · ") + QString::number(shown) + QLatin1Char('/') +
                                   QString::number(total)
                             : board);
  else
    summary_->setText(loaded ? l10n.shownCount(shown, int(total)) : QString());
  filtersToggle_->setText(figures_.filtersVisible ? QStringLiteral("Hide filters") : QStringLiteral("Show filters"));
  statsToggle_->setText(figures_.statsVisible ? QStringLiteral("Hide stats") : QStringLiteral("Show stats"));
  filtersToggle_->setIcon(themedIcon(figures_.filtersVisible ? QStringLiteral("filter_off") : QStringLiteral("tune"),
                                     18, icon_colour::primary));
  statsToggle_->setIcon(
      themedIcon(figures_.statsVisible ? QStringLiteral("visibility_off") : QStringLiteral("bar_chart"), 18,
                 icon_colour::primary));
  if (figures_.filtersVisible) filterSlot_->show();
  updateFilters();
  updateBanner();
  // Neither the banner's placeholder nor an empty board before the first answer.
  bannerSlot_->setVisible(loaded);
  stats_->setVisible(figures_.statsVisible);
  stats_->setStats({{figures_.loadsTotal, QStringLiteral("Active loads")},
                    {figures_.vehiclesTotal, QStringLiteral("Active vehicles")},
                    {figures_.urgentLoads, QStringLiteral("Urgent loads")},
                    {figures_.chats, QStringLiteral("Private chats")}});
  const bool empty = shown == 0;
  if (isNarrow()) {
    list_->setVisible(!empty);
  } else {
    scroll_->setVisible(!empty);
  }
  noMatchBox_->setVisible(empty);
  noMatch_->setVisible(loaded);
  loading_->setVisible(!loaded);
  loadMore_->setState(loads ? figures_.loadsLoading : figures_.vehiclesLoading,
                      loads ? figures_.loadsHaveMore : figures_.vehiclesHaveMore);
  if (empty) loadMore_->hide();
  fitList();
}

void BoardColumn::updateFilters() {
  if (!figures_.filtersVisible) {
    if (filters_) {
      // Fades out in its slot, which stays open until the panel has gone.
      BoardFilters *leaving = filters_;
      filters_ = nullptr;
      filterSlot_->show();
      fade(leaving, false, [this, leaving] {
        leaving->deleteLater();
        if (!filters_) filterSlot_->hide();
      });
    }
    return;
  }
  if (!filters_) {
    filters_ = new BoardFilters(mode_, actions_.filters, filterSlot_);
    filterSlot_->layout()->addWidget(filters_);
    filters_->show();
    fade(filters_, true, {});
  }
  filters_->setValues(figures_.filterValues, figures_.savedFilters);
}

void BoardColumn::fade(QWidget *panel, bool in, std::function<void()> done) {
  auto *opacity = new QGraphicsOpacityEffect(panel);
  opacity->setOpacity(in ? 0.0 : 1.0);
  panel->setGraphicsEffect(opacity);
  auto *animation = new QPropertyAnimation(opacity, "opacity", panel);
  animation->setDuration(kFilterFadeMs);
  animation->setStartValue(in ? 0.0 : 1.0);
  animation->setEndValue(in ? 1.0 : 0.0);
  connect(animation, &QPropertyAnimation::finished, panel, [panel, in, done = std::move(done)] {
    // A finished fade leaves no effect behind: the panel paints directly again.
    if (in) panel->setGraphicsEffect(nullptr);
    if (done) done();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BoardColumn::updateBanner() {
  if (figures_.banner) {
    if (bannerAd_) {
      bannerAd_->setBanner(*figures_.banner);
    } else {
      if (bannerPlaceholder_) {
        bannerPlaceholder_->hide();
        bannerPlaceholder_->deleteLater();
        bannerPlaceholder_ = nullptr;
      }
      bannerAd_ = new ExchangeBannerAd(*figures_.banner, actions_.onContacted, bannerSlot_);
      bannerSlot_->layout()->addWidget(bannerAd_);
      bannerAd_->show();
      placeBannerInTabOrder();
    }
    return;
  }
  if (bannerAd_) {
    bannerAd_->hide();
    bannerAd_->deleteLater();
    bannerAd_ = nullptr;
  }
  if (!bannerPlaceholder_) {
    bannerPlaceholder_ = new ExchangeBannerPlaceholder(bannerSlot_);
    bannerSlot_->layout()->addWidget(bannerPlaceholder_);
    bannerPlaceholder_->show();
  }
}

void BoardColumn::placeBannerInTabOrder() {
  // Made after the column, the banner's buttons would be the window's last stops of Tab, after
  // every card and "Load more": they go where the banner is drawn, right before the cards.
  QWidget *before = list_->previousInFocusChain();
  while (before != list_ && !(before->focusPolicy() & Qt::TabFocus)) before = before->previousInFocusChain();
  if (before == list_ || bannerAd_->isAncestorOf(before)) return;
  QWidget::setTabOrder(before, bannerAd_->openButton());
  QWidget::setTabOrder(bannerAd_->openButton(), bannerAd_->chatButton());
}

void BoardColumn::fitList() {
  const int height = shownCount() * delegate_->rowHeight();
  if (list_->height() != height || list_->minimumHeight() != height) list_->setFixedHeight(height);
}

void BoardColumn::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const bool loads = mode_ == BoardKind::loads;
  if (title_) title_->setText(loads ? l10n.availableLoads() : l10n.availableVehicles());
  if (loadsItem_) {
    loadsItem_->setText(l10n.loads());
    vehiclesItem_->setText(l10n.vehicles());
    (loads ? loadsItem_ : vehiclesItem_)->setChecked(true);
    loadsItem_->updateGeometry();
    vehiclesItem_->updateGeometry();
  }
  if (search_) {
    search_->setPlaceholderText(loads ? l10n.searchLoads() : l10n.searchVehicles());
    search_->setAccessibleName(search_->placeholderText());
  }
  noMatch_->setText(loads ? l10n.noLoadsMatch() : l10n.noVehiclesMatch());
  list_->setAccessibleName(loads ? l10n.availableLoads() : l10n.availableVehicles());
  if (auto *pill = dynamic_cast<SummaryPill *>(summary_)) pill->setIcon(boardIcon(mode_));
  refresh();
}

void BoardColumn::restyle() {
  delegate_->restyle();
  list_->doItemsLayout();
  refresh();
}

void BoardColumn::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  // The cards' buttons are as wide as their texts in the language of the moment.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
    restyle();
  QWidget::changeEvent(event);
}
