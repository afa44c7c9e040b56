// test-label: admin-tickets
// The console's audit log, API documentation and feedback review: what a card and the entry
// dialog show of an entry, the documentation's address and the downloaded description, and the
// feedback filter, its answers and the review with its reload.
#include "core/records/json_read.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/lists/admin_audit_page.h"
#include "features/admin/lists/admin_documentation_page.h"
#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/message_bar.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace admin_fixture;

namespace {

AuditEntry auditEntry(const QByteArray &json) { return AuditEntry::fromJson(parseJsonObject(json)); }

// The search is recursive and includes hidden labels, so contains() on the result proves that a
// text exists somewhere under the widget, not that it can be seen.
QStringList labelTexts(QWidget *widget) {
  QStringList texts;
  for (QLabel *label : widget->findChildren<QLabel *>()) texts.append(label->text());
  return texts;
}

// The value beside a detail line's label, or none when the dialog has no such line.
std::optional<QString> lineValue(QWidget *dialog, const QString &label) {
  // dynamic_cast tells the detail lines apart by their C++ type, which needs no Q_OBJECT in
  // AdminDetailLine.
  for (QWidget *line : dialog->findChildren<QWidget *>()) {
    if (!dynamic_cast<AdminDetailLine *>(line)) continue;
    const QList<QLabel *> labels = line->findChildren<QLabel *>();
    // The label has to be the line's first QLabel child and the value its second. When two lines
    // share a label, the first one found wins.
    if (labels.size() >= 2 && labels[0]->text() == label) return labels[1]->text();
  }
  // A missing line differs from one with an empty value: the caller compares with nullopt, so a
  // line that is there but blank doesn't pass as missing.
  return std::nullopt;
}

QStringList chipTexts(const AdminCard &card) {
  QStringList texts;
  for (const AdminCard::Chip &chip : card.chips) texts.append(chip.icon + ":" + chip.text);
  return texts;
}

// QVERIFY leaves its function with a bare return, which a function returning a pointer can't
// contain, hence the void lambda. A timeout after 10 seconds marks the test failed but only ends
// the lambda: the page is still returned and the caller goes on.
AdminFeedbackPage *waitLoaded(AdminFeedbackPage *page) {
  [&] { QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 10000)); }();
  return page;
}

}  // namespace

class AdminRecordsPagesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // QTest runs this once before the first test, so the theme is set before any widget here is
  // built.
  void initTestCase() { applyScreenshotTheme(); }
  void auditShowsWhatTheEntryHas_data();
  void auditShowsWhatTheEntryHas();
  void documentationAddress_data();
  void documentationAddress();
  void documentationShowsTheDescription();
  void documentationRefusedShowsOnlyTheError();
  void feedbackFilterAndAnswers();
  void feedbackReviewConfirmsAndReloads();
};

void AdminRecordsPagesTest::auditShowsWhatTheEntryHas_data() {
  QTest::addColumn<QByteArray>("json");
  // Chips are compared whole and in order, whereas the lines column names only the lines a row
  // cares about.
  QTest::addColumn<QStringList>("chips");
  QTest::addColumn<QStringList>("lines");  // label=value; "label=" for a line that must be missing
  QTest::addColumn<bool>("metadata");
  // The empty address must give no chip. Without a user the User line stays with a dash, but User
  // ID and Company are left out.
  QTest::newRow("no user, no id") << QByteArray(R"({"id": 1, "action": "job.ran", "ip_address": ""})")
                                  << QStringList{"schedule:-"}
                                  << QStringList{"User=-", "User ID=", "Company=", "Created=-"} << false;
  // An empty user object counts as no user: the chip falls back to the id, "User 12", while the
  // User line still shows a dash.
  QTest::newRow("user id only") << QByteArray(R"({"id": 2, "action": "plan.updated", "user_id": 12, "user": {}})")
                                << QStringList{"schedule:-", "person_outline:User 12"}
                                << QStringList{"User=-", "User ID=12", "Company="} << false;
  // A user without a company still gets a Company line, made of default words, while the absent
  // email gives no line. The empty metadata object must not open a Metadata section.
  QTest::newRow("user without company")
      << QByteArray(R"({"id": 3, "action": "user.banned", "user": {"id": 3, "name": "Ana", "phone": "+381 64"},
                        "ip_address": "10.0.0.5", "user_agent": "Vemtor/1", "metadata": {}})")
      << QStringList{"schedule:-", "person_outline:Ana / +381 64", "language:10.0.0.5"}
      << QStringList{"Company=Unknown company / bronze / pending", "Phone=+381 64", "Email=", "IP address=10.0.0.5",
                     "User agent=Vemtor/1"}
      << false;
  // A target with an id but no type reads "Item 5". Text that is no date is shown as it came, only
  // trimmed: "  yesterday  " becomes "yesterday".
  QTest::newRow("target without type, odd date")
      << QByteArray(R"({"id": 4, "action": "x", "auditable_id": 5, "created_at": "  yesterday  ",
                        "metadata": {"reason": "spam", "days": 7, "nested": {"a": true}}})")
      << QStringList{"schedule:yesterday", "sell:Item 5"} << QStringList{"Target=Item 5", "Created=yesterday"} << true;
}

void AdminRecordsPagesTest::auditShowsWhatTheEntryHas() {
  QFETCH(QByteArray, json);
  QFETCH(QStringList, chips);
  QFETCH(QStringList, lines);
  QFETCH(bool, metadata);
  const AuditEntry entry = auditEntry(json);
  QCOMPARE(chipTexts(adminAuditCard(entry)), chips);
  // The parent is declared before the dialog, so the dialog is destroyed first and detaches
  // itself. In the other order the parent would delete a child that lives on the stack.
  QWidget parent;
  AdminAuditEntryDialog dialog(entry, &parent);
  const QStringList texts = labelTexts(&dialog);
  // The device section stands even without lines.
  QVERIFY(texts.contains("Device and network"));
  QCOMPARE(texts.contains("Metadata"), metadata);
  for (const QString &line : lines) {
    // Only the first "=" splits, so a value may hold more of them. "User ID=12" gives "User ID"
    // and "12"; "Company=" gives an empty value, which asks for the line to be missing.
    const QString label = line.section('=', 0, 0);
    const QString value = line.section('=', 1);
    if (value.isEmpty())
      QCOMPARE(lineValue(&dialog, label), std::nullopt);
    else
      QCOMPARE(lineValue(&dialog, label), value);
  }
  // The keys keep the order of the JSON text; sorted by name, days would come before reason.
  // Strings lose their quotes and the nested object is written as compact JSON.
  if (metadata) QCOMPARE(lineValue(&dialog, "Data"), "reason: spam\ndays: 7\nnested: {\"a\":true}");
}

void AdminRecordsPagesTest::documentationAddress_data() {
  QTest::addColumn<QString>("base");
  QTest::addColumn<QString>("address");
  // A last path segment "api" is replaced, not extended.
  QTest::newRow("api") << "https://api.vemtor.example/api"
                       << "https://api.vemtor.example/documentation";
  // Only the last segment goes; what stands before it, here /v2, is kept.
  QTest::newRow("versioned") << "https://vemtor.example/v2/api"
                             << "https://vemtor.example/v2/documentation";
  // A path that doesn't end in "api" is kept whole and gets the segment added.
  QTest::newRow("other path") << "https://vemtor.example/backend"
                              << "https://vemtor.example/backend/documentation";
  // The port stays, while the closing slash, the query and the fragment all go: /api/?x=1#top
  // becomes /documentation.
  QTest::newRow("port, slash, query") << "http://127.0.0.1:8081/api/?x=1#top"
                                      << "http://127.0.0.1:8081/documentation";
  QTest::newRow("no path") << "https://vemtor.example"
                           << "https://vemtor.example/documentation";
}

void AdminRecordsPagesTest::documentationAddress() {
  QFETCH(QString, base);
  QFETCH(QString, address);
  QCOMPARE(adminDocumentationUrl(QUrl(base)).toString(), address);
}

void AdminRecordsPagesTest::documentationShowsTheDescription() {
  Fixture f;
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(kAdminDocumentationTab);
  auto *page = qobject_cast<AdminDocumentationPage *>(screen->page(kAdminDocumentationTab));
  QVERIFY(page && page->view());
  QTRY_VERIFY(!page->view()->isLoading());
  const QString address = adminDocumentationUrl(QUrl(f.server.apiBaseUrl())).toString();
  QVERIFY(page->view()->addressLabel()->isVisible());
  // The line break in the comparison makes the address fill the label's whole first line; a longer
  // address with the same beginning would fail.
  QVERIFY(page->view()->addressLabel()->text().startsWith(address + "\n"));
  // The umlaut shows that the downloaded bytes were decoded as UTF-8.
  QVERIFY(page->view()->document()->toPlainText().contains(QString::fromUtf8("Überweisung, Zahlung")));
  QVERIFY(page->view()->document()->isReadOnly());
  // The button copies the bare address, without the lines that follow it in the label.
  page->view()->copyButton()->click();
  QCOMPARE(QGuiApplication::clipboard()->text(), address);
  screenshot(screen, "admin_documentation");

  // Shown again, it is made anew and downloads again.
  QPointer<AdminDocumentationView> first = page->view();
  screen->navigation()->selectDestination(kAdminAuditTab);
  // This is checked without waiting, so the view has to be deleted by the time selectDestination
  // returns.
  QVERIFY(!first);
  auto *audit = qobject_cast<AdminAuditPage *>(screen->page(kAdminAuditTab));
  QVERIFY(audit);
  // The records must have arrived before a card is taken below, as first() may not be called on an
  // empty list.
  QTRY_VERIFY(!audit->isLoading() && !audit->records().isEmpty());
  screenshot(screen, "admin_audit");
  // A card opens its entry.
  emit audit->list()->buttonClicked(audit->list()->cardModel()->cards().first().key, "open");
  AdminAuditEntryDialog *dialog = nullptr;
  // The condition assigns the pointer on each try, so the dialog may also appear later, from the
  // event loop.
  QTRY_VERIFY((dialog = screen->findChild<AdminAuditEntryDialog *>()) && dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), AuditEntry::fromJson(audit->records().first()).action);
  screenshot(dialog, "admin_audit_entry");
  dialog->reject();
  // The closed dialog has to be deleted, not just hidden, for findChild to come back empty.
  QTRY_VERIFY(!screen->findChild<AdminAuditEntryDialog *>());
  screen->navigation()->selectDestination(kAdminDocumentationTab);
  QVERIFY(page->view());
  // The log isn't cleared in this test, so the two requests are the first view's and this one's.
  QTRY_COMPARE(f.to("GET", "/admin/documentation/backend").size(), 2);
}

void AdminRecordsPagesTest::documentationRefusedShowsOnlyTheError() {
  Fixture f;
  // The refusal is set up before the console opens, so the first download already meets it.
  f.server.route("GET", "/api/admin/documentation/backend",
                 StandinResponse::json(QJsonObject{{"message", "This action is unauthorized."}}, 403));
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(kAdminDocumentationTab);
  auto *page = qobject_cast<AdminDocumentationPage *>(screen->page(kAdminDocumentationTab));
  QTRY_VERIFY(page->view() && !page->view()->isLoading());
  QVERIFY(page->view()->errorLabel()->isVisible());
  // The page shows its own wording, not the message in the server's answer.
  QCOMPARE(page->view()->errorLabel()->text(), "Unable to download this file.");
  QVERIFY(!page->view()->addressLabel()->isVisible());
  QVERIFY(!page->view()->document()->isVisible());
}

void AdminRecordsPagesTest::feedbackFilterAndAnswers() {
  Fixture f;
  f.answer("/admin/feedback", QJsonObject{});
  // f.root owns the page and deletes it, so the test doesn't.
  auto *page = new AdminFeedbackPage(&f.root);
  f.root.show();  // the page loads when first shown
  waitLoaded(page);
  // No "data": nothing found, and nothing counted.
  QVERIFY(!page->error());
  QCOMPARE(page->messageLabel()->text(), "No feedback found.");
  QCOMPARE(page->countLabel()->text(), "0 feedback submissions");
  QVERIFY(page->refreshButton()->isEnabled());
  // Comparing the whole query shows that no status is sent while no filter is chosen.
  QCOMPARE(f.to("GET", "/admin/feedback").first().query.toString(), "per_page=100");

  f.answer("/admin/feedback",
           QJsonObject{
               {"data", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1},
                                                                    {"subject", "Maps"},
                                                                    {"category", "bug"},
                                                                    {"rating", 0},
                                                                    {"status", "escalated"},
                                                                    {"message", "Grey map."},
                                                                    {"user", QJsonObject{{"id", 2}, {"name", "Ana"}}}},
                                                        QJsonObject{{"id", 2}, {"subject", "Plans"}}}}}}});
  // Setting the index from code doesn't emit activated, which Qt keeps for a choice by the user,
  // so the test emits it itself.
  page->statusBox()->setCurrentIndex(page->statusBox()->findData("planned"));
  emit page->statusBox()->activated(page->statusBox()->currentIndex());
  // The load has to be under way as soon as the signal returns; otherwise waitLoaded would find an
  // idle page and return before the new answer.
  QVERIFY(page->isLoading());
  QVERIFY(!page->refreshButton()->isEnabled());
  waitLoaded(page);
  QCOMPARE(f.to("GET", "/admin/feedback").last().query.queryItemValue("status"), "planned");
  // The answer is the same whatever the filter, and an escalated entry still counts under
  // "planned": the page leaves the filtering to the server.
  QCOMPARE(page->countLabel()->text(), "2 feedback submissions");
  const QList<AdminCard> &cards = page->list()->cardModel()->cards();
  // A rating of 0 is shown as 0/5, and a status outside the filter's usual ones is shown by its
  // own name.
  QCOMPARE(cards[0].subtitles, QStringList{"Ana  - Bug  - 0/5  - Escalated"});
  QCOMPARE(cards[0].leadingText, "feedback_outlined");
  QCOMPARE(cards[0].body, "Grey map.");
  QCOMPARE(cards[0].menuTooltip, "Review feedback");
  // A missing rating drops out of the line, while user, category and status fall back to "Unknown
  // user", "Other" and "New".
  QCOMPARE(cards[1].subtitles, QStringList{"Unknown user  - Other  - New"});

  // A list of something else fails the load; the error takes the list's place.
  f.answer("/admin/feedback", QJsonObject{{"data", QJsonObject{{"data", QJsonArray{1, 2}}}}});
  // click() does nothing on a disabled button, so this relies on the finished load having enabled
  // it again.
  page->refreshButton()->click();
  waitLoaded(page);
  QVERIFY(page->error());
  QVERIFY(page->messageLabel()->isVisible());
  QVERIFY(!page->list()->isVisible());
}

void AdminRecordsPagesTest::feedbackReviewConfirmsAndReloads() {
  Fixture f;
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(kAdminFeedbackTab);
  auto *page = waitLoaded(qobject_cast<AdminFeedbackPage *>(screen->page(kAdminFeedbackTab)));
  QCOMPARE(page->entries().size(), 12);
  page->setFilter("new");
  waitLoaded(page);
  // The count and the id are taken now, because the reload after the review replaces the entries.
  const qsizetype fresh = page->entries().size();
  const qint64 id = page->entries().first().id;
  // Opening the page and setting the filter have already asked for the list; clearing the log lets
  // the single reload be counted from zero.
  f.server.clearLog();
  screenshot(screen, "admin_feedback");
  emit page->list()->buttonClicked(QString::number(id), "planned");
  QTRY_COMPARE(f.to("POST", QStringLiteral("/admin/feedback/%1/review").arg(id)).size(), 1);
  QCOMPARE(f.to("POST", QStringLiteral("/admin/feedback/%1/review").arg(id)).first().json(),
           (QJsonObject{{"status", "planned"}}));
  // There may be no message bar yet, so the pointer is tested before its text on every try.
  QTRY_VERIFY(MessageBar::current(page) && MessageBar::current(page)->text() == "Feedback marked Planned.");
  // The reload keeps the filter, so the planned entry leaves the list of new ones.
  QTRY_COMPARE(f.to("GET", "/admin/feedback").size(), 1);
  QCOMPARE(f.to("GET", "/admin/feedback").first().query.queryItemValue("status"), "new");
  // A logged request only shows that the server was asked; the entries change once its answer has
  // been read.
  waitLoaded(page);
  QCOMPARE(page->entries().size(), fresh - 1);
}

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(AdminRecordsPagesTest)
#include "admin_records_pages_test.moc"
