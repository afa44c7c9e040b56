// The settings hub: a 392-pixel list (title, search, notification prompt, the user's card, the
// activity and administration shortcuts, the seven sections filtered by the search, log out)
// beside a detail pane that shows the chosen section's pane, a sub-page, or an empty state. The
// hub holds only view state; everything it shows is read from the state.
#pragma once

#include "features/settings/settings_sections.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class AppState;
class ProfileSummary;
class QLabel;
class QLineEdit;
class QStackedLayout;
class SettingsTile;

// The pages the settings open in the detail pane: their own verification documents and company
// team, and the screens of other features. Their metaobject lists them all by name, for checks
// over every screen.
class SettingsSubPages {
  Q_GADGET
 public:
  enum class Page { ActivityLog, VerificationDocuments, CompanyTeam, Advertising, Support, Feedback };
  Q_ENUM(Page)
};
using SettingsSubPage = SettingsSubPages::Page;
// Makes one of other features' pages; the shell hands it down, so that the settings include no
// other feature.
// A screen with a header of its own gets a back action that calls `onBack`; the activity log
// has none and is left by choosing a section.
using SettingsSubPageFactory =
    std::function<QWidget *(SettingsSubPage page, std::function<void()> onBack, QWidget *parent)>;

class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin,
                 SettingsSubPageFactory makeSubPage, QWidget *parent = nullptr);

  // Selects `section` and closes any sub-page.
  void openSection(SettingsSection section);
  // Opens `page` in the detail pane; the selected section stays selected.
  void openSubPage(SettingsSubPage page);
  // Shows the selected section's pane (or the empty state) again.
  void closeSubPage();

  std::optional<SettingsSection> selectedSection() const { return selected_; }
  // The sub-page shown, or null.
  QWidget *subPage() const { return subPage_; }
  std::optional<SettingsSubPage> subPageKind() const { return subPageKind_; }
  // The selected section's pane, or null.
  QWidget *sectionPane() const { return pane_; }
  // What the detail pane shows now.
  QWidget *detailShown() const;

  QLineEdit *searchField() const { return search_; }
  SettingsTile *sectionTile(SettingsSection section) const;
  QList<SettingsSection> listedSections() const;
  ProfileSummary *profileSummary() const { return profile_; }
  SettingsTile *activityRow() const { return activity_; }
  SettingsTile *adminRow() const { return admin_; }
  SettingsTile *logOutRow() const { return logOut_; }
  QWidget *notificationPrompt() const { return prompt_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QWidget *buildList();
  QWidget *buildPrompt();
  QWidget *buildEmptyState();
  QWidget *makePane(SettingsSection section);
  void retranslate();
  void applySearch();
  void sync();
  void showDetail();
  void dropSubPage();

  std::function<void()> onOpenProfile_;
  std::function<void()> onOpenAdmin_;
  SettingsSubPageFactory makeSubPage_;
  QPointer<AppState> state_;

  std::optional<SettingsSection> selected_;
  std::optional<SettingsSubPage> subPageKind_;
  QPointer<QWidget> pane_;
  QPointer<QWidget> subPage_;

  QLabel *title_ = nullptr;
  QLineEdit *search_ = nullptr;
  QWidget *prompt_ = nullptr;
  QLabel *promptText_ = nullptr;
  class QPushButton *chooseNow_ = nullptr;
  ProfileSummary *profile_ = nullptr;
  SettingsTile *activity_ = nullptr;
  SettingsTile *admin_ = nullptr;
  QList<SettingsTile *> sections_;  // in the order of kSettingsSections
  SettingsTile *logOut_ = nullptr;
  QStackedLayout *detail_ = nullptr;
  QWidget *empty_ = nullptr;
  QLabel *emptyTitle_ = nullptr;
};
