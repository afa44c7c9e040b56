// The exchange section: the live load and vehicle boards, one at a time. The screen keeps only
// view state (the shared filter values, the board shown, the layout flags and the scroll
// places) and reads every board list from the application state. Wide windows show the top
// bar, one board column and, from 1500 wide, the docked chat pane; narrower ones a two-page
// pager under a collapsing header with the search, the board switch and the create button.
// A width whose board column cannot show a card's route at the current text size takes the
// narrower form (no pane, then the pager).
#pragma once

#include "core/net/query_map.h"
#include "core/state/state_changes.h"
#include "features/exchange/board_column.h"
#include "features/exchange/board_query.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class AppState;
class BoardFilterProxy;
class BoardModeItem;
class BoardPostModel;
class BoardUpdateBanner;
class CollapsingMobileHeader;
class ExpandingSearchAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

class RecordActions;

class ExchangeScreen : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int targetNonce = 0;
    std::optional<qint64> sharedLoadId;
    std::optional<qint64> sharedVehicleId;
    std::function<void()> onClearTarget;
    std::function<void()> onOpenChats;
    std::function<void()> onCreatePost;
    // Makes the chats screen of the docked pane, with a close action that calls `onClose`; the
    // shell hands it down, as the chats are another feature. Without it the pane stays empty.
    std::function<QWidget *(std::function<void()> onClose, QWidget *parent)> makeChatPane;
  };
  // A post the board was asked to open.
  struct OpenedPost {
    bool vehicle = false;
    qint64 id = 0;
    bool operator==(const OpenedPost &) const = default;
  };
  using Mode = BoardKind;
  enum class TextFilter { search, origin, destination, date, maxWeight, minRate, minCapacity };

  // The board's waits; tests shorten them.
  struct Timings {
    std::chrono::milliseconds debounce{320};
    std::chrono::milliseconds pager{260};
    std::chrono::milliseconds sharedPostMessage{4000};
    std::chrono::milliseconds savedFilterMessage{4000};
  };
  static Timings &timings();

  static constexpr int kWideFrom = 1080;
  static constexpr int kDockFrom = 1500;
  static constexpr int kChatPaneWidth = 430;
  static constexpr int kMaxContentWidth = 1480;
  static constexpr int kNearTop = 96;
  static constexpr int kLoadMoreWithin = 700;
  static constexpr double kSheetHeightFraction = 0.82;

  explicit ExchangeScreen(Options options, QWidget *parent = nullptr);
  ~ExchangeScreen() override;
  // The shell's rebuild: the same screen with its current options.
  void setOptions(Options options);
  const Options &options() const { return options_; }
  const QList<OpenedPost> &openedPosts() const { return opened_; }

  // View state.
  Mode mode() const { return mode_; }
  bool isWideLayout() const { return wide_; }
  bool isChatPaneShown() const;
  bool isUpdatePending() const { return updatePending_; }
  bool isCompactTitle() const { return compactTitle_; }
  bool isMobileSearchOpen() const { return mobileSearchOpen_; }
  bool filtersVisible() const { return filtersVisible_; }
  bool statsVisible() const { return statsVisible_; }
  const BoardFilterValues &filterValues() const { return filters_; }
  QueryMap currentLoadQuery() const { return loadQueryParams(filters_); }
  QueryMap currentVehicleQuery() const { return vehicleQueryParams(filters_); }
  double scrollOffset(Mode mode) const { return mode == Mode::loads ? loadsScrollOffset_ : vehiclesScrollOffset_; }

  // What the filter panel changes.
  void setFilterText(TextFilter field, const QString &text);
  void setEquipment(std::optional<QString> value);
  void setSort(std::optional<QString> value);
  void setUrgentOnly(std::optional<bool> value);

  // Saved load filters.
  QCoro::Task<> saveLoadFilter();
  void applySavedLoadFilter(const SavedLoadFilter &filter);
  QCoro::Task<> deleteSavedLoadFilter(SavedLoadFilter filter);

  void setModeValue(Mode mode);
  void toggleFilters();
  void toggleStats();
  void openChatPanel();
  void closeChatPanel();
  void toggleMobileSearch();
  void closeMobileSearch();
  void refreshPendingExchangeBoard();

  // Parts, for the shell's later pieces and for tests.
  BoardFilterProxy *shownPosts(Mode mode) const;
  // The column that shows `mode` in the current layout, or null.
  BoardColumn *column(Mode mode) const;
  // The search field of the current layout.
  QLineEdit *searchField() const;
  BoardUpdateBanner *updateBanner() const { return banner_; }
  QWidget *chatPane() const { return chatPane_; }
  QPushButton *chatsButton() const { return chatsButton_; }
  CollapsingMobileHeader *mobileHeader() const { return header_; }
  QWidget *mobileModeBar() const { return modeBar_; }
  QWidget *createButton() const { return createButton_; }
  // Narrow layout: the page the pager shows or moves to.
  int pagerPage() const { return pagerPage_; }
  // How often the columns were filled again from the state (tests and benchmarks count it).
  int columnUpdates() const { return columnUpdates_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void stateChanged(const StateChanges &changes);
  // Asks for the filter's name and saves it, as the step's action.
  QCoro::Task<> saveLoadFilterNow();
  double windowWidth() const;
  // The board column's width in the wide layout, beside the docked chat pane or without it.
  double wideBoardWidth(bool docked) const;
  // The window is wide enough for the docked chat pane beside cards that show their routes.
  bool canDock() const;
  // Switches the board; `movePager` false leaves the narrow layout's pager where it is.
  void setModeValue(Mode mode, bool movePager);
  void ensureLayout();
  // Shows the docked chat pane when the window is wide enough and the pane open, with a chat
  // screen in it; otherwise hides it and lets its chat screen go.
  void syncChatPane();
  void buildWide();
  void buildNarrow();
  void clearLayout();
  BoardColumn::Actions columnActions();
  void placeOverlays();
  void placePager(double offset);
  void retranslate();
  void rebuild();
  void updateColumns();
  void updateBannerVisibility();
  void handleBoardUpdateSignal();
  void refreshFilters();
  void sendBoardQuery();
  void applyCriteria();
  void searchEdited(const QString &text);
  void onScrolled(Mode board, int position, int maximum);
  void loadMore(Mode board);
  void scheduleDeepLink();
  QCoro::Task<> openDeepLinkedExchangePost();
  QCoro::Task<> showSharedSheet(std::optional<FreightLoad> load, std::optional<VehiclePost> vehicle);

  Options options_;
  QList<OpenedPost> opened_;
  QPointer<AppState> state_;
  // The saved load filters' changes: one at a time per filter, shared with the settings' list.
  RecordActions *filterChanges_;

  // View state.
  Mode mode_ = Mode::loads;
  BoardFilterValues filters_;
  bool chatPaneOpen_ = true;
  bool filtersVisible_ = false;
  bool statsVisible_ = false;
  bool compactTitle_ = false;
  bool mobileSearchOpen_ = false;
  int lastBoardUpdateCount_ = 0;
  bool updatePending_ = false;
  qint64 shownChats_ = -1;
  int columnUpdates_ = 0;
  double loadsScrollOffset_ = 0;
  double vehiclesScrollOffset_ = 0;
  QTimer debounce_;

  BoardPostModel *loadsModel_;
  BoardPostModel *vehiclesModel_;
  BoardFilterProxy *loadsShown_;
  BoardFilterProxy *vehiclesShown_;

  // The layout built for the current window class.
  std::optional<bool> builtWide_;
  bool wide_ = true;
  QWidget *frame_ = nullptr;
  QLabel *topTitle_ = nullptr;
  QPushButton *chatsButton_ = nullptr;
  QWidget *chatPane_ = nullptr;
  QPointer<QWidget> chatScreen_;
  BoardColumn *wideColumn_ = nullptr;
  QWidget *pagerView_ = nullptr;
  BoardColumn *pages_[2] = {nullptr, nullptr};
  QVariantAnimation *pagerMove_ = nullptr;
  int pagerPage_ = 0;
  double pagerOffset_ = 0;
  int swipe_ = 0;
  CollapsingMobileHeader *header_ = nullptr;
  ExpandingSearchAction *searchAction_ = nullptr;
  QWidget *createButton_ = nullptr;
  QWidget *modeBar_ = nullptr;
  BoardModeItem *modeBarItems_[2] = {nullptr, nullptr};
  BoardUpdateBanner *banner_;
};
