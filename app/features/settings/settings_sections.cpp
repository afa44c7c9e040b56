/*
 * Turns a section into the icon, title and subtitle its row shows, and tests a query against the
 * two texts. The texts are fetched on each call, so a caller that keeps them must ask again after
 * a language change.
 */
#include "features/settings/settings_sections.h"

#include "l10n/app_localizations.h"

bool SettingsMeta::matches(const QString &query) const {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return true;
  // The joining space lets a query run across both texts: "help con" finds title "Help" with
  // subtitle "Contact us", while "con help" does not.
  return (title + QLatin1Char(' ') + subtitle).toLower().contains(wanted);
}

SettingsMeta settingsMeta(SettingsSection section, const AppLocalizations &l10n) {
  switch (section) {
    case SettingsSection::BusinessTools:
      return {QStringLiteral("storefront"), l10n.businessTools(), l10n.businessToolsSubtitle()};
    case SettingsSection::General:
      return {QStringLiteral("computer"), l10n.general(), l10n.generalSubtitle()};
    case SettingsSection::Account:
      return {QStringLiteral("key"), l10n.account(), l10n.accountSubtitle()};
    case SettingsSection::Privacy:
      return {QStringLiteral("lock"), l10n.privacy(), l10n.privacySubtitle()};
    case SettingsSection::Chats:
      return {QStringLiteral("chat_bubble_outline"), l10n.chats(), l10n.chatsSubtitle()};
    case SettingsSection::Notifications:
      return {QStringLiteral("notifications_none"), l10n.notifications(), l10n.notificationsSubtitle()};
    case SettingsSection::Help:
      return {QStringLiteral("help_outline"), l10n.helpAndFeedback(), l10n.helpAndFeedbackSubtitle()};
  }
  return {};
}
