// The account pane of the settings: who is signed in (the profile card, the phone, the
// company) and the entries to the account's security: two-step verification, the password,
// the signed-in devices and passkeys, then log out. It reads the state and changes it only
// through the dialogs it opens.
#pragma once

#include "features/settings/settings_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;
class ProfileSummary;
class QPushButton;
class RecordActions;
class SettingsTile;

class AccountSettings : public SettingsDetail {
  Q_OBJECT
 public:
  explicit AccountSettings(QWidget *parent = nullptr);

  ProfileSummary *profileSummary() const { return profile_; }
  QString phoneText() const;
  QString companyText() const;
  SettingsTile *twoFactorEntry() const { return twoFactor_; }
  SettingsTile *passwordEntry() const { return password_; }
  SettingsTile *devicesEntry() const { return devices_; }
  SettingsTile *passkeysEntry() const { return passkeys_; }
  QPushButton *logOutButton() const { return logOut_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  SettingsTile *entry(const QString &name, const QString &icon);
  void retranslate();
  void sync();
  bool twoFactorEnabled() const;
  // Starts `task` from the pane; its failure shows in the message bar while the pane is shown.
  void run(QCoro::Task<> task, const QString &what);

  // Runs a change of two-step verification through the pane's step, then shows the recovery
  // codes it handed out (held in `recoveryCodes_` meanwhile).
  QCoro::Task<> changeTwoFactor(std::function<QCoro::Task<>()> change);
  QCoro::Task<> showPasswordDialog();
  QCoro::Task<> showSessionsDialog();
  QCoro::Task<> showTwoFactorDialog();
  QCoro::Task<> showTwoFactorManagement();
  QCoro::Task<> regenerateRecoveryCodes();
  QCoro::Task<> disableTwoFactor();

  QPointer<AppState> state_;
  RecordActions *changes_ = nullptr;
  std::optional<QStringList> recoveryCodes_;
  ProfileSummary *profile_;
  QLabel *phoneTitle_;
  QLabel *phone_;
  QLabel *companyTitle_;
  QLabel *company_;
  SettingsTile *twoFactor_;
  SettingsTile *password_;
  SettingsTile *devices_;
  SettingsTile *passkeys_;
  QPushButton *logOut_;
  // The devices list is loading or its dialog is open.
  bool devicesOpen_ = false;
};
