// The console's users page: one card per loaded user with the administrator's account actions in
// its menu, or "No users". The page keeps no state; a chosen entry goes to the console's actions.
#pragma once

#include "core/records/account_records.h"
#include "features/admin/lists/admin_card_list.h"

#include <QWidget>
#include <functional>
#include <optional>

// The "User actions" entries for `user` as seen by the signed-in administrator `admin`: which
// ones apply to the row is told by their enabled state.
QList<AdminCard::Button> adminUserMenu(const UserProfile &user, const std::optional<UserProfile> &admin);
AdminCard adminUserCard(const UserProfile &user, const std::optional<UserProfile> &admin);

class AdminUsersPage : public QWidget {
  Q_OBJECT
 public:
  // `onAction(user, entry key)` starts the entry's action; it does not wait for it.
  using OnAction = std::function<void(const UserProfile &, const QString &)>;
  AdminUsersPage(const QList<UserProfile> &users, const std::optional<UserProfile> &admin, OnAction onAction,
                 QWidget *parent = nullptr);

  AdminCardList *list() const { return list_; }

 private:
  AdminCardList *list_ = nullptr;
};
