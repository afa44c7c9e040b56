// The console's companies page: the registered companies found by a search and a verification
// filter, each a card with its owner, registration numbers, counts and team. The administrator
// updates a company's verification and acts on its team members (role, ownership, removal), one
// action at a time per company; every change is followed by a reload.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"
#include "features/admin/page_kit/admin_page_requests.h"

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

  // "Update verification" on the company, as its menu entry does.
  QCoro::Task<> reviewCompany(JsonObject company);

 private:
  static AdminListPage::Tab tab(AdminCompaniesPage *page);
  // What a menu entry or a member chip asks for, on the company as the list holds it.
  QCoro::Task<std::optional<AdminChange>> ask(JsonObject company, QString entry);
  QCoro::Task<std::optional<AdminChange>> askVerification(JsonObject company);
  QCoro::Task<std::optional<AdminChange>> askMemberAction(JsonObject company, JsonObject member);
  QCoro::Task<std::optional<AdminChange>> askMemberRole(JsonObject company, JsonObject member);
  // Asks `question`; only a reason that is not empty goes out with `body`, by POST.
  QCoro::Task<std::optional<AdminChange>> withReason(QString question, QString path, QJsonObject body);

  QLineEdit *search_;
  QComboBox *filter_;
  QTimer debounce_;
};
