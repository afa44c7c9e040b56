// The admin section: the administration console. A header with the title and refresh, the
// grouped navigation with its badges, and a body that shows one of the 18 pages. Each page loads
// what it shows the first time it is shown; the console itself only polls the badge counts. The
// refresh loads the page on screen and the badges again and leaves the other pages shown before
// stale, to load again when they are next shown; it waits for the page's load, never for a badge
// request.
#pragma once

#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <array>
#include <chrono>

class AdminStalePages;
class AppState;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;

class AdminScreen : public QWidget {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds badgePoll{45000};
  };
  static Timings &timings();

  explicit AdminScreen(QWidget *parent = nullptr);
  ~AdminScreen() override;

  // Whether a load of the badge counts is on its way (the refresh does not wait for it).
  bool isLoading() const { return badgeLoads_ > 0; }
  const AdminBadgeCounts &badgeCounts() const { return counts_; }
  AdminTabController *tabs() const { return tabs_; }
  AdminGroupedNavigation *navigation() const { return navigation_; }
  // The page of that tab, made now if it was not yet.
  QWidget *page(int tabIndex);

  // Refreshes the badge counts; a failed request keeps the counts shown.
  QCoro::Task<> loadBadges();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  // The refresh button: the page on screen and the badge counts.
  void refresh();
  // The refresh is off while the page on screen loads.
  void updateRefresh();
  void retranslate();

  AppState *state_;
  AdminTabController *tabs_;
  QLabel *title_;
  QToolButton *refresh_;
  AdminGroupedNavigation *navigation_;
  QStackedWidget *pages_;
  QTimer *poll_;
  AdminStalePages *stale_;
  std::array<QWidget *, kAdminPageCount> made_{};
  AdminBadgeCounts counts_;
  int badgeLoads_ = 0;
};
