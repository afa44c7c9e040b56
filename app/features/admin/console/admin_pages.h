// The console's 18 pages in tab order, each made by one factory; every page loads what it shows
// on its own. A page whose screen is not built yet shows its destination's label.
#pragma once

#include <array>
#include <functional>

class QStackedWidget;
class QWidget;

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

using AdminPageFactory = std::function<QWidget *()>;

// Indexed by tab; an empty factory makes the page that shows the destination's label.
const std::array<AdminPageFactory, kAdminPageCount> &adminPageFactories();
// Makes the page of that tab, named by its destination's label, and puts it in `pages` at the
// tab's index.
QWidget *addAdminPage(QStackedWidget *pages, int tabIndex);
