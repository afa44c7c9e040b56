// The console's 18 pages in tab order, each made by one factory from what the console's own load
// read. A page whose screen is not built yet shows its destination's label.
#pragma once

#include "core/records/account_records.h"
#include "core/records/support_records.h"

#include <QList>
#include <array>
#include <functional>
#include <optional>

class QWidget;

// What the console hands its pages at every load; the pages never change it.
struct AdminConsoleData {
  QList<UserProfile> users;
  QList<AdminReport> reports;
  QList<AuditEntry> audit;
  std::optional<UserProfile> admin;  // the signed-in administrator
  // Starts the account action of a "User actions" entry on a user.
  std::function<void(const UserProfile &, const QString &)> onUserAction;
  // Starts the change of a report's status.
  std::function<void(const AdminReport &, const QString &)> onReportStatus;
};

inline constexpr int kAdminPageCount = 18;
inline constexpr int kAdminOverviewTab = 0;
inline constexpr int kAdminStatisticsTab = 1;
inline constexpr int kAdminNotificationsTab = 2;
inline constexpr int kAdminHealthTab = 3;
inline constexpr int kAdminUsersTab = 4;
inline constexpr int kAdminCompaniesTab = 5;
inline constexpr int kAdminVerificationTab = 6;
inline constexpr int kAdminReportsTab = 7;
inline constexpr int kAdminAccessTab = 8;
inline constexpr int kAdminPaymentsTab = 9;
inline constexpr int kAdminPlansTab = 10;
inline constexpr int kAdminAdvertisementsTab = 11;
inline constexpr int kAdminSupportTab = 12;
inline constexpr int kAdminFeedbackTab = 13;
inline constexpr int kAdminDeletedFilesTab = 14;
inline constexpr int kAdminDeletionRequestsTab = 15;
inline constexpr int kAdminAuditTab = 16;
inline constexpr int kAdminDocumentationTab = 17;

using AdminPageFactory = std::function<QWidget *(const AdminConsoleData &)>;

// Indexed by tab; an empty factory makes the page that shows the destination's label.
const std::array<AdminPageFactory, kAdminPageCount> &adminPageFactories();
// Makes the page of that tab.
QWidget *makeAdminPage(int tabIndex, const AdminConsoleData &data);
