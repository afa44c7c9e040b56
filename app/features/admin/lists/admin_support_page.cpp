/*
 * Runs the support inbox: a list of tickets beside the conversation of the selected one. The
 * selection is an id, and selected() looks the ticket up in the loaded records each time, so a
 * reload or a saved answer shows at once. Clicks go through the tab's view callback to select();
 * the detail's changes come back through update(), which puts the server's answer into the list.
 * Both paths end in showSelection().
 */
#include "features/admin/lists/admin_support_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

namespace {

const QString kAdminTicketsPath = QStringLiteral("/admin/support-tickets");
// Ties the card's click to the tab's views: the two must name the same key for a click to select
// the ticket.
const QString kSelectKey = QStringLiteral("select");

QCoro::Task<std::optional<AdminChange>> readyChange(AdminChange change) { co_return change; }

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
  tab.count = QStringLiteral("%1 support tickets");
  tab.fetch = [](QPointer<ApiClient> api) {
    return adminList(fetchAdminPage(api, kAdminTicketsPath, {{QStringLiteral("per_page"), QStringLiteral("100")}},
                                    QStringLiteral("support ticket")));
  };
  tab.read = readAs<SupportTicket>();
  // Only called once the page is built.
  tab.card = [page](const AdminRecord &record) {
    const SupportTicket &ticket = record.as<SupportTicket>();
    // An empty selectedId_ equals no id, so without a selection no card is tinted.
    return adminTicketCard(ticket, ticket.id == page->selectedId_);
  };
  // A ticket is opened whatever runs on it: reading it is no change.
  tab.views = {kSelectKey};
  tab.view = [page](const AdminRecord &record, const QString &) { page->select(record.as<SupportTicket>().id); };
  return tab;
}

AdminSupportPage::AdminSupportPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-support"));
  list()->setObjectName(QStringLiteral("adminTicketList"));
  // If the selected ticket is missing from the new list, the selection is dropped: with 7 selected
  // and only 5 and 9 loaded, the placeholder comes back.
  connect(this, &AdminListPage::loaded, this, [this] {
    if (selectedId_ && !selected()) selectedId_.reset();
    showSelection();
  });
  connect(changes(), &RecordActions::busyChanged, this, &AdminSupportPage::showDetail);

  right_ = new QStackedLayout(sidePane());
  placeholder_ =
      centredMutedText(QStringLiteral("Select a ticket to open the conversation."), QStringLiteral("adminSupportHint"));
  right_->addWidget(placeholder_);
  QPointer<AdminSupportPage> self(this);
  // Throws when the page is gone instead of returning: the detail takes a normal return as sent
  // and clears the draft.
  detail_ = new AdminTicketDetail([self](qint64 ticketId, QJsonObject body) -> QCoro::Task<> {
    if (!self) throw AppError(QStringLiteral("The support page was closed."));
    return self->update(ticketId, std::move(body));
  });
  right_->addWidget(detail_);
}

QList<SupportTicket> AdminSupportPage::tickets() const { return recordsAs<SupportTicket>(); }

std::optional<SupportTicket> AdminSupportPage::selected() const {
  if (!selectedId_) return std::nullopt;
  // The list page read each ticket once with its load.
  for (const SupportTicket &ticket : tickets())
    if (ticket.id == *selectedId_) return ticket;
  return std::nullopt;
}

AdminTicketDetail *AdminSupportPage::detail() const { return selected() ? detail_ : nullptr; }

// Makes the draft on first use and hands out the same object after that. The detail compares the
// pointers to tell whether its ticket changed, and a running send holds on to its own draft.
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
  const QString key = QString::number(ticketId);
  if (!adminApi(this)) throw AppError(QStringLiteral("Not signed in."));
  QPointer<AdminSupportPage> self(this);
  // Remembers how many choices were made before the request. If it is 4 here and the administrator
  // picks a ticket meanwhile, choices_ is 5 when the answer comes and the selection stays theirs.
  // Picking the same ticket again counts too.
  const quint64 choices = choices_;
  AdminChange change =
      AdminChange::of(AdminMethod::Put, admin_format::adminPath({QStringLiteral("support-tickets"), key}), body);
  change.reload = false;
  // The answer's ticket takes its place in the list.
  change.took = [self, choices](const JsonObject &answer) {
    // Checked before the page guard, so an answer without a ticket counts as a failure even when
    // the page has closed.
    if (!json_read::Reader(answer).strictRecord(QLatin1StringView("data"), &SupportTicket::fromJson))
      throw AppError(QStringLiteral("The server's answer holds no ticket."));
    if (!self) return;
    const JsonObject updated = answer.value(QLatin1StringView("data")).toMap();
    const qint64 id = SupportTicket::fromJson(updated).id;
    // The record must be replaced before showSelection(), which finds the selected ticket among
    // the records.
    self->replaceRecord(QString::number(id), updated);
    // The answered ticket becomes the selected one unless the administrator has chosen another
    // ticket meanwhile: a late answer never takes the conversation away from them.
    if (choices == self->choices_) self->selectedId_ = id;
    self->showSelection();
  };
  Ask ask = [change] { return readyChange(change); };
  // The detail shows a failure itself.
  QCoro::Task<bool> running = AdminListPage::change(key, std::move(ask), RecordActions::Failure::Throw);
  const bool ran = co_await std::move(running);
  // Turned into an error because a normal return would make the detail clear its draft for a
  // message that was not sent.
  if (!ran) throw AppError(QStringLiteral("The ticket's last change is still being saved."));
}

// The cards are redrawn too, since the tint that marks the selected ticket is part of the card.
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
  // The ticket goes first: setBusy() sets the send button from the draft that showTicket() has
  // just taken.
  detail_->showTicket(*ticket, draftFor(ticket->id));
  detail_->setBusy(isBusy(QString::number(ticket->id)));
  right_->setCurrentWidget(detail_);
}
