// test-label: users
// The console's reports page and review dialog: the counts by status, what the card and the
// dialog show of a report's evidence, and the status change with its message and reload.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_actions.h"
#include "features/admin/format/admin_views.h"
#include "features/admin/lists/admin_reports_page.h"
#include "shared/message_bar.h"

#include <QLabel>
#include <QPushButton>

using namespace admin_fixture;

namespace {

AdminReport report(const QByteArray &json) { return AdminReport::fromJson(parseJsonObject(json)); }

QStringList pills(QWidget *page) {
  QStringList names;
  for (QWidget *child : page->findChildren<QWidget *>())
    if (dynamic_cast<AdminSummaryPill *>(child)) names.append(child->accessibleName());
  return names;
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
};

void AdminReportsTest::summaryCountsOnlyItsThreeStatuses() {
  AdminReportsPage empty({}, {});
  QCOMPARE(labelTexts(&empty), QStringList{"No reports"});
  QVERIFY(pills(&empty).isEmpty());
  const QList<AdminReport> reports{report(R"({"id": 1, "reason": "spam"})"),
                                   report(R"({"id": 2, "reason": "spam", "status": "pending"})"),
                                   report(R"({"id": 3, "reason": "spam", "status": "resolved"})"),
                                   report(R"({"id": 4, "reason": "spam", "status": "dismissed"})"),
                                   report(R"({"id": 5, "reason": "spam", "status": "escalated"})")};
  AdminReportsPage page(reports, {});
  QCOMPARE(pills(&page), (QStringList{"2 Pending", "0 Reviewing", "1 Resolved"}));
  QCOMPARE(page.list()->model()->rowCount(), 5);
  // Details of blanks still stand in the card.
  const AdminCard card = adminReportCard(report(R"({"id": 6, "reason": "spam", "details": "   "})"));
  QCOMPARE(card.subtitles.size(), 2);
  QCOMPARE(card.chips.first().text, "Unknown reporter");
}

void AdminReportsTest::dialogShowsTheEvidenceItHas() {
  QWidget parent;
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
  QVERIFY(texts.contains("Attachment: photo.jpg"));
  QVERIFY(texts.contains("Sopi Trans"));
  // Only the message with an address can be opened.
  QCOMPARE(full.findChildren<QPushButton *>("adminOpenAttachment").size(), 1);
}

void AdminReportsTest::statusChangeIsSentAndReloads() {
  Fixture f;
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(kAdminReportsTab);
  auto *page = qobject_cast<AdminReportsPage *>(screen->page(kAdminReportsTab));
  QVERIFY(page);
  const AdminReport first = screen->data().reports.first();
  runDetached(showReportReviewDialog(screen, first, {}), "look at the review");
  AdminReportReviewDialog *dialog = nullptr;
  QTRY_VERIFY((dialog = screen->findChild<AdminReportReviewDialog *>()) && dialog->isVisible());
  screenshot(dialog, "admin_report_review");
  dialog->reject();
  screenshot(&f.root, "admin_reports");

  // The status a report already has is sent all the same.
  const AdminReport resolved = screen->data().reports.at(2);
  QCOMPARE(resolved.status, "resolved");
  emit page->list()->buttonClicked(QString::number(resolved.id), "resolved");
  QTRY_COMPARE(f.to("POST", "/admin/reports/33/resolve").size(), 1);
  QCOMPARE(f.to("POST", "/admin/reports/33/resolve").first().json(), (QJsonObject{{"status", "resolved"}}));
  QTRY_VERIFY(MessageBar::current(screen) && MessageBar::current(screen)->text() == "Report marked resolved.");
  QTRY_COMPARE(f.to("GET", "/admin/reports").size(), 1);
  f.settle();

  // Through the dialog: its button closes it, then the change is sent.
  const AdminReport pending = screen->data().reports.first();
  runDetached(showReportReviewDialog(screen, pending,
                                     [screen](const AdminReport &r, const QString &status) {
                                       runDetached(screen->actions()->setReportStatus(r, status), "set");
                                     }),
              "review");
  QTRY_VERIFY((dialog = screen->findChild<AdminReportReviewDialog *>()) && dialog->isVisible());
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == "Reviewing") button->click();
  QTRY_COMPARE(f.to("POST", "/admin/reports/31/resolve").size(), 1);
  QTRY_VERIFY(!screen->findChild<AdminReportReviewDialog *>());
  QTRY_COMPARE(f.to("GET", "/admin/reports").size(), 2);
  f.settle();
  QCOMPARE(screen->data().reports.first().status, "reviewing");
}

QTEST_MAIN(AdminReportsTest)
#include "admin_reports_test.moc"
