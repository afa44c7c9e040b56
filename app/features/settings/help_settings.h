// The help pane of the settings: the product's web site and the program's version, then the
// entries to support and feedback.
#pragma once

#include "features/settings/settings_detail.h"

#include <functional>

class QLabel;
class SettingsTile;

class HelpSettings : public SettingsDetail {
  Q_OBJECT
 public:
  HelpSettings(std::function<void()> onOpenSupport, std::function<void()> onOpenFeedback, QWidget *parent = nullptr);

  QString websiteText() const;
  QString versionText() const;
  SettingsTile *supportEntry() const { return support_; }
  SettingsTile *feedbackEntry() const { return feedback_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();

  QLabel *websiteTitle_;
  QLabel *website_;
  QLabel *versionTitle_;
  QLabel *version_;
  SettingsTile *support_;
  SettingsTile *feedback_;
};
