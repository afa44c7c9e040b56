// test-label: documents
// The verification documents in the profile and in the settings against the stand-in: which
// documents offer what in either place and in what order, the upload steps with their expiry
// rule and what each sends, the steps that end without a request, and the preview's download.
#include "documents_fixture.h"
#include "features/profile/verification_section.h"
#include "shared/app_file_viewer.h"
#include "shared/company_documents.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace documents_fixture;

namespace {

// Runs the document upload and the preview in two places, the profile's verification section and
// the settings page, with a scripted date picker and file panel. A test sets picker.next,
// panels.picked and the server's routes before it clicks, because the flow asks for them as it
// goes. It then waits for the message bar or the end of the upload and reads the state, the rows
// and the logged requests. The helpers find labels and buttons by object name, so they serve the
// rows of either place, in the order shown.
QStringList titles(const QList<QWidget *> &rows) {
  QStringList shown;
  for (QWidget *row : rows) shown.append(row->findChild<QLabel *>(QStringLiteral("documentTitle"))->text());
  return shown;
}

// Gives the titles of the rows that hold a resubmit button. Being in the row is enough, visible or
// not, so a place that offers no resubmission must leave the button out and not just hide it.
QStringList resubmittable(const QList<QWidget *> &rows) {
  QStringList offered;
  for (QWidget *row : rows)
    if (row->findChild<QPushButton *>(QStringLiteral("documentResubmit")))
      offered.append(row->findChild<QLabel *>(QStringLiteral("documentTitle"))->text());
  return offered;
}

// QList::value() gives a null pointer for an index out of range, so a missing row and a row
// without the button both come back as null. Callers check the result before they click.
QPushButton *resubmitOf(const QList<QWidget *> &rows, int index) {
  return rows.value(index) ? rows[index]->findChild<QPushButton *>(QStringLiteral("documentResubmit")) : nullptr;
}

}  // namespace

class VerificationDocumentsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void resubmissionAsksForAnExpiryDateByTheTypesText_data();
  void resubmissionAsksForAnExpiryDateByTheTypesText();
  void bothPlacesShowOneCompanyByTheirOwnRules_data();
  void bothPlacesShowOneCompanyByTheirOwnRules();
  void newDocumentFromTheTypeSheet();
  void stepsThatEndWithoutARequest_data();
  void stepsThatEndWithoutARequest();
  void failedUploadIsToldAndTheDocumentsLoadAgain_data();
  void failedUploadIsToldAndTheDocumentsLoadAgain();
  void previewDownloadsFromTheDocumentsAddress_data();
  void previewDownloadsFromTheDocumentsAddress();
  void screenshots();
};

// The need for a date is read from the type's text, not from a fixed list of types. "Driver
// LICENSE copy" is no type of the app's own, yet it asks for a date, and in capitals too.
void VerificationDocumentsTest::resubmissionAsksForAnExpiryDateByTheTypesText_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<bool>("needsExpiry");
  QTest::newRow("VAT certificate") << "VAT certificate" << false;
  QTest::newRow("Insurance") << "Insurance" << true;
  QTest::newRow("Transport license") << "Transport license" << true;
  QTest::newRow("a type of the server's own") << "Driver LICENSE copy" << true;
  QTest::newRow("EORI document") << "EORI document" << false;
}

// A resubmission goes from the button to the date, if one is needed, then to the file and the
// request. The type is already known from the document, so no type sheet may be open at the end.
void VerificationDocumentsTest::resubmissionAsksForAnExpiryDateByTheTypesText() {
  QFETCH(QString, type);
  QFETCH(bool, needsExpiry);
  Fixture f;
  VerificationDocumentsSettings *page = f.openDocuments();
  // The document is served as rejected, since that is what puts a resubmit button on its panel.
  // Its id, 77, must return as replaces_document_id.
  f.serveDocuments({document(77, type, "rejected", {{"rejection_reason", "Unreadable"}})});
  f.acceptUploads();
  // 400 days is deliberately not the picker's own starting date of about 365 days. If the flow
  // sent the suggestion and not the answer, expires_at would differ.
  const QDate chosen = QDate::currentDate().addDays(400);
  f.picker.next = chosen;
  f.panels.picked = {f.file("scan.pdf", "%PDF-1.4 scan")};
  QPushButton *resubmit = resubmitOf(page->documentPanels(), 0);
  QVERIFY(resubmit);
  resubmit->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Replacement submitted."));
  QTRY_VERIFY(!page->busy());
  QVERIFY(!f.root.findChild<ModalSheet *>());
  // The picker has an answer ready in every row, so a question asked for a VAT certificate would
  // not stall the flow but would be counted here.
  QCOMPARE(f.picker.asked.size(), needsExpiry ? 1 : 0);
  const QList<StandinRequest> uploads = f.to("POST", "/company/documents");
  QCOMPARE(uploads.size(), 1);
  const QMap<QString, QString> fields = textFields(uploads.first());
  QCOMPARE(fields.value("document_type"), type);
  QCOMPARE(fields.value("replaces_document_id"), QStringLiteral("77"));
  QCOMPARE(fields.contains("expires_at"), needsExpiry);
  if (needsExpiry) {
    QCOMPARE(fields.value("expires_at"), chosen.toString("yyyy-MM-dd"));
    const ScriptedPicker::Asked asked = f.picker.asked.first();
    const QDate today = QDate::currentDate();
    QCOMPARE(asked.title, QStringLiteral("Document expiry date"));
    QCOMPARE(asked.first, today);
    // One day of slack covers a year of 366 days: today plus one calendar year is then 366 days
    // away, which still passes.
    QVERIFY(qAbs(asked.initial.daysTo(today.addDays(365))) <= 1);
    // The upper limit is counted in days. Ten calendar years hold two or three leap days, about
    // 3652 days, and would miss 3650 by more than the one day allowed.
    QVERIFY(qAbs(asked.last.daysTo(today.addDays(3650))) <= 1);
  }
  // The file travels as the last part, after the text fields, under the name "document".
  QCOMPARE(uploads.first().parts.last().name, QStringLiteral("document"));
  QCOMPARE(uploads.first().parts.last().filename, QStringLiteral("scan.pdf"));
  QCOMPARE(uploads.first().parts.last().bytes, QByteArray("%PDF-1.4 scan"));
}

void VerificationDocumentsTest::bothPlacesShowOneCompanyByTheirOwnRules_data() {
  QTest::addColumn<bool>("manage");
  QTest::newRow("may manage documents") << true;
  QTest::newRow("may not") << false;
}

// Both places are open at once on the same state before the documents are served, so each has to
// follow the change. One set of four documents then shows where their rules part: the order, who
// may resubmit, who may upload and how a date is written.
void VerificationDocumentsTest::bothPlacesShowOneCompanyByTheirOwnRules() {
  QFETCH(bool, manage);
  Fixture f;
  ProfileScreen *profile = f.openProfile();
  VerificationDocumentsSettings *page = f.openDocuments();
  // The two permissions that are always given show that managing the profile or the branding does
  // not stand in for managing documents.
  QStringList permissions{"company.profile.manage", "company.branding.manage"};
  if (manage) permissions.append("company.documents.manage");
  f.serveDocuments(
      {document(1, "Transport license", "approved",
                {{"created_at", "2026-02-01T09:00:00Z"}, {"expires_at", "2026-03-01"}, {"expiry_status", "expired"}}),
       document(2, "EORI document", "pending"),
       document(3, "Insurance", "rejected", {{"created_at", "2026-06-10T09:00:00Z"}, {"rejection_reason", "Blurred"}}),
       document(4, "VAT certificate", "approved", {{"created_at", "2025-12-24T09:00:00Z"}})},
      permissions);

  // The settings: newest first, the undated last; a rejected or expired document may be
  // resubmitted by anybody, and anybody may upload.
  const QList<QWidget *> panels = page->documentPanels();
  // By created_at this is 10 June 2026, 1 February 2026, 24 December 2025, and then the EORI
  // document, which was served without a date.
  QCOMPARE(titles(panels),
           QStringList({"Insurance · v1", "Transport license · v1", "VAT certificate · v1", "EORI document · v1"}));
  QCOMPARE(resubmittable(panels), QStringList({"Insurance · v1", "Transport license · v1"}));
  QVERIFY(page->uploadButton()->isVisible());
  // The second panel is the transport licence. The settings write its served 2026-03-01 as "1 Mar
  // 2026", while the profile below shows the date as the server sent it.
  const QLabel *expiry = panels[1]->findChild<QWidget *>("documentExpiryChip")->findChild<QLabel *>("chipText");
  QCOMPARE(expiry->text(), QStringLiteral("Expired: 1 Mar 2026"));
  QCOMPARE(panels[3]->findChild<QWidget *>("documentExpiryChip")->findChild<QLabel *>("chipText")->text(),
           QStringLiteral("Expiry: not required"));

  // The profile: the server's order; only a rejected document, and only for a manager.
  const QList<QWidget *> rows = profile->verification()->rows();
  QCOMPARE(titles(rows),
           QStringList({"Transport license · v1", "EORI document · v1", "Insurance · v1", "VAT certificate · v1"}));
  // The expired but approved transport licence can be replaced in the settings but not here.
  // Without the permission even the rejected insurance offers nothing.
  QCOMPARE(resubmittable(rows), manage ? QStringList({"Insurance · v1"}) : QStringList());
  QCOMPARE(profile->verification()->uploadButton()->isVisible(), manage);
  QCOMPARE(rows[0]->findChild<QLabel *>("documentLines")->text(),
           QStringLiteral("approved\nExpires: 2026-03-01 (expired)"));
}

// A new document passes through the type sheet first, then the date and the file. The number of
// documents is taken before the upload, so the test does not depend on how many the sample company
// has.
void VerificationDocumentsTest::newDocumentFromTheTypeSheet() {
  Fixture f;
  VerificationDocumentsSettings *page = f.openDocuments();
  const qsizetype before = f.chats.state->session().user()->company.documents.size();
  const QDate chosen = QDate::currentDate().addDays(200);
  f.picker.next = chosen;
  f.panels.picked = {f.file("licence 2027.pdf", "%PDF-1.4 licence")};
  page->uploadButton()->click();
  ModalSheet *sheet = f.sheet();
  QVERIFY(sheet);
  // The settings' sheet says which types ask for a date.
  QStringList noted;
  for (const CompanyDocumentType &type : companyDocumentTypes())
    for (const QLabel *label : f.entry(sheet, type.type)->findChildren<QLabel *>())
      if (label->text() == QLatin1String("Expiry date required")) noted.append(type.type);
  QCOMPARE(noted, QStringList({"Transport license", "Insurance"}));
  f.entry(sheet, "Transport license")->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Document uploaded."));
  QTRY_VERIFY(!page->busy());
  QVERIFY(page->uploadButton()->isEnabled());
  // The whole map is compared, so a further text field would fail the test. In particular a new
  // document must not name one that it replaces.
  const QMap<QString, QString> fields = textFields(f.to("POST", "/company/documents").first());
  QCOMPARE(fields, (QMap<QString, QString>{{"document_type", "Transport license"},
                                           {"expires_at", chosen.toString("yyyy-MM-dd")}}));
  // The state holds the server's company, and the page shows the new document first.
  QCOMPARE(f.chats.state->session().user()->company.documents.size(), before + 1);
  QTRY_COMPARE(titles(page->documentPanels()).value(0), QStringLiteral("Transport license · v1"));
}

// Each row stops the flow one step later: at the sheet, at the date, at the file panel, and at the
// content of the file. The VAT rows pass the date step without a question, as that type needs
// none.
void VerificationDocumentsTest::stepsThatEndWithoutARequest_data() {
  QTest::addColumn<QString>("type");  // empty: the sheet is dismissed
  QTest::addColumn<bool>("date");     // whether the picker answers
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("pick");  // whether the panel gives a file
  QTest::newRow("sheet dismissed") << "" << true << QByteArray("x") << true;
  QTest::newRow("picker cancelled") << "Insurance" << false << QByteArray("x") << true;
  QTest::newRow("no file chosen") << "VAT certificate" << true << QByteArray("x") << false;
  QTest::newRow("an empty file") << "VAT certificate" << true << QByteArray() << true;
}

// Ending early must leave no trace: no request, no message, and the section ready for another try.
void VerificationDocumentsTest::stepsThatEndWithoutARequest() {
  QFETCH(QString, type);
  QFETCH(bool, date);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, pick);
  Fixture f;
  ProfileScreen *profile = f.openProfile();
  // The picker gets an answer only when the row wants one. With nothing set it acts as cancelled,
  // which is what the insurance row relies on.
  if (date) f.picker.next = QDate::currentDate().addDays(30);
  if (pick) f.panels.picked = {f.file("empty.pdf", bytes)};
  profile->verification()->uploadButton()->click();
  ModalSheet *sheet = f.sheet();
  QVERIFY(sheet);
  if (type.isEmpty())
    QTest::keyClick(sheet, Qt::Key_Escape);
  else
    f.entry(sheet, type)->click();
  QTRY_VERIFY(!f.root.findChild<ModalSheet *>());
  // That nothing is sent cannot be waited for, so the test gives a stray request a moment to reach
  // the log before it looks.
  QTest::qWait(100);
  QVERIFY(f.to("POST", "/company/documents").isEmpty());
  QCOMPARE(f.messageBar(), QString());
  // An early return that left the uploading mark set would keep the button from working until the
  // profile is opened again.
  QVERIFY(!profile->uploading());
  QVERIFY(profile->verification()->uploadButton()->isEnabled());
}

// A failed upload shows the server's text and loads the documents again, in the settings and in
// the profile: a server that failed late may have stored the file.
void VerificationDocumentsTest::failedUploadIsToldAndTheDocumentsLoadAgain_data() {
  // The status and the text are what the upload is answered with. "stored" says whether the server
  // kept the file all the same, which the client cannot tell from the answer.
  QTest::addColumn<bool>("inProfile");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("stored");
  QTest::newRow("settings, refused") << false << 403 << QStringLiteral("This action is unauthorized.") << false;
  QTest::newRow("settings, failed after storing it") << false << 500 << QStringLiteral("Server Error") << true;
  QTest::newRow("profile, failed after storing it") << true << 500 << QStringLiteral("Server Error") << true;
}

// One body serves both places: exactly one of profile and page is non-null, and the later steps
// choose by that pointer. The place is opened before the answers are changed, so it starts from
// the untouched sample.
void VerificationDocumentsTest::failedUploadIsToldAndTheDocumentsLoadAgain() {
  QFETCH(bool, inProfile);
  QFETCH(int, status);
  QFETCH(QString, text);
  QFETCH(bool, stored);
  Fixture f;
  ProfileScreen *profile = inProfile ? f.openProfile() : nullptr;
  VerificationDocumentsSettings *page = inProfile ? nullptr : f.openDocuments();
  const QList<CompanyDocument> before = f.chats.state->session().user()->company.documents;
  // A server that stored the file before it failed holds it from now on.
  if (stored) {
    QJsonObject user = sample::profile();
    QJsonObject company = user.value("company").toObject();
    QJsonArray documents = company.value("documents").toArray();
    // The id 990 marks the document in the state. The date in 2099 makes it the newest, so the
    // settings must list it first, while the server's order keeps it last in the profile.
    documents.append(document(990, "VAT certificate", "pending", {{"created_at", "2099-01-01T09:00:00Z"}}));
    company.insert("documents", documents);
    user.insert("company", company);
    f.chats.server.route("GET", "/api/me", StandinResponse::json(QJsonObject{{"data", user}}));
  }
  f.chats.server.route("POST", "/api/company/documents", StandinResponse::json(QJsonObject{{"message", text}}, status));
  // Opening the place has already fetched the profile. Clearing the log here leaves the reload
  // after the failure as the one GET counted below.
  f.chats.server.clearLog();
  f.panels.picked = {f.file("vat.pdf", "%PDF-1.4 vat")};
  if (profile)
    profile->verification()->uploadButton()->click();
  else
    page->uploadButton()->click();
  f.entry(f.sheet(), "VAT certificate")->click();
  QTRY_COMPARE(f.messageBar(), text);
  // The documents are fetched once after a failure, for the refusal with 403 as well as for the
  // 500, since the flow does not guess from the status whether the file was kept.
  QTRY_COMPARE(f.to("GET", "/me").size(), 1);
  QTRY_VERIFY(profile ? !profile->uploading() : !page->busy());
  // The upload itself must not be repeated: a server that had stored the file would then hold it
  // twice.
  QCOMPARE(f.to("POST", "/company/documents").size(), 1);
  // After a refusal the reload brings back the same documents, so the list must equal the one
  // taken at the start.
  if (!stored) {
    QCOMPARE(f.chats.state->session().user()->company.documents, before);
    return;
  }
  // The profile's upload ends before the documents are loaded again.
  QTRY_COMPARE(f.chats.state->session().user()->company.documents.last().id, 990);
  // The list shows what the server holds.
  const QString shown = QStringLiteral("VAT certificate · v1");
  if (page) QTRY_COMPARE(titles(page->documentPanels()).value(0), shown);
  if (profile) QTRY_VERIFY(titles(profile->verification()->rows()).contains(shown));
}

// A document's own download address comes first. If it is missing or empty, the address is built
// from the id, here /api/company/documents/77/download.
void VerificationDocumentsTest::previewDownloadsFromTheDocumentsAddress_data() {
  QTest::addColumn<QJsonValue>("downloadUrl");
  QTest::addColumn<QString>("fetched");
  QTest::newRow("its own address") << QJsonValue("/api/files/insurance-77.pdf") << "/api/files/insurance-77.pdf";
  QTest::newRow("none") << QJsonValue() << "/api/company/documents/77/download";
  QTest::newRow("empty") << QJsonValue("") << "/api/company/documents/77/download";
}

void VerificationDocumentsTest::previewDownloadsFromTheDocumentsAddress() {
  QFETCH(QJsonValue, downloadUrl);
  QFETCH(QString, fetched);
  Fixture f;
  VerificationDocumentsSettings *page = f.openDocuments();
  QJsonObject more{{"original_name", "policy.pdf"}, {"mime_type", "application/pdf"}};
  // The null row leaves the key out altogether, while the empty text is served as it is. So the
  // two rows test different answers of the server that must lead to the same address.
  if (!downloadUrl.isNull()) more.insert("download_url", downloadUrl);
  f.serveDocuments({document(77, "Insurance", "approved", more)});
  f.chats.server.route("GET", fetched, StandinResponse::raw(200, "%PDF-1.4 policy", "application/pdf"));
  page->documentPanels().first()->findChild<QToolButton *>("documentPreview")->click();
  AppFileViewer *viewer = nullptr;
  // The viewer is looked for from the window and not from the page, as it need not be the page's
  // child. The second pair of parentheses marks the assignment inside the check as intended.
  QTRY_VERIFY((viewer = f.root.window()->findChild<AppFileViewer *>()));
  // The viewer is titled with the document's type, while the item inside keeps the name of the
  // uploaded file.
  QCOMPARE(viewer->title(), QStringLiteral("Insurance"));
  QCOMPARE(viewer->count(), 1);
  QCOMPARE(viewer->currentItem().name, QStringLiteral("policy.pdf"));
  QTRY_COMPARE(f.chats.server.requestsTo("GET", fetched).size(), 1);
}

// Takes the pictures of the profile first and of the settings after, in one root, so only one of
// the two screens may be showing at a time.
void VerificationDocumentsTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  Fixture f;
  ProfileScreen *profile = f.openProfile();
  f.screen->hide();
  QTest::qWait(300);
  auto *scroll = profile->findChild<QScrollArea *>("profileBody");
  // Scrolls to the end of the profile, so the picture shows the lower part of its body and not the
  // top.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QTest::qWait(100);
  saveLook(&f.root, QStringLiteral("documents-profile"));
  profile->verification()->uploadButton()->click();
  f.sheet();
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("documents-profile-sheet"));
  f.sheet()->dismiss();
  // Deleted directly and not later, so the profile is gone from the root before the settings
  // screen is shown again and photographed.
  delete profile;
  f.screen->show();

  VerificationDocumentsSettings *page = f.openDocuments();
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("documents-settings"));
  page->uploadButton()->click();
  ModalSheet *sheet = f.sheet();
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("documents-type-sheet"));
  sheet->dismiss();
  // An empty list in place of the sample's documents gives the last picture, the page with nothing
  // to show.
  f.serveDocuments({});
  QTest::qWait(100);
  saveLook(&f.root, QStringLiteral("documents-none"));
}

QTEST_MAIN(VerificationDocumentsTest)
#include "verification_documents_test.moc"
