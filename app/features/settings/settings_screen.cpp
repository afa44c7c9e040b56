#include "features/settings/settings_screen.h"

#include "l10n/app_localizations.h"

SettingsScreen::SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("settingsScreen"), [](const AppLocalizations &l) { return l.settings(); }, parent),
      onOpenProfile(std::move(onOpenProfile)),
      onOpenAdmin(std::move(onOpenAdmin)) {}
