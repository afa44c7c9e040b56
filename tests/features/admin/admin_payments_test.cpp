// test-label: payments
// The console's payments page against the stand-in: the query it sends and the overtaken search
// it drops, the payment card's lines and its refund button, the refund dialog's rules and exact
// amount, and the refund with its reload, message and failure.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dialogs/admin_refund_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_payments_page.h"
#include "shared/message_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

// The full path as the request log has it. Calls to answer() leave the "/api" prefix out.
const QString kPayments = "/api/admin/payments";

// Goes through JSON text, so a payment is built by parseJsonObject from bytes, with the value
// types the text gives it.
JsonObject record(const QJsonObject &json) { return parseJsonObject(QJsonDocument(json).toJson()); }

// Gives an empty text while there is no message bar, so a test can poll it until the message
// appears.
QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// Tests visibility and not mere existence, since a closed dialog can remain a child of the page
// for a while.
bool refundDialogShown(QWidget *parent) {
  for (RefundDialog *d : parent->findChildren<RefundDialog *>())
    if (d->isVisible()) return true;
  return false;
}

// Polls for up to 5 seconds and returns null if no dialog shows, which callers check. The wait's
// own result is ignored because the pointer already tells the outcome.
RefundDialog *openRefundDialog(QWidget *parent) {
  RefundDialog *dialog = nullptr;
  QTest::qWaitFor(
      [&] {
        for (RefundDialog *d : parent->findChildren<RefundDialog *>())
          if (d->isVisible()) dialog = d;
        return dialog != nullptr;
      },
      5000);
  return dialog;
}

// The list sits two levels deep, in "data" inside "data". The total is a fixed 400 whatever the
// list holds, so tests count the records and not this figure.
QJsonObject paged(const QJsonArray &payments) {
  return QJsonObject{{"data", QJsonObject{{"data", payments}, {"total", 400}}}};
}

// A fixture that opens the console on its payments tab. It shortens the page's search delay for
// its own lifetime, so a test needs only to create it before any page is made.
struct Console : Fixture {
  // timings() hands out a reference to state shared by the pages, so the 10 ms must be in place
  // before a search is typed.
  Console() { AdminPaymentsPage::timings().searchDebounce = std::chrono::milliseconds(10); }
  // Puts the default timings back, so that the shortened delay does not leak into whatever runs
  // next in this process.
  ~Console() { AdminPaymentsPage::timings() = {}; }

  // Opens the console if the test has not done so, selects the tab and waits for its load. Returns
  // null when the page has another type or the load takes over 5 seconds. A failed load still
  // counts as ended, so error pages are returned too.
  AdminPaymentsPage *payments() {
    if (!screen) open();
    screen->tabs()->setIndex(kAdminPaymentsTab);
    auto *page = qobject_cast<AdminPaymentsPage *>(screen->page(kAdminPaymentsTab));
    if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000)) return nullptr;
    return page;
  }
  // Presses the card's Refund button.
  static void pressRefund(AdminPaymentsPage *page, const QString &id) {
    // Emits the list's signal directly instead of clicking, so it also fires for a card whose
    // button is disabled or absent. Two tests below rely on that to show the page itself refuses.
    Q_EMIT page->list()->buttonClicked(id, "refund");
  }
};

}  // namespace

// Page tests use the Console fixture; card, rule and amount tests call adminPaymentCard(),
// RefundDialog and refundAmountCents() directly. Amounts are whole cents throughout and become
// text with two decimals only for display, and what can be refunded is the amount less the part
// already refunded.
class AdminPaymentsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void queryFollowsSearchAndStatus_data();
  void queryFollowsSearchAndStatus();
  void overtakenSearchIsDropped();
  void failedLoadShowsItsTextOnTheRetryButton();
  void cardShowsThePayment_data();
  void cardShowsThePayment();
  void refundDialogOpensAtTheRemainder();
  void refundDialogRules_data();
  void refundDialogRules();
  void refundAmountIsReadOnItsDigits_data();
  void refundAmountIsReadOnItsDigits();
  void refundSendsAmountThenReasonAndReloads();
  void failedRefundShowsItsTextAndReloads();
  void refundPathKeepsTheIdentifierInItsSegment();
  void slowRefundRunsOnceAndTheNextDialogReadsTheAnswer();
  void paymentWithoutIdentifierOffersNoRefund();
  void pageLooksFinished();
};

// "keys" lists the expected query keys in alphabetical order, because the test sorts what was
// sent. "found" is the number of sample payments that match.
void AdminPaymentsTest::queryFollowsSearchAndStatus_data() {
  QTest::addColumn<QString>("search");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<int>("found");
  // A search of blanks and the filter "all" both mean no restriction: neither key is sent, not
  // even an empty one, and the whole sample of 25 comes back.
  QTest::newRow("all sends no status") << "  "
                                       << "all" << QStringList{"per_page"} << 25;
  QTest::newRow("partially refunded") << ""
                                      << "partially_refunded" << QStringList{"per_page", "status"} << 3;
  QTest::newRow("company, trimmed") << " wagner "
                                    << "all" << QStringList{"per_page", "search"} << 3;
  // The search also matches on the payment intent, and it combines with the status in one request.
  QTest::newRow("intent and status") << "pi_3PkQ7c"
                                     << "succeeded" << QStringList{"per_page", "search", "status"} << 1;
}

void AdminPaymentsTest::queryFollowsSearchAndStatus() {
  QFETCH(QString, search);
  QFETCH(QString, status);
  QFETCH(QStringList, keys);
  QFETCH(int, found);
  Console f;
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  QCOMPARE(page->payments().size(), 25);
  // Removes the page's first load from the log, so the wait below can only be met by a request
  // made after the change.
  f.server.clearLog();
  page->statusFilter()->setCurrentIndex(page->statusFilter()->findData(status));
  page->searchField()->setText(search);
  QTRY_VERIFY(!f.server.requestsTo("GET", kPayments).isEmpty());
  // Four times the 10 ms delay set by Console. The filter may have sent a request of its own
  // before the search, and the last one must carry both.
  QTest::qWait(40);  // the debounced search has gone out too
  QTRY_VERIFY(!page->isLoading());
  const StandinRequest last = f.server.requestsTo("GET", kPayments).last();
  QStringList sent;
  // Comparing the sorted list of all keys also catches a key that is sent twice or sent without
  // need.
  for (const auto &item : last.query.queryItems()) sent.append(item.first);
  sent.sort();
  QCOMPARE(sent, keys);
  QCOMPARE(last.query.queryItemValue("per_page"), "100");
  if (keys.contains("search")) QCOMPARE(last.query.queryItemValue("search"), search.trimmed());
  if (keys.contains("status")) QCOMPARE(last.query.queryItemValue("status"), status);
  QCOMPARE(page->payments().size(), found);
  // The records held by the page and the cards shown are checked apart, since the cards are built
  // from the records.
  QCOMPARE(page->list()->cardModel()->cards().size(), found);
}

void AdminPaymentsTest::overtakenSearchIsDropped() {
  Console f;
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  // The first search answers late with old results; the second at once with the current ones.
  auto calls = std::make_shared<int>(0);
  // Set after the first load, so the counter starts with the searches. The counter is shared, as
  // the handler is stored in the server while the test reads it.
  f.server.route("GET", kPayments, [calls](const StandinRequest &request) {
    const bool first = ++*calls == 1;
    const QJsonObject payment{{"id", first ? 1 : 2},
                              {"amount_cents", first ? 100 : 200},
                              {"company", QJsonObject{{"company_name", first ? "Old answer" : "Current answer"}}}};
    StandinResponse response = sample::adminAuthorized(request)
                                   ? StandinResponse::json(paged(QJsonArray{payment}))
                                   : StandinResponse::json(QJsonObject{{"message", "Unauthenticated."}}, 401);
    // The first answer takes 400 ms and the second none, so the older one arrives last and would
    // overwrite the newer list if the page accepted it.
    response.delayMs = first ? 400 : 0;
    return response;
  });
  page->searchField()->setText("old");
  // The first search must have reached the server before the next is typed; otherwise the delay
  // would merge both into a single request.
  QTRY_COMPARE(*calls, 1);
  page->searchField()->setText("current");
  QTRY_COMPARE(*calls, 2);
  // Longer than the 400 ms of the first answer, so the late one has had time to arrive before the
  // list is checked.
  QTest::qWait(700);
  QCOMPARE(page->payments().size(), 1);
  QCOMPARE(page->list()->cardModel()->cards().first().subtitles.first(), "Current answer - Unknown");
  QVERIFY(!page->isLoading());
}

// Moves the page through three answers: a refusal, a malformed page and an empty one. The first
// two must show the retry button, the last must take it away.
void AdminPaymentsTest::failedLoadShowsItsTextOnTheRetryButton() {
  Console f;
  f.open();
  // In place before payments() selects the tab and waits for its load.
  f.answer("/admin/payments", QJsonObject{{"message", "Stripe is unreachable."}}, 503);
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  QVERIFY(page->retryButton());
  QVERIFY(page->retryButton()->isVisible());
  QCOMPARE(page->retryButton()->text(), "Stripe is unreachable.");
  QVERIFY(page->searchField()->isEnabled() && page->statusFilter()->isEnabled());
  // A page that is no object fails the load as well.
  f.answer("/admin/payments", QJsonObject{{"data", QJsonArray{1}}});
  page->retryButton()->click();
  // The old error can still be there right after the click, so the wait asks for a text other than
  // the first one.
  QTRY_VERIFY(page->error() && *page->error() != "Stripe is unreachable.");
  QTRY_VERIFY(page->retryButton());
  f.answer("/admin/payments", QJsonObject{});
  // Refresh stays usable whatever the page shows.
  QVERIFY(page->refreshButton()->isEnabled());
  page->refreshButton()->click();
  // An answer without any "data" counts as an empty list and not as an error, unlike the array
  // above.
  QTRY_VERIFY(page->emptyLabel()->isVisible());
  QCOMPARE(page->emptyLabel()->text(), "No payments found.");
  // With the error gone the page has no retry button at all, and the accessor gives null.
  QVERIFY(!page->retryButton());
}

// The subtitles are expected in a fixed order: company with status, payment intent, refunded
// amount, date paid. The intent and the date are left out when missing; the refunded line is there
// even at zero.
void AdminPaymentsTest::cardShowsThePayment_data() {
  QTest::addColumn<QJsonObject>("payment");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("subtitles");
  QTest::addColumn<bool>("refund");
  const QJsonObject company{{"company_name", "Wagner Spedition GmbH"}};
  const QString paid = "2026-03-04T09:30:00";
  // Built with the page's own date formatter, so the row does not depend on how a short date
  // looks.
  const QString paidText = "Paid " + admin_format::shortDate(paid);
  // 5000 paid less 5000 refunded leaves nothing, so there is no button.
  QTest::newRow("fully refunded") << QJsonObject{{"amount_cents", 5000}, {"refunded_cents", 5000},
                                                 {"currency", "EUR"},    {"status", "refunded"},
                                                 {"company", company},   {"stripe_payment_intent_id", "pi_1"},
                                                 {"paid_at", paid}}
                                  << "50.00 EUR"
                                  << QStringList{"Wagner Spedition GmbH - Refunded", "pi_1", "Refunded 50.00 EUR",
                                                 paidText}
                                  << false;
  // 5000 less 2000 leaves 3000 cents, so the button stays. Without "paid_at" the last line is
  // dropped.
  QTest::newRow("partly refunded") << QJsonObject{{"amount_cents", 5000}, {"refunded_cents", 2000},
                                                  {"currency", "CHF"},    {"status", "partially_refunded"},
                                                  {"company", company},   {"stripe_payment_intent_id", "pi_2"}}
                                   << "50.00 CHF"
                                   << QStringList{"Wagner Spedition GmbH - Partially refunded", "pi_2",
                                                  "Refunded 20.00 CHF"}
                                   << true;
  // All 5000 cents remain, but without a payment intent there is nothing to refund against. The
  // missing currency is shown as EUR.
  QTest::newRow("no intent, whatever the amounts")
      << QJsonObject{{"amount_cents", 5000}, {"status", "succeeded"}, {"company", company}, {"paid_at", paid}}
      << "50.00 EUR" << QStringList{"Wagner Spedition GmbH - Succeeded", "Refunded 0.00 EUR", paidText} << false;
  // The amount arrives as text and is still read as 1999 cents, hence 19.99. The button depends on
  // the remainder and the intent, not on the status.
  QTest::newRow("a failed status still refunds what remains")
      << QJsonObject{{"amount_cents", "1999"}, {"status", "failed"}, {"stripe_payment_intent_id", "pi_3"}}
      << "19.99 EUR" << QStringList{"Unknown company - Failed", "pi_3", "Refunded 0.00 EUR"} << true;
  // An amount that is no number counts as zero, and an empty intent is treated like a missing one.
  QTest::newRow("nothing known") << QJsonObject{{"amount_cents", "n/a"}, {"stripe_payment_intent_id", ""}} << "0.00 EUR"
                                 << QStringList{"Unknown company - Unknown", "Refunded 0.00 EUR"} << false;
}

void AdminPaymentsTest::cardShowsThePayment() {
  QFETCH(QJsonObject, payment);
  QFETCH(QString, title);
  QFETCH(QStringList, subtitles);
  QFETCH(bool, refund);
  const AdminCard card = adminPaymentCard(record(payment), "7");
  QCOMPARE(card.title, title);
  QCOMPARE(card.subtitles, subtitles);
  // A refund that is not possible leaves the button out of the card altogether instead of showing
  // it disabled.
  QCOMPARE(card.buttons.size(), refund ? 1 : 0);
  if (refund) QCOMPARE(card.buttons.first().tooltip, "Refund");
}

// Checks that the amount offered is what is left and not what was paid, and that cancelling sends
// nothing.
void AdminPaymentsTest::refundDialogOpensAtTheRemainder() {
  Console f;
  f.open();
  f.answer("/admin/payments", paged(QJsonArray{QJsonObject{{"id", 77},
                                                           {"amount_cents", 5000},
                                                           {"refunded_cents", 2000},
                                                           {"currency", "USD"},
                                                           {"status", "partially_refunded"},
                                                           {"stripe_payment_intent_id", "pi_77"}}}));
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  // The record's numeric id 77 is addressed by its text form, which is also how it appears in the
  // refund path.
  Console::pressRefund(page, "77");
  RefundDialog *dialog = openRefundDialog(page);
  QVERIFY(dialog);
  QCOMPARE(dialog->windowTitle(), "Refund payment");
  // 5000 less 2000 is 3000 cents, which the field shows as "30.00" and the note repeats with the
  // payment's currency.
  QCOMPARE(dialog->remainingCents(), 3000);
  QCOMPARE(dialog->amountField()->text(), "30.00");
  QVERIFY(dialog->findChild<QLabel *>("adminFormNote"));
  QCOMPARE(dialog->findChild<QLabel *>("adminFormNote")->text(), "Available to refund: 30.00 USD");
  QCOMPARE(dialog->findChild<QLabel *>("refundCurrency")->text(), "USD");
  QVERIFY(!dialog->primaryButton()->isEnabled());  // no reason yet
  dialog->cancelButton()->click();
  QTRY_VERIFY(!refundDialogShown(page));
  QVERIFY(f.server.requestsTo("POST", "/api/admin/payments/77/refund").isEmpty());
}

// The test's payment has 5000 cents less 2000 refunded, so amounts from 0.01 up to and including
// 30.00 are accepted. 30.01 is one cent too many.
void AdminPaymentsTest::refundDialogRules_data() {
  QTest::addColumn<QString>("amount");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<bool>("enabled");
  const QString reason = "Double charge";
  QTest::newRow("the whole remainder") << "30.00" << reason << true;
  QTest::newRow("one cent") << "0.01" << reason << true;
  QTest::newRow("a cent above the remainder") << "30.01" << reason << false;
  QTest::newRow("zero") << "0" << reason << false;
  // A comma is not taken as a decimal separator. The text reads as zero cents, which is below the
  // smallest amount allowed.
  QTest::newRow("comma is not read") << "12,50" << reason << false;
  QTest::newRow("not a number") << "ten" << reason << false;
  QTest::newRow("negative") << "-5" << reason << false;
  QTest::newRow("empty") << "" << reason << false;
  // The reason is measured after trimming: this text is 8 characters long but has 4 that count,
  // one short of the 5 in the next row.
  QTest::newRow("four characters") << "12.50"
                                   << "  abcd  " << false;
  QTest::newRow("five characters") << "12.50"
                                   << "  abcde  " << true;
}

void AdminPaymentsTest::refundDialogRules() {
  QFETCH(QString, amount);
  QFETCH(QString, reason);
  QFETCH(bool, enabled);
  QWidget parent;
  const JsonObject payment = record(QJsonObject{{"id", 1}, {"amount_cents", 5000}, {"refunded_cents", 2000}});
  RefundDialog dialog(payment, &parent);
  // The amount is filled in after the reason, so the button has to take both fields into account
  // whenever one of them changes.
  dialog.reasonField()->setPlainText(reason);
  dialog.amountField()->setText(amount);
  QCOMPARE(dialog.primaryButton()->isEnabled(), enabled);
  if (enabled) QCOMPARE(dialog.result().reason, reason.trimmed());
}

// Amounts are rounded to whole cents with halves going up, worked out from the typed digits. Going
// through a double would lose a cent in rows like the first three.
void AdminPaymentsTest::refundAmountIsReadOnItsDigits_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("cents");
  // Each of these lands just below the half in binary floating point.
  QTest::newRow("1.005") << "1.005" << qint64(101);
  // 28.5 cents become 29, and the blanks around the number are ignored. In the next row 123456.5
  // cents become 123457.
  QTest::newRow("0.285") << " 0.285 " << qint64(29);
  QTest::newRow("1234.565") << "1234.565" << qint64(123457);
  QTest::newRow("whole") << "30" << qint64(3000);
  // Unreadable text gives 0 and no error, and zero is an amount the dialog does not accept.
  QTest::newRow("comma") << "12,50" << qint64(0);
}

void AdminPaymentsTest::refundAmountIsReadOnItsDigits() {
  QFETCH(QString, text);
  QFETCH(qint64, cents);
  QCOMPARE(refundAmountCents(text), cents);
  QWidget parent;
  // The payment is 5000.00, well above the largest row, so the limit plays no part here.
  RefundDialog dialog(record(QJsonObject{{"amount_cents", 500000}}), &parent);
  dialog.amountField()->setText(text);
  dialog.reasonField()->setPlainText("Goodwill refund");
  QCOMPARE(dialog.result().amountCents, cents);
}

void AdminPaymentsTest::refundSendsAmountThenReasonAndReloads() {
  Console f;
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  f.server.clearLog();
  // Wagner's monthly plan: 49.90 EUR with 20.00 refunded.
  Console::pressRefund(page, "3122");
  RefundDialog *dialog = openRefundDialog(page);
  QVERIFY(dialog);
  // 4990 less 2000 leaves 2990 cents.
  QCOMPARE(dialog->amountField()->text(), "29.90");
  dialog->amountField()->setText("12.50");
  dialog->reasonField()->setPlainText("  Customer cancelled the second truck  ");
  QVERIFY(dialog->primaryButton()->isEnabled());
  dialog->primaryButton()->click();
  QTRY_COMPARE(shownMessage(page), "Refund submitted to Stripe.");
  const QList<StandinRequest> posts = f.server.requestsTo("POST", "/api/admin/payments/3122/refund");
  QCOMPARE(posts.size(), 1);
  const QByteArray body = posts.first().body;
  QVERIFY(body.indexOf("amount_cents") >= 0);
  // The order is read on the raw bytes, because parsing into a QJsonObject sorts the keys and
  // loses the order they were sent in.
  QVERIFY(body.indexOf("amount_cents") < body.indexOf("reason"));
  QCOMPARE(posts.first().json().value("amount_cents").toInteger(), 1250);
  QCOMPARE(posts.first().json().value("reason").toString(), "Customer cancelled the second truck");
  // The list was loaded again after the refund and shows what the server now says.
  const QList<StandinRequest> &log = f.server.requests();
  // By the time the message is up, the reload has already been sent and is the newest entry in the
  // log.
  QVERIFY(log.last().method == "GET" && log.last().path == kPayments);
  // Without this flag the loop would pass silently if the card were missing from the list.
  bool found = false;
  for (const AdminCard &card : page->list()->cardModel()->cards())
    if (card.key == "3122") {
      found = true;
      // 2000 refunded before and 1250 now make 3250 cents. That leaves 1740 of the 4990, so the
      // refund button must still be there.
      QVERIFY(card.subtitles.contains("Refunded 32.50 EUR"));
      QCOMPARE(card.subtitles.first(), "Wagner Spedition GmbH - Partially refunded");
      QCOMPARE(card.buttons.size(), 1);
    }
  QVERIFY(found);
}

void AdminPaymentsTest::failedRefundShowsItsTextAndReloads() {
  Console f;
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  // The placeholder makes the refusal apply to a refund of any payment, whichever id the test
  // presses.
  f.server.route("POST", "/api/admin/payments/{id}/refund", [](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{"message", "Stripe declined the refund."}}, 422);
  });
  f.server.clearLog();
  Console::pressRefund(page, "3124");
  RefundDialog *dialog = openRefundDialog(page);
  QVERIFY(dialog);
  // The amount is left as the dialog offers it; a long enough reason is all that is missing to
  // enable the button.
  dialog->reasonField()->setPlainText("Enterprise plan cancelled");
  dialog->primaryButton()->click();
  QTRY_COMPARE(shownMessage(page), "Stripe declined the refund.");
  // The list shows what the server holds: a refused change may still have been carried out.
  QTRY_COMPARE(f.server.requestsTo("GET", kPayments).size(), 1);
  // Both must have settled before the list is read: the change itself and the load that follows
  // it.
  QTRY_VERIFY(page->changes()->isIdle() && !page->isLoading());
  QCOMPARE(page->payments().size(), 25);
}

// An id is data and must stay one path segment. Put in raw, this one would resolve to
// /api/admin/users/5/ban/refund, because the two ".." steps remove "12" and "payments".
void AdminPaymentsTest::refundPathKeepsTheIdentifierInItsSegment() {
  Console f;
  f.open();
  f.answer("/admin/payments",
           paged(QJsonArray{QJsonObject{
               {"id", "12/../../users/5/ban"}, {"amount_cents", 900}, {"stripe_payment_intent_id", "pi_x"}}}));
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  f.server.clearLog();
  Console::pressRefund(page, "12/../../users/5/ban");
  RefundDialog *dialog = openRefundDialog(page);
  QVERIFY(dialog);
  dialog->reasonField()->setPlainText("Duplicate payment");
  dialog->primaryButton()->click();
  // The console's own loads may still arrive beside the refund: look for the one change sent.
  const auto posts = [&f] {
    // Collected afresh on each call, as QTRY_COMPARE asks repeatedly. Every POST is taken whatever
    // its path, so one sent to another address would be seen too.
    QList<StandinRequest> sent;
    for (const StandinRequest &request : f.server.requests())
      if (request.method == "POST") sent.append(request);
    return sent;
  };
  QTRY_COMPARE(posts().size(), 1);
  // The encoded path is compared, since decoding would turn %2F back into a slash and hide the
  // difference. Dots need no encoding and stay.
  QCOMPARE(posts().first().encodedPath, "/api/admin/payments/12%2F..%2F..%2Fusers%2F5%2Fban/refund");
}

// Takes pictures of the list, the dialog with a reason filled in, and the error state. It is
// mainly for looking at; the dialog's minimum width is the one measure checked.
void AdminPaymentsTest::pageLooksFinished() {
  Console f;
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  f.screenshot(&f.root, "admin_payments");
  Console::pressRefund(page, "3122");
  RefundDialog *dialog = openRefundDialog(page);
  QVERIFY(dialog);
  dialog->reasonField()->setPlainText("The customer cancelled the second truck.");
  f.screenshot(dialog, "admin_refund_dialog");
  QCOMPARE(dialog->width() >= RefundDialog::kWidth, true);
  // The dialog is closed before the failing answer is set, so it does not cover the error picture.
  dialog->reject();
  f.answer("/admin/payments", QJsonObject{{"message", "Stripe is unreachable."}}, 503);
  page->refreshButton()->click();
  QTRY_VERIFY(page->retryButton());
  f.screenshot(&f.root, "admin_payments_error");
}

// main() needs only the class declaration, so test functions may be defined after this line.
QTEST_MAIN(AdminPaymentsTest)
void AdminPaymentsTest::slowRefundRunsOnceAndTheNextDialogReadsTheAnswer() {
  Console f;
  // One payment of 49.90 EUR with 29.90 refunded: 20.00 left. The server takes its time.
  auto payment = std::make_shared<QJsonObject>(QJsonObject{{"id", 51},
                                                           {"amount_cents", 4990},
                                                           {"refunded_cents", 2990},
                                                           {"currency", "EUR"},
                                                           {"status", "partially_refunded"},
                                                           {"stripe_payment_intent_id", "pi_51"}});
  // Both handlers share one payment object. A load made after the refund therefore returns the
  // raised refunded amount, as a real server would.
  f.server.route("GET", kPayments,
                 [payment](const StandinRequest &) { return StandinResponse::json(paged(QJsonArray{*payment})); });
  f.server.route("POST", "/api/admin/payments/51/refund", [payment](const StandinRequest &request) {
    // The sum is stored as soon as the request arrives; only the answer is held back. With 500
    // cents sent, 2990 becomes 3490.
    payment->insert("refunded_cents",
                    payment->value("refunded_cents").toInt() + request.json().value("amount_cents").toInt());
    StandinResponse response = StandinResponse::json(QJsonObject{{"data", *payment}});
    // Long enough for the checks of the disabled button and the ignored press to run before the
    // answer arrives.
    response.delayMs = 400;
    return response;
  });
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  Console::pressRefund(page, "51");
  RefundDialog *dialog = openRefundDialog(page);
  QVERIFY(dialog);
  QCOMPARE(dialog->remainingCents(), 2000);
  dialog->amountField()->setText("5.00");
  dialog->reasonField()->setPlainText("Late delivery");
  dialog->primaryButton()->click();
  // The dialog closes on submit and does not wait for the server, so the card behind it is what
  // has to prevent a second refund.
  QTRY_VERIFY(!refundDialogShown(page));
  // While the refund is on its way the card offers no second one, and a press does nothing.
  QCOMPARE(page->list()->cardModel()->cards().first().buttons.size(), 1);
  QVERIFY(!page->list()->cardModel()->cards().first().buttons.first().enabled);
  Console::pressRefund(page, "51");
  // A dialog that must not open cannot be waited for. The 100 ms give it a chance and stay inside
  // the 400 ms the refund takes.
  QTest::qWait(100);
  QVERIFY(!refundDialogShown(page));
  QTRY_COMPARE(shownMessage(page), "Refund submitted to Stripe.");
  // Counted after the message, when the first refund is over, so a second request started by the
  // extra press would be included.
  QCOMPARE(f.server.requestsTo("POST", "/api/admin/payments/51/refund").size(), 1);
  QVERIFY(page->list()->cardModel()->cards().first().buttons.first().enabled);
  QVERIFY(page->list()->cardModel()->cards().first().subtitles.contains("Refunded 34.90 EUR"));
  // The next dialog offers what is left after the first refund.
  Console::pressRefund(page, "51");
  dialog = openRefundDialog(page);
  QVERIFY(dialog);
  // 4990 less 3490 leaves 1500 cents. A dialog built from the record as it was before the refund
  // would still offer 2000.
  QCOMPARE(dialog->remainingCents(), 1500);
  dialog->cancelButton()->click();
}

// The payment has an intent and a full remainder, so the missing id is the sole reason for
// offering no refund.
void AdminPaymentsTest::paymentWithoutIdentifierOffersNoRefund() {
  Console f;
  f.answer("/admin/payments", paged(QJsonArray{QJsonObject{{"amount_cents", 5000},
                                                           {"currency", "EUR"},
                                                           {"status", "succeeded"},
                                                           {"stripe_payment_intent_id", "pi_x"}}}));
  AdminPaymentsPage *page = f.payments();
  QVERIFY(page);
  QCOMPARE(page->list()->cardModel()->cards().size(), 1);
  QVERIFY(page->list()->cardModel()->cards().first().buttons.isEmpty());
  // The card still has a key of some kind. Sending the signal with it shows that the page opens no
  // dialog even when the press gets through.
  Console::pressRefund(page, page->list()->cardModel()->cards().first().key);
  QTest::qWait(100);
  QVERIFY(!refundDialogShown(page));
}

#include "admin_payments_test.moc"
