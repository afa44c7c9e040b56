// The parts of the chat screen that are simple for now: the conversation list (titles only) and
// the selection toolbar, with the callbacks the screen gives them (the thread is
// message_thread.h, the composer message_composer.h).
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

// The listed conversations by title; a click opens one through the state.
class ConversationList : public QWidget {
  Q_OBJECT
 public:
  explicit ConversationList(QWidget *parent = nullptr);
  void setChats(const QList<ChatRoom> &chats, std::optional<qint64> activeId, qint64 userId);
  QListWidget *list() const { return list_; }
  // Opens the row's conversation as a click does.
  void open(qint64 chatId);

 private:
  QListWidget *list_;
  QList<qint64> ids_;
  QStringList titles_;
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

// The right pane while no conversation is open.
class ChatEmptyState : public QWidget {
  Q_OBJECT
 public:
  explicit ChatEmptyState(QWidget *parent = nullptr);
  void retranslate();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QLabel *icon_;
  QLabel *text_;
};
