// The operations on one message and on a selection that the chat screen and the message action
// overlay run: the chooser between deleting for oneself and for everyone, the edit rule and its
// dialog, forwarding through the chat picker, sharing out of the program and the list of
// selected messages. The requests themselves are the application state's.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/common/chat_display.h"
#include "shared/text_entry.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QSet>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

enum class MessageDeleteAction { me, everyone };

// The conversation's loaded messages whose id is in `ids`, by id ascending: a message that
// exists only on this computer (a negative id) comes first.
QList<ChatMessage> selectedMessages(const ChatRoom &chat, const QSet<qint64> &ids);

// Messages that exist only on this computer (pending or failed sends) have no server id to
// delete or forward; a bulk request leaves them out.
bool isLocalOnlyMessage(const ChatMessage &message);

// "Delete message?": Cancel, "Delete for me", and "Delete for everyone" only when every message
// is the signed-in user's and none is already a deleted placeholder.
class DeleteMessageDialog : public QDialog {
  Q_OBJECT
 public:
  DeleteMessageDialog(const QList<ChatMessage> &messages, std::optional<qint64> userId, QWidget *parent);
  QString explanation() const;
  QPushButton *cancelButton() const { return cancel_; }
  QPushButton *forMeButton() const { return forMe_; }
  QPushButton *forEveryoneButton() const { return forEveryone_; }
  std::optional<MessageDeleteAction> choice() const { return choice_; }

 private:
  QLabel *text_;
  QPushButton *cancel_, *forMe_, *forEveryone_;
  std::optional<MessageDeleteAction> choice_;
};

// None when cancelled or dismissed. No age limit applies to deleting for everyone.
QCoro::Task<std::optional<MessageDeleteAction>> chooseDeleteAction(QWidget *context, QList<ChatMessage> messages);

// Whether the message may be edited at `clock.now`: a text message, not deleted for everyone,
// whose "can_edit_until" is readable and not passed (exactly at the deadline still editable).
bool canEditMessage(const ChatMessage &message,
                    const chat_display::ChatClock &clock = chat_display::ChatClock::system());

// "Edit message": one field of one to five lines with the message's trimmed text.
class EditMessageDialog : public QDialog {
  Q_OBJECT
 public:
  EditMessageDialog(const ChatMessage &message, QWidget *parent);
  QPlainTextEdit *field() const { return field_; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *cancelButton() const { return cancel_; }
  // The field's trimmed text when it is not empty and differs from the message's; else none.
  std::optional<QString> result() const;

 private:
  void fitHeight();
  QString original_;
  PlainEditor *field_;
  QPushButton *cancel_, *save_;
};

QCoro::Task<std::optional<QString>> showEditMessageDialog(QWidget *context, ChatMessage message);

// Forwards the messages (placeholders and repeats left out) to the conversations picked in the
// chat picker, all targets at once; true only when at least one was picked, every forward
// succeeded and `context` is still there. Forwards that succeeded stay when another fails.
QCoro::Task<bool> forwardChatMessages(QWidget *context, QList<ChatMessage> messages);
QCoro::Task<> forwardChatMessage(QWidget *context, ChatMessage message);

// Shares a fresh download of the message's attachment, else its text; failures go to the
// message bar of `context`.
QCoro::Task<> shareChatMessage(QWidget *context, ChatMessage message);
