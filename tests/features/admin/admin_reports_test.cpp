// test-label: users
// The console's reports page and review dialog: the counts by status, what the card and the
// dialog show of a report's evidence, and the status change with its message and reload, one at
// a time per report.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/lists/admin_actions.h"
#include "features/admin/lists/admin_reports_page.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"

#include <QLabel>
#include <QPushButton>

using namespace admin_fixture;

namespace {

AdminReport report(const QByteArray &json) { return AdminReport::fromJson(parseJsonObject(json)); }

// Reads the pills by accessible name, which holds count and status together, such as "2 Pending".
QStringList pills(QWidget *page) {
  QStringList names;
  for (QWidget *child : page->findChildren<QWidget *>())
    if (dynamic_cast<AdminSummaryPill *>(child)) names.append(child->accessibleName());
  return names;
}

// The reports page alone on the fixture's root, loaded with `answer`.
AdminReportsPage *loadedPage(Fixture &f, const QJsonArray &answer) {
  // The answer is set before the page is shown, so that its first load already gets it.
  f.answer("/admin/reports", QJsonObject{{"data", answer}});
  auto *page = new AdminReportsPage(&f.root);
  // The page is sized by hand to fill the root before it is shown.
  page->resize(f.root.size());
  f.root.show();
  // Both conditions are needed: the request must be over and the body must have left its loading
  // page, or checks of what is visible could come too early. A timeout gives null, which the
  // callers check.
  if (!QTest::qWaitFor([page] { return !page->isLoading() && page->body()->page() != LoadStatePages::Page::Loading; },
                       10000))
    return nullptr;
  return page;
}

// The reports page of the open console with the sample reports, and nothing in the log yet.
AdminReportsPage *consolePage(Fixture &f) {
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(kAdminReportsTab);
  auto *page = qobject_cast<AdminReportsPage *>(screen->page(kAdminReportsTab));
  // Records are required too, so an empty list would run into the timeout and give null.
  if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && !page->records().isEmpty(); }, 10000))
    return nullptr;
  // Drops the requests made while opening, so the tests count theirs from zero.
  f.server.clearLog();
  return page;
}

// Judges a card by its first menu entry alone. An unknown key gives the same false as a card
// without actions, so a false by itself doesn't prove that the card exists.
bool actionsOn(AdminReportsPage *page, const QString &key) {
  for (const AdminCard &card : page->list()->cardModel()->cards())
    if (card.key == key) return !card.menu.isEmpty() && card.menu.first().enabled;
  return false;
}

QStringList labelTexts(QWidget *widget) {
  QStringList texts;
  for (QLabel *label : widget->findChildren<QLabel *>()) texts.append(label->text());
  return texts;
}

}  // namespace

class AdminReportsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyScreenshotTheme(); }
  void summaryCountsOnlyItsThreeStatuses();
  void dialogShowsTheEvidenceItHas();
  void statusChangeIsSentAndReloads();
  void aReportTakesOneChangeAtATime();
};

void AdminReportsTest::summaryCountsOnlyItsThreeStatuses() {
  {
    // The inner block ends this fixture, with its server and page, before the second one is made.
    Fixture f;
    AdminReportsPage *empty = loadedPage(f, {});
    QVERIFY(empty);
    QVERIFY(empty->emptyLabel()->isVisible());
    QCOMPARE(empty->emptyLabel()->text(), "No reports");
    QVERIFY(!empty->summary()->isVisible());
  }
  Fixture f;
  AdminReportsPage *page =
      loadedPage(f, QJsonArray{QJsonObject{{"id", 1}, {"reason", "spam"}},
                               QJsonObject{{"id", 2}, {"reason", "spam"}, {"status", "pending"}},
                               QJsonObject{{"id", 3}, {"reason", "spam"}, {"status", "resolved"}},
                               QJsonObject{{"id", 4}, {"reason", "spam"}, {"status", "dismissed"}},
                               QJsonObject{{"id", 5}, {"reason", "spam"}, {"status", "escalated"}}});
  QVERIFY(page);
  QVERIFY(page->summary()->isVisible());
  // Report 1 has no status and counts as pending along with report 2, which makes two. Reports 4
  // and 5, dismissed and escalated, are in no pill, yet the list still has all five rows.
  QCOMPARE(pills(page), (QStringList{"2 Pending", "0 Reviewing", "1 Resolved"}));
  QCOMPARE(page->list()->model()->rowCount(), 5);
  // Details of blanks still stand in the card.
  const AdminCard card = adminReportCard(report(R"({"id": 6, "reason": "spam", "details": "   "})"));
  QCOMPARE(card.subtitles.size(), 2);
  QCOMPARE(card.chips.first().text, "Unknown reporter");
}

void AdminReportsTest::dialogShowsTheEvidenceItHas() {
  QWidget parent;
  // Blank details get no section in the dialog, unlike in the card, where they still take up a
  // subtitle.
  AdminReportReviewDialog bare(report(R"({"id": 7, "reason": "spam", "details": "  ", "created_at": "2026-12-10"})"),
                               &parent);
  QStringList texts = labelTexts(&bare);
  QVERIFY(texts.contains("No recent messages were linked to this report."));
  QVERIFY(!texts.contains("Details"));
  QVERIFY(!texts.contains("Linked load evidence"));
  QVERIFY(!texts.contains("Linked vehicle evidence"));

  AdminReportReviewDialog full(
      report(R"({"id": 8, "reason": "spam", "details": "Same truck twenty times.", "evidence": {
        "load": {"reference_number": "VT-1", "origin": "Prizren", "destination": "Graz"},
        "recent_messages": [
          {"sender_name": "Ilir", "message_type": "file", "attachment_name": "cmr.pdf", "attachment_url": "/f/1"},
          {"sender_company": "Sopi Trans", "attachment_name": "photo.jpg", "body": ""}]}})"),
      &parent);
  texts = labelTexts(&full);
  QVERIFY(texts.contains("Details"));
  QVERIFY(texts.contains("Linked load evidence"));
  QVERIFY(texts.contains("Prizren to Graz"));
  // This message has a file name but no address and an empty body, so the name appears as plain
  // text.
  QVERIFY(texts.contains("Attachment: photo.jpg"));
  // Without a sender name the company stands in as the sender.
  QVERIFY(texts.contains("Sopi Trans"));
  // Only the message with an address can be opened.
  QCOMPARE(full.findChildren<QPushButton *>("adminOpenAttachment").size(), 1);
}

void AdminReportsTest::statusChangeIsSentAndReloads() {
  Fixture f;
  AdminReportsPage *page = consolePage(f);
  QVERIFY(page);
  // Waits until the dialog is both created and visible, and gives null after 5 seconds, so each
  // caller checks the result before using it.
  const auto openedReview = [&f] {
    AdminReportReviewDialog *dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (dialog = f.screen->findChild<AdminReportReviewDialog *>()) && dialog->isVisible(); }, 5000);
    return shown ? dialog : nullptr;
  };
  const QString first = page->list()->cardModel()->cards().first().key;
  emit page->list()->buttonClicked(first, "review");
  AdminReportReviewDialog *dialog = openedReview();
  QVERIFY(dialog);
  screenshot(dialog, "admin_report_review");
  dialog->reject();
  QTRY_VERIFY(!f.screen->findChild<AdminReportReviewDialog *>());
  screenshot(&f.root, "admin_reports");
  // A request sent by mistake would arrive a little later, so the log is read only after the event
  // loop has run for a while.
  QTest::qWait(100);
  QVERIFY(f.server.requests().isEmpty());  // Close changes nothing

  // The status a report already has is sent all the same.
  QCOMPARE(page->reportFor("33")->status, "resolved");
  // The page ignores actions on a report that is still busy, so the signal waits until the card
  // offers them.
  QTRY_VERIFY(actionsOn(page, "33"));
  emit page->list()->buttonClicked("33", "resolved");
  // The path ends in /resolve whatever the new status is; the status itself travels in the body,
  // as "reviewing" does further down.
  QTRY_COMPARE(f.to("POST", "/admin/reports/33/resolve").size(), 1);
  QCOMPARE(f.to("POST", "/admin/reports/33/resolve").first().json(), (QJsonObject{{"status", "resolved"}}));
  QTRY_VERIFY(MessageBar::current(page) && MessageBar::current(page)->text() == "Report marked resolved.");
  QTRY_COMPARE(f.to("GET", "/admin/reports").size(), 1);
  // The report must be free again before the test goes on, which happens only after the change is
  // finished.
  QTRY_VERIFY(actionsOn(page, "33"));

  // Through the dialog: its button closes it, then the change is sent and the page loads again.
  QCOMPARE(page->reportFor("31")->status, "pending");
  emit page->list()->buttonClicked("31", "review");
  dialog = openedReview();
  QVERIFY(dialog);
  // The button is found by its text. If none matched, nothing would be clicked and the wait for
  // the POST would fail.
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == "Reviewing") button->click();
  QTRY_COMPARE(f.to("POST", "/admin/reports/31/resolve").size(), 1);
  QTRY_VERIFY(!f.screen->findChild<AdminReportReviewDialog *>());
  // The log still holds the reload after the first change, so this one makes two.
  QTRY_COMPARE(f.to("GET", "/admin/reports").size(), 2);
  // The request is logged before its answer is read, so the new status has to be waited for.
  QTRY_COMPARE(page->reportFor("31")->status, "reviewing");
  QTRY_VERIFY(actionsOn(page, "31"));
}

void AdminReportsTest::aReportTakesOneChangeAtATime() {
  Fixture f;
  // This route replaces the usual answer before the console opens. The delay of 400 ms keeps the
  // report busy while the checks below run.
  f.server.route("POST", "/api/admin/reports/{id}/resolve", [](const StandinRequest &) {
    StandinResponse response = StandinResponse::json(QJsonObject{});
    response.delayMs = 400;
    return response;
  });
  AdminReportsPage *page = consolePage(f);
  QVERIFY(page);
  emit page->list()->buttonClicked("31", "dismissed");
  // Once the server has the request, the change is surely on its way, and the checks that follow
  // fall within the delay.
  QTRY_COMPARE(f.to("POST", "/admin/reports/31/resolve").size(), 1);
  // While the change is on its way the report offers nothing; the others still do.
  QVERIFY(!actionsOn(page, "31"));
  QVERIFY(actionsOn(page, "33"));
  // The signals are emitted directly although the card offers no actions, so the page itself has
  // to turn them down and can't rely on the disabled menu.
  emit page->list()->buttonClicked("31", "resolved");
  emit page->list()->buttonClicked("31", "review");
  // Gives a wrongly opened dialog time to appear, while staying well below the 400 ms of the
  // answer.
  QTest::qWait(100);
  QVERIFY(!f.screen->findChild<AdminReportReviewDialog *>());
  QTRY_VERIFY(actionsOn(page, "31"));
  // Counted only after the first change has ended, so a second one that was merely queued until
  // then would have had its chance to show up.
  QCOMPARE(f.to("POST", "/admin/reports/31/resolve").size(), 1);
}

// Provides main() with the application object that the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(AdminReportsTest)
#include "admin_reports_test.moc"
