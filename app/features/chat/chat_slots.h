// The parts of the chat screen that are simple for now: the conversation list (titles only),
// the composer's reply line, with the callbacks the screen gives them (the thread is
// message_thread.h, the selection toolbar message_selection_toolbar.h).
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

// The composer's place: the reply target with its cancel button.
class MessageComposer : public QWidget {
  Q_OBJECT
 public:
  MessageComposer(std::function<void()> onCancelReply, QWidget *parent = nullptr);
  void setReplyTarget(const std::optional<ChatMessage> &target);
  QString replyText() const;
  void retranslate();

 private:
  QWidget *replyRow_;
  QLabel *reply_;
  ChatIconButton *cancelReply_;
  QLabel *hint_;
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
