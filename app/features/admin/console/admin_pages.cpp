#include "features/admin/console/admin_pages.h"
#include "shared/plain_text.h"

#include "features/admin/console/admin_navigation.h"
#include "features/admin/dashboard/admin_health_page.h"
#include "features/admin/dashboard/admin_notifications_page.h"
#include "features/admin/dashboard/admin_overview_page.h"
#include "features/admin/dashboard/admin_statistics_page.h"
#include "features/admin/lists/admin_advertisements_page.h"
#include "features/admin/lists/admin_audit_page.h"
#include "features/admin/lists/admin_companies_page.h"
#include "features/admin/lists/admin_customer_accounts_page.h"
#include "features/admin/lists/admin_deleted_files_page.h"
#include "features/admin/lists/admin_deletion_requests_page.h"
#include "features/admin/lists/admin_documentation_page.h"
#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/lists/admin_payments_page.h"
#include "features/admin/lists/admin_plans_page.h"
#include "features/admin/lists/admin_reports_page.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/lists/admin_users_page.h"
#include "features/admin/lists/admin_verification_page.h"
#include "shared/icons.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const AdminNavDestination &destinationAt(int tabIndex) {
  for (const AdminNavGroup &group : adminNavigation())
    for (const AdminNavDestination &d : group.destinations)
      if (d.tabIndex == tabIndex) return d;
  Q_UNREACHABLE();
}

// The destination's icon and label, centred.
QWidget *labelPage(int tabIndex) {
  const AdminNavDestination &destination = destinationAt(tabIndex);
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("admin-page-") + destination.key);
  auto *column = new QVBoxLayout(page);
  column->addStretch(1);
  auto *icon = new ThemedIcon(destination.icon, 40, icon_colour::muted);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto *label = plainLabel(destination.label);
  label->setObjectName(QStringLiteral("adminPageLabel"));
  label->setAlignment(Qt::AlignCenter);
  applyTextStyle(label, &AppTypography::sectionTitle);
  column->addWidget(label);
  column->addStretch(2);
  return page;
}

}  // namespace

const std::array<AdminPageFactory, kAdminPageCount> &adminPageFactories() {
  static const std::array<AdminPageFactory, kAdminPageCount> kFactories = [] {
    std::array<AdminPageFactory, kAdminPageCount> table{};
    table[kAdminOverviewTab] = []() -> QWidget * { return new AdminOverviewTab; };
    table[kAdminStatisticsTab] = []() -> QWidget * { return new AdminStatisticsTab; };
    table[kAdminNotificationsTab] = []() -> QWidget * { return new AdminNotificationsTab; };
    table[kAdminHealthTab] = []() -> QWidget * { return new AdminSystemHealthTab; };
    table[kAdminUsersTab] = []() -> QWidget * { return new AdminUsersPage; };
    table[kAdminReportsTab] = []() -> QWidget * { return new AdminReportsPage; };
    table[kAdminCompaniesTab] = []() -> QWidget * { return new AdminCompaniesPage; };
    table[kAdminAccessTab] = []() -> QWidget * { return new AdminCustomerAccountsPage; };
    table[kAdminVerificationTab] = []() -> QWidget * { return new AdminVerificationPage; };
    table[kAdminPaymentsTab] = []() -> QWidget * { return new AdminPaymentsPage; };
    table[kAdminAdvertisementsTab] = []() -> QWidget * { return new AdminAdvertisementsPage; };
    table[kAdminSupportTab] = []() -> QWidget * { return new AdminSupportPage; };
    table[kAdminFeedbackTab] = []() -> QWidget * { return new AdminFeedbackPage; };
    table[kAdminAuditTab] = []() -> QWidget * { return new AdminAuditPage; };
    table[kAdminPlansTab] = []() -> QWidget * { return new AdminPlansPage; };
    table[kAdminDocumentationTab] = []() -> QWidget * { return new AdminDocumentationPage; };
    table[kAdminDeletedFilesTab] = []() -> QWidget * { return new AdminDeletedFilesPage; };
    table[kAdminDeletionRequestsTab] = []() -> QWidget * { return new AdminDeletionRequestsPage; };
    return table;
  }();
  return kFactories;
}

QWidget *makeAdminPage(int tabIndex) {
  const AdminPageFactory &factory = adminPageFactories().at(std::size_t(tabIndex));
  QWidget *page = factory ? factory() : labelPage(tabIndex);
  // The page's lists read its name, the destination's label.
  page->setAccessibleName(destinationAt(tabIndex).label);
  return page;
}
