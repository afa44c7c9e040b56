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

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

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

// The widgets of `layout` and of the layouts in it, in the order it draws them.
void collectWidgets(const QLayout *layout, QList<const QWidget *> &out) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem *item = layout->itemAt(i);
    if (const QWidget *widget = item->widget())
      out.append(widget);
    else if (const QLayout *inner = item->layout())
      collectWidgets(inner, out);
  }
}

// Tab follows the widgets in the order they joined the window, and a list page's tab puts its
// search and filters into the header after the page has made its list: the cards would come
// before the controls drawn above them. The header's stops go first, as the header draws them;
// the others keep their order after them. Only once the page sits in its window: Qt keeps a
// window's own chain as a ring, whose start it does not move.
void placeHeaderFirstInTabOrder(QWidget *page, const QLayout *header) {
  QList<const QWidget *> headerWidgets;
  collectWidgets(header, headerWidgets);
  const auto rank = [&headerWidgets](const QWidget *stop) {
    for (qsizetype i = 0; i < headerWidgets.size(); ++i)
      if (headerWidgets[i] == stop || headerWidgets[i]->isAncestorOf(stop)) return i;
    return headerWidgets.size();
  };
  QList<QWidget *> stops;
  for (QWidget *w = page->nextInFocusChain(); w != page->window(); w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && page->isAncestorOf(w)) stops.append(w);
  std::stable_sort(stops.begin(), stops.end(),
                   [&rank](const QWidget *a, const QWidget *b) { return rank(a) < rank(b); });
  for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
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

QWidget *addAdminPage(QStackedWidget *pages, int tabIndex) {
  const AdminPageFactory &factory = adminPageFactories().at(std::size_t(tabIndex));
  QWidget *page = factory ? factory() : labelPage(tabIndex);
  // The page's lists read its name, the destination's label.
  page->setAccessibleName(destinationAt(tabIndex).label);
  pages->insertWidget(tabIndex, page);
  if (auto *list = qobject_cast<AdminListPage *>(page)) placeHeaderFirstInTabOrder(page, list->header());
  return page;
}
