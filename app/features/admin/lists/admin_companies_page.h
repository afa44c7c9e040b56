// The console's companies page: the registered companies found by a search and a verification
// filter, each a card with its owner, registration numbers, counts and team. The administrator
// updates a company's verification and acts on its team members (role, ownership, removal), one
// action at a time per company; every change is followed by a reload.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/lists/admin_card_list.h"
#include "features/admin/lists/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QTimer>
#include <chrono>

class QComboBox;
class QLineEdit;

// The card of one company record; `key` names it in the list.
AdminCard adminCompanyCard(const JsonObject &company, const QString &key);

class AdminCompaniesPage : public AdminListPage {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds searchDebounce{350};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();
  // At most this many member chips; the rest are counted in one more chip.
  static constexpr int kTeamChips = 6;

  explicit AdminCompaniesPage(QWidget *parent = nullptr);

  const QList<JsonObject> &companies() const { return records(); }
  QLineEdit *searchField() const { return search_; }
  QComboBox *statusFilter() const { return filter_; }

  // Each acts on a company with an id that no other action on it holds; the company is busy
  // until the list shows the answer.
  QCoro::Task<> reviewCompany(JsonObject company);
  QCoro::Task<> showMemberActions(JsonObject company, JsonObject member);

 private:
  static AdminListPage::Tab tab(AdminCompaniesPage *page);
  void cardClicked(const QString &cardKey, const QString &entry);
  // Marks the company busy; false when it has no id or an action on it runs already.
  bool startActing(const QString &companyId);
  QCoro::Task<> changeMemberRole(JsonObject company, JsonObject member);
  // Asks `question`; only a reason that is not empty goes out with `body`, by POST.
  QCoro::Task<> sendWithReason(QString question, QString path, QJsonObject body);
  // Sends the change, then reloads; a failure shows its text and reloads nothing.
  QCoro::Task<> send(AdminMethod method, QString path, QJsonObject body);

  QLineEdit *search_;
  QComboBox *filter_;
  QTimer debounce_;
};
