// The administrator's account actions on one user and a report's new status, run from the page
// that lists them. Each asks for its input, sends one request, tells the outcome in a message bar
// over the page and, after success, reloads the page. Logging in as a user hands the answer to
// the application state instead.
#pragma once

#include "core/records/account_records.h"
#include "core/records/support_records.h"
#include "features/admin/console/admin_page_requests.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <functional>

class QWidget;

class AdminActions {
 public:
  // The moment a ban starts from; tests set it.
  static std::function<QDateTime()> &clock();

  // `page` shows the dialogs and messages and lends the API of the console it sits in; `reload`
  // is the page's load.
  AdminActions(QWidget *page, std::function<QCoro::Task<>()> reload);

  // Starts the action of a "User actions" entry; the task ends when it is over (an unknown entry
  // does nothing).
  QCoro::Task<> run(const UserProfile &user, const QString &entry);

  QCoro::Task<> verifyCompany(UserProfile user);
  QCoro::Task<> ban(UserProfile user);
  QCoro::Task<> unban(UserProfile user);
  QCoro::Task<> reasoned(UserProfile user, QString actionPath, QString title);
  QCoro::Task<> assignAdminRole(UserProfile user);
  QCoro::Task<> changeUserType(UserProfile user);
  QCoro::Task<> impersonate(UserProfile user);
  // Sent for every status, the report's current one too.
  QCoro::Task<> setReportStatus(AdminReport report, QString status);

 private:
  // Sends the request; on success shows the answer's "message" (or `fallback`, or always
  // `fixedMessage` when given) and reloads; on failure shows the error's text.
  QCoro::Task<> send(AdminMethod method, QString path, QJsonObject body, QString fallback, bool fixedMessage);

  QPointer<QWidget> page_;
  std::function<QCoro::Task<>()> reload_;
};
