/*
 * Constructs the screens that one feature embeds in another and returns them as plain widgets,
 * handing over the close or back callback where the screen takes one.
 */
#include "shell/hosted_screens.h"

#include "features/activity/activity_log_screen.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/chat/screen/chat_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/support/support_screen.h"

QWidget *makeBoardChatPane(std::function<void()> onClose, QWidget *parent) {
  return new ChatScreen(std::move(onClose), true, parent);
}

QWidget *makeSettingsSubPage(SettingsSubPage page, std::function<void()> onBack, QWidget *parent) {
  switch (page) {
    case SettingsSubPage::Support:
      return new SupportScreen(std::move(onBack), false, parent);
    case SettingsSubPage::Feedback:
      return new FeedbackScreen(std::move(onBack), false, parent);
    case SettingsSubPage::ActivityLog:
      // This screen's constructor takes no back action, so `onBack` goes unused for it.
      return new ActivityLogScreen(parent);
    case SettingsSubPage::Advertising:
      return new AdvertisementsScreen(std::move(onBack), false, parent);
    case SettingsSubPage::VerificationDocuments:
    case SettingsSubPage::CompanyTeam:
      break;  // the settings' own pages
  }
  // Null tells the caller that the page is not made here, so the result must be tested before use.
  return nullptr;
}
