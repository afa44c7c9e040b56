// test-label: security
// The account pane against the stand-in: its rows, the password change, the signed-in devices
// and the two-step verification set-up, codes, management and prompt.
#include "features/settings/account_settings.h"
#include "backend/sample_state.h"
#include "features/settings/account_dialogs.h"
#include "features/settings/profile_summary.h"
#include "features/settings/two_factor_client.h"
#include "features/settings/two_factor_dialogs.h"
#include "settings_fixture.h"
#include "shared/qr_code_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace settings_fixture;

namespace {

// The settings fixture opened at the Account section. The dialog helpers search from `root`, so
// they find dialogs at any depth below it, whether the pane or another dialog opened them.
struct AccountPane : Fixture {
  AccountSettings *open() {
    Fixture::open()->sectionTile(SettingsSection::Account)->click();
    return pane<AccountSettings>();
  }
  template <typename T>
  T *dialog() {
    return waitForDialog<T>(&root);
  }
  // Waits until no dialog of type T is shown.
  template <typename T>
  bool gone() {
    // A closed dialog may live on for a while before it is deleted, so a hidden one counts as
    // gone. The search is repeated on each try, because dialogs can appear or be deleted between
    // two tries.
    return QTest::qWaitFor([&] {
      for (T *d : root.findChildren<T *>())
        if (d->isVisible()) return false;
      return true;
    });
  }
  // Gives an empty object when nothing was sent, so a comparison with the expected body fails
  // cleanly instead of reading the last item of an empty list.
  QJsonObject lastBody(const QString &path) const {
    const QList<StandinRequest> sent = to("POST", path);
    return sent.isEmpty() ? QJsonObject() : sent.last().json();
  }
  // Serves `path` with `response` from now on.
  void serve(const QByteArray &method, const QString &path, StandinResponse response) {
    // Adds the "/api" prefix, so tests write "/sessions/{id}" for the route "/api/sessions/{id}".
    // Serving a path again replaces its answer, which is how a test changes the server's mind
    // halfway.
    chats.server.route(method, QStringLiteral("/api") + path, std::move(response));
  }
};

// Status 422 with a message, the text the tests then expect to see in a message bar.
StandinResponse refusal(const QString &text) { return StandinResponse::json(QJsonObject{{"message", text}}, 422); }

// Reads the codes from the label's accessible name, one per line. An empty name still splits into
// one empty string, so a missing list never shows up here as size 0.
QStringList codesShown(RecoveryCodesDialog *dialog) { return dialog->codesLabel()->accessibleName().split('\n'); }

}  // namespace

// Qt Test runs the private slots in the order declared, and a slot named with _data first fills
// the table for its namesake. Each test that needs the pane builds its own fixture, so server
// routes and logs do not carry over. The clipboard is shared by the whole application.
class AccountSettingsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void codePayload_data();
  void codePayload();
  void rowsShowTheSignedInUser();
  void passwordChange_data();
  void passwordChange();
  void devicesDialogFollowsTheReloadedList();
  void setUpVerifyCodesAndDisableAgainstTheStandIn();
  void setUpEdgeCases_data();
  void setUpEdgeCases();
  void verifyDismissedMidRequestStillRefreshesAndShowsTheCodes();
  void devicesOpenOnceAndMessagesLeaveTheButtonsFree();
  void newCodesAndDisable_data();
  void newCodesAndDisable();
  void drawnSetupCodeDecodesToTheLink();
  void screenshots();
};

// The rule under test: after trimming, exactly six digits 0 to 9 go out as "code", and everything
// else goes out as "recovery_code".
void AccountSettingsTest::codePayload_data() {
  QTest::addColumn<QString>("entered");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::newRow("six digits in blanks") << " 123456 "
                                        << "code"
                                        << "123456";
  QTest::newRow("five digits") << "12345"
                               << "recovery_code"
                               << "12345";
  QTest::newRow("seven digits") << "1234567"
                                << "recovery_code"
                                << "1234567";
  QTest::newRow("a letter") << "12a456"
                            << "recovery_code"
                            << "12a456";
  // The outer blank and the tab are cut but the inner blank stays. That leaves seven characters,
  // so this is not a six-digit code.
  QTest::newRow("inner blank") << " 123 456\t"
                               << "recovery_code"
                               << "123 456";
  // Six characters that Unicode also classes as digits. A check with QChar::isDigit would take
  // them for a code, so the test for digits has to be limited to ASCII.
  QTest::newRow("other script's digits") << "١٢٣٤٥٦"
                                         << "recovery_code"
                                         << "١٢٣٤٥٦";
  QTest::newRow("recovery code") << "  ABCDE-12345 "
                                 << "recovery_code"
                                 << "ABCDE-12345";
}

void AccountSettingsTest::codePayload() {
  QFETCH(QString, entered);
  QFETCH(QString, key);
  QFETCH(QString, value);
  // Compares the whole object, so a payload carrying both keys would fail as well.
  QCOMPARE(two_factor::codePayload(entered), (QJsonObject{{key, value}}));
}

// Follows one open pane through three states: the sample user as loaded, a changed profile, and
// logged out.
void AccountSettingsTest::rowsShowTheSignedInUser() {
  AccountPane f;
  AccountSettings *pane = f.open();
  QVERIFY(pane);
  QCOMPARE(pane->title(), QStringLiteral("Account"));
  QCOMPARE(pane->phoneText(), QStringLiteral("+38344123456"));
  QCOMPARE(pane->companyText(), f.chats.state->session().user()->company.companyName);
  QCOMPARE(pane->twoFactorEntry()->subtitle(), QStringLiteral("Set up an authenticator app code"));
  // Without a phone "-"; a company without a name shows the record's default; a refresh that
  // turns two-step verification on changes the entry at once.
  QJsonObject company = sample::profile().value("company").toObject();
  company.remove("company_name");
  // The comparisons below do not wait, so the rows must already be updated when this call returns.
  f.serveProfile({{"phone", QJsonValue::Null}, {"company", company}, {"two_factor_enabled", true}});
  QCOMPARE(pane->phoneText(), QStringLiteral("-"));
  QCOMPARE(pane->companyText(), QStringLiteral("Unknown company"));
  QCOMPARE(pane->twoFactorEntry()->subtitle(), QStringLiteral("Enabled - recovery and disable options"));
  // With two-step verification on, the same entry leads to management. Starting the set-up instead
  // would have sent an enable request, which the count of 0 rules out.
  pane->twoFactorEntry()->click();
  QVERIFY(f.dialog<TwoFactorManagementDialog>());
  QCOMPARE(f.to("POST", "/auth/2fa/enable").size(), 0);
  f.root.findChild<TwoFactorManagementDialog *>()->reject();
  // Log out goes at once.
  pane->logOutButton()->click();
  // The user is cleared without any dialog being answered in between, but possibly only after the
  // event loop has run, hence the wait.
  QTRY_VERIFY(!f.chats.state->session().user());
}

// `requests` is the number of PUTs expected. 0 means the pane itself turns the entry down before
// anything reaches the server.
void AccountSettingsTest::passwordChange_data() {
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("next");
  QTest::addColumn<QString>("confirmation");
  QTest::addColumn<int>("requests");
  QTest::addColumn<QString>("message");
  // The two entries differ only in the last blank, so they match only if somebody trims them.
  // Passwords are compared exactly as typed.
  QTest::newRow("confirmation with a trailing blank") << "vemtor-demo"
                                                      << "new-secret-1"
                                                      << "new-secret-1 " << 0 << "The new passwords do not match.";
  // Blanks at both ends are part of the password and must arrive at the server unchanged.
  QTest::newRow("accepted") << "vemtor-demo"
                            << " new secret "
                            << " new secret " << 1 << "Password updated.";
  QTest::newRow("wrong current password") << "not-it"
                                          << "new-secret-1"
                                          << "new-secret-1" << 1 << "The current password is incorrect.";
}

// In all three rows the dialog closes and the outcome appears in the settings window's message
// bar, for a refusal as much as for success.
void AccountSettingsTest::passwordChange() {
  QFETCH(QString, current);
  QFETCH(QString, next);
  QFETCH(QString, confirmation);
  QFETCH(int, requests);
  QFETCH(QString, message);
  AccountPane f;
  AccountSettings *pane = f.open();
  pane->passwordEntry()->click();
  PasswordDialog *dialog = f.dialog<PasswordDialog>();
  QVERIFY(dialog);
  for (QLineEdit *field : {dialog->currentField(), dialog->newField(), dialog->confirmField()})
    QCOMPARE(field->echoMode(), QLineEdit::Password);
  dialog->currentField()->setText(current);
  dialog->newField()->setText(next);
  dialog->confirmField()->setText(confirmation);
  dialog->updateButton()->click();
  // Waiting for the message first means that the request, if there is one, has been answered
  // before the log is counted.
  QTRY_COMPARE(f.messageBar(), message);
  QVERIFY(f.gone<PasswordDialog>());
  const QList<StandinRequest> sent = f.to("PUT", "/account/password");
  QCOMPARE(sent.size(), requests);
  // Where a request is sent the confirmation equals the new password, so `next` is expected under
  // both keys.
  if (requests)
    QCOMPARE(sent.first().json(),
             (QJsonObject{{"current_password", current}, {"password", next}, {"password_confirmation", next}}));
}

void AccountSettingsTest::devicesDialogFollowsTheReloadedList() {
  AccountPane f;
  AccountSettings *pane = f.open();
  pane->devicesEntry()->click();
  SessionsDialog *dialog = f.dialog<SessionsDialog>();
  QVERIFY(dialog);
  QCOMPARE(f.to("GET", "/sessions").size(), 1);  // loaded before the dialog opened
  QCOMPARE(dialog->rows().size(), 3);
  // A copy, so the three ids stay at hand after the state's own list has been replaced by shorter
  // ones.
  const QList<DeviceSession> sessions = f.chats.state->account().sessions();
  QVERIFY(sessions[0].isCurrent);
  // The current device has no button of its own, so the lookup gives null for it.
  QVERIFY(!dialog->revokeButton(sessions[0].id));
  QVERIFY(dialog->revokeButton(sessions[1].id));

  // A refused log-out leaves the list as it was and says why.
  f.serve("DELETE", "/sessions/{id}", refusal(QStringLiteral("This session cannot be ended.")));
  dialog->revokeButton(sessions[1].id)->click();
  // The expression is evaluated again on each try, also before the bar exists, so it has to cope
  // with null.
  QTRY_COMPARE(MessageBar::current(dialog) ? MessageBar::current(dialog)->text() : QString(),
               QStringLiteral("This session cannot be ended."));
  QCOMPARE(dialog->rows().size(), 3);
  // The refusal loads the list again (the server may have ended the session after all); the
  // row's button is free once that answer is in, however long it takes.
  QTRY_COMPARE(f.to("GET", "/sessions").size(), 2);
  // The button is looked up anew each time, since the reload may build the rows again and leave an
  // earlier pointer dangling.
  QTRY_VERIFY(dialog->revokeButton(sessions[1].id) && dialog->revokeButton(sessions[1].id)->isEnabled());
  QCOMPARE(dialog->rows().size(), 3);

  // Ending another session shows the reloaded list in the open dialog.
  f.serve("DELETE", "/sessions/{id}", StandinResponse::json(QJsonObject{{"message", "Ended."}}));
  // Has to be in place before the click, because the reload after the log-out reads it. The third
  // session comes without "is_current" and is therefore treated as another device, which is why it
  // has a button below.
  f.serve(
      "GET", "/sessions",
      StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", sessions[0].id}, {"is_current", true}},
                                                            QJsonObject{{"id", sessions[2].id}}}}}));
  dialog->revokeButton(sessions[1].id)->click();
  QTRY_COMPARE(dialog->rows().size(), 2);
  // One request from the refused attempt and one from this one.
  QCOMPARE(f.to("DELETE", "/sessions/" + sessions[1].id).size(), 2);
  QVERIFY(dialog->revokeButton(sessions[2].id));
  // "Log out other devices" keeps the current one.
  f.chats.server.clearLog();
  f.serve("GET", "/sessions",
          StandinResponse::json(
              QJsonObject{{"data", QJsonArray{QJsonObject{{"id", sessions[0].id}, {"is_current", true}}}}}));
  dialog->revokeOthersButton()->click();
  QTRY_COMPARE(dialog->rows().size(), 1);
  // A single request covers all other devices, rather than one for each row.
  QCOMPARE(f.to("DELETE", "/sessions/others").size(), 1);
  QVERIFY(dialog->isVisible());
}

void AccountSettingsTest::setUpVerifyCodesAndDisableAgainstTheStandIn() {
  AccountPane f;
  AccountSettings *pane = f.open();
  pane->twoFactorEntry()->click();
  TwoFactorSetupDialog *setup = f.dialog<TwoFactorSetupDialog>();
  QVERIFY(setup);
  QVERIFY(setup->qrCode());
  const QString link = *setup->qrCode()->payload();
  // The key printed for typing in must be the one inside the link, or scanning and typing would
  // set up different codes.
  QVERIFY2(link.startsWith("otpauth://totp/") && link.contains("secret=" + setup->secretLabel()->text()),
           qPrintable(link));
  setup->copyLinkButton()->click();
  QCOMPARE(QGuiApplication::clipboard()->text(), link);

  // A refused code keeps the dialog and the code as typed.
  setup->codeField()->setText(QStringLiteral("12345"));
  setup->verifyButton()->click();
  // Checked right after the click, before the event loop has run, so the answer cannot have
  // arrived yet.
  QVERIFY(setup->verifying());
  QVERIFY(!setup->verifyButton()->isEnabled());
  QTRY_VERIFY(!setup->verifying());
  QCOMPARE(MessageBar::current(setup)->text(), QStringLiteral("The authenticator code is invalid."));
  QVERIFY(setup->isVisible());
  QCOMPARE(setup->codeField()->text(), QStringLiteral("12345"));
  QCOMPARE(setup->verifyButton()->text(), QStringLiteral("Verify"));

  // The blanks are there to be trimmed: the request below carries "000000".
  setup->codeField()->setText(QStringLiteral(" 000000 "));
  setup->verifyButton()->click();
  RecoveryCodesDialog *codes = f.dialog<RecoveryCodesDialog>();
  QVERIFY(codes);
  QCOMPARE(f.lastBody("/auth/2fa/verify"), (QJsonObject{{"code", "000000"}}));
  const QStringList shown = codesShown(codes);
  QCOMPARE(shown.size(), 8);
  codes->copyButton()->click();
  // The clipboard gets one code per line, in the order shown.
  QCOMPARE(QGuiApplication::clipboard()->text(), shown.join('\n'));
  QVERIFY(codes->isVisible());
  // No wait here: the profile must already have been refreshed by the time the codes are on
  // screen.
  QCOMPARE(pane->twoFactorEntry()->subtitle(), QStringLiteral("Enabled - recovery and disable options"));
  codes->accept();
  QVERIFY(f.gone<RecoveryCodesDialog>());

  // New codes with one of the recovery codes, then disable with the fixed code.
  pane->twoFactorEntry()->click();
  auto *management = f.dialog<TwoFactorManagementDialog>();
  QVERIFY(management);
  management->entry(TwoFactorManagementDialog::Choice::NewRecoveryCodes)->click();
  SecurityCodePrompt *prompt = f.dialog<SecurityCodePrompt>();
  QVERIFY(prompt);
  // The management dialog closes once a choice is made, so the prompt replaces it rather than
  // lying on top.
  QVERIFY(f.gone<TwoFactorManagementDialog>());
  QCOMPARE(prompt->windowTitle(), QStringLiteral("Show new recovery codes"));
  // Not six digits, so after trimming it is sent as "recovery_code". Typing and pressing Return
  // also covers submitting from the keyboard.
  prompt->field()->setText(" " + shown.first() + " ");
  QTest::keyClick(prompt->field(), Qt::Key_Return);
  codes = f.dialog<RecoveryCodesDialog>();
  QVERIFY(codes);
  QCOMPARE(f.lastBody("/auth/2fa/recovery-codes"), (QJsonObject{{"recovery_code", shown.first()}}));
  // The old list must not come back, since asking for new codes replaces it.
  QVERIFY(codesShown(codes) != shown);
  codes->accept();
  QVERIFY(f.gone<RecoveryCodesDialog>());

  pane->twoFactorEntry()->click();
  f.dialog<TwoFactorManagementDialog>()->entry(TwoFactorManagementDialog::Choice::Disable)->click();
  prompt = f.dialog<SecurityCodePrompt>();
  QVERIFY(prompt);
  prompt->field()->setText(QStringLiteral("000000"));
  prompt->accept();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Two-step verification disabled."));
  // Waits separately from the message, because the refreshed profile may arrive after it.
  QTRY_COMPARE(pane->twoFactorEntry()->subtitle(), QStringLiteral("Set up an authenticator app code"));
}

// Each row changes one of the server's three answers: enable without a link, verify without codes,
// or a profile refresh that fails.
void AccountSettingsTest::setUpEdgeCases_data() {
  QTest::addColumn<QJsonObject>("enableAnswer");
  QTest::addColumn<QJsonObject>("verifyAnswer");
  QTest::addColumn<bool>("refreshFails");
  QTest::addColumn<QStringList>("codesShown");  // empty: no codes dialog
  const QJsonObject withLink{{"secret", "JBFHX9CSUMMI2IFV"},
                             {"otpauth_url", "otpauth://totp/Vemtor?secret=JBFHX9CSUMMI2IFV"}};
  // The second code is a JSON number on purpose. It has to show up as the text "2222" instead of
  // being dropped.
  const QJsonObject codes{{"recovery_codes", QJsonArray{"AAAA-1111", 2222}}};
  QTest::newRow("no setup link") << QJsonObject{{"secret", "JBFHX9CSUMMI2IFV"}} << codes << false
                                 << QStringList{"AAAA-1111", "2222"};
  QTest::newRow("verify without codes") << withLink << QJsonObject{} << false << QStringList{};
  QTest::newRow("refresh fails after verify") << withLink << codes << true << QStringList{"AAAA-1111", "2222"};
}

void AccountSettingsTest::setUpEdgeCases() {
  QFETCH(QJsonObject, enableAnswer);
  QFETCH(QJsonObject, verifyAnswer);
  QFETCH(bool, refreshFails);
  // This variable hides the helper of the same name, which is why the comparison at the end calls
  // ::codesShown.
  QFETCH(QStringList, codesShown);
  AccountPane f;
  AccountSettings *pane = f.open();
  f.serve("POST", "/auth/2fa/enable", StandinResponse::json(enableAnswer));
  f.serve("POST", "/auth/2fa/verify", StandinResponse::json(verifyAnswer));
  // Replaced only after the pane is open, so the first load of the profile succeeds and just the
  // refresh after verifying fails.
  if (refreshFails) f.serve("GET", "/me", StandinResponse::json(QJsonObject{{"message", "Server error"}}, 500));
  pane->twoFactorEntry()->click();
  TwoFactorSetupDialog *setup = f.dialog<TwoFactorSetupDialog>();
  QVERIFY(setup);
  // A QR code appears exactly when the answer carried a link, while the secret is shown either
  // way.
  QCOMPARE(setup->qrCode() != nullptr, enableAnswer.contains("otpauth_url"));
  QCOMPARE(setup->secretLabel()->text(), QStringLiteral("JBFHX9CSUMMI2IFV"));
  // Known text makes a copy of nothing visible: in the row without a link the clipboard must end
  // up empty and not still hold "before".
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  setup->copyLinkButton()->click();
  QCOMPARE(QGuiApplication::clipboard()->text(), enableAnswer.value("otpauth_url").toString());
  setup->codeField()->setText(QStringLiteral("123456"));
  setup->verifyButton()->click();
  QVERIFY(f.gone<TwoFactorSetupDialog>());
  // Not waited for, so the refresh must have been sent by the time the set-up dialog is gone.
  QCOMPARE(f.to("GET", "/me").size(), 1);  // the full refresh ran
  // The failure is reported but does not hold back the codes, which came with the verify answer
  // and are still expected below.
  if (refreshFails) QTRY_COMPARE(f.messageBar(), QStringLiteral("Server error"));
  if (codesShown.isEmpty()) {
    // There is no event to wait for when something should not happen, so a late dialog gets 100 ms
    // to appear.
    QTest::qWait(100);
    QVERIFY(!f.root.findChild<RecoveryCodesDialog *>());
    return;
  }
  RecoveryCodesDialog *codes = f.dialog<RecoveryCodesDialog>();
  QVERIFY(codes);
  QCOMPARE(::codesShown(codes), codesShown);
}

// Despite the name, the attempts to dismiss the dialog are ignored: it stays until the answer is
// in, and the codes then follow as usual.
void AccountSettingsTest::verifyDismissedMidRequestStillRefreshesAndShowsTheCodes() {
  AccountPane f;
  AccountSettings *pane = f.open();
  StandinResponse verified =
      StandinResponse::json(QJsonObject{{"recovery_codes", QJsonArray{"AAAA-1111", "BBBB-2222"}}});
  // Keeps the request open for 400 ms, long enough to try Escape and the close button while it
  // runs.
  verified.delayMs = 400;
  f.serve("POST", "/auth/2fa/verify", verified);
  pane->twoFactorEntry()->click();
  TwoFactorSetupDialog *setup = f.dialog<TwoFactorSetupDialog>();
  QVERIFY(setup);
  // Counted before verifying, so the check at the end sees exactly the one refresh that verifying
  // adds.
  const int refreshesBefore = f.to("GET", "/me").size();
  // What the server answers once two-step verification is on.
  QJsonObject enabled = sample::profile();
  enabled.insert("two_factor_enabled", true);
  // Set before the click, since the refresh that follows the verification reads it.
  f.serve("GET", "/me", StandinResponse::json(QJsonObject{{"data", enabled}}));
  setup->codeField()->setText(QStringLiteral("000000"));
  setup->verifyButton()->click();
  QVERIFY(setup->verifying());
  // Escape and the window's close do nothing while the server switches two-step on.
  QTest::keyClick(setup, Qt::Key_Escape);
  setup->close();
  QVERIFY(setup->isVisible());
  RecoveryCodesDialog *codes = f.dialog<RecoveryCodesDialog>();
  QVERIFY(codes);
  QCOMPARE(::codesShown(codes), (QStringList{"AAAA-1111", "BBBB-2222"}));
  QCOMPARE(f.to("GET", "/me").size(), refreshesBefore + 1);
  QTRY_COMPARE(pane->twoFactorEntry()->subtitle(), QStringLiteral("Enabled - recovery and disable options"));
}

// Two checks on the devices dialog: a second click during loading opens nothing more, and a
// message in the dialog covers none of its buttons.
void AccountSettingsTest::devicesOpenOnceAndMessagesLeaveTheButtonsFree() {
  AccountPane f;
  AccountSettings *pane = f.open();
  StandinResponse slow = StandinResponse::json(
      QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "a"}, {"is_current", true}}, QJsonObject{{"id", "b"}}}}});
  // With the list 300 ms away, the second click is sure to come while the first load is still
  // running.
  slow.delayMs = 300;
  f.serve("GET", "/sessions", slow);
  pane->devicesEntry()->click();
  pane->devicesEntry()->click();
  SessionsDialog *dialog = f.dialog<SessionsDialog>();
  QVERIFY(dialog);
  // Longer than the 300 ms delay, so a second dialog would be there by now. The count below
  // includes hidden dialogs too.
  QTest::qWait(400);
  QCOMPARE(f.root.findChildren<SessionsDialog *>().size(), 1);
  QCOMPARE(f.to("GET", "/sessions").size(), 1);

  f.serve("DELETE", "/sessions/{id}", refusal(QStringLiteral("This session cannot be ended.")));
  dialog->revokeButton(QStringLiteral("b"))->click();
  QTRY_VERIFY(MessageBar::current(dialog));
  saveLook(dialog, QStringLiteral("settings-devices-message"));
  const QRect bar = MessageBar::current(dialog)->geometry();
  for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
    // A button's own geometry is relative to its parent widget, so it is mapped to the dialog
    // before being compared with the bar.
    const QRect place(button->mapTo(dialog, QPoint(0, 0)), button->size());
    QVERIFY2(!bar.intersects(place), qPrintable(button->text()));
  }
}

// Covers both choices of the management dialog, each with one case where a request goes out and
// one where nothing may be sent.
void AccountSettingsTest::newCodesAndDisable_data() {
  QTest::addColumn<int>("choice");
  QTest::addColumn<QString>("entered");  // "cancel": the prompt is cancelled
  QTest::addColumn<bool>("refused");
  QTest::addColumn<QString>("sentPath");  // empty: nothing sent
  QTest::addColumn<QString>("message");
  const int codes = int(TwoFactorManagementDialog::Choice::NewRecoveryCodes);
  const int disable = int(TwoFactorManagementDialog::Choice::Disable);
  QTest::newRow("new codes, empty list") << codes << "654321" << false << "/auth/2fa/recovery-codes" << QString();
  QTest::newRow("new codes, cancelled") << codes << "cancel" << false << QString() << QString();
  // Three blanks trim to nothing, so the prompt closes as if cancelled and no request is made.
  QTest::newRow("disable, blank code") << disable << "   " << false << QString() << QString();
  QTest::newRow("disable, refused") << disable << "654321" << true << "/auth/2fa/disable"
                                    << "The code is invalid.";
}

void AccountSettingsTest::newCodesAndDisable() {
  QFETCH(int, choice);
  QFETCH(QString, entered);
  QFETCH(bool, refused);
  QFETCH(QString, sentPath);
  QFETCH(QString, message);
  AccountPane f;
  // Two-step verification has to be on before the pane opens, or the entry would lead to the
  // set-up instead of management.
  f.serveProfile({{"two_factor_enabled", true}});
  AccountSettings *pane = f.open();
  // An answer without any codes. The codes dialog still opens, but its list of codes stays hidden.
  f.serve("POST", "/auth/2fa/recovery-codes", StandinResponse::json(QJsonObject{}));
  f.serve("POST", "/auth/2fa/disable",
          refused ? refusal(QStringLiteral("The code is invalid.")) : StandinResponse::json(QJsonObject{}));
  pane->twoFactorEntry()->click();
  f.dialog<TwoFactorManagementDialog>()->entry(TwoFactorManagementDialog::Choice(choice))->click();
  SecurityCodePrompt *prompt = f.dialog<SecurityCodePrompt>();
  QVERIFY(prompt);
  // "cancel" is only a marker in the table and is never typed into the field.
  if (entered == QLatin1String("cancel")) {
    prompt->reject();
  } else {
    prompt->field()->setText(entered);
    prompt->accept();
  }
  QVERIFY(f.gone<SecurityCodePrompt>());
  if (!message.isEmpty()) QTRY_COMPARE(f.messageBar(), message);
  if (sentPath == QLatin1String("/auth/2fa/recovery-codes")) {
    RecoveryCodesDialog *codes = f.dialog<RecoveryCodesDialog>();
    QVERIFY(codes);
    QVERIFY(!codes->codesLabel()->isVisible());
  }
  // Gives a stray request time to arrive, so the counts of 0 below mean something.
  QTest::qWait(100);
  // Both paths are checked in every row, which also catches a choice that is sent to the wrong
  // one. In the cancelled and blank rows `sentPath` is empty and matches neither, so both counts
  // must be 0.
  for (const char *path : {"/auth/2fa/recovery-codes", "/auth/2fa/disable"})
    QCOMPARE(f.to("POST", path).size(), sentPath == QLatin1String(path) ? 1 : 0);
  if (!sentPath.isEmpty()) QCOMPARE(f.lastBody(sentPath), (QJsonObject{{"code", "654321"}}));
  QCOMPARE(f.to("GET", "/me").size(), 0);  // a refused disable runs no refresh
}

// Checks the drawing itself: the widget is saved as a picture and read back by a separate decoder,
// which must find the same link as the payload. A comparison of payloads alone would not notice a
// code that cannot be scanned.
void AccountSettingsTest::drawnSetupCodeDecodesToTheLink() {
  const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  // Fails rather than skips, so a machine without the tool cannot pass without having run the
  // check.
  if (zbar.isEmpty()) QFAIL("zbarimg (Debian zbar-tools, installed by scripts/setup) is missing");
  AccountPane f;
  f.open()->twoFactorEntry()->click();
  TwoFactorSetupDialog *setup = f.dialog<TwoFactorSetupDialog>();
  QVERIFY(setup && setup->qrCode());
  QCOMPARE(setup->qrCode()->width(), 180 + 2 * QrCodeView::kInset + 2);
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("qr.png"));
  QVERIFY(setup->qrCode()->grab().save(png));
  QProcess decode;
  // --raw leaves out the symbol type that zbarimg otherwise prints before the data, and -q drops
  // its status lines, so the output is the link and a line break, which is trimmed below.
  decode.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
  QVERIFY(decode.waitForFinished(10000));
  QCOMPARE(QString::fromUtf8(decode.readAllStandardOutput()).trimmed(), *setup->qrCode()->payload());
}

// Runs only when VEMTOR_SCREENSHOT_DIR is set. The order matters: the set-up has to be completed
// before the management dialog and the prompt can be reached.
void AccountSettingsTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  AccountPane f;
  f.root.resize(1240, 900);
  AccountSettings *pane = f.open();
  QTest::qWait(150);
  saveLook(&f.root, QStringLiteral("settings-account"));
  // Waits 150 ms before each picture so that the dialog has been laid out and painted.
  const auto look = [&](QDialog *dialog, const QString &name) {
    QVERIFY(dialog);
    QTest::qWait(150);
    saveLook(dialog, name);
  };
  pane->passwordEntry()->click();
  look(f.dialog<PasswordDialog>(), QStringLiteral("settings-account-password"));
  f.root.findChild<PasswordDialog *>()->reject();
  QVERIFY(f.gone<PasswordDialog>());
  pane->devicesEntry()->click();
  look(f.dialog<SessionsDialog>(), QStringLiteral("settings-account-devices"));
  f.root.findChild<SessionsDialog *>()->reject();
  QVERIFY(f.gone<SessionsDialog>());
  pane->twoFactorEntry()->click();
  TwoFactorSetupDialog *setup = f.dialog<TwoFactorSetupDialog>();
  look(setup, QStringLiteral("settings-two-step-setup"));
  setup->codeField()->setText(QStringLiteral("000000"));
  setup->verifyButton()->click();
  look(f.dialog<RecoveryCodesDialog>(), QStringLiteral("settings-two-step-codes"));
  f.root.findChild<RecoveryCodesDialog *>()->accept();
  QVERIFY(f.gone<RecoveryCodesDialog>());
  pane->twoFactorEntry()->click();
  auto *management = f.dialog<TwoFactorManagementDialog>();
  look(management, QStringLiteral("settings-two-step-manage"));
  management->entry(TwoFactorManagementDialog::Choice::Disable)->click();
  look(f.dialog<SecurityCodePrompt>(), QStringLiteral("settings-two-step-prompt"));
  // Cancelled rather than accepted, so two-step verification stays on for the last picture of the
  // pane.
  f.root.findChild<SecurityCodePrompt *>()->reject();
  QVERIFY(f.gone<SecurityCodePrompt>());
  saveLook(&f.root, QStringLiteral("settings-account-enabled"));
}

// Starts a full widget application, which the dialogs and the clipboard need. The .moc file is
// included after it because the test class, with its Q_OBJECT, is declared in this source file and
// not in a header.
QTEST_MAIN(AccountSettingsTest)
#include "account_settings_test.moc"
