#include "features/feedback/feedback_screen.h"

#include "l10n/app_localizations.h"

FeedbackScreen::FeedbackScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("feedbackScreen"), [](const AppLocalizations &l) { return l.feedback(); }, parent),
      onBack(std::move(onBack)),
      compact(compact) {}
