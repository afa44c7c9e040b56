// What the chat screen's message actions call (the list is conversation_list.h, the thread
// message_thread.h, the composer message_composer.h, the selection toolbar
// message_selection_toolbar.h).
#pragma once

#include "core/records/chat_records.h"

#include <functional>

// What the thread's message actions call on the screen.
struct ChatMessageActions {
  using Action = std::function<void(const ChatMessage &)>;
  Action reply, copy, forward, pin, star, edit, note, select, report, remove, retry;
  // A change of the message travels (its edit, deletion or forward): those are greyed out until
  // its answer comes.
  std::function<bool(const ChatMessage &)> changing;
};
