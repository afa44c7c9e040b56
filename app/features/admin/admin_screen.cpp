#include "features/admin/admin_screen.h"

#include "l10n/app_localizations.h"

AdminScreen::AdminScreen(QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("adminScreen"), [](const AppLocalizations &l) { return l.admin(); }, parent) {}
