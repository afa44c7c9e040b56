// The input area under an open conversation: the reply bar, the attach menu, the text field with
// its emoji button, and the send button, which never takes the focus from the field. It tells the
// other side when the user types, keeps the conversation's draft on the server, and sends texts,
// files and places through the application state.
#pragma once

#include "core/records/chat_records.h"
#include "shared/text_entry.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class AppState;
class QAbstractButton;
class ButtonSpinner;
class ComposerEmojiButton;
class ComposerReplyBar;
class QTimer;
class SessionFollower;
class QMenu;
class QToolButton;

// The text field: one to five lines, growing with its text, the emoji button at its start.
class ComposerTextField : public PlainEditor {
  Q_OBJECT
 public:
  explicit ComposerTextField(std::function<void(const QString &)> onEmoji, QWidget *parent = nullptr);
  ComposerEmojiButton *emojiButton() const { return emoji_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void fitHeight();
  void placeEmojiButton();

  ComposerEmojiButton *emoji_;
};

class MessageComposer : public QWidget {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds typingStop{2000};  // idle time that ends the typing signal
    std::chrono::milliseconds draftSync{650};    // pause before the draft goes to the server
  };
  // The one seam for tests to shorten the waits.
  static Timings &timings();

  // `onCancelReply` runs from the reply bar's close button; `onSent` after a text was handed
  // over, after all files of a pick uploaded, and after a place was sent.
  MessageComposer(std::function<void()> onCancelReply, std::function<void()> onSent, QWidget *parent = nullptr);
  ~MessageComposer() override;

  // The conversation written to. A newer copy of the same one changes nothing; another one ends
  // the typing signal sent to the previous and fills the field with its draft; none lets go of
  // the conversation. A draft not yet saved is saved at once when the conversation changes and
  // when the composer goes.
  void setChat(const std::optional<ChatRoom> &chat);
  void setReplyTarget(const std::optional<ChatMessage> &target);
  // "Sender: preview" of the reply target, empty without one.
  QString replyText() const;
  void retranslate();

  // Sends the field's trimmed text; nothing for a blank field.
  void send();
  // Runs an attach menu entry: "image", "video", "document", "voice" or "location".
  QCoro::Task<> pickAttachment(QString value);
  QCoro::Task<> shareLocation();
  void insertEmoji(const QString &emoji);

  bool isSending() const { return sending_; }
  ComposerTextField *field() const { return field_; }
  QToolButton *attachButton() const { return attach_; }
  QMenu *attachMenu() const { return attachMenu_; }
  QAbstractButton *sendButton() const { return send_; }
  ComposerEmojiButton *emojiButton() const;
  ComposerReplyBar *replyBar() const { return replyBar_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void handleTextChanged();
  void sendTyping(bool typing);
  void scheduleDraftSave();
  void syncDraft();
  // Saves a draft whose save is still waiting, now.
  void flushDraft();
  // Sets the field's text without counting it as the user's change.
  void refill(const QString &text);
  void restoreFocus(bool hadFocus);
  void setSending(bool sending);
  void setAttachIcon();
  std::optional<qint64> replyTargetId() const;
  AppState *state() const;

  std::function<void()> onCancelReply_;
  std::function<void()> onSent_;
  std::optional<qint64> chatId_;
  std::optional<ChatMessage> replyTarget_;
  bool isTyping_ = false;
  bool sending_ = false;
  bool quiet_ = false;  // set while the field is filled by the composer itself
  std::optional<qint64> draftChatId_;
  QPointer<AppState> knownState_;  // the state of the conversation written to, also while the composer goes

  ComposerReplyBar *replyBar_;
  QToolButton *attach_;
  QMenu *attachMenu_ = nullptr;
  ButtonSpinner *attachSpinner_;
  ComposerTextField *field_;
  QAbstractButton *send_;
  QTimer *typingTimer_;
  QTimer *draftTimer_;
  // The conversation written to belongs to the session signed in when it was opened: what is
  // still to be sent for it goes when a switch of session begins, and never with another
  // session's token.
  SessionFollower *session_;
};
