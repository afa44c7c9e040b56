#include "features/profile/profile_screen.h"

#include "l10n/app_localizations.h"

ProfileScreen::ProfileScreen(std::function<void()> onBack, bool embedded, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("profileScreen"), [](const AppLocalizations &l) { return l.profile(); }, parent),
      onBack(std::move(onBack)),
      embedded(embedded) {}
