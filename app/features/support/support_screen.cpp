#include "features/support/support_screen.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/support/support_format.h"
#include "features/support/ticket_list.h"
#include "l10n/app_localizations.h"
#include "shared/app_file_viewer.h"
#include "shared/button_variant.h"
#include "shared/divider.h"
#include "shared/item_activation.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/round_icon_button.h"
#include "shared/screen_loader.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 390;
// The list may narrow to this where the conversation would otherwise get less than its least.
constexpr int kMinListWidth = 280;
constexpr int kMinConversationWidth = 440;
const QString kTicketsPath = QStringLiteral("/support/tickets");
// The step's key of a new ticket: one at a time.
const QString kNewTicket = QStringLiteral("new");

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

QCoro::Task<QList<SupportTicket>> fetchTickets(QPointer<ApiClient> api) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  const QueryMap firstPage{{QStringLiteral("per_page"), QStringLiteral("100")}};
  const JsonObject answer = co_await api->get(kTicketsPath, firstPage);
  co_return readTickets(answer);
}

QCoro::Task<QByteArray> downloadAttachment(QPointer<ApiClient> api, qint64 messageId) {
  if (!api) throw AppError(QStringLiteral("Unable to download this file."));
  const QString path = QStringLiteral("/support/messages/%1/attachment").arg(messageId);
  co_return co_await api->getBytes(path);
}

// The panel shown while there is no ticket or none is selected; only the list pane's offers
// to open a ticket.
QWidget *makeSupportEmpty(bool offersNewTicket) {
  auto *panel = new QWidget;
  panel->setObjectName(offersNewTicket ? QStringLiteral("supportEmptyWithButton") : QStringLiteral("supportEmpty"));
  auto *column = new QVBoxLayout(panel);
  column->addStretch(1);
  column->addWidget(new ThemedIcon(QStringLiteral("support_agent"), 54, icon_colour::primary), 0, Qt::AlignCenter);
  column->addSpacing(12);
  auto *title = plainLabel(QStringLiteral("Support"));
  title->setAlignment(Qt::AlignCenter);
  applyTextStyle(title, &AppTypography::screenTitle);
  column->addWidget(title);
  column->addSpacing(6);
  auto *text = plainLabel(QStringLiteral("Open a ticket and continue the conversation here."));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  applyTextStyle(text, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(text);
  if (offersNewTicket) {
    column->addSpacing(16);
    auto *button = new QPushButton(QStringLiteral("New ticket"));
    button->setObjectName(QStringLiteral("emptyNewTicket"));
    setButtonVariant(button, ButtonVariant::Filled);
    setThemedIcon(button, QStringLiteral("add"), icon_colour::onPrimary, 20);
    column->addWidget(button, 0, Qt::AlignCenter);
  }
  column->addStretch(1);
  return panel;
}

// Sends a reply; its answer is not read (the list is loaded again).
QCoro::Task<> postReply(QPointer<ApiClient> api, QString path, QList<ApiUpload> uploads, QueryMap fields) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QCoro::Task<JsonObject> request = api->multipartPost(path, uploads, fields);
  co_await std::move(request);
}

}  // namespace

SupportScreen::SupportScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : QWidget(parent),
      onBack_(std::move(onBack)),
      compact_(compact),
      title_(plainLabel()),
      back_(roundIconButton(QStringLiteral("arrow_back"))),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      newTicket_(new QPushButton),
      list_(new QListView),
      model_(new TicketListModel(this)) {
  // A new ticket goes through the kit's step: one dialog and one ticket per press.
  changes_ = new RecordActions(QStringLiteral("supportTicket"), {}, this);
  setObjectName(QStringLiteral("supportScreen"));
  state_ = AppState::of(parent ? static_cast<QObject *>(parent) : this);
  replies_ = new RecordActions(record_kind::kSupportReply, {}, this);
  // A reply sent from a support screen left before: this one's Send is busy meanwhile, and once
  // the reply is taken the conversation loads with it.
  connect(replies_, &RecordActions::busyChanged, this, [this] {
    for (auto it = drafts_.cbegin(); it != drafts_.cend(); ++it)
      it.value()->sending = replies_->isBusy(QString::number(it.key()));
    if (conversation_) conversation_->showSending();
  });
  connect(replies_, &RecordActions::landed, this, [this](const QString &key) {
    if (!replying_.contains(key.toLongLong())) runDetached(load(), QStringLiteral("load the support tickets"));
  });
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());

  auto *contentPage = new QWidget;
  auto *body = new QHBoxLayout(contentPage);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  listPane_ = new QWidget;
  listPane_->setObjectName(QStringLiteral("ticketListPane"));
  listPane_->setFixedWidth(kListWidth);
  listPages_ = new QStackedLayout(listPane_);
  QWidget *empty = makeSupportEmpty(true);
  listPages_->addWidget(empty);
  bindNewTicket(empty->findChild<QPushButton *>(QStringLiteral("emptyNewTicket")));
  list_->setObjectName(QStringLiteral("ticketList"));
  list_->setModel(model_);
  list_->setItemDelegate(new TicketRowDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMouseTracking(true);
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  list_->viewport()->setAutoFillBackground(false);
  const auto open = [this](const QModelIndex &index) { select(index.data(TicketListModel::IdRole).toLongLong()); };
  connect(list_, &QListView::clicked, this, open);
  activateRowsWithKeys(list_, open);
  listPages_->addWidget(list_);
  body->addWidget(listPane_);
  paneDivider_ = divider(Qt::Vertical);
  body->addWidget(paneDivider_);
  conversationPane_ = new QWidget;
  conversationPane_->setObjectName(QStringLiteral("conversationPane"));
  conversationHolder_ = new QVBoxLayout(conversationPane_);
  conversationHolder_->setContentsMargins(0, 0, 0, 0);
  body->addWidget(conversationPane_, 1);
  body_ = new LoadStatePages(contentPage, QStringLiteral("supportError"));
  column->addWidget(body_, 1);
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load support tickets"));
  // The header's actions belong to the loaded list; Retry stands for them otherwise.
  connect(loader_, &ScreenLoader::stateChanged, this, [this] {
    const bool loaded = !loader_->isLoading() && !loader_->error();
    // A reload keeps the actions of the list it reloads, its refresh busy (keeping the keyboard
    // it may hold); the first load and a failure show none, Retry stands for them.
    const bool reloading = loader_->isLoading() && refresh_->isVisibleTo(this);
    showBusy(refresh_, reloading);
    if (!loaded && !reloading) RecordFocus::handOver(refresh_, body_->retryButton());
    refresh_->setVisible(loaded || reloading);
    if (!loaded && !reloading) RecordFocus::handOver(newTicket_, body_->retryButton());
    newTicket_->setVisible(loaded || reloading);
  });
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (!loader_->isLoading()) loader_->start();
  });
  // The ticket open and the replies begun were the old account's.
  connect(loader_, &ScreenLoader::sessionChanged, this, [this] {
    selectedId_.reset();
    drafts_.clear();
  });

  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      // Only whose messages are the user's own depends on the state.
      if (changes.touches(StateArea::Session) && ownUserId() != shownUserId_ && !isLoading() && !error())
        renderConversation();
    });
  retranslate();
  refresh_->hide();
  newTicket_->hide();
  loader_->start();
}

QWidget *SupportScreen::makeHeader() {
  auto *header = new QWidget;
  header->setObjectName(QStringLiteral("supportHeader"));
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(8, 8, 0, 8);
  row->setSpacing(0);
  back_->setObjectName(QStringLiteral("supportBack"));
  back_->setVisible(bool(onBack_));
  connect(back_, &QToolButton::clicked, this, [this] {
    // With one pane at a time, an open ticket goes back to the list first.
    if (onePane_ && selectedId_) {
      selectedId_.reset();
      model_->setSelectedId(selectedId_);
      renderConversation();
      return;
    }
    if (onBack_) onBack_();
  });
  row->addWidget(back_);
  row->addSpacing(8);
  title_->setObjectName(QStringLiteral("supportTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  row->addWidget(title_, 1);
  refresh_->setObjectName(QStringLiteral("supportRefresh"));
  row->addWidget(refresh_);
  row->addSpacing(8);
  newTicket_->setObjectName(QStringLiteral("supportNewTicket"));
  setButtonVariant(newTicket_, ButtonVariant::Filled);
  setThemedIcon(newTicket_, QStringLiteral("add"), icon_colour::onPrimary, 20);
  bindNewTicket(newTicket_);
  row->addWidget(newTicket_);
  row->addSpacing(12);
  return header;
}

void SupportScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.support());
  list_->setAccessibleName(l10n.support());
  back_->setToolTip(l10n.back());
  back_->setAccessibleName(l10n.back());
  refresh_->setToolTip(l10n.refresh());
  refresh_->setAccessibleName(l10n.refresh());
  newTicket_->setText(l10n.newTicket());
  newTicket_->setAccessibleName(l10n.newTicket());
}

void SupportScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void SupportScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placePanes();
}

void SupportScreen::placePanes() {
  const int room = width() - 1 - kMinConversationWidth;
  onePane_ = room < kMinListWidth;
  if (onePane_) {
    const bool open = selectedId_.has_value();
    listPane_->setMinimumWidth(0);
    listPane_->setMaximumWidth(QWIDGETSIZE_MAX);
    paneDivider_->hide();
    // One pane takes the other's place, and the keyboard with it: a ticket opened by the keys
    // is answered from the keys.
    QWidget *shown = open ? conversationPane_ : listPane_;
    QWidget *hidden = open ? listPane_ : conversationPane_;
    shown->show();
    // Into an answerable ticket's reply, where the keys are meant to go; else its first control.
    QWidget *reply = open && conversation_ ? conversation_->replyField() : nullptr;
    const bool answerable = reply && reply->isEnabled() && reply->isVisibleTo(conversation_);
    RecordFocus::handOver(hidden, answerable ? reply : shown);
    hidden->hide();
  } else {
    listPane_->setFixedWidth(std::min(kListWidth, room));
    listPane_->show();
    paneDivider_->show();
    conversationPane_->show();
  }
  // Back from a ticket by the keys: the keyboard goes to the list it came back to.
  const bool backShown = bool(onBack_) || (onePane_ && selectedId_);
  if (!backShown) RecordFocus::handOver(back_, list_->isVisibleTo(this) ? static_cast<QWidget *>(list_) : listPane_);
  back_->setVisible(backShown);
}

void SupportScreen::bindNewTicket(QPushButton *button) {
  pressThroughStep(
      button, changes_, kNewTicket, [this] { return createTicket(); }, QStringLiteral("create a support ticket"));
}

bool SupportScreen::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &SupportScreen::error() const { return loader_->error(); }
QPushButton *SupportScreen::retryButton() const { return body_->retryButton(); }

std::optional<qint64> SupportScreen::ownUserId() const {
  if (!state_ || !state_->session().user()) return std::nullopt;
  return state_->session().user()->id;
}

std::shared_ptr<ReplyDraft> SupportScreen::draftFor(qint64 ticketId) {
  std::shared_ptr<ReplyDraft> &draft = drafts_[ticketId];
  if (!draft) draft = std::make_shared<ReplyDraft>();
  draft->sending = replies_->isBusy(QString::number(ticketId));
  return draft;
}

void SupportScreen::showTickets(QList<SupportTicket> tickets) {
  tickets_ = std::move(tickets);
  const bool stillListed = std::any_of(tickets_.cbegin(), tickets_.cend(),
                                       [this](const SupportTicket &t) { return selectedId_ && t.id == *selectedId_; });
  if (!stillListed) selectedId_.reset();
  model_->setTickets(tickets_);
  model_->setSelectedId(selectedId_);
  listPages_->setCurrentIndex(tickets_.isEmpty() ? 0 : 1);
  renderConversation();
}

void SupportScreen::renderConversation() {
  // The conversation is made anew with each answer: the keyboard stays on the same control of it.
  RecordFocus focus(conversationPane_,
                    conversationContent_ ? QList<QWidget *>{conversationContent_} : QList<QWidget *>());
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
    conversationContent_ = makeSupportEmpty(false);
  } else {
    auto onReply = [this](SupportTicket ticket, QString text, std::optional<ApiUpload> attachment) {
      return reply(std::move(ticket), std::move(text), std::move(attachment));
    };
    auto onOpen = [this](const SupportMessage &message) {
      runDetached(openAttachment(message), QStringLiteral("open a support attachment"));
    };
    // Made in its pane, so that the style sheet is resolved for its messages once, where they show.
    conversation_ =
        new TicketConversation(*selected, draftFor(selected->id), shownUserId_, onReply, onOpen, conversationPane_);
    conversationContent_ = conversation_;
  }
  RecordFocus::markRow(conversationContent_, selected ? QString::number(selected->id) : QString());
  conversationHolder_->addWidget(conversationContent_);
  conversationContent_->show();
  placePanes();
  focus.restore({conversationContent_});
}

void SupportScreen::select(qint64 ticketId) {
  selectedId_ = ticketId;
  model_->setSelectedId(selectedId_);
  renderConversation();
}

QCoro::Task<> SupportScreen::load() {
  QCoro::Task<QList<SupportTicket>> request = fetchTickets(state_ ? state_->api() : nullptr);
  std::function<void(QList<SupportTicket>)> show = [this](QList<SupportTicket> tickets) {
    showTickets(std::move(tickets));
  };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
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
  // One reply per ticket at a time, whichever view of the conversation asks, in this screen or
  // in one left before it.
  const QString key = QString::number(ticket.id);
  if (replies_->isBusy(key)) co_return;
  QList<ApiUpload> uploads;
  if (attachment) uploads.append(*attachment);
  const QString path = QStringLiteral("/support/tickets/%1/messages").arg(ticket.id);
  const QueryMap fields{{QStringLiteral("message"), text}};
  std::optional<QString> failure;
  replying_.insert(ticket.id);
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    std::function<QCoro::Task<>()> posting = [api, path, uploads, fields]() -> QCoro::Task<> {
      return postReply(api, path, uploads, fields);
    };
    QCoro::Task<bool> running = replies_->run(key, std::move(posting), RecordActions::Failure::Throw);
    co_await std::move(running);
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  if (!self) co_return;
  replying_.remove(ticket.id);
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
