/*
 * Shows a placeholder whose title is looked up from the localizations, and stores the callback and
 * flag unused.
 */
#include "features/chat/chat_screen.h"

#include "l10n/app_localizations.h"

ChatScreen::ChatScreen(std::function<void()> onClose, bool embedded, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("chatScreen"), [](const AppLocalizations &l) { return l.chats(); }, parent),
      onClose(std::move(onClose)),
      embedded(embedded) {}
