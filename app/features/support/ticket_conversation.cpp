#include "features/support/ticket_conversation.h"

#include "core/errors.h"
#include "core/task_util.h"
#include "features/support/support_format.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/divider.h"
#include "shared/elided_text.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/rounded_panel.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBubbleMaxWidth = 600;
constexpr int kAttachmentNameWidth = 260;
constexpr int kBubbleMinTextWidth = 160;

QLabel *styled(const QString &text, TextStyle AppTypography::*style, TextTone tone = TextTone::ink) {
  auto *label = plainLabel(text);
  applyTextStyle(label, style, tone);
  return label;
}

}  // namespace

TicketConversation::TicketConversation(SupportTicket ticket, std::shared_ptr<ReplyDraft> draft,
                                       std::optional<qint64> ownUserId, ReplyHandler onReply,
                                       std::function<void(const SupportMessage &)> onOpenAttachment, QWidget *parent)
    : QWidget(parent),
      ticket_(std::move(ticket)),
      draft_(std::move(draft)),
      ownUserId_(ownUserId),
      onReply_(std::move(onReply)),
      onOpenAttachment_(std::move(onOpenAttachment)) {
  setObjectName(QStringLiteral("ticketConversation"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(heading());
  column->addWidget(divider(Qt::Horizontal));

  auto *messages = new QWidget;
  auto *list = new QVBoxLayout(messages);
  list->setContentsMargins(16, 16, 16, 16);
  list->setSpacing(10);
  for (const SupportMessage &message : ticket_.messages) {
    // Without a signed-in user or a sender no message counts as the user's own.
    const bool own = ownUserId_ && message.senderId && *message.senderId == *ownUserId_;
    list->addWidget(bubble(message, own), 0, own ? Qt::AlignRight : Qt::AlignLeft);
  }
  list->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ticketMessages"));
  // A stop of Tab, so that the keyboard scrolls the conversation: named by the ticket.
  scroll->setAccessibleName(long_text::lineOf(ticket_.subject));
  scroll->setWidgetResizable(true);
  // The bubbles wrap to the conversation's width; nothing scrolls sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  // In the conversation before it takes the messages: setWidget shows them, which resolves the
  // style sheet for all of them, and a move after that would resolve it again.
  column->addWidget(scroll, 1);
  scroll->setWidget(messages);
  // A conversation opens at its newest message, so a reply just sent (which comes back at the
  // end) is in view; it stays there while the bubbles settle, until the reader scrolls away.
  QScrollBar *bar = scroll->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followNewest_ = value == bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (followNewest_) bar->setValue(maximum);
  });

  if (ticket_.canReply()) {
    column->addWidget(replyBox());
    showSending();
  } else {
    closedNote_ = plainLabel(QStringLiteral("This ticket is closed."));
    closedNote_->setObjectName(QStringLiteral("ticketClosed"));
    closedNote_->setContentsMargins(16, 16, 16, 16);
    applyTextStyle(closedNote_, &AppTypography::bodyMedium, TextTone::muted);
    column->addWidget(closedNote_);
  }
}

QWidget *TicketConversation::heading() {
  auto *row = new RoundedPanel([](const VemtorTheme &t) { return t.scheme.surface; });
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(12);
  layout->addWidget(new ThemedIcon(support::statusIcon(ticket_.status), 24, icon_colour::primary), 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *subject = new LongText(ticket_.subject);
  subject->setBound(long_text::kTitleChars, long_text::kTitleLines);
  subject->label()->setObjectName(QStringLiteral("ticketSubject"));
  applyTextStyle(subject->label(), &AppTypography::cardTitle);
  texts->addWidget(subject);
  QStringList parts{ticket_.reference, support::humanize(ticket_.category), support::humanize(ticket_.status)};
  if (ticket_.assignedToName) parts.append(QStringLiteral("Assigned to ") + *ticket_.assignedToName);
  // The heading stays above the conversation whatever the server's values: a title's beginning
  // of them, so that it never needs more than the pane's height.
  QLabel *details = styled(
      long_text::beginningOf(parts.join(QStringLiteral(" - ")), long_text::kTitleChars, long_text::kTitleLines).text,
      &AppTypography::footnote, TextTone::muted);
  details->setObjectName(QStringLiteral("ticketDetails"));
  details->setWordWrap(true);
  texts->addWidget(details);
  layout->addLayout(texts, 1);
  return row;
}

QWidget *TicketConversation::bubble(const SupportMessage &message, bool own) {
  auto *panel =
      new RoundedPanel(own ? RoundedPanel::Fill([](const VemtorTheme &t) { return t.scheme.primaryContainer; })
                           : RoundedPanel::Fill([](const VemtorTheme &t) { return t.scheme.surface; }));
  panel->setObjectName(own ? QStringLiteral("ownBubble") : QStringLiteral("staffBubble"));
  panel->setMaximumWidth(kBubbleMaxWidth);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(0);
  QLabel *sender = styled(message.senderName, &AppTypography::dateChip);
  sender->setObjectName(QStringLiteral("bubbleSender"));
  column->addWidget(sender);
  column->addSpacing(5);
  auto *body = new LongText(message.body);
  body->setTitle(message.senderName);
  applyTextStyle(body->label(), &AppTypography::bodyMedium);
  body->label()->setObjectName(QStringLiteral("bubbleBody"));
  body->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A wrapped label asks for little width; the bubble prefers what its longest line needs.
  body->setWidthRange(kBubbleMinTextWidth, kBubbleMaxWidth - 24);
  column->addWidget(body);
  if (message.hasAttachment()) {
    column->addSpacing(8);
    auto *open = new QPushButton;
    open->setObjectName(QStringLiteral("bubbleAttachment"));
    showFileName(open, *message.attachmentName, kAttachmentNameWidth);
    setThemedIcon(open, QStringLiteral("visibility_outlined"), icon_colour::primary);
    connect(open, &QPushButton::clicked, this, [this, message] {
      if (onOpenAttachment_) onOpenAttachment_(message);
    });
    column->addWidget(open, 0, Qt::AlignLeft);
  }
  column->addSpacing(5);
  QLabel *time = styled(support::shortDateTime(message.createdAt), &AppTypography::messageMeta, TextTone::muted);
  time->setObjectName(QStringLiteral("bubbleTime"));
  column->addWidget(time);
  return panel;
}

QWidget *TicketConversation::replyBox() {
  auto *box = new RoundedPanel([](const VemtorTheme &t) { return t.scheme.surface; });
  box->setObjectName(QStringLiteral("replyBox"));
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);

  attachmentRow_ = new QWidget;
  auto *fileRow = new QHBoxLayout(attachmentRow_);
  fileRow->setContentsMargins(4, 0, 0, 0);
  fileRow->addWidget(new ThemedIcon(QStringLiteral("attach_file"), 18, icon_colour::muted));
  attachmentName_ = new ElidedText(1);
  attachmentName_->setObjectName(QStringLiteral("replyAttachmentName"));
  fileRow->addWidget(attachmentName_, 1);
  auto *clear = new QToolButton;
  clear->setObjectName(QStringLiteral("replyAttachmentClear"));
  clear->setAutoRaise(true);
  setThemedIcon(clear, QStringLiteral("close"), icon_colour::muted);
  clear->setToolTip(QStringLiteral("Remove file"));
  clear->setAccessibleName(QStringLiteral("Remove file"));
  connect(clear, &QToolButton::clicked, this, [this] {
    draft_->attachment.reset();
    showAttachment();
  });
  fileRow->addWidget(clear);
  column->addWidget(attachmentRow_);

  auto *row = new QHBoxLayout;
  row->setSpacing(0);
  attach_ = new QToolButton;
  attach_->setObjectName(QStringLiteral("replyAttach"));
  attach_->setAutoRaise(true);
  setThemedIcon(attach_, QStringLiteral("attach_file"), icon_colour::primary, 22);
  attach_->setIconSize(QSize(22, 22));
  attach_->setFixedSize(44, 44);
  attach_->setToolTip(QStringLiteral("Attach file"));
  attach_->setAccessibleName(QStringLiteral("Attach file"));
  connect(attach_, &QToolButton::clicked, this, [this] { runDetached(pickFile(), QStringLiteral("pick a file")); });
  row->addWidget(attach_, 0, Qt::AlignBottom);

  field_ = plainEditor();
  field_->setObjectName(QStringLiteral("replyField"));
  field_->setPlaceholderText(QStringLiteral("Reply to support"));
  field_->setAccessibleName(QStringLiteral("Reply to support"));
  // Tab leaves the box for Send, so that a reply can go without the mouse.
  field_->setTabChangesFocus(true);
  field_->setPlainText(draft_->text);
  field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    draft_->text = field_->toPlainText();
    fitField();
  });
  row->addWidget(field_, 1);
  row->addSpacing(8);

  send_ = new QPushButton;
  send_->setObjectName(QStringLiteral("replySend"));
  setButtonVariant(send_, ButtonVariant::Filled);
  setThemedIcon(send_, QStringLiteral("send"), icon_colour::onPrimary, 20);
  send_->setFixedSize(48, 48);
  send_->setToolTip(QStringLiteral("Send"));
  send_->setAccessibleName(QStringLiteral("Send"));
  sendSpinner_ = new BusySpinner(18, send_);
  sendSpinner_->move((48 - 18) / 2, (48 - 18) / 2);
  sendSpinner_->hide();
  connect(send_, &QPushButton::clicked, this, [this] { runDetached(send(), QStringLiteral("send a support reply")); });
  row->addWidget(send_, 0, Qt::AlignBottom);
  column->addLayout(row);
  showAttachment();
  fitField();
  return box;
}

void TicketConversation::fitField() {
  // One line at first, growing with the text up to five.
  const int lines = qBound(1, field_->document()->lineCount(), 5);
  const int line = field_->fontMetrics().lineSpacing();
  // The field's own padding comes on top of the lines.
  field_->setFixedHeight(qMax(52, lines * line + 2 * int(field_->document()->documentMargin()) + 32));
}

void TicketConversation::showAttachment() {
  if (!attachmentRow_) return;
  attachmentRow_->setVisible(draft_->attachment.has_value());
  const QString name = draft_->attachment ? draft_->attachment->filename : QString();
  attachmentName_->setText(name);
  setPlainToolTip(attachmentName_, name);
}

void TicketConversation::showSending() {
  const bool sending = draft_->sending;
  if (!send_) return;
  // Busy, the send keeps the keyboard it holds rather than hand it to the ticket list.
  showBusy(send_, sending);
  attach_->setEnabled(!sending);
  send_->setIcon(sending ? QIcon() : themedIcon(QStringLiteral("send"), 20, icon_colour::onPrimary));
  sendSpinner_->setVisible(sending);
}

QCoro::Task<> TicketConversation::pickFile() {
  QPointer<TicketConversation> self(this);
  std::optional<ApiUpload> picked = co_await support::pickAttachment(this);
  if (!self || !picked) co_return;
  draft_->attachment = std::move(picked);
  showAttachment();
}

QCoro::Task<> TicketConversation::send() {
  if (!field_ || draft_->sending) co_return;
  const QString text = field_->toPlainText().trimmed();
  // A file alone is no reply.
  if (text.isEmpty()) co_return;
  QPointer<TicketConversation> self(this);
  // Kept alive here: the screen may build a new conversation while this one waits.
  const std::shared_ptr<ReplyDraft> draft = draft_;
  QCoro::Task<> replying = onReply_(ticket_, text, draft->attachment);
  showSending();
  co_await std::move(replying);
  if (!self) co_return;
  // Taken: the draft is empty now; refused: the text and the file stay for another try.
  if (field_->toPlainText() != draft->text) field_->setPlainText(draft->text);
  showAttachment();
  showSending();
}
