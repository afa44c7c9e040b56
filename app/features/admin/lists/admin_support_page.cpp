#include "features/admin/lists/admin_support_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/format/admin_format.h"
#include "theme/theme.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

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

AdminListPage::Tab AdminSupportPage::tab(AdminSupportPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminSupport");
  tab.what = QStringLiteral("load support tickets");
  tab.emptyText = QStringLiteral("No support tickets.");
  tab.failureOnRetry = true;
  tab.listWidth = kListWidth;
  tab.fetch = [](QPointer<ApiClient> api) -> QCoro::Task<QList<JsonObject>> {
    QCoro::Task<QList<JsonObject>> request =
        fetchAdminPage(api, kAdminTicketsPath, {{QStringLiteral("per_page"), QStringLiteral("100")}},
                       QStringLiteral("support ticket"));
    QList<JsonObject> records = co_await std::move(request);
    // A ticket the page cannot read fails the load. Reading every message whole takes tens of
    // milliseconds when the messages are pasted logs, so it is done on a worker thread.
    QFuture<std::exception_ptr> checking = QtConcurrent::run([records]() -> std::exception_ptr {
      try {
        for (const JsonObject &record : records) SupportTicket::fromJson(record);
      } catch (...) {
        return std::current_exception();
      }
      return nullptr;
    });
    const std::exception_ptr unreadable = co_await checking;
    if (unreadable) std::rethrow_exception(unreadable);
    co_return records;
  };
  // Only called once the page is built.
  tab.card = [page](const JsonObject &record, qsizetype) {
    const SupportTicket ticket = SupportTicket::summaryFromJson(record);
    return adminTicketCard(ticket, ticket.id == page->selectedId_);
  };
  return tab;
}

AdminSupportPage::AdminSupportPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-support"));
  list()->setObjectName(QStringLiteral("adminTicketList"));
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("adminSupportCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header()->insertWidget(0, count_, 1);
  // A ticket is opened whatever runs on it: reading it is no change.
  connect(list(), &AdminCardList::buttonClicked, this, [this](const QString &cardKey, const QString &key) {
    if (key == kSelectKey) select(cardKey.toLongLong());
  });
  connect(this, &AdminListPage::loaded, this, [this] {
    selectedRead_.reset();
    if (selectedId_ && !selected()) selectedId_.reset();
    count_->setText(QStringLiteral("%1 support tickets").arg(records().size()));
    showSelection();
  });

  right_ = new QStackedLayout(sidePane());
  placeholder_ =
      centredMutedText(QStringLiteral("Select a ticket to open the conversation."), QStringLiteral("adminSupportHint"));
  right_->addWidget(placeholder_);
  QPointer<AdminSupportPage> self(this);
  detail_ = new AdminTicketDetail([self](qint64 ticketId, QJsonObject body) -> QCoro::Task<> {
    if (!self) throw AppError(QStringLiteral("The support page was closed."));
    return self->update(ticketId, std::move(body));
  });
  right_->addWidget(detail_);
}

QList<SupportTicket> AdminSupportPage::tickets() const {
  QList<SupportTicket> out;
  for (const JsonObject &record : records()) out.append(SupportTicket::fromJson(record));
  return out;
}

std::optional<SupportTicket> AdminSupportPage::selected() const {
  if (!selectedId_) return std::nullopt;
  if (selectedRead_ && selectedRead_->id == *selectedId_) return selectedRead_;
  // Only the selected ticket is read whole: messages may be long.
  for (const JsonObject &record : records()) {
    if (SupportTicket::summaryFromJson(record).id != *selectedId_) continue;
    selectedRead_ = SupportTicket::fromJson(record);
    return selectedRead_;
  }
  return std::nullopt;
}

AdminTicketDetail *AdminSupportPage::detail() const { return selected() ? detail_ : nullptr; }

std::shared_ptr<AdminTicketDraft> AdminSupportPage::draftFor(qint64 ticketId) {
  std::shared_ptr<AdminTicketDraft> &draft = drafts_[ticketId];
  if (!draft) draft = std::make_shared<AdminTicketDraft>();
  return draft;
}

void AdminSupportPage::select(qint64 ticketId) {
  ++choices_;
  selectedId_ = ticketId;
  showSelection();
}

QCoro::Task<> AdminSupportPage::update(qint64 ticketId, QJsonObject body) {
  QPointer<AdminSupportPage> self(this);
  const quint64 choices = choices_;
  const QString key = QString::number(ticketId);
  if (isBusy(key)) throw AppError(QStringLiteral("The ticket's last change is still being saved."));
  QPointer<ApiClient> api = adminApi(this);
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  const QString path = admin_format::adminPath({QStringLiteral("support-tickets"), key});
  setBusy(key, true);
  showDetail();
  std::optional<JsonObject> updated;
  std::exception_ptr failure;
  try {
    QCoro::Task<JsonObject> answering = api->put(path, body);
    const JsonObject answer = co_await std::move(answering);
    if (!json_read::Reader(answer).strictRecord(QLatin1StringView("data"), &SupportTicket::fromJson))
      throw AppError(QStringLiteral("The server's answer holds no ticket."));
    updated = answer.value(QLatin1StringView("data")).toMap();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  setBusy(key, false);
  if (failure) {
    showDetail();
    std::rethrow_exception(failure);
  }
  const qint64 id = SupportTicket::summaryFromJson(*updated).id;
  replaceRecord(QString::number(id), *updated);
  selectedRead_.reset();
  // The answered ticket becomes the selected one unless the administrator has chosen another
  // ticket meanwhile: a late answer never takes the conversation away from them.
  if (choices == choices_) selectedId_ = id;
  showSelection();
}

void AdminSupportPage::showSelection() {
  redrawCards();
  showDetail();
}

void AdminSupportPage::showDetail() {
  const std::optional<SupportTicket> ticket = selected();
  if (!ticket) {
    right_->setCurrentWidget(placeholder_);
    return;
  }
  detail_->showTicket(*ticket, draftFor(ticket->id));
  detail_->setBusy(isBusy(QString::number(ticket->id)));
  right_->setCurrentWidget(detail_);
}
