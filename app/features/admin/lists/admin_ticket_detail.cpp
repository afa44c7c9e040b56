#include "features/admin/lists/admin_ticket_detail.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/content_scroll_area.h"
#include "shared/divider.h"
#include "shared/labelled_field.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text_height.h"
#include "shared/rounded_panel.h"
#include "shared/themed_icon.h"
#include "shared/toggle_switch.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMessageMaxWidth = 620;
constexpr int kMessagePadding = 12;
constexpr int kMessageMinTextWidth = 160;
constexpr int kPriorityWidth = 150;
constexpr int kStatusWidth = 190;

const QStringList kTicketPriorities{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                                    QStringLiteral("urgent")};
const QStringList kTicketStatuses{QStringLiteral("open"), QStringLiteral("waiting_for_support"),
                                  QStringLiteral("waiting_for_user"), QStringLiteral("resolved"),
                                  QStringLiteral("closed")};

QComboBox *choiceBox(const QString &name, const QStringList &values) {
  auto *box = new QComboBox;
  box->setAccessibleName(name);
  for (const QString &value : values) box->addItem(admin_format::humanize(value), value);
  // As wide as its own entries: a value of the server's that it does not offer (of any length)
  // shows its beginning on the list's face rather than widening the header past the pane.
  box->setMinimumWidth(box->minimumSizeHint().width());
  box->setSizePolicy(QSizePolicy::Ignored, box->sizePolicy().verticalPolicy());
  return box;
}

// The header above the conversation: as tall as what it holds, and where the pane is shorter
// (a short window, a subject and names of any length) it gives way and scrolls, so that the
// conversation and the reply keep their room and no line of the header is cut.
class HeaderScroll : public QScrollArea {
 public:
  explicit HeaderScroll(QWidget *header) {
    setObjectName(QStringLiteral("adminTicketHeader"));
    setWidget(header);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollOnlyToControls(this);
    // What the header holds changes with the ticket: its height is asked again.
    header->installEventFilter(this);
  }

  QSize sizeHint() const override {
    const QWidget *header = widget();
    const int width = viewport()->width();
    const int height = header->hasHeightForWidth() ? header->heightForWidth(width) : header->sizeHint().height();
    return {header->sizeHint().width(), height + 2 * frameWidth()};
  }
  // The title's first lines at least.
  QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), kLeastHeaderHeight}; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
  void resizeEvent(QResizeEvent *event) override {
    QScrollArea::resizeEvent(event);
    // The header wraps at the new width: its height changes with it.
    if (event->oldSize().width() != event->size().width()) updateGeometry();
  }

 private:
  static constexpr int kLeastHeaderHeight = 96;
};

// Selects `value`; a value the list does not offer is added, so that the ticket's own value shows.
void selectValue(QComboBox *box, const QString &value) {
  box->setCurrentIndex(entryIndex(box, value, admin_format::humanize(value)));
}

}  // namespace

QJsonObject AdminTicketDetail::messageBody(const QString &text, bool internal) {
  QJsonObject body{{QStringLiteral("message"), text}, {QStringLiteral("internal"), internal}};
  // A reply hands the ticket to the customer; a note leaves its status alone.
  if (!internal) body.insert(QStringLiteral("status"), QStringLiteral("waiting_for_user"));
  return body;
}

AdminTicketDetail::AdminTicketDetail(Update update, QWidget *parent) : QWidget(parent), update_(std::move(update)) {
  setObjectName(QStringLiteral("adminTicketDetail"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new HeaderScroll(makeHeader()));
  column->addWidget(divider(Qt::Horizontal));
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("adminTicketMessages"));
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  column->addWidget(scroll_, 1);
  column->addWidget(makeComposer());
}

QWidget *AdminTicketDetail::makeHeader() {
  auto *header = new QWidget;
  headerColumn_ = new QVBoxLayout(header);
  headerColumn_->setContentsMargins(16, 12, 16, 12);
  headerColumn_->setSpacing(10);
  titleRow_ = new QHBoxLayout;
  titleRow_->setSpacing(12);
  icon_ = new ThemedIcon(QStringLiteral("support_agent"), 24, icon_colour::primary);
  titleRow_->addWidget(icon_, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new LongText;
  title_->setBound(long_text::kTitleChars, long_text::kTitleLines);
  title_->label()->setObjectName(QStringLiteral("adminTicketSubject"));
  applyTextStyle(title_->label(), &AppTypography::cardTitle);
  applyTextWeight(title_->label(), 800);
  texts->addWidget(title_);
  subtitle_ = plainLabel();
  subtitle_->setObjectName(QStringLiteral("adminTicketSubtitle"));
  subtitle_->setWordWrap(true);
  applyTextStyle(subtitle_, &AppTypography::footnote, TextTone::muted);
  texts->addWidget(subtitle_);
  titleRow_->addLayout(texts, 1);
  headerColumn_->addLayout(titleRow_);

  priority_ = choiceBox(QStringLiteral("Priority"), kTicketPriorities);
  status_ = choiceBox(QStringLiteral("Status"), kTicketStatuses);
  choices_ = new QWidget;
  auto *row = new QHBoxLayout(choices_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  QWidget *priorityField = labelledField(QStringLiteral("Priority"), priority_);
  QWidget *statusField = labelledField(QStringLiteral("Status"), status_);
  priorityField->setObjectName(QStringLiteral("adminTicketPriorityField"));
  statusField->setObjectName(QStringLiteral("adminTicketStatusField"));
  row->addWidget(priorityField, 1);
  row->addWidget(statusField, 1);
  const auto chosen = [this](QComboBox *box, const QString &field) {
    connect(box, &QComboBox::activated, this, [this, box, field](int index) {
      const QString value = box->itemData(index).toString();
      runDetached(choose(field, value), QStringLiteral("change a support ticket"));
    });
  };
  chosen(priority_, QStringLiteral("priority"));
  chosen(status_, QStringLiteral("status"));
  headerColumn_->addWidget(choices_);
  return header;
}

QWidget *AdminTicketDetail::makeComposer() {
  auto *box = new QWidget;
  box->setObjectName(QStringLiteral("adminTicketComposer"));
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(16, 8, 16, 12);
  column->setSpacing(6);

  auto *switchRow = new QHBoxLayout;
  switchRow->setSpacing(10);
  internal_ = new ToggleSwitch;
  internal_->setObjectName(QStringLiteral("adminTicketInternal"));
  internal_->setAccessibleName(QStringLiteral("Internal note"));
  connect(internal_, &ToggleSwitch::toggleRequested, this, [this](bool on) {
    if (draft_) draft_->internal = on;
    showDraft();
  });
  switchRow->addWidget(internal_, 0, Qt::AlignVCenter);
  auto *labels = new QVBoxLayout;
  labels->setSpacing(0);
  auto *label = plainLabel(QStringLiteral("Internal note"));
  applyTextStyle(label, &AppTypography::bodySmall);
  applyTextWeight(label, 600);
  labels->addWidget(label);
  auto *hint = plainLabel(QStringLiteral("Hidden from the customer"));
  applyTextStyle(hint, &AppTypography::footnote, TextTone::muted);
  labels->addWidget(hint);
  switchRow->addLayout(labels);
  switchRow->addStretch(1);
  column->addLayout(switchRow);

  auto *row = new QHBoxLayout;
  row->setSpacing(8);
  field_ = plainEditor();
  field_->setObjectName(QStringLiteral("adminTicketField"));
  field_->setAccessibleName(QStringLiteral("Reply to the customer"));
  field_->setTabChangesFocus(true);
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    if (draft_ && !showingDraft_) draft_->text = field_->toPlainText();
    fitField();
  });
  row->addWidget(field_, 1);
  send_ = new QPushButton;
  send_->setObjectName(QStringLiteral("adminTicketSend"));
  setButtonVariant(send_, ButtonVariant::Filled);
  send_->setToolTip(QStringLiteral("Send"));
  send_->setAccessibleName(QStringLiteral("Send"));
  send_->setFixedSize(48, 48);
  send_->setIconSize(QSize(20, 20));
  setThemedIcon(send_, QStringLiteral("send"), icon_colour::onPrimary, 20);
  spinner_ = new ButtonSpinner(send_, 20);
  connect(send_, &QPushButton::clicked, this,
          [this] { runDetached(send(), QStringLiteral("send a support ticket message")); });
  row->addWidget(send_, 0, Qt::AlignBottom);
  column->addLayout(row);
  return box;
}

void AdminTicketDetail::showTicket(const SupportTicket &ticket, std::shared_ptr<AdminTicketDraft> draft) {
  const bool sameTicket = ticket.id == ticket_.id && draft == draft_;
  const bool newMessages = !sameTicket || ticket.messages != ticket_.messages;
  ticket_ = ticket;
  draft_ = std::move(draft);
  if (AppState *state = AppState::of(this); state && state->session().user()) adminId_ = state->session().user()->id;
  icon_->setIconName(adminTicketStatusIcon(ticket_.status));
  title_->setText(ticket_.subject);
  // A stop of Tab, so that the keyboard scrolls the conversation: named by the ticket.
  scroll_->setAccessibleName(long_text::lineOf(ticket_.subject));
  QStringList parts;
  const QString name = ticket_.user ? ticket_.user->name : QStringLiteral("Unknown user");
  const QString company = ticket_.user ? ticket_.user->company.companyName : QString();
  for (const QString &part : {ticket_.reference, name, company})
    if (!part.isEmpty()) parts.append(part);
  // The header stays above the conversation whatever the server's values: a title's beginning
  // of them, so that it never needs more than the pane's height.
  subtitle_->setText(
      long_text::beginningOf(parts.join(QStringLiteral(" - ")), long_text::kTitleChars, long_text::kTitleLines).text);
  resetChoices();
  if (newMessages) showMessages();
  if (!sameTicket) showDraft();
  showSending();
}

void AdminTicketDetail::resetChoices() {
  selectValue(priority_, ticket_.priority);
  selectValue(status_, ticket_.status);
}

void AdminTicketDetail::showMessages() {
  auto *messages = new QWidget;
  auto *list = new QVBoxLayout(messages);
  list->setContentsMargins(16, 16, 16, 16);
  list->setSpacing(10);
  // A short conversation stands at the foot, by the composer, as in a chat.
  list->addStretch(1);
  for (const SupportMessage &message : ticket_.messages) {
    const bool right = message.isInternal || (adminId_ && message.senderId && *message.senderId == *adminId_);
    list->addWidget(messageBox(message), 0, right ? Qt::AlignRight : Qt::AlignLeft);
  }
  scroll_->setWidget(messages);  // deletes the earlier messages
  messages_ = messages;
  // The newest message is the one to answer.
  QPointer<QScrollArea> scroll(scroll_);
  QTimer::singleShot(0, scroll_, [scroll] {
    if (scroll) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  });
}

QWidget *AdminTicketDetail::messageBox(const SupportMessage &message) {
  const bool own = adminId_ && message.senderId && *message.senderId == *adminId_;
  RoundedPanel::Fill fill;
  if (message.isInternal)
    fill = [](const VemtorTheme &t) { return t.scheme.tertiaryContainer; };
  else if (own)
    fill = [](const VemtorTheme &t) {
      return t.scheme.primaryContainer.isValid() ? t.scheme.primaryContainer : t.scheme.primary;
    };
  else
    fill = [](const VemtorTheme &t) { return t.scheme.surface; };
  auto *panel = new RoundedPanel(fill);
  panel->setObjectName(message.isInternal ? QStringLiteral("adminTicketNote")
                       : own              ? QStringLiteral("adminTicketOwnMessage")
                                          : QStringLiteral("adminTicketMessage"));
  panel->setMaximumWidth(kMessageMaxWidth);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(kMessagePadding, 10, kMessagePadding, kMessagePadding);
  column->setSpacing(6);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  auto *sender = plainLabel(message.senderName);
  sender->setObjectName(QStringLiteral("adminTicketSender"));
  // A name on one line, elided where the message is narrower than it.
  sender->setMinimumWidth(1);
  applyTextStyle(sender, &AppTypography::footnote);
  applyTextWeight(sender, 600);
  top->addWidget(sender);
  if (message.isInternal)
    top->addWidget(new AdminTinyChip(QStringLiteral("visibility_off"), QStringLiteral("Internal note")));
  top->addStretch(1);
  column->addLayout(top);
  auto *body = new LongText(message.body);
  body->setTitle(message.senderName);
  body->label()->setObjectName(QStringLiteral("adminTicketBody"));
  body->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(body->label(), &AppTypography::bodyMedium);
  // As wide as its longest line; the sender's row above keeps the box at least as wide as itself.
  body->setWidthRange(kMessageMinTextWidth, kMessageMaxWidth - 2 * kMessagePadding);
  column->addWidget(body);
  return panel;
}

void AdminTicketDetail::showDraft() {
  const bool internal = draft_ && draft_->internal;
  internal_->setOn(internal);
  const QString hint = internal ? QStringLiteral("Add an internal note") : QStringLiteral("Reply to the customer");
  field_->setPlaceholderText(hint);
  field_->setAccessibleName(hint);
  const QString text = draft_ ? draft_->text : QString();
  if (field_->toPlainText() != text) {
    showingDraft_ = true;
    field_->setPlainText(text);
    showingDraft_ = false;
    field_->moveCursor(QTextCursor::End);
  }
  fitField();
}

void AdminTicketDetail::setBusy(bool busy) {
  busy_ = busy;
  // A disabled list would hand the keyboard on to the next control; the detail keeps it.
  QWidget *focused = QApplication::focusWidget();
  if (busy && (focused == priority_ || focused == status_)) {
    busyFocus_ = focused;
    setFocus();
  }
  priority_->setEnabled(!busy);
  status_->setEnabled(!busy);
  showSending();
  if (!busy && busyFocus_ && hasFocus()) busyFocus_->setFocus();
  if (!busy) busyFocus_.clear();
}

void AdminTicketDetail::showSending() {
  const bool sending = draft_ && draft_->sending;
  send_->setEnabled(!sending && !busy_);
  spinner_->setSpinning(sending);
  if (!sending) setThemedIcon(send_, QStringLiteral("send"), icon_colour::onPrimary, 20);
}

void AdminTicketDetail::fitField() {
  // One line at first, growing with the text up to five.
  const int lines = qBound(1, field_->document()->lineCount(), 5);
  field_->setVerticalScrollBarPolicy(field_->document()->lineCount() > 5 ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
  field_->setFixedHeight(qMax(48, plainTextHeight(field_, lines)));
}

void AdminTicketDetail::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeChoices();
  stackChoices();
}

void AdminTicketDetail::stackChoices() {
  // Below the title the two lists share a row where both show their longest entry ("Waiting for
  // support") whole, and stand one above the other where they do not.
  auto *row = static_cast<QBoxLayout *>(choices_->layout());
  const QMargins margins = headerColumn_->contentsMargins();
  const int needed = priority_->parentWidget()->minimumSizeHint().width() + row->spacing() +
                     status_->parentWidget()->minimumSizeHint().width();
  const bool oneRow = besideTitle_ || needed <= width() - margins.left() - margins.right();
  row->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // One above the other, each name stands beside its list, so that the header grows by as
  // little as it can.
  const std::array<QWidget *, 2> fields{priority_->parentWidget(), status_->parentWidget()};
  int nameWidth = 0;
  for (QWidget *field : fields)
    nameWidth = std::max(nameWidth, field->layout()->itemAt(0)->widget()->sizeHint().width());
  for (QWidget *field : fields) {
    auto *column = static_cast<QBoxLayout *>(field->layout());
    column->setDirection(oneRow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    column->setSpacing(oneRow ? 4 : 12);
    column->setStretch(1, oneRow ? 0 : 1);
    column->itemAt(0)->widget()->setMinimumWidth(oneRow ? 0 : nameWidth);
  }
}

void AdminTicketDetail::placeChoices() {
  const bool beside = width() >= kWideWidth;
  if (beside == besideTitle_ && choices_->parentWidget()) return;
  besideTitle_ = beside;
  QWidget *priorityField = priority_->parentWidget();
  QWidget *statusField = status_->parentWidget();
  if (beside) {
    headerColumn_->removeWidget(choices_);
    titleRow_->addWidget(choices_, 0, Qt::AlignTop);
    // The widths of the header, or more where a choice would be cut ("Waiting for user").
    priorityField->setFixedWidth(qMax(kPriorityWidth, priorityField->sizeHint().width()));
    statusField->setFixedWidth(qMax(kStatusWidth, statusField->sizeHint().width()));
  } else {
    titleRow_->removeWidget(choices_);
    headerColumn_->addWidget(choices_);
    for (QWidget *field : {priorityField, statusField}) {
      field->setMinimumWidth(0);
      field->setMaximumWidth(QWIDGETSIZE_MAX);
    }
  }
}

QCoro::Task<> AdminTicketDetail::send() {
  if (!draft_ || draft_->sending) co_return;
  const QString text = field_->toPlainText().trimmed();
  if (text.isEmpty()) co_return;
  // The draft of the ticket this was typed for: the detail may show another one by the time the
  // server answers.
  const std::shared_ptr<AdminTicketDraft> draft = draft_;
  const qint64 ticketId = ticket_.id;
  const QJsonObject body = messageBody(text, draft->internal);
  QPointer<AdminTicketDetail> self(this);
  // The reply keeps the keyboard: the send button, disabled while sending, would hand the focus
  // to the next control (the console's navigation), so it goes to the field and stays there.
  const bool hadFocus = isAncestorOf(QApplication::focusWidget());
  if (send_->hasFocus()) field_->setFocus();
  draft->sending = true;
  showSending();
  std::optional<QString> failure;
  try {
    QCoro::Task<> sending = update_(ticketId, body);
    co_await std::move(sending);
    draft->text.clear();
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  draft->sending = false;
  if (!self) co_return;
  if (failure) MessageBar::show(this, *failure);
  if (draft == draft_) {
    showDraft();
    showSending();
    if (hadFocus) field_->setFocus();
  }
}

QCoro::Task<> AdminTicketDetail::choose(QString field, QString value) {
  const QString current = field == QLatin1String("priority") ? ticket_.priority : ticket_.status;
  if (value == current) co_return;
  QPointer<AdminTicketDetail> self(this);
  const QJsonObject body{{field, value}};
  try {
    QCoro::Task<> sending = update_(ticket_.id, body);
    co_await std::move(sending);
  } catch (const std::exception &error) {
    if (!self) co_return;
    MessageBar::show(this, errorText(error));
    // The ticket stays as it was.
    resetChoices();
  }
}
