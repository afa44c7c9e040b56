/*
 * Takes a verification document from the user's choices to the server, and from the server into
 * the file viewer. An upload is one coroutine whose steps wait for each other: the type sheet, the
 * date picker for types that need one, the file chooser, then the request through AppState. Widget
 * and state are held in QPointers and tested again after the waits, because either may be deleted
 * meanwhile. For viewing, the viewer is handed a loader that fetches the bytes through the
 * ApiClient when it is called.
 */
#include "shared/company_documents.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "shared/app_file_viewer.h"
#include "shared/await_dialog.h"
#include "shared/date_time_picker.h"
#include "shared/fixed_date_format.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "shared/pick_upload_file.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A year and ten years of whole seconds, as the server counts its validity periods.
constexpr qint64 kYearSeconds = 31'536'000;
// This is 3650 days, so leap days put the date it leads to a little short of the same calendar day
// ten years on.
constexpr qint64 kTenYearsSeconds = 315'360'000;

// An entry of the settings' type sheet: the type's icon, its text and, when the type needs one,
// the note that an expiry date follows. Choosing it behaves as a plain entry does.
QPushButton *addNotedEntry(ModalSheet *sheet, const CompanyDocumentType &type, std::function<void()> choose) {
  // The entry's own text stays empty because the labels below show it; the accessible name gives a
  // screen reader the type again.
  QPushButton *entry = sheet->addEntry(type.icon, QString(), std::move(choose));
  entry->setAccessibleName(type.type);
  auto *column = new QVBoxLayout(entry);
  column->setContentsMargins(56, 8, 16, 8);
  column->setSpacing(0);
  const auto add = [column](QLabel *label) {
    // Without this the labels would take the clicks meant for the button beneath them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label);
  };
  auto *title = plainLabel(type.type);
  applyTextStyle(title, &AppTypography::bodyLarge);
  applyTextWeight(title, 700);
  add(title);
  if (documentTypeNeedsExpiry(type.type)) {
    auto *note = plainLabel(QStringLiteral("Expiry date required"));
    applyTextStyle(note, &AppTypography::bodySmall, TextTone::muted);
    add(note);
    // A push button sizes itself by its own text and icon, not by a layout placed inside it, so
    // the second line needs its height set here.
    entry->setMinimumHeight(64);
  }
  return entry;
}

QCoro::Task<std::optional<QString>> chooseType(QWidget *context, DocumentTypeSheet kind) {
  auto *sheet = new ModalSheet(context, QStringLiteral("Document type"));
  sheet->setObjectName(QStringLiteral("documentTypeSheet"));
  // Shared between this coroutine and the entries' actions, so it stays valid whichever of them
  // goes first. It is still empty after the sheet closes without a choice.
  auto chosen = std::make_shared<std::optional<QString>>();
  for (const CompanyDocumentType &type : companyDocumentTypes()) {
    std::function<void()> choose = [chosen, text = type.type] { *chosen = text; };
    if (kind == DocumentTypeSheet::WithExpiryNote)
      addNotedEntry(sheet, type, std::move(choose));
    else
      sheet->addEntry(type.icon, type.type, std::move(choose));
  }
  // The sheet is deleted after the chosen entry's action ran, so its removal carries the answer.
  QCoro::Task<> closing = awaitClosed(sheet, &QObject::destroyed);
  co_await std::move(closing);
  co_return *chosen;
}

// The parameters are taken by value so that they live in the coroutine's frame while the request
// is awaited.
QCoro::Task<QByteArray> downloadDocument(QPointer<ApiClient> api, QString path) {
  if (!api) throw AppError(QStringLiteral("Unable to download this file."));
  QCoro::Task<QByteArray> request = api->getBytes(path);
  co_return co_await std::move(request);
}

}  // namespace

// The list is built on the first call and lives until the program ends, so references to it and
// its entries stay valid.
const QList<CompanyDocumentType> &companyDocumentTypes() {
  static const QList<CompanyDocumentType> types = {
      {QStringLiteral("VAT certificate"), QStringLiteral("receipt_long")},
      {QStringLiteral("EORI document"), QStringLiteral("badge")},
      {QStringLiteral("Transport license"), QStringLiteral("assignment")},
      {QStringLiteral("Insurance"), QStringLiteral("verified_user")},
  };
  return types;
}

// Of the listed types, "Transport license" and "Insurance" match, while "VAT certificate" and
// "EORI document" do not.
bool documentTypeNeedsExpiry(const QString &type) {
  const QString lower = type.toLower();
  return lower.contains(QLatin1String("license")) || lower.contains(QLatin1String("insurance"));
}

// For example, "pending_review" reads "pending review".
QString documentStatusText(const QString &status) {
  // A review state reads as a few words; a longer one the server sends shows its beginning.
  return long_text::lineOf(status, long_text::kEntryChars).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The server's word decides, with no date compared here; any other value counts as not expired.
bool isDocumentExpired(const CompanyDocument &document) { return document.expiryStatus == QLatin1String("expired"); }

QColor approvedDocumentColour() {
  const VemtorTheme &theme = VemtorTheme::current();
  return theme.dark ? theme.scheme.primary : QColor(0x0F, 0x5F, 0x4C);
}

QCoro::Task<> uploadCompanyDocument(QWidget *context, std::optional<CompanyDocument> replaced, DocumentTypeSheet sheet,
                                    std::function<void(bool)> setBusy) {
  QPointer<QWidget> view(context);
  // Looked up before the first wait, while the context is certain to exist.
  QPointer<AppState> state = AppState::of(context);
  std::optional<QString> type;
  if (replaced) {
    // A replacement keeps the type of the document it replaces, so the sheet is not shown.
    type = replaced->documentType;
  } else {
    QCoro::Task<std::optional<QString>> choosing = chooseType(context, sheet);
    type = co_await std::move(choosing);
  }
  if (!view || !type) co_return;

  std::optional<QString> expiresAt;
  if (documentTypeNeedsExpiry(*type)) {
    // One reading of the clock serves the three dates, so they agree even around midnight. On
    // 2025-03-10 they are 2026-03-10 to start from, 2025-03-10 as the earliest and 2035-03-08 as
    // the latest, two leap days short.
    const QDateTime now = QDateTime::currentDateTime();
    const QString title = QStringLiteral("Document expiry date");
    QCoro::Task<std::optional<QDate>> picking = DateTimePicker::current().pickDate(
        context, title, now.addSecs(kYearSeconds).date(), now.date(), now.addSecs(kTenYearsSeconds).date());
    const std::optional<QDate> date = co_await std::move(picking);
    if (!view || !date) co_return;
    // A fixed form whatever the user's locale: 5 March 2026 is sent as "2026-03-05".
    expiresAt = date->toString(QStringLiteral("yyyy-MM-dd"));
  }

  // Any kind of file: scans come as PDFs as often as as photos.
  const std::optional<NormalizedImageUpload> file =
      pickUploadFile(context, QStringLiteral("Upload document"), QString());
  if (!view || !file || !state) co_return;

  // The exits above come before this call, so a dismissed step leaves the caller's busy flag
  // untouched. It is called without a test, so the caller must pass a function that can be called.
  setBusy(true);
  const std::optional<qint64> replacedId = replaced ? std::optional<qint64>(replaced->id) : std::nullopt;
  ApiUpload upload{QStringLiteral("document"), file->filename, file->bytes};
  std::exception_ptr failure;
  try {
    QCoro::Task<> request = state->account().uploadCompanyDocument(*type, expiresAt, replacedId, std::move(upload));
    co_await std::move(request);
    if (view)
      MessageBar::show(view,
                       replaced ? QStringLiteral("Replacement submitted.") : QStringLiteral("Document uploaded."));
  } catch (...) {
    // Kept rather than passed on at once, so that the busy flag is cleared first on success and
    // failure alike.
    failure = std::current_exception();
  }
  // Skipped once the widget is gone, as the callback may reach into it; a failure is still
  // rethrown.
  if (view) setBusy(false);
  // The caller tells it and loads the documents again: a server that failed late may still have
  // stored the file.
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> showCompanyDocument(QWidget *context, CompanyDocument document) {
  AppFileViewerItem item;
  item.name =
      document.originalName && !document.originalName->isEmpty() ? *document.originalName : document.documentType;
  item.mimeType = document.mimeType;
  item.size = document.sizeBytes;
  if (document.createdAt) item.subtitle = fixedDateOrText(*document.createdAt, FixedDatePattern::dayAndTime);
  item.shareText = QStringLiteral("Vemtor document");
  AppState *state = AppState::of(context);
  // The loader may run after the client has been deleted; the QPointer is then null and
  // downloadDocument throws an AppError.
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  const QString path = document.downloadUrl && !document.downloadUrl->isEmpty()
                           ? *document.downloadUrl
                           : QStringLiteral("/company/documents/%1/download").arg(document.id);
  // The lambda is no coroutine itself: it passes copies to one, so a running download does not
  // depend on the lambda's captures staying alive.
  item.loadBytes = [api, path] { return downloadDocument(api, path); };
  const QList<AppFileViewerItem> items{item};
  const QString title = document.documentType;
  QCoro::Task<> showing = showAppFileViewer(context, items, title);
  co_await std::move(showing);
}
