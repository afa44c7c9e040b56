// The chats section: the conversation list with the active conversation of the application state.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class ChatScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit ChatScreen(std::function<void()> onClose = {}, bool embedded = false, QWidget *parent = nullptr);
  std::function<void()> onClose;
  bool embedded;
};
