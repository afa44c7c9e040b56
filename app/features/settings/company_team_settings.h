// The settings sub-page of the company's team: the members with their roles, the member limit,
// the user's own role and the pending invitations. With the right to manage members the user
// invites operators, changes roles and removes members, and an owner hands over ownership; a
// user without company joins one that invited the user's phone. The page asks the server itself
// and keeps its lists to itself; joining and handing over ownership refresh the shared data.
#pragma once

#include "core/records/account_records.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ApiClient;
class AppState;
class LoadStatePages;
class PageHeader;
class PullToRefresh;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RecordActions;
class ScreenLoader;
class SettingsChip;
class SoftPanel;
class TeamInvitationCard;
class TeamMemberCard;

class CompanyTeamSettings : public QWidget {
  Q_OBJECT
 public:
  // `compact` is what the hub passes (always false: the page always shows its bar).
  CompanyTeamSettings(std::function<void()> onBack, bool compact, QWidget *parent = nullptr);

  PageHeader *header() const { return header_; }
  LoadStatePages *body() const { return body_; }
  PullToRefresh *pull() const { return pull_; }
  bool isLoading() const;
  const std::optional<QString> &error() const;
  // Shown only to a user who may manage members.
  QPushButton *inviteButton() const { return invite_; }
  QString countText() const;
  QString roleText() const;
  QList<TeamMemberCard *> memberCards() const { return members_; }
  QList<TeamInvitationCard *> invitationCards() const { return invitations_; }
  bool showsNoInvitations() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  struct Loaded {
    QList<CompanyMember> members;
    QList<CompanyInvitation> invitations;
    std::optional<qint64> memberLimit;
    std::optional<QString> role;
  };
  static QCoro::Task<Loaded> fetch(QPointer<ApiClient> api);
  QCoro::Task<> load();
  void show(const Loaded &loaded);
  void clearCards();
  std::optional<UserProfile> user() const;
  bool canManage() const;

  QCoro::Task<> invite();
  QCoro::Task<> join(CompanyInvitation invitation);
  QCoro::Task<> changeRole(CompanyMember member);
  QCoro::Task<> remove(CompanyMember member);
  QCoro::Task<> transferOwnership(CompanyMember member);
  // Waits for an action's request, then reloads while the page is still shown; a change of the
  // user's own company or rights refreshes all shared data first.
  enum class Refresh { PageOnly, AllFirst };
  QCoro::Task<> thenReload(QCoro::Task<JsonObject> request, Refresh refresh = Refresh::PageOnly);
  // Runs one of the actions above from a button through the kit's step, keyed by the card's
  // member or invitation (or "invite"): one request at a time per key, its button off until the
  // team has been loaded again; a failure shows its text in the message bar and loads again.
  void act(const QString &key, std::function<QCoro::Task<>()> action, const QString &what);
  void showBusy();

  QPointer<AppState> state_;
  std::optional<QString> role_;  // the user's role in the company as the server reports it
  PageHeader *header_;
  LoadStatePages *body_;
  QScrollArea *list_;
  QVBoxLayout *rows_;
  QPushButton *invite_;
  SettingsChip *count_;
  SettingsChip *roleChip_;
  QLabel *membersHeader_;
  QLabel *invitationsHeader_;
  SoftPanel *noInvitations_;
  QVBoxLayout *memberRows_;
  QVBoxLayout *invitationRows_;
  QList<TeamMemberCard *> members_;
  QList<TeamInvitationCard *> invitations_;
  ScreenLoader *loader_ = nullptr;
  RecordActions *changes_ = nullptr;
  PullToRefresh *pull_ = nullptr;
};
