// The my posts section: the user's own loads and vehicle postings in two tabs, filtered by
// status, company scope and a search text, paged, with each post's actions (edit, duplicate,
// status changes, delete and restore). All data comes from AppState.
#pragma once

#include "core/records/exchange_records.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class PostsPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTabBar;
class QToolButton;
class QAction;
class SessionFollower;
class RecordActions;
class SlidingPages;

class MyPostsScreen : public QWidget {
  Q_OBJECT
 public:
  // The dialogs the screen waits for; tests replace them.
  struct Dialogs {
    std::function<QCoro::Task<>(QWidget *, FreightLoad)> editLoad;
    std::function<QCoro::Task<>(QWidget *, VehiclePost)> editVehicle;
    // The day chosen between `first` and `last`, starting at `initial`; none when dismissed.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate first, QDate initial, QDate last)> pickDate;
  };
  static Dialogs &dialogs();
  static void resetDialogs();

  // One entry of the status field.
  struct FilterOption {
    QString value;
    QString label;
  };

  explicit MyPostsScreen(std::function<void()> onCreatePost, QWidget *parent = nullptr);
  std::function<void()> onCreatePost;

  // Reloads both lists with the current filters and search text; returns when done. The
  // progress bar and the error follow only the newest of overlapping refreshes.
  QCoro::Task<> refresh();
  // A choice of the status field: "scope:<scope>" or a status of the active tab.
  void setFilter(const QString &value);
  void selectTab(int index);
  // A choice of a post's menu, as the menu makes it, through the kit's step: one change at a time
  // per post, on the post as the list holds it when the change begins; returns when its closing
  // refresh is done (nothing runs while a change of the post runs).
  QCoro::Task<> loadAction(FreightLoad load, QString value);
  QCoro::Task<> vehicleAction(VehiclePost vehicle, QString value);

  // The status field's entries for the active tab and its selected value.
  QList<FilterOption> filterOptions() const;
  QString selectedFilter() const;
  bool mayManageCompanyPosts() const;
  // The action menu of the post in `row` of a tab (0 loads, 1 vehicles), as the card opens it.
  QMenu *makeMenu(int tab, int row);

  int tabIndex() const { return tabIndex_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  const QString &scope() const { return scope_; }
  const QString &loadStatus() const { return loadStatus_; }
  const QString &vehicleStatus() const { return vehicleStatus_; }
  QLineEdit *searchField() const { return search_; }
  QAction *clearSearchAction() const { return clear_; }
  QComboBox *statusField() const { return status_; }
  QTabBar *tabBar() const { return tabs_; }
  QProgressBar *progressBar() const { return progress_; }
  QToolButton *createButton() const { return create_; }
  QToolButton *refreshButton() const { return refreshButton_; }
  PostsPage *page(int tab) const { return tab == 0 ? loadsPage_ : vehiclesPage_; }
  // How often the lists were filled again from the state (tests and benchmarks count it).
  int rebuildCount() const { return rebuilds_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void setIcons();
  void rebuild();
  void rebuildStatusField();
  void handlePageChanged(int index);
  void startRefresh();
  void openMenu(int tab, int row, QPoint anchor);
  QCoro::Task<> changeLoad(qint64 id, QString value);
  QCoro::Task<> changeVehicle(qint64 id, QString value);
  QCoro::Task<bool> confirmDelete(QString kind);
  QCoro::Task<std::optional<QString>> pickExpiry();

  QPointer<AppState> state_;
  RecordActions *changes_ = nullptr;
  QLabel *title_;
  QToolButton *create_;
  QToolButton *refreshButton_;
  QTabBar *tabs_;
  QWidget *toolbar_;
  QLineEdit *search_;
  QAction *clear_;
  QLabel *statusLabel_;
  QComboBox *status_;
  QProgressBar *progress_;
  SlidingPages *pages_;
  PostsPage *loadsPage_;
  PostsPage *vehiclesPage_;

  int tabIndex_ = 0;
  QString loadStatus_;
  QString vehicleStatus_;
  QString scope_ = QStringLiteral("mine");
  bool loading_ = true;
  std::optional<QString> error_;
  // Numbers the refreshes: only the newest one clears the progress bar or sets the error.
  quint64 refreshSerial_ = 0;
  // The own posts shown are the session's that was signed in when they were asked for.
  SessionFollower *follower_;
  bool fillingStatusField_ = false;
  int rebuilds_ = 0;
};
