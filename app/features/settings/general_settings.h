// The general pane of the settings: theme, language and text size, and the two desktop switches
// (start at login, keep running after the window closes). Every control shows the current
// preferences and every change goes through the state's setter, so theme, language and text
// size change at once.
#pragma once

#include "features/settings/settings_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AppState;
class QComboBox;
class QLabel;
class SegmentedSelector;
class SettingsSwitchRow;
class ToggleSwitch;

class GeneralSettings : public SettingsDetail {
  Q_OBJECT
 public:
  explicit GeneralSettings(QWidget *parent = nullptr);

  // The values of the lists, in their order.
  static const QList<QString> &themeModes();
  static const QList<QString> &languageCodes();
  static const QList<int> &fontScales();
  // How a font size entry reads.
  static QString fontScaleLabel(int percent, const AppLocalizations &l10n);

  SegmentedSelector *themeSelector() const { return theme_; }
  QComboBox *languageBox() const { return language_; }
  QComboBox *fontSizeBox() const { return fontSize_; }
  ToggleSwitch *startAtLoginSwitch() const;
  ToggleSwitch *keepRunningSwitch() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QWidget *fieldCard(const QString &icon, QLabel *label, QComboBox *box);
  void retranslate();
  void sync();
  QCoro::Task<> changeStartAtLogin(bool on);

  QPointer<AppState> state_;
  QLabel *appearance_;
  SegmentedSelector *theme_;
  QLabel *languageLabel_;
  QComboBox *language_;
  QLabel *fontSizeLabel_;
  QComboBox *fontSize_;
  QLabel *startup_;
  SettingsSwitchRow *startAtLogin_;
  SettingsSwitchRow *keepRunning_;
};
