// test-label: a11y
// Where the keyboard is when a user starts typing: Tab walks the sign-in screen in reading order,
// switching the way to sign in and each code step take the keyboard along, and the dialogs, the
// board's Ctrl+F and the forced password reset put the first keystrokes in the field meant.
#include "a11y/a11y_screen_fixture.h"
#include "backend/sample_state.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/auth/auth_screen.h"
#include "features/auth/country_picker.h"
#include "features/auth/forced_password_reset_screen.h"
#include "features/auth/phone_card.h"
#include "features/exchange/exchange_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/support/new_ticket_dialog.h"
#include "features/support/support_screen.h"
#include "shared/accessible_parts.h"
#include "shared/button_variant.h"
#include "shared/posting/post_form_base.h"
#include "shared/posting/posting_fixture.h"
#include "shell/app_shell.h"
#include "shell/desktop_rail.h"
#include "shell/shell_hooks.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// The signed-out sign-in screen in its phone form, in an active window.
struct SignInFixture {
  explicit SignInFixture(bool phoneMode = true) {
    new AppLocalizationsScope(&root);
    AppState::provide(&root, state.state.get());
    root.resize(1000, 760);
    screen = new AuthScreen(state.state.get(), {}, &root);
    screen->resize(root.size());
    root.show();
    QApplication::setActiveWindow(&root);
    if (!QTest::qWaitForWindowActive(&root)) qWarning("The window did not become active");
    if (phoneMode) screen->showPhoneMode();
    QTest::qWait(50);
  }

  StateFixture state;
  QWidget root;
  AuthScreen *screen = nullptr;
};

}  // namespace

class KeyboardFirstKeysTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { installKeyboardParts(); }

  void tabWalksTheSignInScreenInReadingOrder() {
    SignInFixture f;
    f.screen->loginCountryField()->setFocus(Qt::TabFocusReason);
    const QStringList expected{QStringLiteral("Country"), QStringLiteral("Phone number"),
                               QStringLiteral("Send verification code"), QStringLiteral("Sign in with a passkey"),
                               QStringLiteral("Use QR code instead"),
                               // The mode's segments are one stop; the arrows move between them.
                               QStringLiteral("Sign in"), QStringLiteral("Country")};
    QCOMPARE(tabWalk(int(expected.size()) - 1), expected);
  }

  // Switching between the QR code and the phone number takes the keyboard along: to the field for
  // the number, and back to the button that switches again.
  void switchingTheWayToSignInKeepsTheKeyboard() {
    SignInFixture f(false);
    QPushButton *toPhone = nullptr;
    for (QPushButton *button : f.screen->findChildren<QPushButton *>())
      if (button->text() == u"Log in with phone number") toPhone = button;
    QVERIFY(toPhone);
    toPhone->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toPhone, Qt::Key_Space);
    QTRY_COMPARE(QApplication::focusWidget(), f.screen->loginPhoneField());
    QPushButton *toQr = f.screen->phoneCard()->qrButton();
    toQr->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toQr, Qt::Key_Space);
    QTRY_COMPARE(QApplication::focusWidget(), toPhone);
  }

  // The code is sent with Enter in the phone field or with the button reached by Tab; then the
  // keyboard is in the code field (the button that sent it was disabled meanwhile), and Enter
  // there verifies. An account with two-step verification then asks for the authenticator's
  // code, and the keyboard goes on to its field, where Enter signs in.
  void theCodeStepTakesTheFocusAndEnterVerifies_data() {
    QTest::addColumn<bool>("enterInThePhoneField");
    QTest::addColumn<QString>("phoneNumber");
    QTest::addColumn<QString>("authenticatorCode");  // empty: none asked for
    QTest::newRow("Enter in the phone field") << true << QStringLiteral("+38344123456") << QString();
    QTest::newRow("Tab to the button, Space") << false << QStringLiteral("+38344123456") << QString();
    QTest::newRow("two-step account") << true << QStringLiteral("+38344123457") << QStringLiteral("246810");
  }

  void theCodeStepTakesTheFocusAndEnterVerifies() {
    QFETCH(bool, enterInThePhoneField);
    QFETCH(QString, phoneNumber);
    QFETCH(QString, authenticatorCode);
    SignInFixture f;
    PhoneCard *card = f.screen->phoneCard();
    QLineEdit *phone = card->loginPhoneField();
    phone->setFocus(Qt::TabFocusReason);
    phone->selectAll();
    QTest::keyClicks(phone, phoneNumber);
    if (enterInThePhoneField) {
      QTest::keyClick(phone, Qt::Key_Return);
    } else {
      QTest::keyClick(phone, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), card->mainButton());
      QTest::keyClick(card->mainButton(), Qt::Key_Space);
    }
    QTRY_VERIFY(card->codeField()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), card->codeField());
    card->codeField()->selectAll();
    QTest::keyClicks(card->codeField(), QStringLiteral("482913"));
    QTest::keyClick(card->codeField(), Qt::Key_Return);
    if (!authenticatorCode.isEmpty()) {
      QTRY_VERIFY(card->twoFactorField()->isVisible());
      QTRY_COMPARE(QApplication::focusWidget(), card->twoFactorField());
      QVERIFY(!f.state.state->session().user());
      QTest::keyClicks(QApplication::focusWidget(), authenticatorCode);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTRY_VERIFY(f.state.state->session().user());
  }

  // Where a dialog opens or a shortcut sends the keyboard, the first keystrokes land in the field
  // that is meant, none lost: the posting dialogs open in their first field (without a draft
  // saved for it), the new support ticket in its subject, the feedback and the new campaign in
  // their first choice, Ctrl+F on the board goes to its search, and the forced password reset
  // opens in its first field.
  void theFirstKeystrokesLand_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("load dialog") << QStringLiteral("load");
    QTest::newRow("vehicle dialog") << QStringLiteral("vehicle");
    QTest::newRow("new support ticket") << QStringLiteral("ticket");
    QTest::newRow("feedback") << QStringLiteral("feedback");
    QTest::newRow("new campaign") << QStringLiteral("campaign");
    QTest::newRow("board, Ctrl+F") << QStringLiteral("board");
    QTest::newRow("forced password reset") << QStringLiteral("forced reset");
  }
  void theFirstKeystrokesLand() {
    QFETCH(QString, where);
    const auto typeAtTheFocus = [](const QString &text) {
      QVERIFY(QApplication::focusWidget());
      QTest::keyClicks(QApplication::focusWidget(), text);
    };
    if (where == u"board") {
      ShellHooks::reset();
      ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
      ScreenFixture f;
      auto *shell = f.show(new AppShell(&f.root));
      QTRY_VERIFY(shell->isWired());
      shell->setSection(ShellSection::Exchange);
      ExchangeScreen *board = nullptr;
      QTRY_VERIFY((board = shell->findChild<ExchangeScreen *>()));
      shell->rail()->setFocus(Qt::TabFocusReason);
      QTest::keyClick(&f.root, Qt::Key_F, Qt::ControlModifier);
      typeAtTheFocus(QStringLiteral("Wien"));
      QCOMPARE(board->searchField()->text(), QStringLiteral("Wien"));
      ShellHooks::reset();
      return;
    }
    if (where == u"forced reset") {
      // An account an administrator recovered: the screen it meets first takes the new password
      // from the first keystroke, Tab walks its fields and buttons, and Return submits.
      sample::passwordResetPending() = true;
      const auto pending = qScopeGuard([] { sample::passwordResetPending() = false; });
      ScreenFixture f;
      QVERIFY(f.chats.state->session().user() && f.chats.state->session().user()->mustResetPassword);
      auto *screen = f.show(new ForcedPasswordResetScreen(f.chats.state.get(), &f.root));
      typeAtTheFocus(QStringLiteral("harbour-crane-7"));
      QCOMPARE(screen->newPasswordField()->text(), QStringLiteral("harbour-crane-7"));
      QCOMPARE(tabWalk(4), (QStringList{QStringLiteral("New password"), QStringLiteral("Confirm password"),
                                        QStringLiteral("Set password and continue"), QStringLiteral("Log out"),
                                        QStringLiteral("New password")}));
      QTest::keyClick(screen->newPasswordField(), Qt::Key_Tab);
      typeAtTheFocus(QStringLiteral("harbour-crane-7"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTRY_VERIFY(!f.chats.state->session().user()->mustResetPassword);
      const QList<StandinRequest> sent = f.chats.to("PUT", "/account/password");
      QCOMPARE(sent.size(), 1);
      QCOMPARE(sent.first().json().value("password").toString(), QStringLiteral("harbour-crane-7"));
      return;
    }
    if (where == u"ticket" || where == u"feedback" || where == u"campaign") {
      ScreenFixture f;
      QPushButton *opener = nullptr;
      if (where == u"ticket") {
        auto *screen = f.show(new SupportScreen({}, false, &f.root));
        QTRY_VERIFY(!screen->isLoading());
        opener = screen->findChild<QPushButton *>(QStringLiteral("supportNewTicket"));
      } else if (where == u"feedback") {
        auto *screen = f.show(new FeedbackScreen({}, false, &f.root));
        QTRY_VERIFY(!screen->isLoading());
        opener = screen->sendButton();
      } else {
        auto *screen = f.show(new AdvertisementsScreen({}, false, &f.root));
        QTRY_VERIFY(!screen->isLoading());
        opener = screen->newCampaignButton();
      }
      QVERIFY(opener && opener->isVisible());
      opener->setFocus(Qt::TabFocusReason);
      QTest::keyClick(opener, Qt::Key_Space);
      QDialog *dialog = nullptr;
      QTRY_VERIFY((dialog = f.root.findChild<QDialog *>()) && dialog->isVisible());
      // The window manager hands the keyboard to the new dialog.
      QApplication::setActiveWindow(dialog);
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      if (auto *ticket = qobject_cast<NewTicketDialog *>(dialog)) {
        typeAtTheFocus(QStringLiteral("Invoice missing"));
        QCOMPARE(ticket->subjectField()->text(), QStringLiteral("Invoice missing"));
      } else if (auto *feedback = qobject_cast<FeedbackDialog *>(dialog)) {
        QVERIFY(feedback->categoryBox()->currentText() != u"Bug");
        typeAtTheFocus(QStringLiteral("Bug"));
        QCOMPARE(feedback->categoryBox()->currentText(), QStringLiteral("Bug"));
      } else {
        auto *campaign = qobject_cast<AdvertisementDialog *>(dialog);
        QVERIFY(campaign);
        typeAtTheFocus(QStringLiteral("Ban"));
        QCOMPARE(campaign->type(), QStringLiteral("banner"));
      }
      dialog->reject();
      return;
    }
    PostingFixture f;
    if (where == u"load") {
      f.openLoad();
      QVERIFY(f.frame);
      QTest::qWait(int(PostFormBase::timings().autosave.count()) + 200);
      QVERIFY(f.draftSaves("load").isEmpty());
      typeAtTheFocus(QStringLiteral("KT-7"));
      QCOMPARE(f.edit(QStringLiteral("Reference"))->text(), QStringLiteral("KT-7"));
      QTRY_COMPARE(f.draftSaves("load").size(), 1);
      QCOMPARE(f.draftSaves("load").first().value("reference_number").toString(), QStringLiteral("KT-7"));
    } else {
      f.openVehicle();
      QVERIFY(f.frame);
      auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
      QVERIFY2(box, qPrintable(focusedName()));
      QVERIFY(box->count() > 1);
      const QString wanted = box->itemText(box->count() - 1);
      typeAtTheFocus(wanted.left(4));
      QCOMPARE(box->currentText(), wanted);
    }
  }
};

QTEST_MAIN(KeyboardFirstKeysTest)
#include "keyboard_first_keys_test.moc"
