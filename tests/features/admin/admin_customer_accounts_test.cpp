// test-label: credits
// The console's "Access & credits" page against the stand-in: the step-up verification's rules
// and result, the two change dialogs with the exact reading of a typed amount, the page's
// search, load and cards, and both changes end to end with the bodies they send.
#include "core/net/ordered_json.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dialogs/admin_customer_account_dialogs.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/dialogs/admin_step_up_dialog.h"
#include "features/admin/dialogs/admin_user_dialogs.h"
#include "features/admin/lists/admin_customer_accounts_page.h"
#include "shared/message_bar.h"

#include <QComboBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

const QString kSmsPath = QStringLiteral("/api/admin/finance/verification/sms");
const QString kAccountsPath = QStringLiteral("/api/admin/customer-accounts");

JsonObject record(const QByteArray &json) { return parseJsonObject(json); }

// An empty text means that no bar is shown, which the cancelled change checks for.
QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// Reads the data behind each entry, not its label, and keeps the order of the box, so a comparison
// also covers which method is offered first.
QStringList methods(const AdminStepUpDialog *dialog) {
  QStringList out;
  for (int i = 0; i < dialog->methodBox()->count(); ++i) out.append(dialog->methodBox()->itemData(i).toString());
  return out;
}

// findData() gives -1 for a method that isn't offered, which would leave the box without a
// selection, so the dialog must have been opened with that method available.
void chooseMethod(AdminStepUpDialog *dialog, const QString &method) {
  dialog->methodBox()->setCurrentIndex(dialog->methodBox()->findData(method));
}

QStringList chipTexts(const AdminCard &card) {
  QStringList out;
  for (const AdminCard::Chip &chip : card.chips) out.append(chip.text);
  return out;
}

// Member names in the order they were sent. The ordered parser is needed for this, since
// QJsonObject sorts its keys.
QStringList keysOf(const QByteArray &body) {
  QStringList out;
  const JsonObject map = parseJsonObject(body);
  for (auto entry = map.cbegin(); entry != map.cend(); ++entry) out.append(entry.key().toString());
  return out;
}

// Every message logged while it lives.
struct LogCapture {
  // The collected lines are shared by every instance, so they are emptied first and only one
  // capture should be alive at a time.
  LogCapture() {
    lines().clear();
    // A message handler is a plain function pointer, so the lambda can capture nothing and reaches
    // the list through the static lines(). It does not pass messages on: while the capture lives
    // they are collected and not printed.
    previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); });
  }
  // Puts back the handler that was in place before, also when a failed check returns early from
  // the test.
  ~LogCapture() { qInstallMessageHandler(previous); }
  static QStringList &lines() {
    static QStringList all;
    return all;
  }
  QtMessageHandler previous;
};

// Fixture for the page and its dialogs. A change runs from a button of a card through the grant or
// balance dialog to the step-up, and then to a request and a message. The helpers below follow
// these steps, so a test can stop at any of them.
struct Console : Fixture {
  // The timings belong to the class and not to one page, so they are set before the page is made.
  // The fixed waits in the search test are chosen to be longer than these 150 ms.
  Console() { AdminCustomerAccountsPage::timings().searchDebounce = std::chrono::milliseconds(150); }

  // Opens the console on first use and returns the page once its load has ended, successful or
  // not. The result is null if the tab holds another kind of page or the load takes over 5
  // seconds. Answers that the first load should see must be set before this call.
  AdminCustomerAccountsPage *accounts() {
    if (!screen) open();
    screen->tabs()->setIndex(kAdminAccessTab);
    auto *page = qobject_cast<AdminCustomerAccountsPage *>(screen->page(kAdminAccessTab));
    if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000)) return nullptr;
    return page;
  }
  AdminStepUpDialog *stepUp(bool twoFactor) {
    auto *dialog = new AdminStepUpDialog(state->api(), twoFactor, &root);
    // Closing deletes the dialog, so a test that looks at it afterwards needs a QPointer. One left
    // open is deleted along with the root widget.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
  }
  void answerSms(const QJsonObject &body, int status = 200, int delayMs = 0) {
    // The handler runs later, once per request, and so holds copies of its values. A further call
    // replaces the answer, as the test of the failed send does. A delay keeps the dialog in its
    // sending state long enough to be examined.
    server.route("POST", kSmsPath, [body, status, delayMs](const StandinRequest &) {
      StandinResponse response = StandinResponse::json(body, status);
      response.delayMs = delayMs;
      return response;
    });
  }
  // Fills the grant dialog with a valid reason and continues.
  void continueGrant() {
    // A failed check leaves only this helper. The caller goes on and notices it when openStepUp()
    // finds no dialog, which is why callers check that result.
    auto *grant = openDialog<AdminPlanGrantDialog>(&root);
    QVERIFY(grant);
    grant->reasonField()->setPlainText(QStringLiteral("Enterprise trial agreed with sales"));
    QVERIFY(grant->continueButton()->isEnabled());
    grant->continueButton()->click();
  }
  AdminStepUpDialog *openStepUp() { return openDialog<AdminStepUpDialog>(&root); }
  // From the first card's "Activate plan" through the grant dialog to the step-up, with nothing
  // logged before.
  AdminStepUpDialog *startGrant(AdminCustomerAccountsPage *page) {
    server.clearLog();
    // The signal of the list is emitted directly with the key of the card, so no position of a
    // painted button has to be worked out.
    Q_EMIT page->list()->buttonClicked(QStringLiteral("1"), AdminCustomerAccountsPage::kPlanButton);
    continueGrant();
    return openStepUp();
  }
  // The code is typed key by key and so passes the filter of the field. click() does nothing on a
  // disabled button: a code that is not six digits would leave the step-up open.
  static void verifyWith(AdminStepUpDialog *stepUp, const QString &code) {
    QTest::keyClicks(stepUp->codeField(), code);
    stepUp->verifyButton()->click();
  }
  // Waits for exactly this text. If another message comes up, the wait runs out and the check in
  // the caller fails.
  bool waitForMessage(QWidget *context, const QString &text) const {
    return QTest::qWaitFor([&] { return shownMessage(context) == text; }, 5000);
  }
};

}  // namespace

class AdminCustomerAccountsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void stepUpOffersTheAuthenticatorOnlyWithTwoStep();
  void stepUpEnablesVerifyByTheCodesForm_data();
  void stepUpEnablesVerifyByTheCodesForm();
  void stepUpReadsTheSmsAnswer_data();
  void stepUpReadsTheSmsAnswer();
  void stepUpKeepsTheChallengeAcrossMethods();
  void stepUpCannotBeClosedWhileSending();
  void amountIsReadExactly_data();
  void amountIsReadExactly();
  void balanceDialogFollowsItsInput();
  void grantDialogStartsAndFollowsItsInput();
  void grantDialogWaitsForANumericPlan();
  void searchIsDebouncedAndOvertakenAnswersDropped();
  void onlyTheReviewPlanLeavesActivateDisabled();
  void failedLoadShowsItsTextOnTheRetryButton();
  void cardReadsTheAccount_data();
  void cardReadsTheAccount();
  void grantGoesOutWithTheSmsVerification();
  void creditGoesOutWithTheAuthenticatorCode();
  void cancelledStepUpSendsNothing();
  void refusedChangeReloadsTheList();
  void identifierIsOnePathSegment();
  void anAccountTakesOneChangeAtATimeAndOneWithoutIdNone();
  void looksFinished();
  void typingLandsInTheFieldThatAsks_data();
  void typingLandsInTheFieldThatAsks();
};

void AdminCustomerAccountsTest::stepUpOffersTheAuthenticatorOnlyWithTwoStep() {
  Console console;
  AdminStepUpDialog *without = console.stepUp(false);
  QCOMPARE(methods(without), QStringList{QStringLiteral("sms")});
  QVERIFY(without->sendButton()->isVisible());
  QCOMPARE(without->sendButton()->text(), QStringLiteral("Send SMS code"));
  // Without an SMS challenge there is nothing a code could answer, so the field stays disabled
  // until one has been requested.
  QVERIFY(!without->codeField()->isEnabled());
  QVERIFY(console.server.requestsTo("POST", kSmsPath).isEmpty());  // nothing is sent on opening
  // From here on the pointer must not be used, as closing deletes the dialog.
  without->close();

  AdminStepUpDialog *with = console.stepUp(true);
  // The authenticator comes first and is selected at the start. It needs no challenge, so the
  // field is open at once and the send button is hidden.
  QCOMPARE(methods(with), (QStringList{QStringLiteral("totp"), QStringLiteral("sms")}));
  QCOMPARE(with->method(), QStringLiteral("totp"));
  QVERIFY(with->codeField()->isEnabled());
  QVERIFY(!with->sendButton()->isVisible());
  QVERIFY(!with->verifyButton()->isEnabled());
}

void AdminCustomerAccountsTest::stepUpEnablesVerifyByTheCodesForm_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<bool>("challenge");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("totp, five digits") << "totp" << false << "12345" << false;
  QTest::newRow("totp, six digits") << "totp" << false << "123456" << true;
  // The letter never enters the field: "12a3456" becomes "123456", which is six digits and enables
  // the button.
  QTest::newRow("totp, letters filtered out") << "totp" << false << "12a3456" << true;
  // The SMS method needs both a challenge and six digits. This row and the last one each lack one
  // of the two.
  QTest::newRow("sms, six digits, no challenge") << "sms" << false << "123456" << false;
  QTest::newRow("sms, six digits, challenge held") << "sms" << true << "123456" << true;
  QTest::newRow("sms, five digits, challenge held") << "sms" << true << "12345" << false;
}

void AdminCustomerAccountsTest::stepUpEnablesVerifyByTheCodesForm() {
  QFETCH(QString, method);
  QFETCH(bool, challenge);
  QFETCH(QString, typed);
  QFETCH(bool, enabled);
  Console console;
  console.answerSms(QJsonObject{{"challenge_id", "chl-1"}});
  AdminStepUpDialog *dialog = console.stepUp(true);
  chooseMethod(dialog, method);
  if (challenge) {
    dialog->sendButton()->click();
    // The challenge arrives with the answer, through the event loop, so it has to be awaited
    // before typing into the field it opens.
    QVERIFY(QTest::qWaitFor([&] { return dialog->challengeId().has_value(); }, 5000));
  }
  dialog->codeField()->setFocus();
  QTest::keyClicks(dialog->codeField(), typed);
  QCOMPARE(dialog->verifyButton()->isEnabled(), enabled);
}

void AdminCustomerAccountsTest::stepUpReadsTheSmsAnswer_data() {
  QTest::addColumn<QJsonObject>("answer");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("sendLabel");
  QTest::addColumn<QString>("sentLine");  // empty: hidden
  QTest::addColumn<QString>("code");
  QTest::addColumn<bool>("verify");
  QTest::addColumn<QString>("error");  // empty: hidden
  // The challenge id is a number here and text in the next row, and both count as a challenge. The
  // debug code from the answer is put into the field, so the button is enabled without typing.
  QTest::newRow("debug code fills the field") << QJsonObject{{"challenge_id", 41},
                                                             {"masked_phone", "+383 ** *** 700"},
                                                             {"delivery_channel", "WhatsApp"},
                                                             {"debug_code", "482913"}}
                                              << 200 << "Send a new code"
                                              << "Code sent by WhatsApp to +383 ** *** 700."
                                              << "482913" << true << "";
  // Without a channel and a phone in the answer the line falls back to "SMS" and "the
  // administrator phone". An empty debug code leaves the field empty, so there is nothing to
  // verify yet.
  QTest::newRow("defaults of the sent line")
      << QJsonObject{{"challenge_id", "c-2"}, {"debug_code", ""}} << 200 << "Send a new code"
      << "Code sent by SMS to the administrator phone."
      << "" << false << "";
  // A code without a challenge can't be verified: the code is filled in, but the button stays
  // disabled, and the send button keeps its first label.
  QTest::newRow("no challenge") << QJsonObject{{"debug_code", "482913"}} << 200 << "Send SMS code"
                                << ""
                                << "482913" << false << "";
  // On a failed request the server's own message becomes the error line, and no challenge is held.
  QTest::newRow("failure") << QJsonObject{{"message", "Too many codes requested."}} << 429 << "Send SMS code"
                           << ""
                           << "" << false << "Too many codes requested.";
}

void AdminCustomerAccountsTest::stepUpReadsTheSmsAnswer() {
  QFETCH(QJsonObject, answer);
  QFETCH(int, status);
  QFETCH(QString, sendLabel);
  QFETCH(QString, sentLine);
  QFETCH(QString, code);
  QFETCH(bool, verify);
  QFETCH(QString, error);
  Console console;
  console.answerSms(answer, status);
  AdminStepUpDialog *dialog = console.stepUp(false);
  dialog->sendButton()->click();
  // Checked before the event loop runs again, so the click itself must set the sending state. That
  // closes the gap in which a second click or a cancel could get through.
  QVERIFY(dialog->isSending());
  QVERIFY(!dialog->cancelButton()->isEnabled());
  QVERIFY(QTest::qWaitFor([&] { return !dialog->isSending(); }, 5000));
  QCOMPARE(console.server.requestsTo("POST", kSmsPath).size(), 1);
  QCOMPARE(dialog->sendButton()->text(), sendLabel);
  // A hidden line may still hold a text, so it counts as empty here. In the table an empty entry
  // means hidden.
  QCOMPARE(dialog->sentLine()->isVisible() ? dialog->sentLine()->text() : QString(), sentLine);
  QCOMPARE(dialog->codeField()->text(), code);
  QCOMPARE(dialog->codeField()->isEnabled(), dialog->challengeId().has_value());
  QCOMPARE(dialog->verifyButton()->isEnabled(), verify);
  QCOMPARE(dialog->errorLine()->isVisible() ? dialog->errorLine()->text() : QString(), error);
  if (!error.isEmpty()) {
    // Typing clears the error.
    console.answerSms(QJsonObject{{"challenge_id", "c-3"}});
    // The failed send left no challenge and so a disabled field. A send that succeeds has to come
    // first, or the typed digit would not arrive.
    dialog->sendButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return dialog->challengeId().has_value(); }, 5000));
    QTest::keyClicks(dialog->codeField(), QStringLiteral("1"));
    QVERIFY(!dialog->errorLine()->isVisible());
  }
}

void AdminCustomerAccountsTest::stepUpKeepsTheChallengeAcrossMethods() {
  Console console;
  console.answerSms(QJsonObject{{"challenge_id", "chl-9"}, {"debug_code", "135790"}});
  AdminStepUpDialog *dialog = console.stepUp(true);
  chooseMethod(dialog, QStringLiteral("sms"));
  dialog->sendButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return dialog->codeField()->text() == QLatin1String("135790"); }, 5000));
  const AdminStepUpResult sms = dialog->result();
  // The text is compared as a whole, which fixes the order of the members as well as the challenge
  // id at the end.
  QCOMPARE(toOrderedJsonText(sms.toJson()),
           QByteArray(R"({"verification_method":"sms","verification_code":"135790","otp_challenge_id":"chl-9"})"));

  // Changing the method empties the field but not the challenge, so the authenticator's result
  // still carries the id of the SMS sent before.
  chooseMethod(dialog, QStringLiteral("totp"));
  QVERIFY(dialog->codeField()->text().isEmpty());
  QTest::keyClicks(dialog->codeField(), QStringLiteral("000000"));
  QVERIFY(dialog->verifyButton()->isEnabled());
  QCOMPARE(toOrderedJsonText(dialog->result().toJson()),
           QByteArray(R"({"verification_method":"totp","verification_code":"000000","otp_challenge_id":"chl-9"})"));

  // When no SMS was ever requested the member is left out entirely and not sent as null or empty.
  const AdminStepUpResult none{QStringLiteral("totp"), QStringLiteral("000000"), std::nullopt};
  QCOMPARE(toOrderedJsonText(none.toJson()),
           QByteArray(R"({"verification_method":"totp","verification_code":"000000"})"));
}

void AdminCustomerAccountsTest::stepUpCannotBeClosedWhileSending() {
  Console console;
  // The answer is held back for 400 ms, so that Escape and close() both fall into the time of
  // sending.
  console.answerSms(QJsonObject{{"challenge_id", "chl-1"}}, 200, 400);
  AdminStepUpDialog *dialog = console.stepUp(false);
  // Should the dialog close after all it would be deleted, and the guarded pointer turns null
  // where a plain one would dangle.
  QPointer<AdminStepUpDialog> alive(dialog);
  dialog->sendButton()->click();
  QTest::keyClick(dialog, Qt::Key_Escape);
  dialog->close();
  QVERIFY(alive && dialog->isVisible());
  QVERIFY(!dialog->methodBox()->isEnabled());
  QVERIFY(QTest::qWaitFor([&] { return !dialog->isSending(); }, 5000));
  QTest::keyClick(dialog, Qt::Key_Escape);
  // Once the answer is in, Escape works again. Hidden or already deleted both count as closed,
  // since the deletion may come a little later.
  QVERIFY(QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, 2000));
}

// Zero cents is also the result for a text that is no amount, so zero and unreadable input look
// the same to the caller, and the dialog accepts neither.
void AdminCustomerAccountsTest::amountIsReadExactly_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("cents");
  QTest::newRow("comma") << "12,5" << qint64(1250);
  QTest::newRow("point") << "12.50" << qint64(1250);
  QTest::newRow("blanks around") << " 7,25 " << qint64(725);
  // A tenth of a cent rounds down to 0, which makes the amount invalid.
  QTest::newRow("below a cent") << "0.001" << qint64(0);
  // Comma and point both stand for the decimal sign, so a text with both has no single reading. It
  // gives 0 instead of 1234.50 or 1.23.
  QTest::newRow("thousands separator") << "1,234.50" << qint64(0);
  // 1.005 is 100.5 cents and rounds up to 101. As a double the product lies just below 100.5 and
  // would round to 100, so the digits have to be read without floating point.
  QTest::newRow("half a cent rounds up exactly") << "1.005" << qint64(101);
  QTest::newRow("exponent") << "1e2" << qint64(0);
  // A value too large for 64 bits gives 0 and does not wrap around to some other amount.
  QTest::newRow("beyond 64 bits") << "99999999999999999999" << qint64(0);
  QTest::newRow("zero") << "0,00" << qint64(0);
  QTest::newRow("empty") << "" << qint64(0);
}

void AdminCustomerAccountsTest::amountIsReadExactly() {
  QFETCH(QString, text);
  QFETCH(qint64, cents);
  QCOMPARE(AdminBalanceDialog::amountCents(text), cents);
}

void AdminCustomerAccountsTest::balanceDialogFollowsItsInput() {
  Console console;
  // The record has no company, so the header under test shows "Company" in its place.
  auto *dialog = new AdminBalanceDialog(record(R"({"id": 1, "name": "Arben Krasniqi"})"), &console.root);
  dialog->show();
  QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("adminAccountHeader"))->text(),
           QStringLiteral("Arben Krasniqi • Company"));
  QCOMPARE(dialog->width(), AdminBalanceDialog::kWidth);
  QLineEdit *amount = dialog->findChild<QLineEdit *>(QStringLiteral("admin-balance-amount"));
  auto *reason = dialog->findChild<QPlainTextEdit *>(QStringLiteral("admin-balance-reason"));
  auto *next = dialog->findChild<QPushButton *>(QStringLiteral("admin-balance-continue"));
  QVERIFY(amount && reason && next);
  // The minus and the "e" are dropped as they are typed, which leaves "12,5". Neither a negative
  // amount nor an exponent can be entered by key.
  QTest::keyClicks(amount, QStringLiteral("-1e2,5"));  // only digits, points and commas go in
  QCOMPARE(amount->text(), QStringLiteral("12,5"));
  reason->setPlainText(QStringLiteral("Goodwill credit"));
  QVERIFY(next->isEnabled());
  amount->setText(QStringLiteral("0,00"));
  QVERIFY(!next->isEnabled());
  amount->setText(QStringLiteral("12,50"));
  // The length counts after trimming: "too short" has 9 characters, although the field holds 13.
  // The amount is valid again at this point, so the reason alone keeps the button disabled.
  reason->setPlainText(QStringLiteral("  too short  "));
  QVERIFY(!next->isEnabled());
  reason->setPlainText(QStringLiteral("  Campaign refund  "));
  next->click();
  // "12,50" gives 1250 cents, and the reason comes back without the blanks around it.
  QCOMPARE(dialog->result().amountCents, qint64(1250));
  QCOMPARE(dialog->result().reason, QStringLiteral("Campaign refund"));
  delete dialog;
}

void AdminCustomerAccountsTest::grantDialogStartsAndFollowsItsInput() {
  Console console;
  // The second plan has its id as text and no name. It is still usable: the id reads as 3 and the
  // entry is shown as "Plan".
  const QList<JsonObject> plans{record(R"({"id": 2, "name": "Business"})"), record(R"({"id": "3"})")};
  // The dialog is on the stack with the root widget as its parent, so the console must be declared
  // before it. The dialog is then destroyed first and leaves its parent, which would otherwise try
  // to delete it.
  AdminPlanGrantDialog dialog(record(R"({"id": 1, "name": "Elira Hoxha", "company":
                                {"company_name": "Balkan Cargo Logistics"}})"),
                              plans, &console.root);
  QCOMPARE(dialog.width(), AdminPlanGrantDialog::kWidth);
  QCOMPARE(dialog.planBox()->currentText(), QStringLiteral("Business"));
  QCOMPARE(dialog.planBox()->itemText(1), QStringLiteral("Plan"));
  QCOMPARE(dialog.planId(), qint64(2));
  // The period starts at 1 month, so on opening only the reason is missing.
  QCOMPARE(dialog.periodField()->text(), QStringLiteral("1"));
  QCOMPARE(dialog.unitBox()->currentData().toString(), QStringLiteral("month"));
  QVERIFY(!dialog.continueButton()->isEnabled());
  dialog.reasonField()->setPlainText(QStringLiteral("Pilot of ten"));  // ten and more after trimming
  QVERIFY(dialog.continueButton()->isEnabled());

  // Zero and an empty field both disable the button. The reason is valid throughout, so the period
  // is what decides.
  for (const QString &period : {QStringLiteral("0"), QString()}) {
    dialog.periodField()->setText(period);
    QVERIFY2(!dialog.continueButton()->isEnabled(), qPrintable(period));
  }
  dialog.periodField()->clear();
  QTest::keyClicks(dialog.periodField(), QStringLiteral("1x4"));
  QCOMPARE(dialog.periodField()->text(), QStringLiteral("14"));
  // Nine characters after trimming are one too few, and the ten set next are enough. The blanks
  // around them add nothing in either case.
  dialog.reasonField()->setPlainText(QStringLiteral("   123456789   "));
  QVERIFY(!dialog.continueButton()->isEnabled());
  dialog.reasonField()->setPlainText(QStringLiteral("   1234567890   "));
  QVERIFY(dialog.continueButton()->isEnabled());
  dialog.planBox()->setCurrentIndex(1);
  dialog.unitBox()->setCurrentIndex(dialog.unitBox()->findData(QStringLiteral("week")));
  // The result reflects the fields as they are now: the plan with the text id, the typed 14, the
  // unit's data value and the trimmed reason.
  const AdminPlanGrantResult result = dialog.result();
  QCOMPARE(result.planId, qint64(3));
  QCOMPARE(result.durationValue, qint64(14));
  QCOMPARE(result.durationUnit, QStringLiteral("week"));
  QCOMPARE(result.reason, QStringLiteral("1234567890"));
}

void AdminCustomerAccountsTest::grantDialogWaitsForANumericPlan() {
  Console console;
  // A plan whose id is no number stays in the box and can be selected, but its id reads as 0,
  // which keeps the button disabled. Choosing the second plan, with id 4, enables it without any
  // further input.
  const QList<JsonObject> plans{record(R"({"id": "basic", "name": "Odd"})"), record(R"({"id": 4, "name": "Basic"})")};
  AdminPlanGrantDialog dialog(record(R"({"id": 1})"), plans, &console.root);
  dialog.reasonField()->setPlainText(QStringLiteral("Granted after the outage"));
  QCOMPARE(dialog.planId(), qint64(0));
  QVERIFY(!dialog.continueButton()->isEnabled());
  dialog.planBox()->setCurrentIndex(1);
  QVERIFY(dialog.continueButton()->isEnabled());
}

void AdminCustomerAccountsTest::searchIsDebouncedAndOvertakenAnswersDropped() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  QCOMPARE(page->accounts().size(), 20);
  QVERIFY(page->list()->isVisible());
  console.server.clearLog();
  page->searchField()->setFocus();
  // Keystrokes closer together than the pause send one search. A wait between them would let a busy
  // machine stretch it past the pause, so they go back to back: without the pause each sends its own.
  QTest::keyClicks(page->searchField(), QStringLiteral("Kr"));
  QTest::keyClicks(page->searchField(), QStringLiteral("a"));
  QVERIFY(QTest::qWaitFor([&] { return !console.server.requestsTo("GET", kAccountsPath).isEmpty(); }, 3000));
  QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, 3000));
  // Longer than the pause of 150 ms, so a second search started by the same keystrokes would be in
  // the log by now.
  QTest::qWait(200);
  QList<StandinRequest> sent = console.server.requestsTo("GET", kAccountsPath);
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("search")), QStringLiteral("Kra"));
  QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("100"));
  QCOMPARE(page->accounts().size(), 1);

  console.server.clearLog();
  page->searchField()->clear();
  QVERIFY(QTest::qWaitFor([&] { return !console.server.requestsTo("GET", kAccountsPath).isEmpty(); }, 3000));
  // An emptied field leaves the parameter out of the request and does not send it empty.
  QVERIFY(!console.server.requestsTo("GET", kAccountsPath)[0].query.hasQueryItem(QStringLiteral("search")));
  QVERIFY(QTest::qWaitFor([&] { return !page->isLoading() && page->accounts().size() == 20; }, 3000));

  // A slow answer to the earlier text comes after the answer to the newer one.
  console.server.route("GET", kAccountsPath, [](const StandinRequest &request) {
    // Only the search for "slow" is held back, by half a second. Each answer holds one account,
    // named "Old" or "New", so the name tells which of the two the page took.
    const bool slow = request.query.queryItemValue(QStringLiteral("search")) == QLatin1String("slow");
    StandinResponse response = StandinResponse::json(QJsonObject{
        {"data",
         QJsonObject{{"data", QJsonArray{QJsonObject{{"id", slow ? 1 : 2}, {"name", slow ? "Old" : "New"}}}}}}});
    response.delayMs = slow ? 500 : 0;
    return response;
  });
  page->searchField()->setText(QStringLiteral("slow"));
  // load() is started directly, without waiting for the typing pause, and runDetached() does not
  // wait for its end. Both requests are therefore under way at once, the older one with the later
  // answer.
  runDetached(page->load(), QStringLiteral("load"));
  page->searchField()->setText(QStringLiteral("fast"));
  runDetached(page->load(), QStringLiteral("load"));
  QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, 3000));
  // By now the answer held back for 500 ms has arrived as well. The page must still show the
  // result of the newer search, so checking earlier would prove nothing.
  QTest::qWait(700);
  QCOMPARE(page->accounts().size(), 1);
  QCOMPARE(page->accounts()[0].value(QLatin1StringView("name")).toString(), QStringLiteral("New"));
}

void AdminCustomerAccountsTest::onlyTheReviewPlanLeavesActivateDisabled() {
  Console console;
  console.answer(QStringLiteral("/admin/plans"),
                 QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 5}, {"code", "review"}, {"name", "App review"}}}}});
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  QVERIFY(page->plans().isEmpty());
  // With no cards the loop below would pass without having checked anything.
  QVERIFY(!page->list()->cardModel()->cards().isEmpty());
  // The second button activates a plan and needs at least one plan to offer. The first one adds
  // balance and stays enabled, as it doesn't depend on the plans.
  for (const AdminCard &card : page->list()->cardModel()->cards()) {
    QCOMPARE(card.buttons.size(), 2);
    QVERIFY(card.buttons[0].enabled);
    QVERIFY(!card.buttons[1].enabled);
  }
  // The server's order is kept and only the review plan is left out, inactive plans included.
  console.server.clearLog();
  console.answer(QStringLiteral("/admin/plans"),
                 QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 9}, {"code", "b"}, {"is_active", false}},
                                                 QJsonObject{{"id", 5}, {"code", "review"}},
                                                 QJsonObject{{"id", 1}, {"code", "a"}}}}});
  // Awaits the load itself, so no polling is needed before the plans are read.
  awaitTask(page->load());
  QCOMPARE(page->plans().size(), 2);
  // The inactive plan 9 comes first because the server listed it first. Sorting by id would have
  // put 1 here.
  QCOMPARE(page->plans()[0].value(QLatin1StringView("id")).toInteger(), 9);
  QVERIFY(page->list()->cardModel()->cards()[0].buttons[1].enabled);
}

void AdminCustomerAccountsTest::failedLoadShowsItsTextOnTheRetryButton() {
  Console console;
  // Only the plans fail, yet the page needs both answers: one failure counts as a failed load and
  // supplies the error text.
  console.answer(QStringLiteral("/admin/plans"), QJsonObject{{"message", "Plans are unavailable."}}, 503);
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  QCOMPARE(page->error(), std::optional<QString>(QStringLiteral("Plans are unavailable.")));
  QVERIFY(page->retryButton()->isVisible());
  QCOMPARE(page->retryButton()->text(), QStringLiteral("Plans are unavailable."));
  QVERIFY(page->refreshButton()->isEnabled());
  console.answer(QStringLiteral("/admin/customer-accounts"), QJsonObject{{"data", QJsonObject{{"data", 3}}}});
  // The plans answer properly from here on, so the malformed account list is the only thing left
  // that can fail the retry.
  console.server.route("GET", QStringLiteral("/api/admin/plans"),
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{}}}));
  page->retryButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, 3000));
  QTest::qWait(50);
  QVERIFY(page->error().has_value());  // a list member that is no list fails the load too

  // An empty list is a valid answer, in contrast to the number above: the error goes away and the
  // label for no accounts appears.
  console.answer(QStringLiteral("/admin/customer-accounts"),
                 QJsonObject{{"data", QJsonObject{{"data", QJsonArray{}}}}});
  page->retryButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, 3000));
  QVERIFY(!page->error());
  QVERIFY(page->emptyLabel()->isVisible());
  QCOMPARE(page->emptyLabel()->text(), QStringLiteral("No customer accounts found."));
}

void AdminCustomerAccountsTest::cardReadsTheAccount_data() {
  QTest::addColumn<QByteArray>("account");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QStringList>("chips");
  // With nothing but an id every text falls back, and the balance still shows as 0.00.
  QTest::newRow("no plan access, nothing but an id")
      << QByteArray(R"({"id": 1})") << "User"
      << "Unknown company" << QStringList{"No active plan", "0.00 EUR available"};
  // Cents given as text are read as a number, so "1250" shows as 12.50. A credit of 0 gets no
  // chip, the provider is ignored when there is no plan, and the phone takes precedence over the
  // email.
  QTest::newRow("plan null, credit 0, available as text")
      << QByteArray(R"({"id": 1, "name": "Ana", "company": {"company_name": "Carpați"}, "phone": "+40722",
           "email": "ana@x.example", "plan_access": {"plan": null, "billing_provider": "stripe"},
           "advertising_balance": {"available_cents": "1250", "admin_credit_cents": 0}})")
      << "Ana"
      << "Carpați • +40722" << QStringList{"No active plan", "12.50 EUR available"};
  // An empty plan object counts as no plan, just like null. With no phone member the email serves
  // as the contact.
  QTest::newRow("empty plan object, email without phone")
      << QByteArray(R"({"id": 1, "name": "Marta", "email": "m@x.example", "plan_access": {"plan": {}}})") << "Marta"
      << "Unknown company • m@x.example" << QStringList{"No active plan", "0.00 EUR available"};
  // A phone that is present but empty still keeps the email out, and being empty it adds nothing,
  // so the company stands alone on the line.
  QTest::newRow("an empty phone still stands for the contact")
      << QByteArray(R"({"id": 1, "name": "Ilir", "phone": "", "email": "i@x.example",
           "company": {"company_name": "Shala"}})")
      << "Ilir"
      << "Shala" << QStringList{"No active plan", "0.00 EUR available"};
  // All four chips, in their fixed order: the plan with its provider, the end of the period, the
  // available balance and the admin credit. 520000 cents show as 5200.00.
  QTest::newRow("plan, period and credit")
      << QByteArray(R"({"id": 1, "name": "Elira", "plan_access": {"plan": {"name": "Business"},
           "billing_provider": "app_store", "current_period_ends_at": "2026-12-24"},
           "advertising_balance": {"available_cents": 520000, "admin_credit_cents": 150000}})")
      << "Elira"
      << "Unknown company"
      << QStringList{"Business • App store", "Until 24 Dec 2026", "5200.00 EUR available", "1500.00 EUR admin credit"};
  // A plan without a provider is labelled "Unknown", and an empty end date gives no "Until" chip.
  QTest::newRow("plan without provider")
      << QByteArray(R"({"id": 1, "name": "Goran", "plan_access": {"plan": {"name": "Starter"},
           "current_period_ends_at": ""}})")
      << "Goran"
      << "Unknown company" << QStringList{"Starter • Unknown", "0.00 EUR available"};
}

void AdminCustomerAccountsTest::cardReadsTheAccount() {
  QFETCH(QByteArray, account);
  QFETCH(QString, title);
  QFETCH(QString, line);
  QFETCH(QStringList, chips);
  const AdminCard card = adminCustomerAccountCard(record(account), QStringLiteral("1"), true);
  QCOMPARE(card.title, title);
  // The company and the contact share a single line, so the list must have exactly one entry.
  QCOMPARE(card.subtitles, QStringList{line});
  QCOMPARE(chipTexts(card), chips);
}

void AdminCustomerAccountsTest::grantGoesOutWithTheSmsVerification() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  const JsonObject account = page->accounts().at(0);
  QCOMPARE(account.value(QLatin1StringView("id")).toInteger(), 1);
  console.server.clearLog();
  // Installed before the code can reach the application, so the check at the end covers everything
  // logged from the first button to the reload.
  LogCapture log;
  Q_EMIT page->list()->buttonClicked(QStringLiteral("1"), AdminCustomerAccountsPage::kPlanButton);
  console.continueGrant();
  AdminStepUpDialog *stepUp = console.openStepUp();
  QVERIFY(stepUp);
  QCOMPARE(stepUp->objectName(), QStringLiteral("admin-step-up-dialog"));
  QCOMPARE(stepUp->method(), QStringLiteral("totp"));  // the sample administrator has two-step on
  chooseMethod(stepUp, QStringLiteral("sms"));
  stepUp->sendButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return stepUp->verifyButton()->isEnabled(); }, 5000));
  // Copied before the click, because the dialog and its field may be gone once the code is
  // accepted.
  const QString code = stepUp->codeField()->text();
  stepUp->verifyButton()->click();
  QVERIFY(console.waitForMessage(page, QStringLiteral("Plan access activated securely.")));

  const QList<StandinRequest> posts = console.to("POST", QStringLiteral("/admin/users/1/plan-grants"));
  QCOMPARE(posts.size(), 1);
  // The fields of the grant come first, then those of the verification. The challenge id is there
  // because an SMS was used.
  QCOMPARE(keysOf(posts[0].body), (QStringList{"plan_id", "duration_value", "duration_unit", "reason",
                                               "verification_method", "verification_code", "otp_challenge_id"}));
  const QJsonObject body = posts[0].json();
  QCOMPARE(body.value("plan_id").toInteger(), 1);  // the first plan of the catalogue
  QCOMPARE(body.value("duration_value").toInteger(), 1);
  QCOMPARE(body.value("duration_unit").toString(), QStringLiteral("month"));
  QCOMPARE(body.value("reason").toString(), QStringLiteral("Enterprise trial agreed with sales"));
  QCOMPARE(body.value("verification_method").toString(), QStringLiteral("sms"));
  QCOMPARE(body.value("verification_code").toString(), code);
  // Reloaded after the change: the grant shows on the card.
  QCOMPARE(console.to("GET", QStringLiteral("/admin/customer-accounts")).size(), 1);
  QVERIFY(chipTexts(page->list()->cardModel()->cards().at(0)).contains(QStringLiteral("Starter • Admin grant")));
  // The verification code must not show up in any logged line, whatever wrote it.
  for (const QString &line : LogCapture::lines()) QVERIFY2(!line.contains(code), qPrintable(line));
}

void AdminCustomerAccountsTest::creditGoesOutWithTheAuthenticatorCode() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  console.server.clearLog();
  Q_EMIT page->list()->buttonClicked(QStringLiteral("11"), AdminCustomerAccountsPage::kBalanceButton);
  auto *credit = openDialog<AdminBalanceDialog>(&console.root);
  QVERIFY(credit);
  // The same half cent as in the table of amounts, now carried through the dialog, the request
  // with 101 cents and the card with 1.01 EUR.
  QTest::keyClicks(credit->amountField(), QStringLiteral("1.005"));
  credit->reasonField()->setPlainText(QStringLiteral("Compensation for the outage"));
  credit->continueButton()->click();
  AdminStepUpDialog *stepUp = console.openStepUp();
  QVERIFY(stepUp);
  Console::verifyWith(stepUp, QString::fromLatin1(sample::kAdminAuthenticatorCode));
  QVERIFY(console.waitForMessage(page, QStringLiteral("Advertising balance added securely.")));
  const QList<StandinRequest> posts = console.to("POST", QStringLiteral("/admin/users/11/advertising-balance"));
  QCOMPARE(posts.size(), 1);
  // The whole body is compared, which also shows that there is no challenge id: none was
  // requested, as the authenticator is the selected method.
  QCOMPARE(posts[0].body, QByteArray(R"({"amount_cents":101,"reason":"Compensation for the outage",)"
                                     R"("verification_method":"totp","verification_code":"000000"})"));
  QVERIFY(console.server.requestsTo("POST", kSmsPath).isEmpty());
  QVERIFY(chipTexts(page->list()->cardModel()->cards().at(1)).contains(QStringLiteral("1.01 EUR admin credit")));
}

void AdminCustomerAccountsTest::cancelledStepUpSendsNothing() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  AdminStepUpDialog *stepUp = console.startGrant(page);
  QVERIFY(stepUp);
  QPointer<AdminStepUpDialog> alive(stepUp);
  stepUp->cancelButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return !alive; }, 2000));
  QTest::qWait(100);
  // startGrant() emptied the log before the first dialog, so neither a change nor a reload of the
  // list has been sent since.
  QVERIFY(console.server.requests().isEmpty());
  QCOMPARE(shownMessage(page), QString());
}

void AdminCustomerAccountsTest::refusedChangeReloadsTheList() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  AdminStepUpDialog *stepUp = console.startGrant(page);
  QVERIFY(stepUp);
  Console::verifyWith(stepUp, QStringLiteral("111111"));
  QVERIFY(console.waitForMessage(page, QStringLiteral("The verification code is invalid.")));
  // A single POST: the refused change is not tried again by itself.
  QCOMPARE(console.to("POST", QStringLiteral("/admin/users/1/plan-grants")).size(), 1);
  // The list shows what the server holds: a refused change may still have been carried out.
  QTRY_COMPARE(console.to("GET", QStringLiteral("/admin/customer-accounts")).size(), 1);
  QTRY_VERIFY(page->changes()->isIdle());
}

void AdminCustomerAccountsTest::identifierIsOnePathSegment() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  // An id made of slashes and dots. Put into the address unescaped it would lead to a different
  // route.
  console.answer(
      QStringLiteral("/admin/customer-accounts"),
      QJsonObject{{"data", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "1/../../plans"}, {"name", "Odd"}}}}}}});
  page->refreshButton()->click();
  QTRY_VERIFY(!page->isLoading());
  console.server.clearLog();
  Q_EMIT page->list()->buttonClicked(QStringLiteral("1/../../plans"), AdminCustomerAccountsPage::kBalanceButton);
  auto *credit = openDialog<AdminBalanceDialog>(&console.root);
  QVERIFY(credit);
  credit->amountField()->setText(QStringLiteral("5"));
  credit->reasonField()->setPlainText(QStringLiteral("Checking the path of an odd id"));
  credit->continueButton()->click();
  AdminStepUpDialog *stepUp = console.openStepUp();
  QVERIFY(stepUp);
  Console::verifyWith(stepUp, QStringLiteral("000000"));
  QVERIFY(console.waitForMessage(page, QStringLiteral("User not found.")));
  // The POSTs are collected whatever their path, since the path is the thing in question. A
  // request that had gone astray would be counted here too.
  QList<StandinRequest> posts;
  for (const StandinRequest &request : console.server.requests())
    if (request.method == "POST") posts.append(request);
  QCOMPARE(posts.size(), 1);
  // The slashes are escaped as %2F, so the id remains one segment between "users" and
  // "advertising-balance". The encoded form is compared, as a decoded path would no longer show
  // the difference.
  QCOMPARE(posts[0].encodedPath, QStringLiteral("/api/admin/users/1%2F..%2F..%2Fplans/advertising-balance"));
}

void AdminCustomerAccountsTest::anAccountTakesOneChangeAtATimeAndOneWithoutIdNone() {
  Console console;
  console.answer(QStringLiteral("/admin/customer-accounts"),
                 QJsonObject{{"data", QJsonObject{{"data", QJsonArray{
                                                               QJsonObject{{"id", 1}, {"name", "Arben"}},
                                                               QJsonObject{{"name", "No address"}},
                                                           }}}}});
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  // Reads the model afresh on each call, because the cards change as soon as an account's change
  // begins or ends.
  const auto buttons = [page](int row) { return page->list()->cardModel()->cards().at(row).buttons; };
  QCOMPARE(buttons(0).size(), 2);
  QVERIFY(buttons(0)[0].enabled && buttons(0)[1].enabled);
  QVERIFY(buttons(1).isEmpty());  // nothing to address a change to
  console.server.clearLog();
  Q_EMIT page->list()->buttonClicked(QStringLiteral("1"), AdminCustomerAccountsPage::kBalanceButton);
  auto *credit = openDialog<AdminBalanceDialog>(&console.root);
  QVERIFY(credit);
  // While the credit is asked for, the account offers no grant beside it.
  QVERIFY(!buttons(0)[0].enabled && !buttons(0)[1].enabled);
  // These signals arrive although the first card's buttons are disabled and the second card has
  // none. The page itself has to refuse them and can't rely on the look of the buttons.
  Q_EMIT page->list()->buttonClicked(QStringLiteral("1"), AdminCustomerAccountsPage::kPlanButton);
  Q_EMIT page->list()->buttonClicked(page->list()->cardModel()->cards().at(1).key,
                                     AdminCustomerAccountsPage::kBalanceButton);
  QTest::qWait(100);
  QVERIFY(!shownDialog<AdminPlanGrantDialog>(&console.root));
  // findChildren() also returns hidden dialogs, so a count of one shows that no second one was
  // even created.
  QCOMPARE(console.root.findChildren<AdminBalanceDialog *>().size(), 1);
  credit->cancelButton()->click();
  // Cancelling ends the change, and only then does the account offer both actions again.
  QTRY_VERIFY(buttons(0)[0].enabled && buttons(0)[1].enabled);
  QVERIFY(console.server.requests().isEmpty());
}

// The page with the sample accounts and its three dialogs, for the screenshot switches.
void AdminCustomerAccountsTest::looksFinished() {
  Console console;
  AdminCustomerAccountsPage *page = console.accounts();
  QVERIFY(page);
  QVERIFY(page->list()->isVisible());
  // The pictures are not compared with anything. What can fail here is a dialog that doesn't open
  // or a button that stays disabled.
  console.screenshot(console.screen, QStringLiteral("credits-page"));

  Q_EMIT page->list()->buttonClicked(QStringLiteral("1"), AdminCustomerAccountsPage::kPlanButton);
  auto *grant = openDialog<AdminPlanGrantDialog>(&console.root);
  QVERIFY(grant);
  grant->reasonField()->setPlainText(QStringLiteral("Enterprise trial agreed with sales"));
  console.screenshot(grant, QStringLiteral("credits-grant-dialog"));
  grant->continueButton()->click();
  AdminStepUpDialog *stepUp = console.openStepUp();
  QVERIFY(stepUp);
  console.screenshot(stepUp, QStringLiteral("credits-step-up-totp"));
  chooseMethod(stepUp, QStringLiteral("sms"));
  stepUp->sendButton()->click();
  // Waits for the filled-in code, so the picture shows the step-up with the sent line and not in
  // the middle of sending.
  QVERIFY(QTest::qWaitFor([&] { return stepUp->verifyButton()->isEnabled(); }, 5000));
  console.screenshot(stepUp, QStringLiteral("credits-step-up-sms"));
  stepUp->cancelButton()->click();

  // The account's actions come back once the cancelled grant has ended.
  QTRY_VERIFY(page->list()->cardModel()->cards().first().buttons.first().enabled);
  Q_EMIT page->list()->buttonClicked(QStringLiteral("1"), AdminCustomerAccountsPage::kBalanceButton);
  auto *credit = openDialog<AdminBalanceDialog>(&console.root);
  QVERIFY(credit);
  QTest::keyClicks(credit->amountField(), QStringLiteral("250,00"));
  console.screenshot(credit, QStringLiteral("credits-balance-dialog"));
  credit->cancelButton()->click();
}

// The macro only defines main(), and the class declares its slots further up, so the two
// definitions after it are still part of the test.
QTEST_MAIN(AdminCustomerAccountsTest)
void AdminCustomerAccountsTest::typingLandsInTheFieldThatAsks_data() {
  QTest::addColumn<QString>("dialog");
  QTest::newRow("a user action's reason") << "reason";
  QTest::newRow("the step-up's code after the SMS") << "sms code";
}

void AdminCustomerAccountsTest::typingLandsInTheFieldThatAsks() {
  QFETCH(QString, dialog);
  Console console;
  // Focus is only handed out meaningfully among widgets that are shown, so the parent of both
  // dialogs is made visible first.
  console.root.show();
  QWidget *expected = nullptr;
  QDialog *shown = nullptr;
  if (dialog == "reason") {
    // The coroutine outlives this block, so the parent is a parameter, which is copied into its
    // frame. A captured value would live in the lambda and be gone with it. The wrapper also drops
    // the optional text, which this test doesn't need.
    const auto ask = [](QWidget *parent) -> QCoro::Task<> {
      QCoro::Task<std::optional<QString>> asking = askAdminReason(parent, "Log out all devices", "Elira Hoxha");
      co_await std::move(asking);
    };
    runDetached(ask(&console.root), "ask a reason");
    auto *form = openDialog<AdminFormDialog>(&console.root);
    QVERIFY(form);
    shown = form;
    expected = form->findChild<QPlainTextEdit *>();
  } else {
    console.answerSms(QJsonObject{{"challenge_id", "c-7"}});
    AdminStepUpDialog *stepUp = console.stepUp(false);
    QVERIFY(!stepUp->codeField()->isEnabled());
    // A graphics effect is switched on while the field is disabled and must be off again once the
    // challenge has opened it.
    QVERIFY(stepUp->codeField()->graphicsEffect() && stepUp->codeField()->graphicsEffect()->isEnabled());
    stepUp->sendButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return stepUp->challengeId().has_value(); }, 5000));
    QVERIFY(!stepUp->codeField()->graphicsEffect()->isEnabled());
    shown = stepUp;
    expected = stepUp->codeField();
  }
  QVERIFY(expected);
  // focusWidget() names the widget that has the focus in this window or would get it on
  // activation, so the check doesn't depend on the window being active on the machine.
  QCOMPARE(shown->focusWidget(), expected);
  // Closes either dialog without a result, which for the first row also lets the waiting coroutine
  // come to its end.
  shown->reject();
}

#include "admin_customer_accounts_test.moc"
