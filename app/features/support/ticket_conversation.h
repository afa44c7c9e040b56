// One support ticket's conversation: its heading, the messages as bubbles (the user's own at
// the end), and the reply box with an optional file unless the ticket is closed.
#pragma once

#include "core/net/api_client.h"
#include "core/records/support_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class BusySpinner;
class ElidedText;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

// What the user has typed and chosen for a ticket but not sent, and whether a reply of it is on
// its way. The screen keeps one per ticket so that it outlives the conversation view, which every
// reload builds anew.
struct ReplyDraft {
  QString text;
  std::optional<ApiUpload> attachment;
  bool sending = false;
};

class TicketConversation : public QWidget {
  Q_OBJECT
 public:
  // Sends a reply of the ticket; it marks the draft as sending before its first wait, resets the
  // draft when the reply is taken, and reports a failure itself.
  using ReplyHandler = std::function<QCoro::Task<>(SupportTicket, QString, std::optional<ApiUpload>)>;

  // `ownUserId` is the signed-in user's identifier, none when signed out.
  TicketConversation(SupportTicket ticket, std::shared_ptr<ReplyDraft> draft, std::optional<qint64> ownUserId,
                     ReplyHandler onReply, std::function<void(const SupportMessage &)> onOpenAttachment,
                     QWidget *parent = nullptr);

  const SupportTicket &ticket() const { return ticket_; }
  QPlainTextEdit *replyField() const { return field_; }
  QPushButton *sendButton() const { return send_; }
  QToolButton *attachButton() const { return attach_; }
  QLabel *closedNote() const { return closedNote_; }
  ElidedText *attachmentName() const { return attachmentName_; }
  bool isSending() const { return draft_->sending; }
  // Shows the draft's sending state (a reply sent from an earlier view may have ended).
  void showSending();

  // Sends the trimmed reply with the chosen file; a blank reply sends nothing.
  QCoro::Task<> send();
  QCoro::Task<> pickFile();

 private:
  QWidget *heading();
  QWidget *bubble(const SupportMessage &message, bool own);
  QWidget *replyBox();
  void showAttachment();
  void fitField();

  SupportTicket ticket_;
  std::shared_ptr<ReplyDraft> draft_;
  std::optional<qint64> ownUserId_;
  ReplyHandler onReply_;
  std::function<void(const SupportMessage &)> onOpenAttachment_;
  QPlainTextEdit *field_ = nullptr;
  QPushButton *send_ = nullptr;
  BusySpinner *sendSpinner_ = nullptr;
  QToolButton *attach_ = nullptr;
  QWidget *attachmentRow_ = nullptr;
  ElidedText *attachmentName_ = nullptr;
  QLabel *closedNote_ = nullptr;
  // Whether the messages stay scrolled to the newest one as their heights settle.
  bool followNewest_ = true;
};
