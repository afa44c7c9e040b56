// test-label: deletion
// The console's account deletion requests page: the card's parts, the filter's query, and the
// review with its note dialog, message, reload and busy mark.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/lists/admin_deletion_requests_page.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

// Builds an entry from JSON text, so that the card helpers can be tested without a server or a
// page.
AccountDeletionRequestEntry entry(const QByteArray &json) {
  return AccountDeletionRequestEntry::fromJson(parseJsonObject(json));
}

// Opens the page under the fixture's root and waits for the first list. The fixture has to outlive
// it, since it is held by reference and its root owns the page.
struct Page {
  explicit Page(Fixture &f) : fixture(f) {
    page = new AdminDeletionRequestsPage(&f.root);
    page->setGeometry(f.root.rect());
    f.root.show();
    settle();
  }
  // Waits for loads only. A review is waited for through changes()->isIdle(), which also covers
  // sending it.
  void settle() const {
    QVERIFY(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000));
  }
  QList<StandinRequest> lists() const { return fixture.to("GET", "/admin/account-deletion-requests"); }
  // The dialog opens from a detached task, so it is polled for up to five seconds; after that the
  // result may be null or still hidden.
  AdminFormDialog *noteDialog() const {
    AdminFormDialog *found = nullptr;
    QTest::qWaitFor([&] { return (found = page->findChild<AdminFormDialog *>()) && found->isVisible(); }, 5000);
    return found;
  }
  QString message() const {
    MessageBar *bar = MessageBar::current(page);
    return bar ? bar->text() : QString();
  }

  Fixture &fixture;
  AdminDeletionRequestsPage *page = nullptr;
};

}  // namespace

class AdminDeletionRequestsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyScreenshotTheme(); }
  void cardLine_data();
  void cardLine();
  void cardsOfClosedAndOrphanedRequests();
  void filterAllSendsNoStatus();
  void reviewSendsTheNoteAndReloads();
  void refusedReviewReloadsAndFreesTheButtons();
};

void AdminDeletionRequestsTest::cardLine_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<QString>("line");
  QTest::newRow("full") << QByteArray(R"({"requested_at": "2026-12-01 10:00", "scheduled_deletion_at": "in 14 days",
      "user": {"name": "Ana", "phone": "+381", "company": {"id": 5, "company_name": "Ana Cargo"}}})")
                        << "+381  - Ana Cargo  - Requested 2026-12-01 10:00  - Scheduled in 14 days";
  // Without a user the phone and the company drop out together with their separators.
  QTest::newRow("no user") << QByteArray(R"({"requested_at": "x", "user": null})") << "Requested x";
  QTest::newRow("company id 0")
      << QByteArray(
             R"({"requested_at": "x", "user": {"phone": "+381", "company": {"id": 0, "company_name": "Ghost"}}})")
      << "+381  - Requested x";
  // The request time is the one part that stays when it is missing, as a bare "Requested "; an
  // empty schedule and an empty phone are left out.
  QTest::newRow("no times") << QByteArray(R"({"scheduled_deletion_at": "", "user": {"phone": ""}})") << "Requested ";
}

void AdminDeletionRequestsTest::cardLine() {
  QFETCH(QByteArray, json);
  // QTEST compares with the row's "line" column, so that column needs no QFETCH.
  QTEST(deletionRequestLine(entry(json)), "line");
}

void AdminDeletionRequestsTest::cardsOfClosedAndOrphanedRequests() {
  // There is neither a user nor a status: the title falls back to "Deleted user" and the request
  // counts as pending, which is why it has both buttons. The empty reason adds no line.
  const AdminCard orphan = deletionRequestCard(entry(R"({"id": 3, "reason": "", "requested_at": "x"})"));
  QCOMPARE(orphan.title, "Deleted user");
  QCOMPARE(orphan.trailingChip->text, "Pending");
  QCOMPARE(orphan.subtitles, QStringList{"Requested x"});
  QCOMPARE(orphan.leadingColour, QColor::fromRgba(0xFFC67521));
  QCOMPARE(orphan.buttons.size(), 2);
  QCOMPARE(orphan.buttons.at(0).tooltip, "Reject");
  QCOMPARE(orphan.buttons.at(1).tooltip, "Complete deletion");

  // All three are closed states, so nothing is left to decide and the card has no buttons.
  for (const QString &status : {"rejected", "cancelled", "completed"}) {
    const AdminCard closed = deletionRequestCard(
        entry(QStringLiteral(R"({"id": 4, "status": "%1", "reason": "Leaving", "review_note": "Checked",
                                "user": {"name": "Ana"}})")
                  .arg(status)
                  .toUtf8()));
    QCOMPARE(closed.title, "Ana");
    QVERIFY(closed.buttons.isEmpty());
    // The first subtitle is the request line, tested above, so it is skipped; the reason comes
    // before the review note.
    QCOMPARE(closed.subtitles.mid(1), (QStringList{"Leaving", "Review note: Checked"}));
  }
  QCOMPARE(deletionStatusColour("completed"), QColor::fromRgba(0xFF0F5F4C));
  QCOMPARE(deletionStatusColour("rejected"), deletionStatusColour("cancelled"));
  // A status the console does not know gets a neutral colour of its own.
  QCOMPARE(deletionStatusColour("archived"), QColor::fromRgba(0xFF64706A));
}

void AdminDeletionRequestsTest::filterAllSendsNoStatus() {
  Fixture f;
  Page p(f);
  QCOMPARE(p.lists().size(), 1);
  QCOMPARE(p.lists().first().query.queryItemValue("status"), "pending");
  QCOMPARE(p.lists().first().query.queryItemValue("per_page"), "100");
  QCOMPARE(p.page->title()->text(), "4 account deletion requests");
  const int all = p.page->statusBox()->findData("all");
  p.page->statusBox()->setCurrentIndex(all);
  // setCurrentIndex() does not emit activated(), so the user's choice is signalled by hand.
  Q_EMIT p.page->statusBox()->activated(all);
  p.settle();
  // "all" is expressed by leaving the parameter out, not by sending it as a value.
  QVERIFY(!p.lists().last().query.hasQueryItem("status"));
  QCOMPARE(p.page->title()->text(), "8 account deletion requests");
  f.screenshot(&f.root, "admin_deletion_requests_all");

  // An answer without the page reads as no requests.
  f.answer("/admin/account-deletion-requests", QJsonObject{});
  p.page->refreshButton()->click();
  p.settle();
  QCOMPARE(p.page->title()->text(), "0 account deletion requests");
  // An empty list is not an error: the page shows its own text for it.
  QVERIFY(p.page->emptyLabel()->isVisible());
  QCOMPARE(p.page->emptyLabel()->text(), "No account deletion requests found.");
}

void AdminDeletionRequestsTest::reviewSendsTheNoteAndReloads() {
  Fixture f;
  Page p(f);
  // A copy, since the reload after the review replaces the page's list.
  const AccountDeletionRequestEntry first = p.page->requests().first();
  // Busy marks go by the id as text, which is also the key of the card.
  const QString key = QString::number(first.id);
  // The request is busy from its note dialog on, the others are not; cancelled, nothing is sent.
  runDetached(p.page->review(first, "rejected"), "review");
  AdminFormDialog *dialog = p.noteDialog();
  QCOMPARE(dialog->windowTitle(), "Rejected account deletion");
  QVERIFY(p.page->isBusy(key));
  QVERIFY(!p.page->list()->cardModel()->cards().first().buttons.first().enabled);
  QVERIFY(p.page->list()->cardModel()->cards().at(1).buttons.first().enabled);
  dialog->cancelButton()->click();
  QTRY_VERIFY(!p.page->findChild<AdminFormDialog *>());
  // Cancelling has to release the mark as well, or the buttons of this request would stay
  // disabled.
  QTRY_VERIFY(!p.page->isBusy(key));
  // 41 is the id of the first sample request.
  QCOMPARE(f.to("PUT", "/admin/account-deletion-requests/41").size(), 0);

  // An empty note is sent as it is.
  runDetached(p.page->review(first, "completed"), "review");
  dialog = p.noteDialog();
  QCOMPARE(dialog->windowTitle(), "Completed account deletion");
  // Blanks only: the note is trimmed to "", and the body below still carries the key.
  dialog->findChild<QPlainTextEdit *>()->setPlainText("   ");
  dialog->primaryButton()->click();
  // Checked straight after the click, with no wait between, so the request is caught while its
  // review is still under way.
  QVERIFY(p.page->isBusy(key));
  QVERIFY(!p.page->list()->cardModel()->cards().first().buttons.first().enabled);
  QTRY_COMPARE(p.message(), "Deletion request marked Completed.");
  QTRY_VERIFY(p.page->changes()->isIdle());
  const QList<StandinRequest> sent = f.to("PUT", "/admin/account-deletion-requests/41");
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent.first().json(), (QJsonObject{{"status", "completed"}, {"review_note", ""}}));
  // The first load and the one after the review; the cancelled attempt added none.
  QCOMPARE(p.lists().size(), 2);
  // Four pending requests less the completed one.
  QCOMPARE(p.page->title()->text(), "3 account deletion requests");
  // The first card is now a different request, and its buttons are free.
  QVERIFY(p.page->list()->cardModel()->cards().first().buttons.first().enabled);
}

void AdminDeletionRequestsTest::refusedReviewReloadsAndFreesTheButtons() {
  Fixture f;
  // The pattern answers for any id, so the refusal does not depend on which request is reviewed.
  f.server.route("PUT", "/api/admin/account-deletion-requests/{id}",
                 StandinResponse::json(QJsonObject{{"message", "Request is locked."}}, 409));
  Page p(f);
  // The second request, with id 40, so the refusal is seen on a card that is not the first.
  runDetached(p.page->review(p.page->requests().at(1), "rejected"), "review");
  AdminFormDialog *dialog = p.noteDialog();
  dialog->findChild<QPlainTextEdit *>()->setPlainText("  Second account stays  ");
  dialog->primaryButton()->click();
  QTRY_COMPARE(p.message(), "Request is locked.");
  QTRY_VERIFY(p.page->changes()->isIdle());
  // The blanks around the note are cut off before it is sent.
  QCOMPARE(f.to("PUT", "/admin/account-deletion-requests/40").first().json().value("review_note").toString(),
           "Second account stays");
  // The list shows what the server holds: a refused change may still have been carried out.
  QCOMPARE(p.lists().size(), 2);
  QCOMPARE(p.page->requests().size(), 4);
  // The busy mark is released after a failure too, so the review can be tried again.
  QVERIFY(p.page->list()->cardModel()->cards().at(1).buttons.first().enabled);
}

// The moc file follows because the test class is declared in this source file.
QTEST_MAIN(AdminDeletionRequestsTest)
#include "admin_deletion_requests_test.moc"
