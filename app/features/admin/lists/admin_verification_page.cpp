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
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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

AdminVerificationPage::AdminVerificationPage(QWidget *parent)
    : QWidget(parent),
      count_(plainLabel()),
      filter_(new QComboBox),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      body_(new QStackedWidget),
      spinner_(adminSpinnerPage()),
      message_(plainLabel()),
      list_(new AdminCardList) {
  setObjectName(QStringLiteral("admin-page-verification"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(12);
  count_->setObjectName(QStringLiteral("adminVerificationCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header->addWidget(count_, 1, Qt::AlignBottom);
  filter_->setObjectName(QStringLiteral("adminVerificationStatus"));
  filter_->setAccessibleName(QStringLiteral("Status"));
  for (const QString &status : {kPending, kApproved, kRejected, kAll})
    filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 190);
  header->addWidget(labelledField(QStringLiteral("Status"), filter_), 0, Qt::AlignBottom);
  refresh_->setObjectName(QStringLiteral("adminVerificationRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  header->addWidget(refresh_, 0, Qt::AlignBottom);
  column->addLayout(header);

  body_->addWidget(spinner_);
  message_->setObjectName(QStringLiteral("adminVerificationMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  applyTextStyle(message_, &AppTypography::bodyMedium, TextTone::muted);
  body_->addWidget(message_);
  list_->setObjectName(QStringLiteral("adminVerificationList"));
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  const auto start = [this] { runDetached(load(), QStringLiteral("load the verification documents")); };
  connect(filter_, &QComboBox::currentIndexChanged, this, start);
  connect(refresh_, &QToolButton::clicked, this, start);
  connect(list_, &AdminCardList::buttonClicked, this, &AdminVerificationPage::cardClicked);
  showState();
  loadWhenFirstShown(this, [this] { reload(); });
}

QCoro::Task<> AdminVerificationPage::load() {
  QPointer<AdminVerificationPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  const LatestRequest::Ticket ticket = latest_.begin();
  loading_ = true;
  error_.reset();
  showState();
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (const QString status = filter_->currentData().toString(); status != kAll)
    query.insert(QStringLiteral("status"), status);
  QList<VerificationDocumentRecord> documents;
  std::optional<QString> failure;
  try {
    QCoro::Task<QList<JsonObject>> request =
        fetchAdminRecords(api, QStringLiteral("/admin/verification-documents"), query, QStringLiteral("document"));
    const QList<JsonObject> entries = co_await std::move(request);
    for (const JsonObject &entry : entries) documents.append(VerificationDocumentRecord::fromJson(entry));
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  // A load that a newer one overtook would put another filter's documents on screen.
  if (!self || !latest_.isLatest(ticket)) co_return;
  loading_ = false;
  error_ = failure;
  documents_ = documents;
  QList<AdminCard> cards;
  for (const VerificationDocumentRecord &document : documents_) cards.append(adminVerificationCard(document));
  list_->cardModel()->setCards(cards);
  showState();
}

void AdminVerificationPage::showState() {
  count_->setText(QStringLiteral("%1 verification documents").arg(documents_.size()));
  refresh_->setEnabled(!loading_);
  if (loading_) {
    body_->setCurrentWidget(spinner_);
  } else if (error_ || documents_.isEmpty()) {
    message_->setText(error_ ? *error_ : QStringLiteral("No verification documents."));
    body_->setCurrentWidget(message_);
  } else {
    body_->setCurrentWidget(list_);
  }
}

void AdminVerificationPage::cardClicked(const QString &cardKey, const QString &entry) {
  for (const VerificationDocumentRecord &document : documents_) {
    if (QString::number(document.id) != cardKey) continue;
    if (entry == QLatin1String("preview"))
      preview(document);
    else if (entry == QLatin1String("approve"))
      runDetached(review(document, kApproved, std::nullopt), QStringLiteral("approve a document"));
    else
      runDetached(reject(document), QStringLiteral("reject a document"));
    return;
  }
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
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  QJsonObject body{{QStringLiteral("status"), status}};
  if (reason) body.insert(QStringLiteral("reason"), *reason);
  const QString path = admin_format::adminPath(
      {QStringLiteral("verification-documents"), QString::number(document.id), QStringLiteral("review")});
  try {
    QCoro::Task<JsonObject> request = api->post(path, body);
    co_await std::move(request);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    if (self) MessageBar::show(self, errorText(error));
    co_return;
  }
  if (!self) co_return;
  MessageBar::show(self, QStringLiteral("Document ") + admin_format::humanize(status) + QStringLiteral("."));
  QCoro::Task<> reloading = self->load();
  co_await std::move(reloading);
}

void AdminVerificationPage::reload() { runDetached(load(), QStringLiteral("load the verification documents")); }
