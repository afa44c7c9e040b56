// The administrator's account actions on one user and a report's new status, run from the page
// that lists them. Each asks for its input and answers the one request to send with what the
// message bar says after it; the page sends it through its step and loads again. Logging in as a
// user hands the answer to the application state instead.
#pragma once

#include "core/records/account_records.h"
#include "core/records/support_records.h"
#include "features/admin/page_kit/admin_page_requests.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

class AdminActions {
 public:
  // The moment a ban starts from; tests set it.
  static std::function<QDateTime()> &clock();

  // `page` shows the dialogs and lends the application state of the console it sits in.
  explicit AdminActions(QWidget *page);

  // The change of a "User actions" entry, after its dialogs; none when a dialog was cancelled
  // or the entry is unknown.
  QCoro::Task<std::optional<AdminChange>> ask(UserProfile user, QString entry);

  QCoro::Task<std::optional<AdminChange>> verifyCompany(UserProfile user);
  QCoro::Task<std::optional<AdminChange>> ban(UserProfile user);
  QCoro::Task<std::optional<AdminChange>> reasoned(UserProfile user, QString actionPath, QString title);
  QCoro::Task<std::optional<AdminChange>> assignAdminRole(UserProfile user);
  QCoro::Task<std::optional<AdminChange>> changeUserType(UserProfile user);
  QCoro::Task<std::optional<AdminChange>> impersonate(UserProfile user);
  // Unbanning asks nothing.
  static AdminChange unban(const UserProfile &user);
  // Sent for every status, the report's current one too.
  static AdminChange setReportStatus(const AdminReport &report, const QString &status);

 private:
  QPointer<QWidget> page_;
};
