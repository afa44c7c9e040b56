// The admin section: the administration console. A header with the title and refresh, the
// grouped navigation with its badges, and a body that shows one of the 18 pages. The console
// loads the users, reports and audit log its pages share, and polls the badge counts.
#pragma once

#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

class AdminActions;
class AppState;
class ApiClient;
class LoadStatePages;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class ScreenLoader;

class AdminScreen : public QWidget {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds badgePoll{45000};
  };
  static Timings &timings();

  explicit AdminScreen(QWidget *parent = nullptr);
  ~AdminScreen() override;

  bool isLoading() const;
  // The text of a load whose answers could not be read, or none.
  const std::optional<QString> &error() const;
  const AdminConsoleData &data() const { return data_; }
  const AdminBadgeCounts &badgeCounts() const { return counts_; }
  AdminTabController *tabs() const { return tabs_; }
  AdminGroupedNavigation *navigation() const { return navigation_; }
  AdminActions *actions() const { return actions_.get(); }
  // The page shown at that tab (after a load; none while loading or in the error view).
  QWidget *page(int tabIndex) const;

  // Loads the three lists and the badge counts again; the body shows the spinner meanwhile.
  QCoro::Task<> load();
  // Refreshes the badge counts only; a failed request keeps the counts shown.
  QCoro::Task<> loadBadges();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  // One list's request failed: its page's place shows this text with Retry.
  using ListFailures = std::array<std::optional<QString>, 3>;
  struct Loaded {
    AdminConsoleData data;
    ListFailures failures;
    AdminBadgeCounts counts;
  };
  static QCoro::Task<Loaded> fetch(QPointer<ApiClient> api);
  void showLoaded(Loaded loaded);
  QWidget *failedListPage(const QString &text);
  // The refresh button: the page on screen and the badge counts.
  void refresh();
  void retranslate();

  AppState *state_;
  AdminTabController *tabs_;
  QLabel *title_;
  QToolButton *refresh_;
  AdminGroupedNavigation *navigation_;
  LoadStatePages *body_;
  QStackedWidget *pages_;
  ScreenLoader *loader_;
  QTimer *poll_;
  AdminConsoleData data_;
  AdminBadgeCounts counts_;
  std::unique_ptr<AdminActions> actions_;
};
