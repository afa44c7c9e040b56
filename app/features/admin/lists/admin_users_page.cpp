/*
 * Shows the platform's users as cards with account actions. The tab fetches user records, reads
 * each as a UserProfile and passes it to adminUserCard together with the signed-in administrator,
 * whose id and role decide which menu entries are enabled. A chosen entry comes back through the
 * tab with its record and goes to actions_, whose task the list page receives.
 */
#include "features/admin/lists/admin_users_page.h"

#include "core/state/app_state.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace {

bool present(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

}  // namespace

// Each row gets the same eight slots; just the ban slot swaps its key, between "ban" and "unban".
// For a super admin with id 7, their own row has own true, so at most "verify" is enabled. On the
// row of user 9, no administrator and with company id 0, everything except "verify" is enabled.
QList<AdminCard::Button> adminUserMenu(const UserProfile &user, const std::optional<UserProfile> &admin) {
  const bool own = admin && admin->id == user.id;
  // Also false when no administrator is known, so the role entry is then disabled.
  const bool superAdmin = admin && admin->adminRole == QStringLiteral("super_admin");
  const bool administrator = user.isAdministrator();
  const bool banned = present(user.bannedUntil);
  return {
      {QStringLiteral("verify"), QStringLiteral("verified_outlined"), QStringLiteral("Verify company"),
       user.company.id != 0},
      banned
          ? AdminCard::Button{QStringLiteral("unban"), QStringLiteral("lock_open"), QStringLiteral("Unban user"), !own}
          : AdminCard::Button{QStringLiteral("ban"), QStringLiteral("block"), QStringLiteral("Ban user"), !own},
      {QStringLiteral("sessions"), QStringLiteral("computer"), QStringLiteral("Log out all devices"), !own},
      {QStringLiteral("password"), QStringLiteral("password"), QStringLiteral("Require password reset"), !own},
      {QStringLiteral("2fa"), QStringLiteral("phone"), QStringLiteral("Reset two-factor"), !own},
      {QStringLiteral("admin_role"), QStringLiteral("admin_panel_settings"), QStringLiteral("Set admin role"),
       superAdmin && !own},
      {QStringLiteral("user_type"), QStringLiteral("business"), QStringLiteral("Set business type"),
       !own && !administrator},
      {QStringLiteral("impersonate"), QStringLiteral("visibility_outlined"), QStringLiteral("Log in as user"),
       !own && !administrator},
  };
}

AdminCard adminUserCard(const UserProfile &user, const std::optional<UserProfile> &admin) {
  AdminCard card;
  card.key = QString::number(user.id);
  card.leading = AdminCard::Leading::Initials;
  card.leadingText = user.name;
  card.leadingAlert = user.isBanned();
  card.title = user.name;
  card.subtitles = {user.company.companyName};
  card.chips.append({QStringLiteral("business"), user.userType});
  // The check rules out both an absent and an empty role, so the dereference is valid and no blank
  // chip appears.
  if (present(user.adminRole))
    card.chips.append({QStringLiteral("admin_panel_settings"), admin_format::humanize(*user.adminRole)});
  card.chips.append({QStringLiteral("verified_outlined"),
                     user.company.verificationLevel + QStringLiteral(" / ") + user.company.verificationStatus});
  if (user.isBanned())
    card.chips.append(
        {QStringLiteral("block"), QStringLiteral("Banned until ") + admin_format::shortDate(user.bannedUntil)});
  card.menu = adminUserMenu(user, admin);
  card.menuTooltip = QStringLiteral("User actions");
  return card;
}

AdminListPage::Tab AdminUsersPage::tab(AdminUsersPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminUsers");
  tab.what = QStringLiteral("load the users");
  tab.emptyText = QStringLiteral("No users");
  tab.fetch = [](QPointer<ApiClient> api) {
    return adminList(fetchAdminRecords(std::move(api), QStringLiteral("/admin/users"), {}, QStringLiteral("user")));
  };
  tab.read = readAs<UserProfile>();
  // Only called once the page sits in the console, where the signed-in administrator is known.
  tab.card = [page](const AdminRecord &record) {
    // Looked up for each card instead of being captured once, so the menu reflects the session at
    // the moment the card is built.
    const AppState *state = AppState::of(page);
    return adminUserCard(record.as<UserProfile>(), state ? state->session().user() : std::nullopt);
  };
  tab.act = [page](AdminRecord record, QString entry) { return page->actions_.ask(record.as<UserProfile>(), entry); };
  return tab;
}

// tab(this) runs before the base class and actions_ are constructed. It may therefore only store
// the pointer in its lambdas; reading a member of the page directly inside tab() would touch an
// object that does not exist yet.
AdminUsersPage::AdminUsersPage(QWidget *parent) : AdminListPage(tab(this), parent), actions_(this) {
  setObjectName(QStringLiteral("admin-page-users"));
  list()->setObjectName(QStringLiteral("adminUserList"));
  refreshButton()->setToolTip(QStringLiteral("Refresh users"));
  refreshButton()->setAccessibleName(QStringLiteral("Refresh users"));
  header()->addStretch(1);
}

std::optional<UserProfile> AdminUsersPage::userFor(const QString &key) const {
  const std::optional<AdminRecord> record = recordFor(key);
  if (!record) return std::nullopt;
  return record->as<UserProfile>();
}
