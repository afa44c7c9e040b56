// The notifications pane of the settings: the card that enables push notifications for this
// computer, and one switch per flag of the user's notification preferences, under their
// headers. The switches show the state's record; each change sends the record with its own flag
// flipped.
#pragma once

#include "core/state/app_preferences.h"
#include "features/settings/settings_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AppState;
class ButtonSpinner;
class QPushButton;
class RecordActions;

class NotificationSettings : public SettingsDetail {
  Q_OBJECT
 public:
  struct Flag {
    const char *key;  // the JSON key of the flag
    bool NotificationPreferences::*member;
    QString (AppLocalizations::*title)() const;
    QString (AppLocalizations::*subtitle)() const;
  };
  // The fourteen switches in display order.
  static const QList<Flag> &flags();

  explicit NotificationSettings(QWidget *parent = nullptr);

  ToggleSwitch *flagSwitch(const char *key) const;
  QPushButton *enableButton() const { return enable_; }
  // Registering this device runs.
  bool busy() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QWidget *deviceCard();
  void retranslate();
  void sync();
  QCoro::Task<> flip(bool NotificationPreferences::*member);
  QCoro::Task<> enableForCurrentDevice();
  void showBusy();
  // Whether push is known not to work on this computer.
  bool pushUnavailable() const;
  void showDeviceSupport();

  QPointer<AppState> state_;
  QLabel *deviceTitle_ = nullptr;
  QLabel *deviceText_ = nullptr;
  QPushButton *enable_ = nullptr;
  ButtonSpinner *spinner_ = nullptr;
  RecordActions *changes_ = nullptr;
  QLabel *channels_ = nullptr;
  QLabel *business_ = nullptr;
  QList<SettingsSwitchRow *> rows_;  // in the order of flags()
};
