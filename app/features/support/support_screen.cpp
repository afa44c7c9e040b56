#include "features/support/support_screen.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/support/support_format.h"
#include "l10n/app_localizations.h"
#include "shared/app_file_viewer.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/divider.h"
#include "shared/elided_text.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "shared/rounded_panel.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 390;
const QString kTicketsPath = QStringLiteral("/support/tickets");

// The ticket list of an answer: a missing "data" is no tickets; a "data" that is not a list or
// an entry that is not an object fails the load.
QList<SupportTicket> readTickets(const JsonObject &answer) {
  return json_read::Reader(answer).strictList<SupportTicket>(QLatin1StringView("data"), &SupportTicket::fromJson);
}

// The created ticket of an answer; anything but an object in "data" is a failure.
SupportTicket readCreatedTicket(const JsonObject &answer) {
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (!data.isMap()) throw JsonFormatException(QStringLiteral("The new ticket could not be read."));
  return SupportTicket::fromJson(data.toMap());
}

QCoro::Task<QByteArray> downloadAttachment(QPointer<ApiClient> api, qint64 messageId) {
  if (!api) throw AppError(QStringLiteral("Unable to download this file."));
  const QString path = QStringLiteral("/support/messages/%1/attachment").arg(messageId);
  co_return co_await api->getBytes(path);
}

// The panel shown while there is no ticket or none is selected; only the list pane's offers
// to open a ticket.
QWidget *makeSupportEmpty(std::function<void()> onCreate) {
  auto *panel = new QWidget;
  panel->setObjectName(onCreate ? QStringLiteral("supportEmptyWithButton") : QStringLiteral("supportEmpty"));
  auto *column = new QVBoxLayout(panel);
  column->addStretch(1);
  column->addWidget(new ThemedIcon(QStringLiteral("support_agent"), 54, icon_colour::primary), 0, Qt::AlignCenter);
  column->addSpacing(12);
  auto *title = new QLabel(QStringLiteral("Support"));
  title->setAlignment(Qt::AlignCenter);
  applyTextStyle(title, &AppTypography::screenTitle);
  column->addWidget(title);
  column->addSpacing(6);
  auto *text = new QLabel(QStringLiteral("Open a ticket and continue the conversation here."));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  applyTextStyle(text, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(text);
  if (onCreate) {
    column->addSpacing(16);
    auto *button = new QPushButton(QStringLiteral("New ticket"));
    button->setObjectName(QStringLiteral("emptyNewTicket"));
    setButtonVariant(button, ButtonVariant::Filled);
    setThemedIcon(button, QStringLiteral("add"), icon_colour::onPrimary, 20);
    QObject::connect(button, &QPushButton::clicked, panel, [onCreate] { onCreate(); });
    column->addWidget(button, 0, Qt::AlignCenter);
  }
  column->addStretch(1);
  return panel;
}

// One ticket of the list pane; tinted while selected.
class TicketRow : public RoundedPanel {
 public:
  TicketRow(const SupportTicket &ticket, bool selected, std::function<void()> onClick)
      : RoundedPanel(selected
                         ? Fill([](const VemtorTheme &) { return withOpacity(QColor::fromRgba(kBrandSeed), 0.12); })
                         : Fill([](const VemtorTheme &t) { return t.scheme.surface; })),
        onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("ticketRow"));
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(ticket.subject);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new ThemedIcon(support::statusIcon(ticket.status), 22, icon_colour::primary), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *subject = new ElidedText(1);
    subject->setObjectName(QStringLiteral("rowSubject"));
    applyTextStyle(subject, &AppTypography::cardTitle);
    subject->setText(ticket.subject);
    texts->addWidget(subject);
    auto *details = new ElidedText(2);
    details->setObjectName(QStringLiteral("rowDetails"));
    applyTextStyle(details, &AppTypography::footnote, TextTone::muted);
    details->setText(ticket.reference + QStringLiteral("\n") + support::humanize(ticket.status) +
                     QStringLiteral(" - ") + support::humanize(ticket.priority));
    texts->addWidget(details);
    row->addLayout(texts, 1);
    auto *date = new QLabel(support::shortDate(ticket.createdAt));
    date->setObjectName(QStringLiteral("rowDate"));
    applyTextStyle(date, &AppTypography::footnote, TextTone::muted);
    row->addWidget(date, 0, Qt::AlignTop);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

SupportScreen::SupportScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : QWidget(parent),
      onBack_(std::move(onBack)),
      compact_(compact),
      pages_(new QStackedLayout(this)),
      spinnerPage_(new QWidget),
      errorPage_(new QWidget),
      contentPage_(new QWidget),
      retry_(new QPushButton) {
  setObjectName(QStringLiteral("supportScreen"));
  state_ = AppState::of(parent ? static_cast<QObject *>(parent) : this);

  auto *spinnerColumn = new QVBoxLayout(spinnerPage_);
  spinnerColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);

  auto *errorColumn = new QVBoxLayout(errorPage_);
  errorColumn->setContentsMargins(0, 0, 0, 0);
  errorColumn->addWidget(makeHeader(false));
  errorColumn->addStretch(1);
  retry_->setObjectName(QStringLiteral("supportRetry"));
  setButtonVariant(retry_, ButtonVariant::Filled);
  setThemedIcon(retry_, QStringLiteral("refresh"), icon_colour::onPrimary, 20);
  connect(retry_, &QPushButton::clicked, this, [this] { runDetached(load(), QStringLiteral("load support tickets")); });
  errorColumn->addWidget(retry_, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);

  auto *contentColumn = new QVBoxLayout(contentPage_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  contentColumn->addWidget(makeHeader(true));
  auto *body = new QHBoxLayout;
  body->setSpacing(0);
  auto *listPane = new QWidget;
  listPane->setObjectName(QStringLiteral("ticketListPane"));
  listPane->setFixedWidth(kListWidth);
  listHolder_ = new QVBoxLayout(listPane);
  listHolder_->setContentsMargins(0, 0, 0, 0);
  body->addWidget(listPane);
  body->addWidget(divider(Qt::Vertical));
  auto *conversationPane = new QWidget;
  conversationPane->setObjectName(QStringLiteral("conversationPane"));
  conversationHolder_ = new QVBoxLayout(conversationPane);
  conversationHolder_->setContentsMargins(0, 0, 0, 0);
  body->addWidget(conversationPane, 1);
  contentColumn->addLayout(body, 1);

  pages_->addWidget(spinnerPage_);
  pages_->addWidget(errorPage_);
  pages_->addWidget(contentPage_);

  if (state_)
    connect(state_, &AppState::changed, this, [this] {
      // Only whose messages are the user's own depends on the state.
      if (ownUserId() != shownUserId_ && !loading_ && !error_) renderConversation();
    });
  retranslate();
  render();
  runDetached(load(), QStringLiteral("load support tickets"));
}

QWidget *SupportScreen::makeHeader(bool withActions) {
  auto *header = new QWidget;
  header->setObjectName(withActions ? QStringLiteral("supportHeader") : QStringLiteral("supportErrorHeader"));
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(8, 8, 0, 8);
  row->setSpacing(0);
  QToolButton *back = roundIconButton(QStringLiteral("arrow_back"));
  back->setObjectName(QStringLiteral("supportBack"));
  back->setVisible(bool(onBack_));
  connect(back, &QToolButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  backButtons_.append(back);
  row->addWidget(back);
  row->addSpacing(8);
  auto *title = new QLabel;
  title->setObjectName(QStringLiteral("supportTitle"));
  applyTextStyle(title, &AppTypography::screenTitle);
  titles_.append(title);
  row->addWidget(title, 1);
  if (withActions) {
    refresh_ = roundIconButton(QStringLiteral("refresh"));
    refresh_->setObjectName(QStringLiteral("supportRefresh"));
    connect(refresh_, &QToolButton::clicked, this,
            [this] { runDetached(load(), QStringLiteral("load support tickets")); });
    row->addWidget(refresh_);
    row->addSpacing(8);
    newTicket_ = new QPushButton;
    newTicket_->setObjectName(QStringLiteral("supportNewTicket"));
    setButtonVariant(newTicket_, ButtonVariant::Filled);
    setThemedIcon(newTicket_, QStringLiteral("add"), icon_colour::onPrimary, 20);
    connect(newTicket_, &QPushButton::clicked, this,
            [this] { runDetached(createTicket(), QStringLiteral("create a support ticket")); });
    row->addWidget(newTicket_);
    row->addSpacing(12);
  }
  return header;
}

void SupportScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  for (QLabel *title : std::as_const(titles_)) title->setText(l10n.support());
  for (QToolButton *back : std::as_const(backButtons_)) {
    back->setToolTip(l10n.back());
    back->setAccessibleName(l10n.back());
  }
  if (refresh_) {
    refresh_->setToolTip(l10n.refresh());
    refresh_->setAccessibleName(l10n.refresh());
  }
  if (newTicket_) {
    newTicket_->setText(l10n.newTicket());
    newTicket_->setAccessibleName(l10n.newTicket());
  }
}

void SupportScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

std::optional<qint64> SupportScreen::ownUserId() const {
  if (!state_ || !state_->user()) return std::nullopt;
  return state_->user()->id;
}

std::shared_ptr<ReplyDraft> SupportScreen::draftFor(qint64 ticketId) {
  std::shared_ptr<ReplyDraft> &draft = drafts_[ticketId];
  if (!draft) draft = std::make_shared<ReplyDraft>();
  return draft;
}

void SupportScreen::render() {
  if (loading_) {
    pages_->setCurrentWidget(spinnerPage_);
    return;
  }
  if (error_) {
    retry_->setText(*error_);
    retry_->setAccessibleName(*error_);
    pages_->setCurrentWidget(errorPage_);
    return;
  }
  renderList();
  renderConversation();
  pages_->setCurrentWidget(contentPage_);
}

void SupportScreen::renderList() {
  // Hidden at once so that it takes no room; deleted later, as a row of it may be what was clicked.
  if (listContent_) {
    listContent_->hide();
    listContent_->deleteLater();
  }
  rows_.clear();
  if (tickets_.isEmpty()) {
    listContent_ = makeSupportEmpty([this] { runDetached(createTicket(), QStringLiteral("create a support ticket")); });
    listHolder_->addWidget(listContent_);
    listContent_->show();
    return;
  }
  auto *rows = new QWidget;
  auto *column = new QVBoxLayout(rows);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  for (const SupportTicket &ticket : std::as_const(tickets_)) {
    const qint64 id = ticket.id;
    auto *row = new TicketRow(ticket, selectedId_ == id, [this, id] { select(id); });
    rows_.append(row);
    column->addWidget(row);
  }
  column->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ticketList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(rows);
  listContent_ = scroll;
  listHolder_->addWidget(scroll);
  scroll->show();
}

void SupportScreen::renderConversation() {
  if (conversationContent_) {
    conversationContent_->hide();
    conversationContent_->deleteLater();
  }
  conversation_ = nullptr;
  shownUserId_ = ownUserId();
  const SupportTicket *selected = nullptr;
  for (const SupportTicket &ticket : std::as_const(tickets_))
    if (selectedId_ && ticket.id == *selectedId_) {
      selected = &ticket;
      break;
    }
  if (!selected) {
    conversationContent_ = makeSupportEmpty({});
  } else {
    auto onReply = [this](SupportTicket ticket, QString text, std::optional<ApiUpload> attachment) {
      return reply(std::move(ticket), std::move(text), std::move(attachment));
    };
    auto onOpen = [this](const SupportMessage &message) {
      runDetached(openAttachment(message), QStringLiteral("open a support attachment"));
    };
    conversation_ = new TicketConversation(*selected, draftFor(selected->id), shownUserId_, onReply, onOpen);
    conversationContent_ = conversation_;
  }
  conversationHolder_->addWidget(conversationContent_);
  conversationContent_->show();
}

void SupportScreen::select(qint64 ticketId) {
  selectedId_ = ticketId;
  render();
}

QCoro::Task<> SupportScreen::load() {
  QPointer<SupportScreen> self(this);
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  const quint64 generation = ++loadGeneration_;
  loading_ = true;
  error_.reset();
  render();
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    const QueryMap firstPage{{QStringLiteral("per_page"), QStringLiteral("100")}};
    const JsonObject answer = co_await api->get(kTicketsPath, firstPage);
    const QList<SupportTicket> tickets = readTickets(answer);
    // A load that a newer one overtook would bring back older data.
    if (!self || generation != loadGeneration_) co_return;
    tickets_ = tickets;
    const bool stillListed = std::any_of(tickets_.cbegin(), tickets_.cend(), [this](const SupportTicket &t) {
      return selectedId_ && t.id == *selectedId_;
    });
    if (!stillListed) selectedId_.reset();
  } catch (const std::exception &failure) {
    if (!self || generation != loadGeneration_) co_return;
    error_ = errorText(failure);
  }
  loading_ = false;
  render();
}

QCoro::Task<> SupportScreen::createTicket() {
  QPointer<SupportScreen> self(this);
  std::optional<NewTicketResult> entries;
  while (true) {
    const std::optional<NewTicketResult> result = co_await NewTicketDialog::ask(this, entries);
    if (!result || !self) co_return;
    QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
    if (!api) co_return;
    QList<ApiUpload> uploads;
    if (result->attachment) uploads.append(*result->attachment);
    const QueryMap fields{{QStringLiteral("subject"), result->subject},
                          {QStringLiteral("category"), result->category},
                          {QStringLiteral("priority"), result->priority},
                          {QStringLiteral("message"), result->message}};
    JsonObject answer;
    try {
      answer = co_await api->multipartPost(kTicketsPath, uploads, fields);
    } catch (const std::exception &failure) {
      // The ticket was not taken: offer the dialog again with what was entered.
      if (!self) co_return;
      MessageBar::show(this, errorText(failure));
      entries = result;
      continue;
    }
    if (!self) co_return;
    std::optional<SupportTicket> created;
    try {
      created = readCreatedTicket(answer);
    } catch (const std::exception &failure) {
      // The server has the ticket; a second try would open it twice. The reload shows it.
      MessageBar::show(this, errorText(failure));
    }
    co_await load();
    if (!self) co_return;
    if (created) select(created->id);
    co_return;
  }
}

QCoro::Task<> SupportScreen::reply(SupportTicket ticket, QString text, std::optional<ApiUpload> attachment) {
  QPointer<SupportScreen> self(this);
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  const std::shared_ptr<ReplyDraft> draft = draftFor(ticket.id);
  // One reply per ticket at a time, whichever view of the conversation asks.
  if (draft->sending) co_return;
  QList<ApiUpload> uploads;
  if (attachment) uploads.append(*attachment);
  const QString path = QStringLiteral("/support/tickets/%1/messages").arg(ticket.id);
  const QueryMap fields{{QStringLiteral("message"), text}};
  draft->sending = true;
  std::optional<QString> failure;
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    co_await api->multipartPost(path, uploads, fields);
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  draft->sending = false;
  if (!self) co_return;
  if (failure) {
    // Said by the screen: the view that sent it may have been built anew meanwhile.
    MessageBar::show(this, *failure);
    if (conversation_) conversation_->showSending();
    co_return;
  }
  // Sent: the next conversation of this ticket starts empty.
  *draft = ReplyDraft{};
  co_await load();
}

QCoro::Task<> SupportScreen::openAttachment(SupportMessage message) {
  if (!message.hasAttachment()) co_return;
  AppFileViewerItem item;
  item.name = *message.attachmentName;
  item.mimeType = message.attachmentMime;
  item.size = message.attachmentSize;
  item.subtitle = support::shortDateTime(message.createdAt);
  item.shareText = QStringLiteral("Vemtor support attachment");
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  const qint64 id = message.id;
  item.loadBytes = [api, id] { return downloadAttachment(api, id); };
  const QList<AppFileViewerItem> items{item};
  co_await showAppFileViewer(this, items, message.senderName);
}
