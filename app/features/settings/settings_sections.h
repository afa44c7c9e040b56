// The sections of the settings hub in list order, with what the list shows for each and the
// search over it.
#pragma once

#include <QString>
#include <array>

class AppLocalizations;

enum class SettingsSection { BusinessTools, General, Account, Privacy, Chats, Notifications, Help };

inline constexpr std::array<SettingsSection, 7> kSettingsSections{
    SettingsSection::BusinessTools, SettingsSection::General,       SettingsSection::Account, SettingsSection::Privacy,
    SettingsSection::Chats,         SettingsSection::Notifications, SettingsSection::Help};

struct SettingsMeta {
  QString icon;  // a name of the shared icon set
  QString title;
  QString subtitle;

  // Whether the trimmed, lower-cased `query` is empty or one substring of "<title> <subtitle>"
  // lower-cased.
  bool matches(const QString &query) const;
};

// What the list shows for `section`, in the current language.
SettingsMeta settingsMeta(SettingsSection section, const AppLocalizations &l10n);
