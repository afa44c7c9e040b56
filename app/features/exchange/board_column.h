// One board column: in the wide form the header with the count, the board switch and the
// search field above a scrolling post list; in the narrow form one scrolling list of the
// result summary, the toggles, the panels and the posts. The posts are a list view over the
// board's filter proxy; the view is as tall as its rows, so the column's scroll area scrolls it
// and only the rows in sight are painted.
#pragma once

#include "features/exchange/board_filters.h"
#include "features/exchange/board_query.h"

#include <QWidget>
#include <functional>

class BoardFilterProxy;
class BoardLoadMore;
class BoardModeItem;
class AdImpressionTracker;
class ExchangeBannerAd;
class BoardCardDelegate;
class BoardStatsStrip;
class BusySpinner;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class BoardColumn : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(BoardKind)> setMode;
    std::function<void()> toggleFilters;
    std::function<void()> toggleStats;
    std::function<void(BoardKind)> loadMore;
    std::function<void(const QString &)> searchEdited;
    // A vertical scroll of the posts: the board, the position and the largest position.
    std::function<void(BoardKind, int, int)> scrolled;
    // What the filter panel changes.
    BoardFilters::Actions filters;
    // After a contact from a card or the banner opened a conversation.
    std::function<void()> onContacted;
  };
  // What the column shows besides its posts, given again on every change of the state.
  struct Figures {
    qint64 loadsTotal = 0;
    qint64 vehiclesTotal = 0;
    qint64 urgentLoads = 0;
    qint64 chats = 0;
    // Until the boards' first answer the column shows that it loads, not an empty board.
    bool boardLoaded = true;
    bool loadsLoading = false;
    bool loadsHaveMore = false;
    bool vehiclesLoading = false;
    bool vehiclesHaveMore = false;
    bool filtersVisible = false;
    bool statsVisible = false;
    double windowWidth = 0;
    BoardFilterValues filterValues;
    QList<SavedLoadFilter> savedFilters;
    // The banner of the slot; none shows the placeholder.
    std::optional<AdvertisementBanner> banner;
  };

  // The filter panel fades in and out over this long.
  static constexpr int kFilterFadeMs = 180;

  // `narrowTopPadding` is given only for the narrow form.
  BoardColumn(BoardKind mode, std::optional<int> narrowTopPadding, BoardFilterProxy *loads, BoardFilterProxy *vehicles,
              Actions actions, QWidget *parent = nullptr);

  BoardKind mode() const { return mode_; }
  bool isNarrow() const { return narrowTopPadding_.has_value(); }
  // Wide form: shows the other board in the same column.
  void setMode(BoardKind mode);
  void setFigures(const Figures &figures);
  void setSearchText(const QString &text);

  QScrollArea *scrollArea() const { return scroll_; }
  QListView *list() const { return list_; }
  QLineEdit *searchField() const { return search_; }
  QLabel *summary() const { return summary_; }
  QLabel *noMatch() const { return noMatch_; }
  BusySpinner *loadingSpinner() const { return loading_; }
  BoardLoadMore *loadMoreControl() const { return loadMore_; }
  BoardStatsStrip *stats() const { return stats_; }
  QWidget *filterSlot() const { return filterSlot_; }
  QWidget *bannerSlot() const { return bannerSlot_; }
  // The filter panel while it is shown, else null.
  BoardFilters *filters() const { return filters_; }
  // The sponsored banner in the slot, or null while the placeholder stands there.
  ExchangeBannerAd *bannerAd() const { return bannerAd_; }
  BoardCardDelegate *delegate() const { return delegate_; }
  AdImpressionTracker *impressions() const { return impressions_; }
  QPushButton *filtersToggle() const { return filtersToggle_; }
  QPushButton *statsToggle() const { return statsToggle_; }
  int shownCount() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  BoardFilterProxy *proxy() const;
  void retranslate();
  void restyle();
  void refresh();
  void fitList();
  void updateFilters();
  // Fades `panel` in or out, then runs `done`.
  void fade(QWidget *panel, bool in, std::function<void()> done);
  void updateBanner();
  void placeBannerInTabOrder();

  BoardKind mode_;
  std::optional<int> narrowTopPadding_;
  BoardFilterProxy *loads_;
  BoardFilterProxy *vehicles_;
  Actions actions_;
  Figures figures_;

  QLabel *title_ = nullptr;
  QLabel *summary_ = nullptr;
  BoardModeItem *loadsItem_ = nullptr;
  BoardModeItem *vehiclesItem_ = nullptr;
  QLineEdit *search_ = nullptr;
  QPushButton *filtersToggle_;
  QPushButton *statsToggle_;
  QWidget *filterSlot_;
  BoardStatsStrip *stats_;
  QWidget *bannerSlot_;
  QScrollArea *scroll_;
  QListView *list_;
  BoardCardDelegate *delegate_;
  AdImpressionTracker *impressions_ = nullptr;
  BoardFilters *filters_ = nullptr;
  ExchangeBannerAd *bannerAd_ = nullptr;
  QWidget *bannerPlaceholder_ = nullptr;
  QLabel *noMatch_;
  BusySpinner *loading_;
  QWidget *noMatchBox_;
  BoardLoadMore *loadMore_;
};
