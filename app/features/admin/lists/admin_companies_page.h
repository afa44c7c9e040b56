// The console's companies page: the registered companies found by a search and a verification
// filter, each a card with its owner, registration numbers, counts and team. The administrator
// updates a company's verification and acts on its team members (role, ownership, removal);
// every change is followed by a reload. The page loads on its own; an answer that a newer load
// overtook is dropped.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/lists/admin_card_list.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The card of one company record; `key` names it in the list.
AdminCard adminCompanyCard(const JsonObject &company, const QString &key);

class AdminCompaniesPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  struct Timings {
    std::chrono::milliseconds searchDebounce{350};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();
  // At most this many member chips; the rest are counted in one more chip.
  static constexpr int kTeamChips = 6;

  explicit AdminCompaniesPage(QWidget *parent = nullptr);

  // Loads the companies for the current search and filter.
  QCoro::Task<> load();

  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  const QList<JsonObject> &companies() const { return companies_; }

  QLineEdit *searchField() const { return search_; }
  QComboBox *statusFilter() const { return filter_; }
  QToolButton *refreshButton() const { return refresh_; }
  QPushButton *retryButton() const { return retry_; }
  QLabel *emptyLabel() const { return empty_; }
  AdminCardList *list() const { return list_; }

  QCoro::Task<> reviewCompany(JsonObject company);
  QCoro::Task<> showMemberActions(JsonObject company, JsonObject member);

 private:
  void showState();
  void cardClicked(const QString &cardKey, const QString &entry);
  QCoro::Task<> changeMemberRole(JsonObject company, JsonObject member);
  // Asks `question`; only a reason that is not empty goes out with `body`, by POST.
  QCoro::Task<> sendWithReason(QString question, QString path, QJsonObject body);
  // Sends the change, then reloads; a failure shows its text and reloads nothing.
  QCoro::Task<> send(AdminMethod method, QString path, QJsonObject body);

  QLineEdit *search_;
  QComboBox *filter_;
  QToolButton *refresh_;
  QStackedWidget *body_;
  QWidget *spinner_;
  QPushButton *retry_;
  QLabel *empty_;
  AdminCardList *list_;
  QTimer debounce_;
  LatestRequest latest_;
  bool loading_ = true;
  std::optional<QString> error_;
  QList<JsonObject> companies_;
  QStringList keys_;  // the card key of each company
};
