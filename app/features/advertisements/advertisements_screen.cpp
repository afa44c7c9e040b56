#include "features/advertisements/advertisements_screen.h"

#include "l10n/app_localizations.h"

AdvertisementsScreen::AdvertisementsScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("advertisementsScreen"), [](const AppLocalizations &l) { return l.advertising(); }, parent),
      onBack(std::move(onBack)),
      compact(compact) {}
