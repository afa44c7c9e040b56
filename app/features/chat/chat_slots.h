// The parts of the chat screen that are simple for now: the conversation list (titles only),
// the thread (one line per message, its actions in a context menu), the composer's reply line,
// with the callbacks the screen gives them.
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

// The open conversation's messages, filtered by the search text.
class MessageThread : public QWidget {
  Q_OBJECT
 public:
  MessageThread(ChatMessageActions actions, QWidget *parent = nullptr);
  void setMessages(const ChatRoom &chat, const QString &search, const QSet<qint64> &starred,
                   const QSet<qint64> &selected, const QMap<qint64, QString> &notes);
  QListWidget *list() const { return list_; }

 private:
  void showMenu(const QPoint &at);

  ChatMessageActions actions_;
  QListWidget *list_;
  QList<ChatMessage> shown_;
  QStringList lines_;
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
