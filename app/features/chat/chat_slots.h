// The parts of the chat screen that are simple for now: the selection toolbar, with the callbacks
// the screen gives it (the list is conversation_list.h, the thread message_thread.h, the composer
// message_composer.h).
#pragma once

#include "core/records/chat_records.h"

#include <QSet>
#include <QWidget>
#include <functional>

class AppState;
class ChatIconButton;
class QLabel;
class QListWidget;
class QPushButton;

// What the thread's message actions call on the screen.
struct ChatMessageActions {
  using Action = std::function<void(const ChatMessage &)>;
  Action reply, copy, forward, pin, star, edit, note, select, report, remove, retry;
};

// What the selection toolbar calls on the screen.
struct ChatSelectionActions {
  std::function<void()> clear, copy, forward, star, remove;
};

};

// Shown instead of the composer while messages are selected.
class MessageSelectionToolbar : public QWidget {
  Q_OBJECT
 public:
  MessageSelectionToolbar(ChatSelectionActions actions, QWidget *parent = nullptr);
  void setCount(int count);
  QString countText() const;
  void retranslate();

 private:
  QLabel *count_;
  QPushButton *clear_, *copy_, *forward_, *star_, *delete_;
};
