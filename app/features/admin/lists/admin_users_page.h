// The console's users page: one card per user with the administrator's account actions in its
// menu, or "No users". It loads the users when first shown; an action runs on one user at a
// time, and the page loads again after a change went through.
#pragma once

#include "core/records/account_records.h"
#include "features/admin/lists/admin_actions.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <optional>

// The "User actions" entries for `user` as seen by the signed-in administrator `admin`: which
// ones apply to the row is told by their enabled state.
QList<AdminCard::Button> adminUserMenu(const UserProfile &user, const std::optional<UserProfile> &admin);
AdminCard adminUserCard(const UserProfile &user, const std::optional<UserProfile> &admin);

class AdminUsersPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminUsersPage(QWidget *parent = nullptr);

  // The user of a card as the list holds it now, or none.
  std::optional<UserProfile> userFor(const QString &key) const;

 private:
  static AdminListPage::Tab tab(AdminUsersPage *page);

  AdminActions actions_;
};
