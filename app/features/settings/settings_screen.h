// The settings section: the settings hub.
// Until the hub is built it shows the section's title and the entries for support, feedback,
// the activity log and advertising, which open their screens as sub-pages with a way back; the callbacks
// are kept.
#pragma once

#include "shared/section_placeholder.h"

#include <QPointer>
#include <functional>

class QPushButton;

class SettingsScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin,
                          QWidget *parent = nullptr);
  std::function<void()> onOpenProfile;
  std::function<void()> onOpenAdmin;

  // The sub-page shown over the entries, or null.
  QWidget *subPage() const { return subPage_; }
  void openSupport();
  void openFeedback();
  void openActivityLog();
  void openAdvertising();
  QPushButton *activityLogEntry() const { return activity_; }

 protected:
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void showSubPage(QWidget *page);
  void closeSubPage();
  void retranslateEntries();

  QPushButton *support_ = nullptr;
  QPushButton *feedback_ = nullptr;
  QPushButton *activity_ = nullptr;
  QPushButton *advertising_ = nullptr;
  QPointer<QWidget> subPage_;
};
