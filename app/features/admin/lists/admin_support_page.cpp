#include "features/admin/lists/admin_support_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/divider.h"
#include "shared/round_icon_button.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAdminTicketsPath = QStringLiteral("/admin/support-tickets");
const QString kSelectKey = QStringLiteral("select");

QLabel *centredMutedText(const QString &text, const QString &name) {
  auto *label = plainLabel(text);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::bodyMedium, TextTone::muted);
  return label;
}

}  // namespace

QString adminTicketStatusIcon(const QString &status) {
  if (status == QLatin1StringView("waiting_for_support")) return QStringLiteral("schedule");
  if (status == QLatin1StringView("waiting_for_user")) return QStringLiteral("mark_email_unread");
  if (status == QLatin1StringView("resolved")) return QStringLiteral("check_circle");
  if (status == QLatin1StringView("closed")) return QStringLiteral("lock");
  return QStringLiteral("support_agent");
}

AdminCard adminTicketCard(const SupportTicket &ticket, bool selected) {
  AdminCard card;
  card.key = QString::number(ticket.id);
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = adminTicketStatusIcon(ticket.status);
  card.leadingColour = QColor::fromRgb(kBrandSeed);
  card.title = ticket.subject;
  card.subtitles = {
      ticket.reference, ticket.user ? ticket.user->name : QStringLiteral("Unknown user"),
      admin_format::humanize(ticket.priority) + QStringLiteral(" - ") + admin_format::humanize(ticket.status)};
  card.clickKey = kSelectKey;
  if (selected) card.tint = withOpacity(QColor::fromRgb(kBrandSeed), 0.13);
  return card;
}

AdminSupportPage::AdminSupportPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("admin-page-support"));
  pages_ = new QStackedLayout(this);

  spinnerPage_ = new QWidget;
  auto *spinnerColumn = new QVBoxLayout(spinnerPage_);
  spinnerColumn->addWidget(new BusySpinner(32), 0, Qt::AlignCenter);
  pages_->addWidget(spinnerPage_);

  errorPage_ = new QWidget;
  auto *errorColumn = new QVBoxLayout(errorPage_);
  retry_ = new QPushButton;
  retry_->setObjectName(QStringLiteral("adminSupportRetry"));
  retry_->setAccessibleName(QStringLiteral("Retry"));
  setButtonVariant(retry_, ButtonVariant::Filled);
  setThemedIcon(retry_, QStringLiteral("refresh"), icon_colour::onPrimary);
  connect(retry_, &QPushButton::clicked, this, [this] { runDetached(load(), QStringLiteral("load support tickets")); });
  errorColumn->addWidget(retry_, 0, Qt::AlignCenter);
  pages_->addWidget(errorPage_);

  empty_ = centredMutedText(QStringLiteral("No support tickets."), QStringLiteral("adminSupportEmpty"));
  pages_->addWidget(empty_);

  content_ = makeContent();
  pages_->addWidget(content_);

  loadWhenFirstShown(this, [this] { reload(); });
}

QWidget *AdminSupportPage::makeContent() {
  auto *content = new QWidget;
  auto *row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto *left = new QWidget;
  left->setObjectName(QStringLiteral("adminSupportList"));
  left->setFixedWidth(kListWidth);
  auto *leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 12, 0);
  leftColumn->setSpacing(8);
  auto *header = new QHBoxLayout;
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("adminSupportCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header->addWidget(count_, 1);
  refresh_ = roundIconButton(QStringLiteral("refresh"));
  refresh_->setObjectName(QStringLiteral("adminSupportRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  connect(refresh_, &QToolButton::clicked, this,
          [this] { runDetached(load(), QStringLiteral("load support tickets")); });
  header->addWidget(refresh_);
  leftColumn->addLayout(header);
  list_ = new AdminCardList;
  list_->setObjectName(QStringLiteral("adminTicketList"));
  connect(list_, &AdminCardList::buttonClicked, this, [this](const QString &cardKey, const QString &key) {
    if (key == kSelectKey) select(cardKey.toLongLong());
  });
  leftColumn->addWidget(list_, 1);
  row->addWidget(left);
  row->addWidget(divider(Qt::Vertical));

  auto *rightPane = new QWidget;
  right_ = new QStackedLayout(rightPane);
  placeholder_ =
      centredMutedText(QStringLiteral("Select a ticket to open the conversation."), QStringLiteral("adminSupportHint"));
  right_->addWidget(placeholder_);
  QPointer<AdminSupportPage> self(this);
  detail_ = new AdminTicketDetail([self](qint64 ticketId, QJsonObject body) -> QCoro::Task<> {
    if (!self) throw AppError(QStringLiteral("The support page was closed."));
    return self->update(ticketId, std::move(body));
  });
  right_->addWidget(detail_);
  row->addWidget(rightPane, 1);
  return content;
}

std::optional<SupportTicket> AdminSupportPage::selected() const {
  if (!selectedId_) return std::nullopt;
  for (const SupportTicket &ticket : tickets_)
    if (ticket.id == *selectedId_) return ticket;
  return std::nullopt;
}

AdminTicketDetail *AdminSupportPage::detail() const { return selected() ? detail_ : nullptr; }

std::shared_ptr<AdminTicketDraft> AdminSupportPage::draftFor(qint64 ticketId) {
  std::shared_ptr<AdminTicketDraft> &draft = drafts_[ticketId];
  if (!draft) draft = std::make_shared<AdminTicketDraft>();
  return draft;
}

QCoro::Task<> AdminSupportPage::load() {
  QPointer<AdminSupportPage> self(this);
  const LatestRequest::Ticket request = latest_.begin();
  loading_ = true;
  error_.reset();
  refresh_->setEnabled(false);
  showState();
  QPointer<ApiClient> api = AppState::of(this) ? AppState::of(this)->api() : nullptr;
  QList<SupportTicket> loaded;
  std::optional<QString> failure;
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    const QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
    QCoro::Task<JsonObject> answering = api->get(kAdminTicketsPath, query);
    const JsonObject answer = co_await std::move(answering);
    const std::optional<JsonObject> page = json_read::Reader(answer).strictObject(QLatin1StringView("data"));
    if (page)
      loaded = json_read::Reader(*page).strictList<SupportTicket>(QLatin1StringView("data"), &SupportTicket::fromJson);
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  if (!self || !latest_.isLatest(request)) co_return;
  loading_ = false;
  refresh_->setEnabled(true);
  if (failure) {
    error_ = failure;
  } else {
    tickets_ = std::move(loaded);
    if (selectedId_ && !selected()) selectedId_.reset();
  }
  showState();
}

void AdminSupportPage::select(qint64 ticketId) {
  ++choices_;
  selectedId_ = ticketId;
  showState();
}

QCoro::Task<> AdminSupportPage::update(qint64 ticketId, QJsonObject body) {
  QPointer<AdminSupportPage> self(this);
  const quint64 choices = choices_;
  QPointer<ApiClient> api = AppState::of(this) ? AppState::of(this)->api() : nullptr;
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  const QString path = admin_format::adminPath({QStringLiteral("support-tickets"), QString::number(ticketId)});
  QCoro::Task<JsonObject> answering = api->put(path, body);
  const JsonObject answer = co_await std::move(answering);
  const std::optional<SupportTicket> read =
      json_read::Reader(answer).strictRecord(QLatin1StringView("data"), &SupportTicket::fromJson);
  if (!read) throw AppError(QStringLiteral("The server's answer holds no ticket."));
  const SupportTicket &updated = *read;
  if (!self) co_return;
  for (SupportTicket &ticket : tickets_)
    if (ticket.id == updated.id) ticket = updated;
  // The answered ticket becomes the selected one unless the administrator has chosen another
  // ticket meanwhile: a late answer never takes the conversation away from them.
  if (choices == choices_) selectedId_ = updated.id;
  showState();
}

void AdminSupportPage::showState() {
  if (loading_)
    pages_->setCurrentWidget(spinnerPage_);
  else if (error_) {
    retry_->setText(*error_);
    retry_->setAccessibleName(*error_);
    pages_->setCurrentWidget(errorPage_);
  } else if (tickets_.isEmpty())
    pages_->setCurrentWidget(empty_);
  else
    pages_->setCurrentWidget(content_);
  count_->setText(QStringLiteral("%1 support tickets").arg(tickets_.size()));
  QList<AdminCard> cards;
  for (const SupportTicket &ticket : tickets_) cards.append(adminTicketCard(ticket, ticket.id == selectedId_));
  list_->cardModel()->setCards(cards);
  showDetail();
}

void AdminSupportPage::showDetail() {
  const std::optional<SupportTicket> ticket = selected();
  if (!ticket) {
    right_->setCurrentWidget(placeholder_);
    return;
  }
  detail_->showTicket(*ticket, draftFor(ticket->id));
  right_->setCurrentWidget(detail_);
}

void AdminSupportPage::reload() { runDetached(load(), QStringLiteral("load support tickets")); }
