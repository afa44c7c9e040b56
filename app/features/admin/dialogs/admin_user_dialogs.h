// The dialogs of the administrator's account actions: a reason prompt, the ban, the company's
// verification, the administrator role, the business type and logging in as the user. Each
// gives its input when confirmed and none when cancelled; none of them sends a request.
#pragma once

#include "core/records/account_records.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

struct AdminBanResult {
  int days = 7;
  QString reason;  // trimmed
};
struct AdminVerificationResult {
  QString level;
  QString status;
};
struct AdminRoleResult {
  QString role;
  QString reason;  // trimmed
};
struct AdminUserTypeResult {
  QString userType;
  QString reason;  // trimmed
};
struct AdminImpersonationResult {
  QString reason;  // trimmed
  QString code;    // trimmed
};

// The reason prompt's title names the action; the field is labelled with the user's name. A
// blank reason counts as cancelled.
QCoro::Task<std::optional<QString>> askAdminReason(QWidget *parent, QString title, QString userName);
QCoro::Task<std::optional<AdminBanResult>> askBanUser(QWidget *parent);
QCoro::Task<std::optional<AdminVerificationResult>> askVerifyCompany(QWidget *parent, Company company);
QCoro::Task<std::optional<AdminRoleResult>> askAdminRole(QWidget *parent, UserProfile user);
QCoro::Task<std::optional<AdminUserTypeResult>> askUserType(QWidget *parent, UserProfile user);
QCoro::Task<std::optional<AdminImpersonationResult>> askImpersonation(QWidget *parent, UserProfile user);
