// The screens one feature shows inside another's (the board's chat pane, the settings'
// sub-pages), made here and handed down, so that no feature includes another.
#pragma once

#include "features/settings/settings_screen.h"

#include <QWidget>
#include <functional>

// The chats screen of the board's docked pane, with a close action that calls `onClose`.
QWidget *makeBoardChatPane(std::function<void()> onClose, QWidget *parent);

// The screen the settings open as `page`; see SettingsSubPageFactory.
QWidget *makeSettingsSubPage(SettingsSubPage page, std::function<void()> onBack, QWidget *parent);
