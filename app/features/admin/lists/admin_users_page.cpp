#include "features/admin/lists/admin_users_page.h"
#include "shared/plain_text.h"

#include "features/admin/format/admin_format.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

bool present(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

}  // namespace

QList<AdminCard::Button> adminUserMenu(const UserProfile &user, const std::optional<UserProfile> &admin) {
  const bool own = admin && admin->id == user.id;
  const bool superAdmin = admin && admin->adminRole == QStringLiteral("super_admin");
  const bool administrator = user.userType == QLatin1String("admin");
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

AdminUsersPage::AdminUsersPage(const QList<UserProfile> &users, const std::optional<UserProfile> &admin,
                               OnAction onAction, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("admin-page-users"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (users.isEmpty()) {
    auto *empty = plainLabel(QStringLiteral("No users"));
    empty->setObjectName(QStringLiteral("adminUsersEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, &AppTypography::bodyMedium, TextTone::muted);
    column->addWidget(empty);
    return;
  }
  list_ = new AdminCardList;
  list_->setObjectName(QStringLiteral("adminUserList"));
  QList<AdminCard> cards;
  for (const UserProfile &user : users) cards.append(adminUserCard(user, admin));
  list_->cardModel()->setCards(cards);
  column->addWidget(list_);
  connect(list_, &AdminCardList::buttonClicked, this,
          [users, onAction = std::move(onAction)](const QString &cardKey, const QString &entry) {
            for (const UserProfile &user : users)
              if (QString::number(user.id) == cardKey) return onAction(user, entry);
          });
}
