// The desktop rail: the icon column at the left of the signed-in window that selects the
// sections, opens the posting dialogs and carries the inbox's unread count.
#pragma once

#include "core/records/account_records.h"
#include "shell/deep_link_routing.h"

#include <QAbstractButton>
#include <QHash>
#include <functional>
#include <optional>

class CompanyAvatar;
class QVBoxLayout;

// One icon entry; its label is its tooltip and accessible name.
class RailButton : public QAbstractButton {
  Q_OBJECT
 public:
  RailButton(const QString &icon, QWidget *parent = nullptr);
  void setLabel(const QString &label);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // A plain number drawn on the entry; hidden at 0 and below.
  void setBadge(int count);
  int badge() const { return badge_; }
  QSize sizeHint() const override { return {44, 36}; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString icon_;
  bool selected_ = false;
  int badge_ = 0;
};

// The administration section is offered only while the signed-in user is an administrator.
bool offersAdminSection(const std::optional<UserProfile> &user);

class DesktopRail : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 72;

  struct Actions {
    std::function<void(ShellSection)> selectSection;
    std::function<void()> openChats;
    std::function<void()> postLoad;
    std::function<void()> postVehicle;
  };
  DesktopRail(Actions actions, QWidget *parent = nullptr);

  // Follows the shell: the selected entry, the unread count, the administrator entry and the
  // company's avatar and name.
  void update(ShellSection current, int unreadNotifications, const std::optional<UserProfile> &user);
  RailButton *entry(const QString &name) const { return entries_.value(name); }
  // The entry that selects `section`; none for the profile, which the avatar opens.
  RailButton *entryFor(ShellSection section) const;
  static QString entryName(ShellSection section);
  QAbstractButton *avatarButton() const { return avatarButton_; }
  CompanyAvatar *avatar() const { return avatar_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  RailButton *addEntry(QVBoxLayout *layout, const QString &name, const QString &icon, std::function<void()> action);
  void addDivider(QVBoxLayout *layout);
  void retranslate();

  Actions actions_;
  QHash<QString, RailButton *> entries_;
  QAbstractButton *avatarButton_;
  CompanyAvatar *avatar_;
  std::optional<UserProfile> user_;
  std::optional<qint64> avatarCompanyId_;
  QString avatarPicture_;
};
