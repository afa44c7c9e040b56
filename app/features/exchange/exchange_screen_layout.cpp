// The exchange screen's layouts: the wide one with the filter, board and statistics columns side
// by side, the narrow one with a collapsing header, the mode bar and a pager between the two
// boards, and the overlays and events that keep them in place.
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
#include "shared/collapsing_mobile_header.h"
#include "shared/expanding_search_action.h"
#include "shared/icons.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "shared/plain_text.h"
#include "shared/swipe_page_view.h"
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
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// The bar has 2 pixels of margin above and below its entries, so buildNarrow gives each entry a
// height of 42 - 4 = 38.
constexpr int kModeBarHeight = 42;

// The narrow header's create button: a filled round button with a plus.
class RoundAddButton : public QAbstractButton {
 public:
  RoundAddButton() {
    setObjectName(QStringLiteral("mobileCreateButton"));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Held down, the disc takes a 0.12 mix of the plus's own colour. The theme is read at each
    // paint, so a repaint is enough after a theme change.
    painter.setBrush(isDown() ? blend(theme.scheme.primary, theme.scheme.onPrimary, 0.12) : theme.scheme.primary);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.drawPixmap((width() - 18) / 2, (height() - 18) / 2,
                       tintedIcon(QStringLiteral("add"), 18, theme.scheme.onPrimary, devicePixelRatioF()));
  }
};

// The narrow layout's board switch: a pill holding the two entries.
class ModeBar : public QWidget {
 public:
  ModeBar() { setObjectName(QStringLiteral("mobileModeBar")); }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.border, 1));
    painter.setBrush(theme.scheme.surfaceContainerHigh);
    // The half-pixel inset centres the one-pixel outline on whole pixels, and a radius of half the
    // height makes the ends round.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
  }
};

// A scroll area as tall as its content, so that the sheet can cap it.
}  // namespace

// ---- Layout.

void ExchangeScreen::ensureLayout() {
  // The wide layout needs both a wide window and a board column that holds a route card at the
  // current text size. Larger text can therefore bring the narrow layout to a window that is wider
  // than kWideFrom.
  wide_ = windowWidth() >= kWideFrom && wideBoardWidth(false) >= PostCardStyle::routeCardWidthFor(this);
  // Widgets are rebuilt only when the choice changes. The builders leave translated texts and
  // column states unset, so retranslate and updateColumns have to follow them.
  if (builtWide_ != wide_) {
    clearLayout();
    if (wide_)
      buildWide();
    else
      buildNarrow();
    builtWide_ = wide_;
    retranslate();
    updateColumns();
  }
  // These two run on every pass, rebuilt or not, because the pane's docking and the overlays'
  // places are worked out afresh from the present size.
  syncChatPane();
  placeOverlays();
}

// Brings the docked pane in line with canDock() and chatPaneOpen_: it makes the chat screen when
// the pane appears and disposes of it when the pane goes. Only buildWide makes a pane, so in the
// narrow layout this does nothing.
void ExchangeScreen::syncChatPane() {
  if (!chatPane_) return;
  const bool shown = canDock() && chatPaneOpen_;
  // A screen made for a pane of an earlier layout went with that pane.
  QWidget *screen = chatScreen_ && chatScreen_->parent() == chatPane_ ? chatScreen_.data() : nullptr;
  // Without a makeChatPane option the pane is still shown, only empty.
  if (shown && !screen && options_.makeChatPane) {
    chatScreen_ = options_.makeChatPane([this] { closeChatPanel(); }, chatPane_);
    chatPane_->layout()->addWidget(chatScreen_);
  } else if (!shown && screen) {
    // The pane's screen goes with the pane, and its search, marks and Escape with it. Later:
    // the close button that asked for this is still on the stack.
    screen->hide();
    // Leaving the pane at once makes the parent test above fail on the next call, so a pane
    // reopened before the deferred deletion runs gets a new screen instead of the dying one.
    screen->setParent(nullptr);
    screen->deleteLater();
  }
  chatPane_->setVisible(shown);
}

// Takes down whichever layout is up. Deletion is deferred because a switch can start inside an
// event of the widgets being removed, so they are hidden at once. The pointers are then nulled,
// since the other methods tell from them which layout exists.
void ExchangeScreen::clearLayout() {
  if (frame_) {
    layout()->removeWidget(frame_);
    frame_->hide();
    frame_->deleteLater();
  }
  // The header and the mode bar are children of the screen, not of the frame, so deleting the
  // frame would leave them behind.
  for (QWidget *overlay : {static_cast<QWidget *>(header_), modeBar_}) {
    if (!overlay) continue;
    overlay->hide();
    overlay->deleteLater();
  }
  // The animation belongs to the screen and is kept for the next narrow layout. It is only
  // stopped, so that it does not go on moving a pager that is gone.
  if (pagerMove_) pagerMove_->stop();
  frame_ = nullptr;
  topTitle_ = nullptr;
  chatsButton_ = nullptr;
  chatPane_ = nullptr;
  wideColumn_ = nullptr;
  pagerView_ = nullptr;
  pages_[0] = pages_[1] = nullptr;
  header_ = nullptr;
  searchAction_ = nullptr;
  createButton_ = nullptr;
  modeBar_ = nullptr;
  modeBarItems_[0] = modeBarItems_[1] = nullptr;
}

// One set of callbacks serves the wide column and both narrow pages. They capture the screen, so
// they must not be called after it is destroyed.
BoardColumn::Actions ExchangeScreen::columnActions() {
  BoardColumn::Actions actions;
  actions.setMode = [this](Mode mode) { setModeValue(mode); };
  actions.toggleFilters = [this] { toggleFilters(); };
  actions.toggleStats = [this] { toggleStats(); };
  actions.loadMore = [this](Mode board) { loadMore(board); };
  actions.searchEdited = [this](const QString &text) { searchEdited(text); };
  actions.scrolled = [this](Mode board, int position, int maximum) { onScrolled(board, position, maximum); };
  actions.onContacted = [this] { openChatPanel(); };
  BoardFilters::Actions &filters = actions.filters;
  filters.setText = [this](BoardTextField field, const QString &text) {
    // The field's number is the index here, so the table has to keep BoardTextField's order: a
    // field numbered 3 sets maxWeight. A field added to the enum needs its entry at the same
    // place.
    static constexpr TextFilter kFields[] = {TextFilter::origin,    TextFilter::destination, TextFilter::date,
                                             TextFilter::maxWeight, TextFilter::minRate,     TextFilter::minCapacity};
    setFilterText(kFields[int(field)], text);
  };
  filters.setEquipment = [this](std::optional<QString> value) { setEquipment(std::move(value)); };
  filters.setSort = [this](std::optional<QString> value) { setSort(std::move(value)); };
  filters.setUrgentOnly = [this](std::optional<bool> value) { setUrgentOnly(value); };
  // Saving and deleting return tasks that a plain callback cannot await, so they are handed to
  // runDetached with a name for the work.
  filters.saveLoadFilter = [this] { runDetached(saveLoadFilter(), QStringLiteral("save the load filter")); };
  filters.applySavedLoadFilter = [this](const SavedLoadFilter &filter) { applySavedLoadFilter(filter); };
  filters.deleteSavedLoadFilter = [this](const SavedLoadFilter &filter) {
    runDetached(deleteSavedLoadFilter(filter), QStringLiteral("delete the saved load filter"));
  };
  return actions;
}

// Builds a top bar over a row of the board column and the chat pane, inside a content widget of
// limited width. A single BoardColumn shows the current mode here, where the narrow layout has one
// for each board.
void ExchangeScreen::buildWide() {
  frame_ = new QWidget(this);
  frame_->setObjectName(QStringLiteral("wideBoardFrame"));
  auto *outer = new QHBoxLayout(frame_);
  outer->setContentsMargins(16, 16, 16, 0);
  auto *content = new QWidget;
  content->setMaximumWidth(kMaxContentWidth);
  outer->addWidget(content, 1);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *topBar = new QHBoxLayout;
  topTitle_ = plainLabel();
  topTitle_->setObjectName(QStringLiteral("exchangeTitle"));
  applyTextStyle(topTitle_, &AppTypography::largeTitle);
  chatsButton_ = new QPushButton;
  chatsButton_->setObjectName(QStringLiteral("chatsButton"));
  chatsButton_->setIcon(themedIcon(QStringLiteral("chat_bubble_outline"), 18, icon_colour::primary));
  connect(chatsButton_, &QPushButton::clicked, this, &ExchangeScreen::openChatPanel);
  topBar->addWidget(topTitle_, 1);
  topBar->addWidget(chatsButton_, 0, Qt::AlignVCenter);
  column->addLayout(topBar);

  auto *row = new QHBoxLayout;
  row->setSpacing(16);
  wideColumn_ = new BoardColumn(mode_, std::nullopt, loadsShown_, vehiclesShown_, columnActions(), content);
  // The query is kept in filters_, so it outlives the layout in which it was typed.
  wideColumn_->setSearchText(filters_.search);
  connect(wideColumn_->searchField(), &QLineEdit::cursorPositionChanged, this, [this] { refreshFilters(); });
  row->addWidget(wideColumn_, 1);
  // The docked chat pane: the chat screen in its one-column form; its close hides the pane and
  // leaves the conversation open. The screen lives only while the pane shows (syncChatPane).
  auto *pane = new QFrame(content);
  pane->setObjectName(QStringLiteral("chatPane"));
  pane->setFixedWidth(kChatPaneWidth);
  auto *paneColumn = new QVBoxLayout(pane);
  paneColumn->setContentsMargins(0, 0, 0, 0);
  // The pane starts hidden and without a screen. ensureLayout calls syncChatPane after building,
  // which decides whether it shows.
  pane->hide();
  chatPane_ = pane;
  row->addWidget(pane);
  column->addLayout(row, 1);
  layout()->addWidget(frame_);
  frame_->show();
  // The board switched while the other layout was shown keeps its place here too.
  QTimer::singleShot(0, wideColumn_, [this, board = wideColumn_] {
    // The wait for the event loop lets the content be laid out first, as a scroll bar clamps a
    // value to its present maximum. The column is the timer's context, so the call is dropped if
    // the column is deleted before then.
    board->scrollArea()->verticalScrollBar()->setValue(int(scrollOffset(board->mode())));
  });
}

// Builds the two boards as pages side by side in a pager, then lays the header and the mode bar
// over them. Page 0 is loads and page 1 vehicles throughout.
void ExchangeScreen::buildNarrow() {
  frame_ = new QWidget(this);
  frame_->setObjectName(QStringLiteral("narrowBoardFrame"));
  auto *outer = new QHBoxLayout(frame_);
  outer->setContentsMargins(16, 0, 16, 0);
  pagerView_ = new QWidget;
  pagerView_->setObjectName(QStringLiteral("boardPager"));
  pagerView_->setMaximumWidth(kMaxContentWidth);
  // The pager has no layout of its own. The pages are placed by hand from the resize events this
  // filter sees, and sideways wheel movement arrives the same way.
  pagerView_->installEventFilter(this);
  outer->addWidget(pagerView_, 1);
  // The pages scroll beneath the header and the mode bar, so their content begins lower by this
  // much. The wide column passes no padding.
  const int topPadding = qRound(CollapsingMobileHeader::scrollContentTopPaddingFor(this) + 22);
  for (int page = 0; page < 2; ++page) {
    const Mode board = page == 0 ? Mode::loads : Mode::vehicles;
    pages_[page] = new BoardColumn(board, topPadding, loadsShown_, vehiclesShown_, columnActions(), pagerView_);
    QScrollBar *bar = pages_[page]->scrollArea()->verticalScrollBar();
    QTimer::singleShot(0, bar, [this, bar, board] { bar->setValue(int(scrollOffset(board))); });
  }
  // The animation survives clearLayout, so it is made and connected once. Connecting it at each
  // build would place the pages several times per step.
  if (!pagerMove_) {
    pagerMove_ = new QVariantAnimation(this);
    pagerMove_->setEasingCurve(QEasingCurve::OutCubic);
    connect(pagerMove_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { placePager(v.toDouble()); });
  }
  // This has to be set before placePager is called below, which takes its offset from it and falls
  // back on it while the pager has no width.
  pagerPage_ = mode_ == Mode::loads ? 0 : 1;
  layout()->addWidget(frame_);
  frame_->show();

  header_ = new CollapsingMobileHeader(this);
  header_->setObjectName(QStringLiteral("mobileHeader"));
  searchAction_ = new ExpandingSearchAction;
  // The text is restored before textChanged is connected, so rebuilding the layout does not count
  // as an edit of the search.
  searchAction_->field()->setText(filters_.search);
  connect(searchAction_, &ExpandingSearchAction::openRequested, this, &ExchangeScreen::toggleMobileSearch);
  connect(searchAction_, &ExpandingSearchAction::closeRequested, this, &ExchangeScreen::closeMobileSearch);
  connect(searchAction_->field(), &QLineEdit::textChanged, this, &ExchangeScreen::searchEdited);
  connect(searchAction_->field(), &QLineEdit::cursorPositionChanged, this, [this] { refreshFilters(); });
  auto *add = new RoundAddButton;
  connect(add, &QAbstractButton::clicked, this, [this] {
    if (options_.onCreatePost) options_.onCreatePost();
  });
  AdaptiveIosGlassIconButton::Options glass;
  glass.symbolName = QStringLiteral("plus");
  glass.accessibilityIdentifier = QStringLiteral("mobile-exchange-create");
  glass.onPressed = [this] {
    if (options_.onCreatePost) options_.onCreatePost();
  };
  glass.prominent = true;
  glass.tint = VemtorTheme::current().scheme.primary;
  // The size and symbol size repeat RoundAddButton's 44 and 18, so the two forms of the button
  // take the same room.
  glass.size = 44;
  glass.symbolSize = 18;
  createButton_ = new AdaptiveIosGlassIconButton(glass, add);
  header_->setLeadingActions({searchAction_});
  header_->setTrailingActions({createButton_});
  header_->show();

  modeBar_ = new ModeBar;
  modeBar_->setParent(this);
  auto *items = new QHBoxLayout(modeBar_);
  items->setContentsMargins(2, 2, 2, 2);
  items->setSpacing(2);
  for (int page = 0; page < 2; ++page) {
    const Mode board = page == 0 ? Mode::loads : Mode::vehicles;
    modeBarItems_[page] = new BoardModeItem(
        page == 0 ? QStringLiteral("check") : QStringLiteral("local_shipping_outlined"), kModeBarHeight - 4, modeBar_);
    modeBarItems_[page]->setObjectName(page == 0 ? QStringLiteral("loadsModeItem")
                                                 : QStringLiteral("vehiclesModeItem"));
    connect(modeBarItems_[page], &QAbstractButton::clicked, this, [this, board] { setModeValue(board); });
    items->addWidget(modeBarItems_[page]);
  }
  modeBar_->show();
  // The pager may not have its final width yet. Its resize event places the pages again once it
  // does.
  placePager(pagerPage_ * double(pagerView_->width()));
}

// Puts the pages at an offset in pixels, each at its distance from the view in page widths. With a
// width of 400 and an offset of 100, page 0 stands at -0.25 and page 1 at 0.75. At zero width the
// division is avoided and the current page number serves instead.
void ExchangeScreen::placePager(double offset) {
  pagerOffset_ = offset;
  if (!pagerView_) return;
  const int w = pagerView_->width();
  for (int page = 0; page < 2; ++page)
    if (pages_[page]) placeSidePage(pages_[page], w > 0 ? page - offset / w : page - pagerPage_, pagerView_->size());
}

// Places what floats over the boards, and has to run again after a change of size, text or search
// state. The raises go from header to mode bar to banner, so the banner ends on top.
void ExchangeScreen::placeOverlays() {
  const double w = windowWidth();
  if (header_) {
    header_->setLeadingWidth(mobileSearchOpen_ ? w - 16 : 56);
    searchAction_->setExpandedWidth(w - 16);
    header_->setGeometry(0, 0, width(), header_->height());
    header_->raise();
  }
  if (modeBar_) {
    const int barWidth = modeBar_->sizeHint().width();
    // The bar keeps 20 pixels from the right edge: a bar of 180 in a screen of 400 starts at 200.
    modeBar_->setGeometry(width() - 20 - barWidth, 66, barWidth, kModeBarHeight);
    modeBar_->setVisible(!mobileSearchOpen_);
    modeBar_->raise();
  }
  updateBannerVisibility();
}

void ExchangeScreen::updateBannerVisibility() {
  // An open search in the narrow layout holds the banner back. updatePending_ stays set, so the
  // banner returns when the search closes.
  const bool shown = updatePending_ && !(!wide_ && mobileSearchOpen_);
  if (shown) {
    const QSize hint = banner_->sizeHint();
    if (wide_) {
      banner_->setGeometry((width() - hint.width()) / 2, 248, hint.width(), hint.height());
    } else {
      // The narrow banner keeps 20 pixels free on both sides. In a width of 360 the room is 320: a
      // hint of 400 is cut to 320 at x 20, and one of 200 is centred at x 80.
      const int room = std::max(0, width() - 40);
      const int bannerWidth = std::min(hint.width(), room);
      banner_->setGeometry(20 + (room - bannerWidth) / 2, 288, bannerWidth, hint.height());
    }
    banner_->raise();
  }
  banner_->setVisible(shown);
}

// Sets the texts of whichever layout exists. It runs after each build as well as on a language or
// style change, and ends with placeOverlays because new texts change the sizes.
void ExchangeScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  if (topTitle_) topTitle_->setText(l10n.exchange());
  if (chatsButton_) chatsButton_->setText(l10n.chats());
  if (header_) {
    const bool loads = mode_ == Mode::loads;
    header_->setTitle(loads ? l10n.loads() : l10n.vehicles());
    searchAction_->setHintText(loads ? l10n.searchLoads() : l10n.searchVehicles());
    searchAction_->setCloseTooltip(l10n.clearSearch());
    // The cast relies on buildNarrow, which makes createButton_ of this type. The tooltip and
    // accessible name go to the plain button inside it.
    auto *add = static_cast<AdaptiveIosGlassIconButton *>(createButton_)->fallback();
    add->setToolTip(l10n.createPost());
    add->setAccessibleName(l10n.createPost());
    modeBarItems_[0]->setText(l10n.loads());
    modeBarItems_[1]->setText(l10n.vehicles());
    modeBarItems_[loads ? 0 : 1]->setChecked(true);
    modeBar_->adjustSize();
  }
  banner_->setAccessibleName(banner_->text());
  placeOverlays();
}

void ExchangeScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The layout is settled first, so that updateColumns works on the columns that stay. It is
  // called here too because a resize without a switch also changes the room for them.
  ensureLayout();
  updateColumns();
}

void ExchangeScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The window may have changed size while this screen was hidden, so the choice of layout is made
  // again.
  ensureLayout();
}

void ExchangeScreen::changeEvent(QEvent *event) {
  // A new text size changes the mode bar's and the overlays' measures.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) retranslate();
  QWidget::changeEvent(event);
}

bool ExchangeScreen::eventFilter(QObject *watched, QEvent *event) {
  // After clearLayout pagerView_ is null, so late events of the old pager awaiting deletion pass
  // through untouched.
  if (watched == pagerView_ && pagerView_) {
    if (event->type() == QEvent::Resize) {
      // A running animation aims at pixels of the old width. It is stopped and the pages snap to
      // the current one: page 1 goes from offset 400 to 500 when the width does.
      if (pagerMove_) pagerMove_->stop();
      placePager(pagerPage_ * double(pagerView_->width()));
    } else if (event->type() == QEvent::Wheel) {
      // A sideways swipe turns the page.
      const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
      // Only movement that is mostly sideways is taken, and it is consumed even before it turns a
      // page. The rest goes on to vertical scrolling.
      if (std::abs(delta.x()) > std::abs(delta.y())) {
        swipe_ += delta.x();
        // Small steps of a touchpad add up: four of -30 reach -120 and turn to vehicles. The sum
        // restarts at zero, so a further turn needs the full distance again.
        if (std::abs(swipe_) >= 120) {
          const Mode board = swipe_ < 0 ? Mode::vehicles : Mode::loads;
          swipe_ = 0;
          setModeValue(board);
        }
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
