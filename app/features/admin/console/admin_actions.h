// The console's own actions: the administrator's account actions on one user and a report's new
// status. Each asks for its input, sends one request, tells the outcome in a message bar and,
// after success, reloads the console. Logging in as a user hands the answer to the application
// state instead.
#pragma once

#include "core/records/account_records.h"
#include "core/records/support_records.h"
#include "features/admin/console/admin_page_requests.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <functional>

class AppState;
class QWidget;

class AdminActions {
 public:
  // The moment a ban starts from; tests set it.
  static std::function<QDateTime()> &clock();

  // `console` shows the dialogs and messages; `reload` is the console's load.
  AdminActions(QWidget *console, AppState *state, std::function<QCoro::Task<>()> reload);

  // Starts the action of a "User actions" entry without waiting for it.
  void start(const UserProfile &user, const QString &entry);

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

  QPointer<QWidget> console_;
  QPointer<AppState> state_;
  std::function<QCoro::Task<>()> reload_;
};
