// The rows of the company team page: a member with the actions the user may take on it, and an
// invitation, joinable by a user without company whose phone it names; with the rules that
// decide what each shows.
#pragma once

#include "core/records/account_records.h"
#include "features/settings/settings_detail.h"

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace company_team {
// Up to two upper-cased initials of the name's first two words; "?" when it has none.
QString initials(const QString &name);
// A server time as "d MMM yyyy, HH:mm" in local time; the text itself when it does not read.
QString date(const std::optional<QString> &text);
// Whether `user` may join through `invitation`: the user belongs to no company and both phones
// are equal once every blank is taken out.
bool canAcceptInvitation(const UserProfile &user, const CompanyInvitation &invitation);
// The member limit as the server's "usage" gives it: a whole number in any text form, else none.
std::optional<qint64> memberLimit(const JsonValue &usage);
}  // namespace company_team

// What the member's menu offers; each entry is enabled by the table of who may do what.
struct MemberActions {
  bool canChangeRole = false;
  bool canTransfer = false;
  bool canRemove = false;
  // `isOwner`: the signed-in user owns the company; `ownEntry`: the member is the user.
  static MemberActions of(const CompanyMember &member, bool isOwner, bool ownEntry);
};

class TeamMemberCard : public SoftPanel {
  Q_OBJECT
 public:
  // `menu` null: the user may not manage members, and the card has no menu.
  struct Menu {
    MemberActions enabled;
    std::function<void()> changeRole;
    std::function<void()> transfer;
    std::function<void()> remove;
  };
  TeamMemberCard(const CompanyMember &member, const std::optional<Menu> &menu);

  QString title() const;
  QString subtitle() const;
  QString avatarText() const;
  QToolButton *menuButton() const { return menuButton_; }
  QAction *changeRoleAction() const { return changeRole_; }
  QAction *transferAction() const { return transfer_; }
  QAction *removeAction() const { return remove_; }

 private:
  QLabel *avatar_;
  QLabel *title_;
  QLabel *subtitle_;
  QToolButton *menuButton_ = nullptr;
  QAction *changeRole_ = nullptr;
  QAction *transfer_ = nullptr;
  QAction *remove_ = nullptr;
};

class TeamInvitationCard : public SoftPanel {
  Q_OBJECT
 public:
  // `onJoin` set: the invitation is joinable and the card offers "Join".
  TeamInvitationCard(const CompanyInvitation &invitation, std::function<void()> onJoin);

  QString title() const;
  QString subtitle() const;
  QPushButton *joinButton() const { return join_; }

 private:
  QLabel *title_;
  QLabel *subtitle_;
  QPushButton *join_ = nullptr;
};
