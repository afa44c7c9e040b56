/*
 * Lists the account deletion requests of one status as cards and closes a pending one by a review
 * decision with a note. The list page base drives it through the callbacks packed in tab(): fetch
 * yields raw objects, read turns them into entries, card draws an entry and act answers a pressed
 * button with the change to send. The status box writes status_ before it starts a load, because
 * fetch takes the filter from that field. review() enters through press() with the same keys the
 * cards carry.
 */
#include "features/admin/lists/admin_deletion_requests_page.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/await_dialog.h"
#include "shared/labelled_field.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

const QString kRequestsPath = QStringLiteral("/admin/account-deletion-requests");
// Doubles as the order of the drop-down. The first entry is the one shown at the start, so it has
// to stay equal to the initial value of status_.
const QStringList kRequestStatuses{QStringLiteral("pending"), QStringLiteral("rejected"), QStringLiteral("cancelled"),
                                   QStringLiteral("completed"), QStringLiteral("all")};

// These two strings are the button keys, the status that act receives and the value sent in the
// request body, so a change here alters all three.
const QString kRejected = QStringLiteral("rejected");
const QString kCompleted = QStringLiteral("completed");

bool hasText(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

}  // namespace

// The comparison is exact and case-sensitive, so a status spelled in another way gets the fallback
// colour.
QColor deletionStatusColour(const QString &status) {
  if (status == QLatin1String("pending")) return QColor::fromRgba(0xFFC67521);
  if (status == QLatin1String("rejected") || status == QLatin1String("cancelled")) return QColor::fromRgba(0xFFFF5252);
  if (status == QLatin1String("completed")) return QColor::fromRgba(0xFF0F5F4C);
  return QColor::fromRgba(0xFF64706A);
}

// Absent parts are skipped together with their separator. A request without a user or a schedule
// gives just "Requested " and its time.
QString deletionRequestLine(const AccountDeletionRequestEntry &entry) {
  QStringList parts;
  if (entry.user) {
    if (hasText(entry.user->phone)) parts.append(*entry.user->phone);
    // Id 0 stands for having no company, so no empty name is put between the separators.
    if (entry.user->company.id != 0) parts.append(entry.user->company.companyName);
  }
  parts.append(QStringLiteral("Requested ") + entry.requestedAt);
  if (hasText(entry.scheduledDeletionAt)) parts.append(QStringLiteral("Scheduled ") + *entry.scheduledDeletionAt);
  return parts.join(QStringLiteral("  - "));
}

// The key is the id in decimal, which review() rebuilds to press this card's button; the two must
// stay the same.
AdminCard deletionRequestCard(const AccountDeletionRequestEntry &entry) {
  AdminCard card;
  card.key = QString::number(entry.id);
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = QStringLiteral("delete_forever_outlined");
  card.leadingColour = deletionStatusColour(entry.status);
  card.title = entry.user ? entry.user->name : QStringLiteral("Deleted user");
  card.trailingChip = AdminCard::Chip{QString(), admin_format::humanize(entry.status)};
  card.subtitles = {deletionRequestLine(entry)};
  if (hasText(entry.reason)) card.subtitles.append(*entry.reason);
  if (hasText(entry.reviewNote)) card.subtitles.append(QStringLiteral("Review note: ") + *entry.reviewNote);
  // Closed requests get no buttons, and askReview() tests the same condition again before it opens
  // a dialog.
  if (entry.isPending()) {
    using Look = AdminCard::Button::Look;
    card.buttonsBelow = true;
    card.buttons = {{kRejected, QStringLiteral("block"), QStringLiteral("Reject"), true, false, Look::Outlined},
                    {kCompleted, QStringLiteral("delete_forever_outlined"), QStringLiteral("Complete deletion"), true,
                     true, Look::Filled}};
  }
  return card;
}

// An empty note is still a value, so callers can tell a confirmation without text from a cancelled
// dialog, which gives none.
QCoro::Task<std::optional<QString>> admin_deletion::askReviewNote(QWidget *parent, QString status) {
  auto *dialog = new AdminFormDialog(admin_format::humanize(status) + QStringLiteral(" account deletion"), 440,
                                     QStringLiteral("Confirm"), parent);
  dialog->setObjectName(QStringLiteral("adminReviewNoteDialog"));
  QPlainTextEdit *note = dialog->addText(QStringLiteral("Review note"), 3, 3);
  dialog->finish();
  note->setFocus();
  auto read = [note](AdminFormDialog *) { return std::optional<QString>(note->toPlainText().trimmed()); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// Runs as the argument of the base constructor, before status_ and statusBox_ exist. It may
// therefore only capture the page pointer in the callbacks and must not read a member itself.
AdminListPage::Tab AdminDeletionRequestsPage::tab(AdminDeletionRequestsPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminDeletionRequests");
  tab.what = QStringLiteral("load the account deletion requests");
  tab.emptyText = QStringLiteral("No account deletion requests found.");
  tab.count = QStringLiteral("%1 account deletion requests");
  // The header's refresh retries; the failure has no button of its own.
  tab.retry = false;
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) { return adminList(fetch(std::move(api), page->status_)); };
  tab.read = readAs<AccountDeletionRequestEntry>();
  tab.card = [](const AdminRecord &record) { return deletionRequestCard(record.as<AccountDeletionRequestEntry>()); };
  tab.act = [page](AdminRecord record, QString status) {
    return page->askReview(record.as<AccountDeletionRequestEntry>(), status);
  };
  return tab;
}

AdminDeletionRequestsPage::AdminDeletionRequestsPage(QWidget *parent)
    : AdminListPage(tab(this), parent), statusBox_(new QComboBox) {
  setObjectName(QStringLiteral("admin-page-deletion"));
  countLabel()->setObjectName(QStringLiteral("adminDeletionRequestsTitle"));
  list()->setObjectName(QStringLiteral("adminDeletionRequestList"));
  emptyLabel()->setObjectName(QStringLiteral("adminDeletionRequestListEmpty"));
  statusBox_->setObjectName(QStringLiteral("adminDeletionRequestsStatus"));
  statusBox_->setAccessibleName(QStringLiteral("Status"));
  fitDropDown(statusBox_, 190);
  // The label is the humanized text, while the raw status travels as item data and is what the
  // filter uses.
  for (const QString &status : kRequestStatuses) statusBox_->addItem(admin_format::humanize(status), status);
  // activated fires only for a user's choice, so setting the index in code loads nothing, and
  // picking the current entry again loads the list once more.
  connect(statusBox_, &QComboBox::activated, this, [this](int index) {
    status_ = statusBox_->itemData(index).toString();
    start();
  });
  header()->insertWidget(1, labelledField(QStringLiteral("Status"), statusBox_));
}

QList<AccountDeletionRequestEntry> AdminDeletionRequestsPage::requests() const {
  return recordsAs<AccountDeletionRequestEntry>();
}

// Static and with parameters by value: the coroutine keeps its own copies across the await and
// never touches the page, which may be gone by then. Failures are thrown to the caller.
QCoro::Task<QList<JsonObject>> AdminDeletionRequestsPage::fetch(QPointer<ApiClient> api, QString status) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  // "all" is no status of a request, so it is expressed by leaving the parameter out: "pending"
  // sends per_page and status, "all" sends per_page alone.
  if (status != QLatin1String("all")) query.insert(QStringLiteral("status"), status);
  QCoro::Task<JsonObject> request = api->get(kRequestsPath, query);
  const JsonObject answer = co_await std::move(request);
  // The entries sit two levels deep, in the "data" of the outer "data". An absent level counts as
  // an empty list, but a present value that is no list is an error.
  const JsonValue page = answer.value(QStringLiteral("data"));
  const JsonObject pageObject = json_read::isAbsent(page) ? JsonObject() : admin_format::asMap(page);
  const JsonValue items = pageObject.value(QStringLiteral("data"));
  if (!json_read::isAbsent(items) && !items.isArray())
    throw AppError(QStringLiteral("The account deletion requests must be a list."));
  QList<JsonObject> entries;
  for (const JsonValue &item : items.toArray()) {
    // One malformed item fails the whole load instead of being dropped silently from the list.
    if (!item.isMap()) throw AppError(QStringLiteral("An account deletion request must be an object."));
    entries.append(admin_format::asMap(item));
  }
  co_return entries;
}

QCoro::Task<> AdminDeletionRequestsPage::review(AccountDeletionRequestEntry entry, QString status) {
  QCoro::Task<> pressing = press(QString::number(entry.id), status);
  co_await std::move(pressing);
}

// Only describes the change; the page base sends it. No value means nothing is to be sent: the
// request is not pending, the status is not one of the two decisions, the dialog was cancelled or
// the page is gone.
QCoro::Task<std::optional<AdminChange>> AdminDeletionRequestsPage::askReview(AccountDeletionRequestEntry entry,
                                                                             QString status) {
  QPointer<AdminDeletionRequestsPage> self(this);
  if (!entry.isPending() || (status != kRejected && status != kCompleted)) co_return std::nullopt;
  QCoro::Task<std::optional<QString>> asking = admin_deletion::askReviewNote(this, status);
  const std::optional<QString> note = co_await std::move(asking);
  // The page can be destroyed while the dialog is open, so the guard is tested after the await.
  if (!note || !self) co_return std::nullopt;
  const QString path =
      admin_format::adminPath({QStringLiteral("account-deletion-requests"), QString::number(entry.id)});
  // The note is sent even when empty: a rejection without text gives status "rejected" and
  // review_note "".
  const QJsonObject body{{QStringLiteral("status"), status}, {QStringLiteral("review_note"), *note}};
  AdminChange change = AdminChange::of(AdminMethod::Put, path, body);
  change.saying(QStringLiteral("Deletion request marked ") + admin_format::humanize(status) + QLatin1Char('.'));
  co_return change;
}
