#include "features/admin/lists/admin_verification_page.h"
#include "features/admin/console/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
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

const QString kAll = QStringLiteral("all");
const QString kPending = QStringLiteral("pending");
const QString kApproved = QStringLiteral("approved");
const QString kRejected = QStringLiteral("rejected");

// The value's text form; `fallback` when it is absent.
QString textOr(const JsonObject &record, const char *key, const QString &fallback) {
  const JsonValue value = record.value(QLatin1StringView(key));
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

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
  const qint64 version = json_read::textForm(json.value(QLatin1StringView("version"))).trimmed().toLongLong(&whole);
  out.version = whole ? version : 1;
  out.status = textOr(json, "status", kPending);
  out.fileName = textOr(json, "original_name", QStringLiteral("Document"));
  out.mimeType = textOr(json, "mime_type", QStringLiteral("application/octet-stream"));
  out.uploaderName =
      textOr(admin_format::asMap(json.value(QLatin1StringView("uploader"))), "name", QStringLiteral("Unknown user"));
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
  if (!document.rejectionReason.value_or(QString()).isEmpty())
    card.subtitles.append(QStringLiteral("Reason: ") + *document.rejectionReason);
  if (document.isPending()) {
    card.menu = {{QStringLiteral("approve"), QStringLiteral("check"), QStringLiteral("Approve")},
                 {QStringLiteral("reject"), QStringLiteral("block"), QStringLiteral("Reject with reason")}};
    card.menuTooltip = QStringLiteral("Review document");
  } else {
    card.buttons = {{QStringLiteral("preview"), QStringLiteral("visibility_outlined"), QStringLiteral("Preview")}};
  }
  card.clickKey = QStringLiteral("preview");
  return card;
}

AdminListPage::Tab AdminVerificationPage::tab(AdminVerificationPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminVerification");
  tab.what = QStringLiteral("load the verification documents");
  tab.emptyText = QStringLiteral("No verification documents.");
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
    const QString status = page->filter_->currentData().toString();
    if (status != kAll) query.insert(QStringLiteral("status"), status);
    return fetchAdminRecords(api, QStringLiteral("/admin/verification-documents"), query, QStringLiteral("document"));
  };
  tab.card = [](const JsonObject &record, qsizetype row) {
    AdminCard card = adminVerificationCard(VerificationDocumentRecord::fromJson(record));
    // A document without an id has no address to review or download.
    if (json_read::isAbsent(record.value(QLatin1StringView("id")))) card.key = QStringLiteral("#%1").arg(row);
    return card;
  };
  return tab;
}

AdminVerificationPage::AdminVerificationPage(QWidget *parent)
    : AdminListPage(tab(this), parent), count_(plainLabel()), filter_(new QComboBox) {
  setObjectName(QStringLiteral("admin-page-verification"));
  count_->setObjectName(QStringLiteral("adminVerificationCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header()->insertWidget(0, count_, 1, Qt::AlignBottom);
  filter_->setObjectName(QStringLiteral("adminVerificationStatus"));
  filter_->setAccessibleName(QStringLiteral("Status"));
  for (const QString &status : {kPending, kApproved, kRejected, kAll})
    filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 190);
  header()->insertWidget(1, labelledField(QStringLiteral("Status"), filter_), 0, Qt::AlignBottom);

  const auto count = [this] {
    documents_.clear();
    for (const JsonObject &record : records()) documents_.append(VerificationDocumentRecord::fromJson(record));
    count_->setText(QStringLiteral("%1 verification documents").arg(documents_.size()));
  };
  connect(this, &AdminListPage::loaded, this, count);
  count();
  connect(filter_, &QComboBox::currentIndexChanged, this, &AdminListPage::start);
  connect(this, &AdminListPage::action, this, &AdminVerificationPage::cardClicked);
}

void AdminVerificationPage::cardClicked(const QString &cardKey, const QString &entry) {
  const std::optional<JsonObject> record = recordFor(cardKey);
  if (!record) return;
  const VerificationDocumentRecord document = VerificationDocumentRecord::fromJson(*record);
  if (entry == QLatin1String("preview"))
    preview(document);
  else if (entry == QLatin1String("approve"))
    runDetached(review(document, kApproved, std::nullopt), QStringLiteral("approve a document"));
  else
    runDetached(reject(document), QStringLiteral("reject a document"));
}

void AdminVerificationPage::preview(const VerificationDocumentRecord &document) {
  AppFileViewerItem item;
  item.name = document.fileName;
  item.mimeType = document.mimeType;
  item.subtitle = document.documentType + QStringLiteral("  •  ") + document.uploaderName;
  item.shareText = QStringLiteral("Vemtor verification document");
  QPointer<ApiClient> api = adminApi(this);
  const QString path = document.downloadPath();
  item.loadBytes = [api, path]() -> QCoro::Task<QByteArray> {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    return api->getBytes(path);
  };
  QList<AppFileViewerAction> actions;
  if (document.isPending()) {
    QPointer<AdminVerificationPage> self(this);
    actions.append({QStringLiteral("check"), QStringLiteral("Approve"), [self, document] {
                      if (self)
                        runDetached(self->review(document, kApproved, std::nullopt),
                                    QStringLiteral("approve a document"));
                    }});
    actions.append({QStringLiteral("block"), QStringLiteral("Reject"),
                    [self, document] {
                      if (self) runDetached(self->reject(document), QStringLiteral("reject a document"));
                    },
                    true});
  }
  const QList<AppFileViewerItem> items{item};
  runDetached(showAppFileViewer(this, items, document.companyName, actions),
              QStringLiteral("preview a verification document"));
}

QCoro::Task<> AdminVerificationPage::reject(VerificationDocumentRecord document) {
  QPointer<AdminVerificationPage> self(this);
  AdminTextPrompt prompt{
      QStringLiteral("Reject document"),    QStringLiteral("Reason for the company"), QStringLiteral("Reject"), 3, 6,
      QStringLiteral("adminRejectDocument")};
  QCoro::Task<std::optional<QString>> asking = askAdminText(this, std::move(prompt));
  const std::optional<QString> reason = co_await std::move(asking);
  if (!reason || reason->isEmpty() || !self) co_return;
  QCoro::Task<> reviewing = self->review(document, kRejected, *reason);
  co_await std::move(reviewing);
}

QCoro::Task<> AdminVerificationPage::review(VerificationDocumentRecord document, QString status,
                                            std::optional<QString> reason) {
  QPointer<AdminVerificationPage> self(this);
  const QString key = QString::number(document.id);
  if (!adminApi(this) || isBusy(key)) co_return;
  setBusy(key, true);
  QJsonObject body{{QStringLiteral("status"), status}};
  if (reason) body.insert(QStringLiteral("reason"), *reason);
  const QString path = admin_format::adminPath(
      {QStringLiteral("verification-documents"), QString::number(document.id), QStringLiteral("review")});
  QCoro::Task<std::optional<JsonObject>> sending = sendAdminChange(this, AdminMethod::Post, path, body);
  const std::optional<JsonObject> answer = co_await std::move(sending);
  if (!self) co_return;
  if (answer) {
    MessageBar::show(self, QStringLiteral("Document ") + admin_format::humanize(status) + QStringLiteral("."));
    QCoro::Task<> reloading = self->load();
    co_await std::move(reloading);
    if (!self) co_return;
  }
  setBusy(key, false);
}
