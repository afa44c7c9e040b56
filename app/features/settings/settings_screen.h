// The settings section: the settings hub.
// Until the hub is built it shows the section's title and the entries for support, feedback,
// the activity log and advertising, which open their screens as sub-pages with a way back; the callbacks
// are kept.
#pragma once

#include "shared/section_placeholder.h"

#include <QPointer>
#include <functional>

class QPushButton;

// The screens of other features the settings open as sub-pages.
enum class SettingsSubPage { Support, Feedback, ActivityLog, Advertising };
// Makes one of them; the shell hands it down, so that the settings include no other feature. A
// screen with a header of its own gets a back action that calls `onBack`; the activity log has
// none, and the settings put it under a header of theirs.
using SettingsSubPageFactory =
    std::function<QWidget *(SettingsSubPage page, std::function<void()> onBack, QWidget *parent)>;

class SettingsScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin,
                 SettingsSubPageFactory makeSubPage, QWidget *parent = nullptr);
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
  SettingsSubPageFactory makeSubPage_;
  QPointer<QWidget> subPage_;
};
