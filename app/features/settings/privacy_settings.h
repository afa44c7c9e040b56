// The privacy pane: who may see the last-seen time, the profile picture and the about text, the
// users the signed-in user blocked with a way to unblock each, and the account deletion row.
// It keeps nothing of its own: the choices and the blocked users are read from the state.
#pragma once

#include "features/settings/settings_detail.h"

#include <QPointer>
#include <array>

class AccountDeletionTile;
class AppState;
class QComboBox;
class QLabel;
class QVBoxLayout;
class RecordActions;

class PrivacySettings : public SettingsDetail {
  Q_OBJECT
 public:
  enum class Visibility { LastSeen, ProfilePicture, About };

  explicit PrivacySettings(QWidget *parent = nullptr);

  QComboBox *visibilityBox(Visibility which) const { return boxes_[size_t(which)]; }
  // The blocked users' cards, or the one card saying there are none.
  QWidget *blockedList() const { return blocked_; }
  AccountDeletionTile *deletionTile() const { return deletion_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void syncVisibilities();
  void syncBlocked();
  void choose(Visibility which, int index);

  QPointer<AppState> state_;
  QLabel *whoCanSee_;
  std::array<QLabel *, 3> labels_{};
  std::array<QComboBox *, 3> boxes_{};
  QLabel *blockedHeader_;
  QWidget *blocked_;
  QVBoxLayout *blockedColumn_;
  AccountDeletionTile *deletion_;
  RecordActions *unblocks_;
};
