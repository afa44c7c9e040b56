/*
 * Lists company verification documents by status and lets an administrator preview, approve or
 * reject them. Each fetch reads the status filter, the JSON becomes VerificationDocumentRecord
 * values, and those become cards. Preview opens the file viewer, whose decision buttons go through
 * press() with the card's key and the same entry keys the card's menu uses. ask() turns a decision
 * into an AdminChange that describes the request, and leaves the sending to its caller.
 */
#include "features/admin/lists/admin_verification_page.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/app_file_viewer.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

// The first four are status values, used in records, in the filter and in requests; the last three
// are entry keys of the cards. "approve" and "approved" are therefore not interchangeable.
const QString kAll = QStringLiteral("all");
const QString kPending = QStringLiteral("pending");
const QString kApproved = QStringLiteral("approved");
const QString kRejected = QStringLiteral("rejected");
const QString kPreview = QStringLiteral("preview");
const QString kApprove = QStringLiteral("approve");
const QString kReject = QStringLiteral("reject");

// The value's text form; `fallback` when it is absent.
QString textOr(const JsonObject &record, const char *key, const QString &fallback) {
  const JsonValue value = record.value(QLatin1StringView(key));
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

// Any status other than approved or rejected, including an unknown one, gets the pending icon.
QString documentStatusIcon(const QString &status) {
  if (status == kApproved) return QStringLiteral("verified_outlined");
  if (status == kRejected) return QStringLiteral("error_outline");
  return QStringLiteral("schedule");
}

}  // namespace

VerificationDocumentRecord VerificationDocumentRecord::fromJson(const JsonObject &json) {
  VerificationDocumentRecord out;
  out.id = admin_format::number(json.value(QLatin1StringView("id")));
  out.companyName = textOr(admin_format::asMap(json.value(QLatin1StringView("company"))), "company_name",
                           QStringLiteral("Unknown company"));
  out.documentType = textOr(json, "document_type", QStringLiteral("Document"));
  bool whole = false;
  // The version is parsed from its text form, so a number and a numeric string both work. " 3 " is
  // trimmed and gives 3, while "2.5" or "v2" leaves whole false and the version becomes 1.
  const qint64 version = json_read::textForm(json.value(QLatin1StringView("version"))).trimmed().toLongLong(&whole);
  out.version = whole ? version : 1;
  out.status = textOr(json, "status", kPending);
  out.fileName = textOr(json, "original_name", QStringLiteral("Document"));
  out.mimeType = textOr(json, "mime_type", QStringLiteral("application/octet-stream"));
  out.uploaderName =
      textOr(admin_format::asMap(json.value(QLatin1StringView("uploader"))), "name", QStringLiteral("Unknown user"));
  // An absent reason leaves the optional unset instead of storing a fallback text, unlike the
  // fields above.
  const JsonValue reason = json.value(QLatin1StringView("rejection_reason"));
  if (!json_read::isAbsent(reason)) out.rejectionReason = json_read::textForm(reason);
  return out;
}

QString VerificationDocumentRecord::downloadPath() const {
  return QStringLiteral("/company/documents/%1/download").arg(id);
}

AdminCard adminVerificationCard(const VerificationDocumentRecord &document) {
  AdminCard card;
  card.key = QString::number(document.id);
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = documentStatusIcon(document.status);
  card.title = document.companyName + QStringLiteral("  - ") + document.documentType;
  card.subtitles = {QStringLiteral("Version %1").arg(document.version), document.fileName,
                    QStringLiteral("Uploaded by ") + document.uploaderName};
  // An unset and an empty reason both count as none here, which also makes the dereference below
  // valid.
  if (!document.rejectionReason.value_or(QString()).isEmpty())
    card.subtitles.append(QStringLiteral("Reason: ") + *document.rejectionReason);
  // A pending document offers its decisions in a menu, a decided one gets a preview button
  // instead. Clicking the card previews it in both cases, because clickKey is set after the
  // branch.
  if (document.isPending()) {
    card.menu = {{kApprove, QStringLiteral("check"), QStringLiteral("Approve")},
                 {kReject, QStringLiteral("block"), QStringLiteral("Reject with reason")}};
    card.menuTooltip = QStringLiteral("Review document");
  } else {
    card.buttons = {{kPreview, QStringLiteral("visibility_outlined"), QStringLiteral("Preview")}};
  }
  card.clickKey = kPreview;
  return card;
}

AdminListPage::Tab AdminVerificationPage::tab(AdminVerificationPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminVerification");
  tab.what = QStringLiteral("load the verification documents");
  tab.emptyText = QStringLiteral("No verification documents.");
  tab.count = QStringLiteral("%1 verification documents");
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
    // Read anew on each fetch, so a reload uses the current choice. "all" is not sent as a status;
    // the parameter is left out instead.
    const QString status = page->filter_->currentData().toString();
    if (status != kAll) query.insert(QStringLiteral("status"), status);
    return adminList(
        fetchAdminRecords(api, QStringLiteral("/admin/verification-documents"), query, QStringLiteral("document")));
  };
  tab.read = readAs<VerificationDocumentRecord>();
  tab.card = [](const AdminRecord &record) { return adminVerificationCard(record.as<VerificationDocumentRecord>()); };
  tab.views = {kPreview};
  tab.view = [page](const AdminRecord &record, const QString &) {
    page->preview(record.as<VerificationDocumentRecord>(), record.key);
  };
  tab.act = [page](AdminRecord record, QString entry) {
    return page->ask(record.as<VerificationDocumentRecord>(), entry);
  };
  return tab;
}

// tab(this) runs before filter_ is set, so the fetch lambda must not be called until this
// constructor's initializers are done.
AdminVerificationPage::AdminVerificationPage(QWidget *parent)
    : AdminListPage(tab(this), parent), filter_(new QComboBox) {
  setObjectName(QStringLiteral("admin-page-verification"));
  filter_->setObjectName(QStringLiteral("adminVerificationStatus"));
  filter_->setAccessibleName(QStringLiteral("Status"));
  // The first item added to an empty combo box becomes the current one, so the page opens on
  // pending documents.
  for (const QString &status : {kPending, kApproved, kRejected, kAll})
    filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 190);
  header()->insertWidget(1, labelledField(QStringLiteral("Status"), filter_), 0, Qt::AlignBottom);
  // Connected after the items are added, because adding the first one changes the current index
  // and would already call start() during construction.
  connect(filter_, &QComboBox::currentIndexChanged, this, &AdminListPage::start);
}

QList<VerificationDocumentRecord> AdminVerificationPage::documents() const {
  return recordsAs<VerificationDocumentRecord>();
}

void AdminVerificationPage::preview(const VerificationDocumentRecord &document, const QString &key) {
  AppFileViewerItem item;
  item.name = document.fileName;
  item.mimeType = document.mimeType;
  item.subtitle = document.documentType + QStringLiteral("  •  ") + document.uploaderName;
  item.shareText = QStringLiteral("Vemtor verification document");
  QPointer<ApiClient> api = adminApi(this);
  const QString path = document.downloadPath();
  // Captures the client weakly and the path by value, so the viewer can ask for the bytes without
  // the page. This is a plain function that returns a task, so a missing client throws at the call
  // itself.
  item.loadBytes = [api, path]() -> QCoro::Task<QByteArray> {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    return api->getBytes(path);
  };
  QList<AppFileViewerAction> actions;
  // A decided document opens with no actions, so the viewer offers a decision just where the card
  // does.
  if (document.isPending()) {
    // The viewer's decisions are the card's: through the page's step, keyed by the document.
    QPointer<AdminVerificationPage> self(this);
    actions.append({QStringLiteral("check"), QStringLiteral("Approve"), [self, key] {
                      if (self) runDetached(self->press(key, kApprove), QStringLiteral("approve a document"));
                    }});
    actions.append({QStringLiteral("block"), QStringLiteral("Reject"),
                    [self, key] {
                      if (self) runDetached(self->press(key, kReject), QStringLiteral("reject a document"));
                    },
                    true});
  }
  const QList<AppFileViewerItem> items{item};
  // Started detached, so preview() returns without waiting for the viewer to finish.
  runDetached(showAppFileViewer(this, items, document.companyName, actions),
              QStringLiteral("preview a verification document"));
}

// The document and the entry are taken by value because the coroutine can suspend at the prompt
// while the list's records change. An entry other than approve or reject yields no change.
QCoro::Task<std::optional<AdminChange>> AdminVerificationPage::ask(VerificationDocumentRecord document, QString entry) {
  QPointer<AdminVerificationPage> self(this);
  QString status = kApproved;
  std::optional<QString> reason;
  if (entry == kReject) {
    AdminTextPrompt prompt{
        QStringLiteral("Reject document"),    QStringLiteral("Reason for the company"), QStringLiteral("Reject"), 3, 6,
        QStringLiteral("adminRejectDocument")};
    QCoro::Task<std::optional<QString>> asking = askAdminText(this, std::move(prompt));
    reason = co_await std::move(asking);
    // A cancelled prompt or an empty reason drops the rejection, and so does a page destroyed
    // while the prompt was open. Keep this check directly after the wait, before any use of the
    // page.
    if (!reason || reason->isEmpty() || !self) co_return std::nullopt;
    status = kRejected;
  } else if (entry != kApprove) {
    co_return std::nullopt;
  }
  // Approving sends only {"status": "approved"}. Rejecting with "Blurred scan" sends {"status":
  // "rejected", "reason": "Blurred scan"}.
  QJsonObject body{{QStringLiteral("status"), status}};
  if (reason) body.insert(QStringLiteral("reason"), *reason);
  const QString path = admin_format::adminPath(
      {QStringLiteral("verification-documents"), QString::number(document.id), QStringLiteral("review")});
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.saying(QStringLiteral("Document ") + admin_format::humanize(status) + QStringLiteral("."));
  co_return change;
}
