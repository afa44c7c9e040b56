/*
 * Runs the load and vehicle boards as one screen over a shared application state. State changes
 * fill two models, each read through a filtering proxy, and updateColumns() hands the board
 * columns a fresh set of figures. A filter edit narrows the rows already held at once and, after a
 * short wait, sends both boards' queries to the server, whose answer returns as another state
 * change. Work that must not run inside a signal or a constructor is put off with zero timers, and
 * coroutines check guarded pointers after each wait, because the screen can be destroyed
 * meanwhile. The state may be null; the boards then show only view values.
 */
#include "features/exchange/exchange_screen.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/exchange/board_column.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_parts.h"
#include "features/exchange/board_post_model.h"
#include "features/exchange/post_card.h"
#include "features/exchange/post_card_view.h"
#include "features/exchange/saved_load_filters.h"
#include "l10n/app_localizations.h"
#include "shared/adaptive_ios_glass_icon_button.h"
#include "shared/app_canvas.h"
#include "shared/await_dialog.h"
#include "shared/collapsing_mobile_header.h"
#include "shared/content_scroll_area.h"
#include "shared/expanding_search_action.h"
#include "shared/icons.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// A scroll area whose preferred size is that of its content. QScrollArea's own hint is capped at a
// small size based on the font, which would keep the sheet short even when a tall post has room.
class FittingScroll : public QScrollArea {
 public:
  QSize sizeHint() const override {
    const QSize inner = widget() ? widget()->sizeHint() : QSize();
    return QSize(inner.width(), inner.height() + 2 * frameWidth());
  }
};

// The step's key of a filter being saved: one at a time.
const QString kNewFilter = QStringLiteral("new");

}  // namespace

// One set of waits for the whole process. The reference is writable and the values are read at
// each use, so a change reaches screens that already exist.
ExchangeScreen::Timings &ExchangeScreen::timings() {
  static Timings timings;
  return timings;
}

ExchangeScreen::ExchangeScreen(Options options, QWidget *parent)
    : QWidget(parent),
      options_(std::move(options)),
      loadsModel_(new BoardPostModel(BoardKind::loads, this)),
      vehiclesModel_(new BoardPostModel(BoardKind::vehicles, this)),
      loadsShown_(new BoardFilterProxy(loadsModel_, this)),
      vehiclesShown_(new BoardFilterProxy(vehiclesModel_, this)),
      banner_(new BoardUpdateBanner(this)) {
  setObjectName(QStringLiteral("exchangeScreen"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  banner_->hide();
  connect(banner_, &QAbstractButton::clicked, this, &ExchangeScreen::refreshPendingExchangeBoard);
  debounce_.setSingleShot(true);
  connect(&debounce_, &QTimer::timeout, this, &ExchangeScreen::sendBoardQuery);
  // Kept in a QPointer and possibly null, so code that reads it checks it first.
  state_ = AppState::of(this);
  if (state_) connect(state_, &AppState::changed, this, &ExchangeScreen::stateChanged);
  // A failed change loads the filters again with the full refresh that holds them: the server
  // may have deleted after all. While a filter's delete is out the "Saved" menu no longer offers it.
  QPointer<ExchangeScreen> self(this);
  // Must exist before rebuild() below, since updateColumns() asks it which filters are busy. Both
  // callbacks hold guarded pointers, not `this`.
  filterChanges_ = new RecordActions(record_kind::kSavedLoadFilter,
                                     {[state = state_] { return refreshAllOf(state); },
                                      [self](const QString &text) {
                                        if (self) MessageBar::show(self, text);
                                      }},
                                     this);
  connect(filterChanges_, &RecordActions::busyChanged, this, &ExchangeScreen::updateColumns);
  // A new window size or text size may call for the other layout.
  AppCanvas::follow(this, [this] {
    // The layout comes first, so that columns it has just built also get the figures for the new
    // width.
    ensureLayout();
    updateColumns();
  });
  // The proxies get their criteria before rebuild() fills the models, so no unfiltered rows pass
  // through.
  applyCriteria();
  rebuild();
  ensureLayout();
  // After the first frame, like every later change of the counter.
  scheduleDeepLink();
}

ExchangeScreen::~ExchangeScreen() { debounce_.stop(); }

// Only a changed nonce opens a post. The same post with a new nonce opens again, while other ids
// under the old nonce do not. The comparison has to come before the move overwrites options_.
void ExchangeScreen::setOptions(Options options) {
  const bool newRequest = options.targetNonce != options_.targetNonce;
  options_ = std::move(options);
  if (newRequest) scheduleDeepLink();
}

double ExchangeScreen::windowWidth() const { return MediaData::of(this).size.width(); }

// The 32 are the margins at both sides and the 16 the gap before the chat pane. With 1600 of its
// own width and a scroll bar of 16, the content is capped at 1480, which leaves 1464 for the board
// alone and 1464 - 446 = 1018 beside the pane.
double ExchangeScreen::wideBoardWidth(bool docked) const {
  // Until the screen has been given its place, the canvas is the nearest guess.
  const double own = testAttribute(Qt::WA_Resized) ? width() : windowWidth();
  const double content = std::min(own - 32, double(kMaxContentWidth));
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return content - bar - (docked ? kChatPaneWidth + 16 : 0);
}

// The window's width alone is not enough: a larger text size raises the width a card needs, so a
// window of 1500 or more can still be refused.
bool ExchangeScreen::canDock() const {
  return windowWidth() >= kDockFrom && wideBoardWidth(true) >= PostCardStyle::routeCardWidthFor(this);
}

// isHidden() tells whether the pane itself was hidden, so the answer does not depend on the screen
// being on show, as isVisible() would.
bool ExchangeScreen::isChatPaneShown() const { return chatPane_ && !chatPane_->isHidden(); }

BoardFilterProxy *ExchangeScreen::shownPosts(Mode mode) const {
  return mode == Mode::loads ? loadsShown_ : vehiclesShown_;
}

// The wide layout has a single column, so asking for the board it does not show gives null. The
// narrow one has a page for each board.
BoardColumn *ExchangeScreen::column(Mode mode) const {
  if (wideColumn_) return wideColumn_->mode() == mode ? wideColumn_ : nullptr;
  return pages_[mode == Mode::loads ? 0 : 1];
}

QLineEdit *ExchangeScreen::searchField() const {
  if (wideColumn_) return wideColumn_->searchField();
  return searchAction_ ? searchAction_->field() : nullptr;
}

// ---- State.

void ExchangeScreen::rebuild() {
  handleBoardUpdateSignal();
  if (state_) {
    loadsModel_->setLoads(state_->exchange().loads());
    vehiclesModel_->setVehicles(state_->exchange().vehicles());
  }
  updateColumns();
}

// A board change does the full rebuild, which also reads the chat count again, so the chat test
// below is needed only when the boards are untouched.
void ExchangeScreen::stateChanged(const StateChanges &changes) {
  if (changes.touches(StateArea::Boards)) {
    rebuild();
    return;
  }
  // Of the chats, the board shows only how many there are.
  if (changes.touches(StateArea::ChatList) && state_->chats().list().size() != shownChats_) updateColumns();
}

// Builds one complete snapshot and gives it to whichever columns exist. View values are filled
// even without a state. Call it after changing any value read here, or the columns keep the old
// one.
void ExchangeScreen::updateColumns() {
  ++columnUpdates_;
  BoardColumn::Figures figures;
  if (state_) {
    figures.boardLoaded = state_->exchange().boardLoaded();
    figures.loadsTotal = state_->exchange().loadsTotal();
    figures.vehiclesTotal = state_->exchange().vehiclesTotal();
    for (const FreightLoad &load : state_->exchange().loads())
      if (load.urgent) ++figures.urgentLoads;
    figures.chats = state_->chats().list().size();
    shownChats_ = figures.chats;
    figures.loadsLoading = state_->exchange().loadingMoreLoads();
    figures.vehiclesLoading = state_->exchange().loadingMoreVehicles();
    // On page 1 of 3 there is more to load; on page 3 of 3 there is not.
    figures.loadsHaveMore = state_->exchange().loadsPage() < state_->exchange().loadsLastPage();
    figures.vehiclesHaveMore = state_->exchange().vehiclesPage() < state_->exchange().vehiclesLastPage();
    for (const SavedLoadFilter &filter : state_->exchange().savedLoadFilters())
      if (!filterChanges_->isBusy(QString::number(filter.id))) figures.savedFilters.append(filter);
    if (!state_->exchange().bannerAds().isEmpty()) figures.banner = state_->exchange().bannerAds().first();
  }
  figures.filterValues = filters_;
  figures.filtersVisible = filtersVisible_;
  figures.statsVisible = statsVisible_;
  figures.windowWidth = windowWidth();
  for (BoardColumn *c : {wideColumn_, pages_[0], pages_[1]})
    if (c) c->setFigures(figures);
}

// Reacts once to each new value of the update counter. A reader within 96 of the top gets the new
// board straight away; one further down gets the banner instead, so the rows being read do not
// move.
void ExchangeScreen::handleBoardUpdateSignal() {
  if (!state_ || !state_->exchange().boardHasUpdates() ||
      state_->exchange().boardUpdateCount() == lastBoardUpdateCount_)
    return;
  // Remembered before the timer runs, so further state changes with the same count schedule
  // nothing more.
  lastBoardUpdateCount_ = state_->exchange().boardUpdateCount();
  const bool nearTop = scrollOffset(mode_) <= kNearTop;
  // Runs after the current state change has been handled, and is dropped if the screen is
  // destroyed first. The scroll place is the one read above, not the one at the time of running.
  QTimer::singleShot(0, this, [this, nearTop] {
    if (nearTop) {
      refreshPendingExchangeBoard();
    } else {
      updatePending_ = true;
      updateBannerVisibility();
    }
  });
}

// Reached from the banner, from scrolling back to the top and from an update seen near the top.
// The flag is cleared before the query, so scrolling on near the top does not send it again.
void ExchangeScreen::refreshPendingExchangeBoard() {
  if (updatePending_) {
    updatePending_ = false;
    updateBannerVisibility();
  }
  sendBoardQuery();
}

// Reads the filters at the moment of sending, so a delayed call carries the latest values. Both
// boards are asked together, whichever is shown.
void ExchangeScreen::sendBoardQuery() {
  if (!state_) return;
  // Not awaited: the state drops an answer that a newer query overtook, and a failure only
  // goes to the log while the board keeps what it shows.
  runDetached(state_->exchange().refreshExchangeBoard(currentLoadQuery(), currentVehicleQuery()),
              QStringLiteral("refresh the exchange board"));
}

void ExchangeScreen::applyCriteria() {
  loadsShown_->setCriteria(BoardCriteria::from(filters_, BoardKind::loads));
  vehiclesShown_->setCriteria(BoardCriteria::from(filters_, BoardKind::vehicles));
}

// The common end of every filter change. The proxies narrow the present rows at once, and each
// call restarts the single-shot timer: edits at 0, 100 and 200 ms send one query at 520 ms. A
// waiting board update is dropped because that query fetches the board anyway.
void ExchangeScreen::refreshFilters() {
  if (updatePending_) {
    updatePending_ = false;
    updateBannerVisibility();
  }
  applyCriteria();
  updateColumns();
  debounce_.start(timings().debounce);
}

void ExchangeScreen::searchEdited(const QString &text) {
  filters_.search = text;
  // Both layouts' fields show the one search text.
  if (wideColumn_) {
    // Blocks the field's change signal, which could otherwise lead back into this method.
    const QSignalBlocker block(wideColumn_->searchField());
    wideColumn_->setSearchText(text);
  }
  // A field that already has the text is left alone, as setText() would move the cursor to the end
  // while the user types.
  if (searchAction_ && searchAction_->field()->text() != text) {
    const QSignalBlocker block(searchAction_->field());
    searchAction_->field()->setText(text);
  }
  refreshFilters();
}

void ExchangeScreen::setFilterText(TextFilter field, const QString &text) {
  switch (field) {
    case TextFilter::search:
      // Returns early because searchEdited() calls refreshFilters() itself.
      searchEdited(text);
      return;
    case TextFilter::origin:
      filters_.origin = text;
      break;
    case TextFilter::destination:
      filters_.destination = text;
      break;
    case TextFilter::date:
      filters_.date = text;
      break;
    case TextFilter::maxWeight:
      filters_.maxWeight = text;
      break;
    case TextFilter::minRate:
      filters_.minRate = text;
      break;
    case TextFilter::minCapacity:
      filters_.minCapacity = text;
      break;
  }
  refreshFilters();
}

void ExchangeScreen::setEquipment(std::optional<QString> value) {
  filters_.equipment = value.value_or(QString());
  refreshFilters();
}

// No value means the default order, "newest", whereas the equipment filter falls back to an empty
// text.
void ExchangeScreen::setSort(std::optional<QString> value) {
  filters_.sortKey = value.value_or(QStringLiteral("newest"));
  refreshFilters();
}

void ExchangeScreen::setUrgentOnly(std::optional<bool> value) {
  filters_.urgentOnly = value.value_or(false);
  refreshFilters();
}

// ---- Saved load filters.

QCoro::Task<> ExchangeScreen::saveLoadFilter() {
  // The name dialog is part of the step, so the key stays busy from the question until the save
  // has ended. The key "new" cannot equal a saved filter's key, which is its number as text.
  std::function<QCoro::Task<>()> change = [this] { return saveLoadFilterNow(); };
  QCoro::Task<bool> running = filterChanges_->run(kNewFilter, std::move(change));
  co_await std::move(running);
}

// Filters are read before the dialog opens, so what is saved is what was set at that time, even if
// the board's filters change while it is open. With nothing set, no dialog appears.
QCoro::Task<> ExchangeScreen::saveLoadFilterNow() {
  const QJsonObject filters = currentLoadFilters(filters_);
  if (filters.isEmpty()) co_return;
  QPointer<ExchangeScreen> self(this);
  auto *dialog = new SaveLoadFilterDialog(defaultFilterName(filters), this);
  auto read = [](const SaveLoadFilterDialog *d) { return d->choice(); };
  QCoro::Task<std::optional<SaveLoadFilterDialog::Result>> asking = awaitDialog(dialog, read);
  const std::optional<SaveLoadFilterDialog::Result> choice = co_await std::move(asking);
  if (!self || !choice || !state_) co_return;
  // A local guarded copy, so the save does not go through a member of a screen that may be gone.
  QPointer<AppState> state = state_;
  std::optional<QString> failure;
  try {
    QCoro::Task<> save = state->exchange().saveLoadFilter(filters, choice->name, choice->pushEnabled);
    co_await std::move(save);
  } catch (...) {
    // The failure ends here as a message, so run() sees the step finish normally. A failed delete
    // is not caught in its step and goes out to run().
    failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  MessageBar::show(this, failure.value_or(QStringLiteral("Saved load filter created.")), timings().savedFilterMessage);
}

void ExchangeScreen::applySavedLoadFilter(const SavedLoadFilter &filter) {
  filters_ = appliedLoadFilter(filters_, filter.filters);
  setModeValue(Mode::loads, /*movePager=*/false);
  refreshFilters();
}

// Takes the filter by value, because the coroutine can outlast the caller's list entry.
QCoro::Task<> ExchangeScreen::deleteSavedLoadFilter(SavedLoadFilter filter) {
  QPointer<ExchangeScreen> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // The captures live in the lambda object and not in the coroutine's frame, so the function given
  // to run() must stay alive until its task ends.
  std::function<QCoro::Task<>()> change = [self, state, filter]() -> QCoro::Task<> {
    if (!state) co_return;
    QCoro::Task<> remove = state->exchange().deleteSavedLoadFilter(filter.id);
    co_await std::move(remove);
    if (self) MessageBar::show(self, filter.name + QStringLiteral(" deleted."));
  };
  // The id as text, for example "42", is the same key updateColumns() tests to leave the filter
  // out of the figures.
  QCoro::Task<bool> running = filterChanges_->run(QString::number(filter.id), std::move(change));
  co_await std::move(running);
}

// ---- Board switching, panels and the chat pane.

void ExchangeScreen::setModeValue(Mode mode) { setModeValue(mode, true); }

void ExchangeScreen::setModeValue(Mode mode, bool movePager) {
  if (mode != mode_) {
    mode_ = mode;
    if (wideColumn_) {
      wideColumn_->setMode(mode);
      // Put off so the column can lay out the other board's rows first; the scroll bar would cut
      // the value to its old maximum. The mode is read when the timer runs, so after two quick
      // switches the last board's place counts. With the column as context, the call is dropped if
      // the column is destroyed.
      QTimer::singleShot(0, wideColumn_, [this, board = wideColumn_] {
        board->scrollArea()->verticalScrollBar()->setValue(int(scrollOffset(board->mode())));
      });
    }
    retranslate();
  }
  // Outside the mode test on purpose: choosing the current board again still brings a half-moved
  // pager back to its page.
  if (!wide_ && pagerView_ && movePager) {
    pagerPage_ = mode == Mode::loads ? 0 : 1;
    pagerMove_->stop();
    pagerMove_->setDuration(int(timings().pager.count()));
    // Starts from the present offset, so a move that is interrupted does not jump. At a width of
    // 400, going to vehicles from offset 150 runs from 150 to 400.
    pagerMove_->setStartValue(pagerOffset_);
    pagerMove_->setEndValue(pagerPage_ * double(pagerView_->width()));
    pagerMove_->start();
  }
}

void ExchangeScreen::toggleFilters() {
  filtersVisible_ = !filtersVisible_;
  updateColumns();
}

void ExchangeScreen::toggleStats() {
  statsVisible_ = !statsVisible_;
  updateColumns();
}

// Where the pane cannot be docked, the shell is asked to open the chats instead, and chatPaneOpen_
// keeps its value.
void ExchangeScreen::openChatPanel() {
  if (canDock()) {
    chatPaneOpen_ = true;
    ensureLayout();
  } else if (options_.onOpenChats) {
    options_.onOpenChats();
  }
}

void ExchangeScreen::closeChatPanel() {
  chatPaneOpen_ = false;
  ensureLayout();
}

void ExchangeScreen::toggleMobileSearch() {
  if (mobileSearchOpen_) {
    closeMobileSearch();
    return;
  }
  mobileSearchOpen_ = true;
  // Testing header_ alone covers searchAction_ too, so the two must be created and cleared
  // together.
  if (header_) {
    header_->setSearchActive(true);
    searchAction_->setExpanded(true);
  }
  placeOverlays();
  // The field gets the focus on the next turn of the event loop. By then the search may be closed
  // or the layout replaced, hence the second test.
  QTimer::singleShot(0, this, [this] {
    if (searchAction_ && mobileSearchOpen_) searchAction_->field()->setFocus(Qt::OtherFocusReason);
  });
}

void ExchangeScreen::closeMobileSearch() {
  mobileSearchOpen_ = false;
  if (header_) {
    header_->setSearchActive(false);
    searchAction_->setExpanded(false);
    searchAction_->field()->clearFocus();
  }
  placeOverlays();
  // Closing the search also drops its text. Without a narrow layout's field to clear, the text is
  // emptied through searchEdited() directly.
  if (!filters_.search.isEmpty()) {
    if (searchAction_)
      searchAction_->field()->clear();
    else
      searchEdited(QString());
  }
}

// ---- Scrolling and paging.

void ExchangeScreen::onScrolled(Mode board, int position, int maximum) {
  (board == Mode::loads ? loadsScrollOffset_ : vehiclesScrollOffset_) = position;
  // Returning to the top stands for a click on the banner. The rest is skipped, since the board is
  // about to be fetched again.
  if (updatePending_ && position <= kNearTop) {
    refreshPendingExchangeBoard();
    return;
  }
  // With a maximum of 3000, position 2300 leaves exactly 700 and loads nothing, while 2301 leaves
  // 699 and asks for the next page. A position past the maximum counts as 0 left.
  if (std::max(0, maximum - position) < kLoadMoreWithin) loadMore(board);
  if (!wide_ && header_) {
    const bool compact = position > 34;
    if (compact != compactTitle_) {
      compactTitle_ = compact;
      header_->setCollapsed(compact);
    }
  }
}

void ExchangeScreen::loadMore(Mode board) {
  if (!state_) return;
  // The state ignores the call while a page loads or when no page is left.
  if (board == Mode::loads)
    runDetached(state_->exchange().loadMoreExchangeLoads(), QStringLiteral("load more loads"));
  else
    runDetached(state_->exchange().loadMoreExchangeVehicles(), QStringLiteral("load more vehicles"));
}

// ---- The deep-linked post.

void ExchangeScreen::scheduleDeepLink() {
  // Lets the constructor or setOptions() finish first, because opening a post calls back into the
  // shell. The ids are read when the timer runs.
  QTimer::singleShot(0, this,
                     [this] { runDetached(openDeepLinkedExchangePost(), QStringLiteral("open the shared post")); });
}

QCoro::Task<> ExchangeScreen::openDeepLinkedExchangePost() {
  // Copied before onClearTarget() is called, since the shell may answer it with new options that
  // no longer hold them.
  const std::optional<qint64> loadId = options_.sharedLoadId;
  const std::optional<qint64> vehicleId = options_.sharedVehicleId;
  if (!loadId && !vehicleId) co_return;
  QPointer<ExchangeScreen> self(this);
  if (options_.onClearTarget) options_.onClearTarget();
  // The callback is the shell's own code and could have destroyed the screen.
  if (!self) co_return;
  // Recorded before loading, so a post that turns out to be unavailable is listed as well.
  opened_.append(OpenedPost{!loadId.has_value(), loadId ? *loadId : *vehicleId});
  QPointer<AppState> state = state_;
  if (!state) co_return;
  std::optional<FreightLoad> load;
  std::optional<VehiclePost> vehicle;
  bool failed = false;
  try {
    // A vehicle named beside a load is ignored.
    if (loadId) {
      setModeValue(Mode::loads);
      load = co_await state->exchange().ensureExchangeLoad(*loadId);
    } else {
      setModeValue(Mode::vehicles);
      vehicle = co_await state->exchange().ensureExchangeVehicle(*vehicleId);
    }
  } catch (...) {
    // Any failure to load gives the same message below, whatever its cause.
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    MessageBar::show(this, QStringLiteral("This shared post is no longer available."), timings().sharedPostMessage);
    co_return;
  }
  co_await showSharedSheet(load, vehicle);
}

// One of the two must hold a value: without a load, the vehicle is read unchecked. A load wins if
// both are given. The task ends only when the sheet is dismissed.
QCoro::Task<> ExchangeScreen::showSharedSheet(std::optional<FreightLoad> load, std::optional<VehiclePost> vehicle) {
  const QString heading = load ? QStringLiteral("Shared load") : QStringLiteral("Shared vehicle");
  auto *sheet = new ModalSheet(this, heading);
  sheet->setObjectName(QStringLiteral("sharedPostSheet"));
  sheet->setMaxHeightFraction(kSheetHeightFraction);
  auto *inner = new QWidget;
  auto *column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto *title = plainLabel(heading);
  title->setObjectName(QStringLiteral("sharedPostTitle"));
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->addWidget(title);
  // A contact from the sheet closes it; the board's chat pane stays as it is.
  QPointer<ModalSheet> closing(sheet);
  // Guarded, because a card may call it when the sheet is already gone.
  const auto close = [closing] {
    if (closing) closing->dismiss();
  };
  column->addWidget(load ? new PostCardView(*load, close) : new PostCardView(*vehicle, close));
  auto *scroll = new FittingScroll;
  scrollOnlyToControls(scroll);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(inner);
  // Has to follow setWidget(), which turns the content's background filling on; set earlier, it
  // would be undone and the sheet's own background covered.
  inner->setAutoFillBackground(false);
  sheet->addContent(scroll);
  co_await qCoro(sheet, &ModalSheet::dismissed);
}
