// test-label: signin signin-phone
// The phone card of the sign-in screen against the stand-in back end: a code sign-in from the
// number to the signed-in state, the server's waiting time counting down, the risk check, the
// two-step code, the registration's request, the review account and the passkey; and the
// forced password reset.
#include "backend/sample_data.h"
#include "backend/sample_session.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/state/app_state.h"
#include "features/auth/auth_screen.h"
#include "features/auth/country_picker.h"
#include "features/auth/forced_password_reset_screen.h"
#include "features/auth/otp_security_check_card.h"
#include "features/auth/phone_card.h"
#include "features/auth/phone_sign_in_flow.h"
#include "features/auth/qr_login_session.h"
#include "features/auth/review_account_card.h"
#include "l10n/app_localizations_scope.h"
#include "platform/fake_url_launcher.h"
#include "platform/memory_secure_store.h"
#include "platform/system_appearance.h"
#include "shared/segmented_selector.h"
#include "support/software_passkey_authenticator.h"
#include "support/state_doubles.h"
#include "support/test_support.h"
#include "theme/theme.h"
#include "vemtor_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// A clock the tests move by hand, so that a waiting time of minutes passes at once.
struct ManualClock {
  // The installed function reads `now` through `this`, so the clock must outlive whatever asks for
  // the time. Tests declare it before their Fixture, and reverse destruction then takes the
  // fixture down first.
  ManualClock() {
    PhoneSignInFlow::clock = [this] { return now; };
  }
  ~ManualClock() {
    // The flow's clock is static and would otherwise go on pointing into a destroyed object in the
    // next test.
    PhoneSignInFlow::clock = [] { return QDateTime::currentDateTime(); };
  }
  // Starts at the real time and then stands still until a test assigns it, so a waiting time
  // cannot run out in the middle of a slow test.
  QDateTime now = QDateTime::currentDateTime();
};

// Wires one sign-in world per test: the server with the sample data, an ApiClient on its address,
// an AppState with recording doubles, and a root widget for the screen. Tests call openPhoneCard()
// first, then type and press as a person would, wait on a condition, and read the outcome from the
// card, the session or the server's log. The helpers that use `card` need openPhoneCard() to have
// run; a test without the phone card, such as the forced reset, works on `state` and `root`
// directly.
struct Fixture {
  Fixture() {
    installSampleData(server);
    server.start();
    // The address is asked for after start(), so that it is the running server's.
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    state = std::make_unique<AppState>(api.get(), &hooks, nullptr, &host, &settings);
    state->session().setPasskeyAuthenticator(&passkeys);
    new AppLocalizationsScope(&root);
    root.resize(1000, 900);
  }

  // The sign-in screen on its phone card, with the public settings loaded (the review card).
  PhoneCard *openPhoneCard() {
    // Runs to its end before the screen is built, so the screen starts from a session that has
    // finished its start-up.
    awaitTask(state->session().bootstrap());
    screen = new AuthScreen(state.get(), {}, &root);
    screen->resize(root.size());
    root.show();
    screen->show();
    screen->showPhoneMode();
    card = screen->phoneCard();
    // Replaces the real launcher, so that no browser opens and the tests can read which addresses
    // were asked for.
    card->flow()->setUrlLauncher(&launcher);
    return card;
  }

  void typePhone(const QString &phone) const { card->currentPhoneField()->setText(phone); }
  // A click() on a disabled button silently does nothing; the two checks turn that into a failure
  // at the press instead of a timeout later. isVisibleTo(card) asks about the button within the
  // card, whether or not the window itself is on screen.
  void press(QPushButton *button) const {
    QVERIFY(button->isVisibleTo(card));
    QVERIFY(button->isEnabled());
    button->click();
  }
  // The session's busy flag covers a request still under way, so waits combine this with the
  // result they look for before they press again or compare messages.
  bool settled() const { return !state->session().busy(); }
  // Gives an empty text for a hidden label, so comparing with an expected message checks that it
  // is shown as well.
  QString message() const { return card->messageLabel()->isVisibleTo(card) ? card->messageLabel()->text() : QString(); }
  QList<StandinRequest> requests(const QByteArray &method, const QString &path) const {
    return server.requestsTo(method, path);
  }

  // The order of the members matters, because they are destroyed in reverse: `root` with the
  // screen goes first, then the state, then the API client, and after them the doubles, the
  // settings, the store and the server they point to.
  StandinServer server;
  MemorySecureStore store;
  QTemporaryDir dir;
  // Lives in the temporary folder, so a test neither reads nor changes the preferences of the
  // person running it. `dir` has to be declared above, as this initializer uses it.
  QSettings settings{dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
  RecordingHostBridge host;
  RecordingNotificationHooks hooks;
  SoftwarePasskeyAuthenticator passkeys{QString::fromLatin1(sample::kPasskeyId)};
  FakeUrlLauncher launcher;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<AppState> state;
  QWidget root;
  // `root` owns the screen; the guarded pointer turns null if the screen is deleted earlier.
  QPointer<AuthScreen> screen;
  PhoneCard *card = nullptr;
};

// Saves a look at `widget` when VEMTOR_SCREENSHOT_DIR names a folder.
void screenshot(QWidget *widget, const QString &name) {
  const QString folder = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  // Sets the current theme as well as the application's palette and style sheet, then lets the
  // widgets take the change in before they are grabbed.
  const auto apply = [](const VemtorTheme &theme) {
    VemtorTheme::setCurrent(theme);
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet(DesktopPreferenceTextScaler()));
    QCoreApplication::processEvents();
  };
  // Pending layout and paint work is done first, so that the picture shows the state the test has
  // just reached.
  QCoreApplication::processEvents();
  widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  apply(buildVemtorDarkTheme());
  widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral("-dark.png"));
  // Leaves the application in the light theme for the steps that follow. One call with "shell" as
  // the name would write shell.png and shell-dark.png.
  apply(buildVemtorTheme());
}

// What QtKeychain reports when the desktop's secret service has no login collection.
const QString kNoLoginCollection =
    QStringLiteral("Object does not exist at path \u201C/org/freedesktop/secrets/collection/login\u201D");

// The card's own words for a session the key store would not keep, and for a spent code.
const QString kSessionNotKept = QStringLiteral(
    "Vemtor could not keep your session on this computer: the desktop\u2019s key store is locked or not set up. Unlock "
    "the key store or create a default keyring (for example \u201Clogin\u201D), then sign in again.");
const QString kRequestNewCode = QStringLiteral("This code can no longer be used. Request a new code.");

QString localTestCodeMessage() { return QStringLiteral("Local test code: ") + QString::fromLatin1(sample::kOtpCode); }

}  // namespace

// Drives the sign-in widgets through their own buttons and fields and checks three sides of each
// step: what the card shows, what the session holds and what the server received. The tests build
// their own server, store and settings, so they do not depend on each other's order. What they do
// share is static: the timings set in initTestCase() and the flow's clock, which ManualClock gives
// back. A slot whose name ends in _data supplies the rows for the slot of the same name without
// that ending.
class PhoneSignInTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    // Long enough to keep the QR session's polling out of the short waits in these tests.
    QrLoginSession::pollInterval = 10s;
    // The countdown looks at the clock every 20 ms, so a ManualClock moved by hand shows on the
    // button well within the two seconds the tests allow.
    PhoneSignInFlow::cooldownTick = 20ms;
    // The fixed waits of 150 ms in the risk tests span three of these intervals (3 x 40 = 120),
    // enough for an unwanted poll to show itself.
    PhoneSignInFlow::riskPollInterval = 40ms;
    qApp->setPalette(VemtorTheme::current().palette());
    qApp->setStyleSheet(VemtorTheme::current().styleSheet(DesktopPreferenceTextScaler()));
  }

  void codeSignInEndToEnd();
  void programSignsInWithCodeAndOpensShell();
  void refusalWaitsAndCountsDown_data();
  void refusalWaitsAndCountsDown();
  void differentNumberKeepsCooldownOnlyInSignIn_data();
  void differentNumberKeepsCooldownOnlyInSignIn();
  void selectedModeClickedAgainKeepsCodeStep();
  void keyStoreFailureExplainsAndSpentCodeAsksForNewOne();
  void longErrorKeepsCardLayoutAndVerifyInSight();
  void riskCheckPassedRequestsCodeWithIt();
  void riskCheckExpiredKeepsCard();
  void riskPageOtherThanHttpsIsNotOpened_data();
  void riskPageOtherThanHttpsIsNotOpened();
  void twoStepCodeWhenAsked();
  void registrationSendsForm();
  void reviewAccount_data();
  void reviewAccount();
  void passkeySignIn_data();
  void passkeySignIn();
  void forcedReset_data();
  void forcedReset();
};

// Uses the real clock, since nothing here needs the waiting time to pass: the code is verified
// while the resend is still counting down.
void PhoneSignInTest::codeSignInEndToEnd() {
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  QCOMPARE(card->mainButton()->text(), QStringLiteral("Send verification code"));
  QVERIFY(!card->codeField()->isVisibleTo(card));
  f.typePhone(QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested(); }, 5000));

  // The stand-in returns the code (a test server) and says WhatsApp fell back to SMS.
  QCOMPARE(card->codeField()->text(), QString::fromLatin1(sample::kOtpCode));
  QCOMPARE(f.message(), localTestCodeMessage());
  QCOMPARE(card->deliveryNoticeLabel()->text(),
           QStringLiteral("We couldn't deliver via WhatsApp. We've sent your code by SMS instead."));
  // Number and country are locked once a code is out, so the code that is verified belongs to the
  // number on the card.
  QVERIFY(!card->loginPhoneField()->isEnabled());
  QVERIFY(!card->loginCountryField()->isEnabled());
  // During the server's waiting time the main button verifies; only the resend waits.
  QCOMPARE(card->mainButton()->text(), QStringLiteral("Verify and continue"));
  QVERIFY(card->mainButton()->isEnabled());
  QVERIFY(!card->resendButton()->isEnabled());
  // Only the start of the label is compared, because the seconds behind it depend on how fast the
  // test runs.
  QVERIFY(card->resendButton()->text().startsWith(u"Resend in "));
  const QJsonObject request = f.requests("POST", QStringLiteral("/api/auth/otp/request")).last().json();
  QCOMPARE(request.value(QStringLiteral("phone")).toString(), QString::fromLatin1(sample::kPhone));
  QVERIFY(request.value(QStringLiteral("device_id")).toString().startsWith(u"vtx_"));

  // No code is typed in this test: the card has filled the field from the server's answer, and
  // this press sends that text.
  f.press(card->mainButton());
  // Having a user is not enough; the token and the hook count read below belong to a sign-in that
  // has finished, so the busy flag must be down too.
  QVERIFY(QTest::qWaitFor([&] { return f.state->session().user().has_value() && f.settled(); }, 10000));
  const QJsonObject verify = f.requests("POST", QStringLiteral("/api/auth/otp/verify")).last().json();
  QCOMPARE(verify.value(QStringLiteral("code")).toString(), QString::fromLatin1(sample::kOtpCode));
  // Without a two-step request the key is left out of the body altogether, not sent as an empty
  // text.
  QVERIFY(!verify.contains(QStringLiteral("two_factor_code")));
  QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
  // Exactly one registration through the hooks: signing in with an existing account starts it, and
  // nothing repeats it.
  QCOMPARE(f.hooks.registrations, 1);
}

// Builds the whole application widget instead of the Fixture, so that the change from the sign-in
// screen to the shell is made by VemtorApp itself. The locals are declared from the server up to
// `root`, which is therefore destroyed first.
void PhoneSignInTest::programSignsInWithCodeAndOpensShell() {
  // The program's own root and screens, as a newcomer meets them with the sample account.
  StandinServer server;
  installSampleData(server);
  server.start();
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
  MemorySecureStore store;
  AppConfig config = AppConfig::fromEnvironment();
  config.apiBaseUrl = QUrl(server.apiBaseUrl());
  ApiClient api(config.apiBaseUrl, &store);
  RealtimeService realtime(&api, config);
  FakeSystemAppearance appearance;
  VemtorApp::Options options;
  options.appearance = &appearance;
  options.settings = &settings;
  // A fixed scale keeps the desktop's text size from changing the layout in the screenshots.
  options.systemTextScale = 1.0;
  VemtorApp root(&api, &realtime, options);
  root.resize(1100, 800);
  root.show();
  QVERIFY(QTest::qWaitFor([&] { return root.firstScreen() == FirstScreen::signIn; }, 5000));
  auto *screen = qobject_cast<AuthScreen *>(root.firstScreenWidget());
  QVERIFY(screen);
  auto *phoneLogin = screen->findChild<QPushButton *>();
  // The button is found by its English label, so a change to that text has to be made here as
  // well.
  for (QPushButton *button : screen->findChildren<QPushButton *>())
    if (button->text() == u"Log in with phone number") phoneLogin = button;
  phoneLogin->click();
  PhoneCard *card = screen->phoneCard();
  // Unlike the Fixture tests this asks for real visibility, which holds because the root window
  // has been shown.
  QVERIFY(card->isVisible());
  card->loginPhoneField()->setText(QString::fromLatin1(sample::kPhone));
  screenshot(&root, QStringLiteral("phone-card"));
  card->mainButton()->click();
  // Waits for the session to be idle as well, because the click below does nothing on a button
  // that is still disabled.
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested() && !root.state()->session().busy(); }, 5000));
  screenshot(&root, QStringLiteral("phone-card-code"));
  card->mainButton()->click();
  // The longer limit covers the verification and the building of the shell behind it.
  QVERIFY(QTest::qWaitFor([&] { return root.firstScreen() == FirstScreen::shell; }, 10000));
  QCOMPARE(root.firstScreenWidget()->objectName(), QStringLiteral("appShell"));
  screenshot(&root, QStringLiteral("shell-after-sign-in"));
  QCOMPARE(store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
}

void PhoneSignInTest::refusalWaitsAndCountsDown_data() {
  QTest::addColumn<QJsonObject>("refusal");
  QTest::addColumn<QStringList>("labels");  // before, after one second
  QTest::addColumn<int>("remaining");       // seconds still to pass after that
  // After one second 29 are left, and `remaining` then brings the count to zero: 1 + 29 = 30.
  QTest::newRow("retry after 30 s") << QJsonObject{{QStringLiteral("message"), QStringLiteral("Too many attempts.")},
                                                   {QStringLiteral("retry_after_seconds"), 30}}
                                    << QStringList{QStringLiteral("Try again in 30s"),
                                                   QStringLiteral("Try again in 29s")}
                                    << 29;
  // The server may send the seconds as a JSON string; "5" must count down just like the number 5.
  QTest::newRow("retry as text") << QJsonObject{{QStringLiteral("message"), QStringLiteral("Too many attempts.")},
                                                {QStringLiteral("retry_after_seconds"), QStringLiteral("5")}}
                                 << QStringList{QStringLiteral("Try again in 5s"), QStringLiteral("Try again in 4s")}
                                 << 4;
  // The label stops at 99999 while the count behind it goes on. One second after 200000 there are
  // 199999 left, still above the cap, so both labels are the same; another 200000 seconds then run
  // past the end by one.
  QTest::newRow("beyond the label's range")
      << QJsonObject{{QStringLiteral("message"), QStringLiteral("Too many attempts.")},
                     {QStringLiteral("retry_after_seconds"), 200000}}
      << QStringList{QStringLiteral("Try again in 99999s"), QStringLiteral("Try again in 99999s")} << 200000;
}

// Follows a refused code request through its whole waiting time. The clock is moved twice, by one
// second and then by the row's `remaining`, and after each move the test waits for the countdown's
// next tick to redraw the button.
void PhoneSignInTest::refusalWaitsAndCountsDown() {
  QFETCH(QJsonObject, refusal);
  QFETCH(QStringList, labels);
  QFETCH(int, remaining);
  ManualClock clock;
  Fixture f;
  // Registered after the sample data, this answer takes the place of the sample one for the same
  // method and path.
  f.server.route("POST", QStringLiteral("/api/auth/otp/request"), StandinResponse::json(refusal, 429));
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->mainButton()->text() == labels.at(0); }, 5000));
  QCOMPARE(f.message(), QStringLiteral("Too many attempts."));
  QVERIFY(!card->mainButton()->isEnabled());
  // A refusal starts the waiting time without opening the code step, so the main button still
  // stands for sending.
  QVERIFY(!card->flow()->codeRequested());
  screenshot(f.screen, QStringLiteral("phone-card-cooldown"));

  clock.now = clock.now.addSecs(1);
  // The clock stands still again after the jump, so the label holds this second however late the
  // test looks.
  QVERIFY(QTest::qWaitFor([&] { return card->mainButton()->text() == labels.at(1); }, 2000));
  QVERIFY(!card->mainButton()->isEnabled());
  clock.now = clock.now.addSecs(remaining);
  QVERIFY(QTest::qWaitFor([&] { return card->mainButton()->text() == u"Send verification code"; }, 2000));
  QVERIFY(card->mainButton()->isEnabled());
  // The label may turn on another refresh than the countdown's; its next tick stops it.
  QVERIFY(QTest::qWaitFor([&] { return !card->flow()->cooldownRunning(); }, 2000));
}

void PhoneSignInTest::differentNumberKeepsCooldownOnlyInSignIn_data() {
  QTest::addColumn<bool>("registration");
  QTest::newRow("sign-in keeps the waiting time") << false;
  QTest::newRow("registration starts over") << true;
}

// Goes back from the code step to the number in both modes. Signing in keeps the server's waiting
// time, so the main button stays blocked and counts; registering clears it, so a code can be sent
// at once.
void PhoneSignInTest::differentNumberKeepsCooldownOnlyInSignIn() {
  QFETCH(bool, registration);
  ManualClock clock;
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  card->setRegistrationMode(registration);
  f.typePhone(registration ? QStringLiteral("+38344111222") : QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested(); }, 5000));
  // The rest of the test means something only while a waiting time is running; the hand-moved
  // clock is not advanced here, so it cannot expire on the way.
  QVERIFY(card->flow()->cooldownSeconds() > 0);

  // Pressed from the keyboard: the keyboard goes back to the number, which it asks for again.
  QApplication::setActiveWindow(&f.root);
  // Keyboard focus exists only in an active window: without this wait focusWidget() could be null,
  // and the comparison below would say nothing about the card.
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
  // Focus is put on the button first, because the test is about where it goes when the focused
  // button is pressed.
  card->useDifferentNumberButton()->setFocus(Qt::TabFocusReason);
  f.press(card->useDifferentNumberButton());
  QCOMPARE(QApplication::focusWidget(), card->currentPhoneField());
  QVERIFY(!card->flow()->codeRequested());
  // The old code is cleared with the step, so it cannot be sent along with another number.
  QVERIFY(card->codeField()->text().isEmpty());
  QVERIFY(card->currentPhoneField()->isEnabled());
  if (registration) {
    QCOMPARE(card->mainButton()->text(), QStringLiteral("Send verification code"));
    QVERIFY(card->mainButton()->isEnabled());
    // The message of the abandoned request goes away together with its waiting time.
    QVERIFY(!card->messageLabel()->isVisibleTo(card));
  } else {
    QVERIFY(card->mainButton()->text().startsWith(u"Try again in "));
    QVERIFY(!card->mainButton()->isEnabled());
  }
}

void PhoneSignInTest::selectedModeClickedAgainKeepsCodeStep() {
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested(); }, 5000));
  // Read to show that a waiting time runs. The real clock is used here, so later the test can ask
  // only for a value above zero, not for this same number.
  const int cooldown = card->flow()->cooldownSeconds();
  QVERIFY(cooldown > 0);
  // "Sign in" is selected already: a click on it changes nothing.
  QTest::mouseClick(card->modeSelector()->segment(0), Qt::LeftButton);
  // Restarting the step would have cleared the code and changed the button back, which the next
  // checks would catch.
  QVERIFY(card->flow()->codeRequested());
  QCOMPARE(card->codeField()->text(), QString::fromLatin1(sample::kOtpCode));
  QVERIFY(card->flow()->cooldownSeconds() > 0);
  QCOMPARE(card->mainButton()->text(), QStringLiteral("Verify and continue"));
  // A change of mode starts the step over.
  QTest::mouseClick(card->modeSelector()->segment(1), Qt::LeftButton);
  QVERIFY(card->registrationMode());
  QVERIFY(!card->flow()->codeRequested());
  // A second click on "Register" must not switch back to signing in: clicking a segment selects it
  // and does not toggle.
  QTest::mouseClick(card->modeSelector()->segment(1), Qt::LeftButton);
  QVERIFY(card->registrationMode());
}

// Plays a sign-in that succeeds on the server and fails on the computer. The code is used up by
// the first attempt, so the second is refused, and only a resend with a working key store ends in
// a session.
void PhoneSignInTest::keyStoreFailureExplainsAndSpentCodeAsksForNewOne() {
  ManualClock clock;
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested() && f.settled(); }, 5000));

  // The server takes the code, but the key store refuses the session: the card says so in the
  // program's words and the log keeps the store's own.
  f.store.failWith = kNoLoginCollection;
  // Has to be set up before the press that causes the message. It is also a check: QtTest fails
  // the test if no matching debug message arrives.
  QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                       "^Unable to keep the session on this computer: Object does not exist at path")));
  f.press(card->mainButton());
  // The message must have changed from the one about the test code; otherwise the wait could end
  // on the old text before the answer has been handled.
  QVERIFY(QTest::qWaitFor([&] { return f.settled() && f.message() != localTestCodeMessage(); }, 10000));
  QCOMPARE(f.message(), kSessionNotKept);
  QVERIFY(!f.state->session().user());
  // The failure leaves the code step open, which is what allows the next press to send the same
  // code again.
  QVERIFY(card->flow()->codeRequested());

  // The code is spent: the server's refusal becomes the advice to ask for a new one.
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return f.settled() && f.message() != kSessionNotKept; }, 10000));
  QCOMPARE(f.message(), kRequestNewCode);
  QVERIFY(card->codeField()->isVisibleTo(card));

  // The resend is there once the server's waiting time has passed, and a new code signs in.
  clock.now = clock.now.addSecs(60);
  // The jump of 60 seconds has to cover the waiting time the sample server sets; if that grows
  // beyond a minute, this wait times out.
  QVERIFY(QTest::qWaitFor([&] { return card->resendButton()->isEnabled(); }, 2000));
  // The store takes values again from here on; with the failure left in place the new code would
  // be spent in vain like the first.
  f.store.failWith.clear();
  f.press(card->resendButton());
  QVERIFY(
      QTest::qWaitFor([&] { return f.requests("POST", QStringLiteral("/api/auth/otp/request")).size() == 2; }, 5000));
  // A request in the server's log has arrived but need not be answered yet, so the card must also
  // come to rest before the new code is verified.
  QVERIFY(QTest::qWaitFor([&] { return f.settled(); }, 5000));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return f.state->session().user().has_value() && f.settled(); }, 10000));
  QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
}

void PhoneSignInTest::longErrorKeepsCardLayoutAndVerifyInSight() {
  Fixture f;
  // Must come before openPhoneCard(), which gives the screen the root's size at that moment.
  f.root.resize(1200, 800);
  PhoneCard *card = f.openPhoneCard();
  // Compares the height of each visible label, field and button in the card with the height it
  // needs. A layout short of room squeezes such widgets without any error, and cut text is the
  // only sign.
  const auto verifyNothingSquashed = [card] {
    // Lets pending layout work finish, since heights read straight after a change of text are
    // still the old ones.
    QCoreApplication::processEvents();
    for (QWidget *part : card->findChildren<QWidget *>()) {
      // Containers are left out; the check is about the widgets that carry text.
      const bool control =
          qobject_cast<QLabel *>(part) || qobject_cast<QLineEdit *>(part) || qobject_cast<QPushButton *>(part);
      if (!control || !part->isVisibleTo(card)) continue;
      // A wrapped label needs more height the narrower it is, so it is asked for the height at its
      // present width; for other widgets the minimum hint is the measure.
      const int needed =
          part->hasHeightForWidth() ? part->heightForWidth(part->width()) : part->minimumSizeHint().height();
      // On a failure this names the class, the text and both heights, for example: QLabel "Some
      // text": 20 < 36.
      QVERIFY2(part->height() >= needed, qPrintable(QStringLiteral("%1 \"%2\": %3 < %4")
                                                        .arg(QString::fromLatin1(part->metaObject()->className()),
                                                             part->property("text").toString())
                                                        .arg(part->height())
                                                        .arg(needed)));
    }
  };

  // The review sign-in refused by the key store: its long message and the review card beside it
  // each keep the height they need.
  QTRY_VERIFY(card->reviewCard()->isVisibleTo(card));
  f.store.failWith = kNoLoginCollection;
  // Needed before the press, as the review sign-in logs the store's own words just like the code
  // sign-in does.
  QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to keep the session")));
  card->reviewCard()->passwordField()->setText(QString::fromLatin1(sample::kPassword));
  f.press(card->reviewCard()->signInButton());
  QVERIFY(QTest::qWaitFor([&] { return f.settled() && f.message() == kSessionNotKept; }, 10000));
  screenshot(f.screen, QStringLiteral("phone-card-key-store-failure"));
  verifyNothingSquashed();

  // The code step at 1200 x 800: "Verify and continue" shows whole, without scrolling.
  f.store.failWith.clear();
  // The same card goes on to the code step, so the long message from before has to give way to the
  // new one.
  f.typePhone(QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested() && f.settled(); }, 5000));
  QCoreApplication::processEvents();
  screenshot(f.screen, QStringLiteral("phone-card-code-1200x800"));
  verifyNothingSquashed();
  QPushButton *verify = card->mainButton();
  QCOMPARE(verify->text(), QStringLiteral("Verify and continue"));
  // visibleRegion() is clipped by the widgets around the button, so a button partly scrolled out
  // of the view would give a smaller rectangle than its own size.
  QCOMPARE(verify->visibleRegion().boundingRect().size(), verify->size());
  // Checks the same in the root's coordinates; on a failure the button's bottom edge is printed,
  // to compare with the height of 800.
  const QRect inRoot(verify->mapTo(&f.root, QPoint()), verify->size());
  QVERIFY2(f.root.rect().contains(inRoot), qPrintable(QString::number(inRoot.bottom())));
}

// The first request is refused with a challenge, opening the check starts the polling, and a
// passed check makes the flow request the code again by itself, with the challenge's id in the
// body. No second press on the main button is involved.
void PhoneSignInTest::riskCheckPassedRequestsCodeWithIt() {
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kRiskyPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->riskCheckVisible() && f.settled(); }, 5000));
  QCOMPARE(f.message(), QStringLiteral("Security check required before sending another code."));
  OtpSecurityCheckCard *check = card->securityCheckCard();
  QVERIFY(check->isVisibleTo(card));
  QCOMPARE(check->openButton()->text(), QStringLiteral("Open"));
  // Copied now, while the challenge is pending, for comparison with the opened address and the
  // second request once the flow has moved on. The optional may be read because the wait above has
  // seen the check visible.
  const QString riskId = *card->flow()->riskChallengeId();
  screenshot(f.screen, QStringLiteral("phone-card-security-check"));

  // The stand-in has no page to solve: the first poll already reports the check passed.
  f.launcher.succeeds = false;  // a desktop without a browser: the poll runs all the same
  f.press(check->openButton());
  QCOMPARE(f.message(), QStringLiteral("Complete the security check, then return to Vemtor."));
  QCOMPARE(check->openButton()->text(), QStringLiteral("Waiting..."));
  // Blocked while the check is open, so a person cannot send another request beside the one the
  // flow will make.
  QVERIFY(!card->mainButton()->isEnabled());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested() && f.settled(); }, 5000));
  // One address exactly: a launcher that reports failure is not asked a second time.
  QCOMPARE(f.launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://vemtor.app/verify/") + riskId)});
  QVERIFY(!check->isVisibleTo(card));
  QVERIFY(!card->flow()->riskPolling());
  QCOMPARE(f.message(), localTestCodeMessage());
  const QJsonObject request = f.requests("POST", QStringLiteral("/api/auth/otp/request")).last().json();
  QCOMPARE(request.value(QStringLiteral("risk_challenge_id")).toString(), riskId);
  QCOMPARE(request.value(QStringLiteral("purpose")).toString(), QStringLiteral("login"));
  // Gives leftover polls time to send a further request. The count must stay at two, the refused
  // one and the one with the id.
  QTest::qWait(150);
  QCOMPARE(f.requests("POST", QStringLiteral("/api/auth/otp/request")).size(), 2);
}

void PhoneSignInTest::riskCheckExpiredKeepsCard() {
  Fixture f;
  // The {id} in the path matches whichever challenge the sample server hands out, so its id need
  // not be known here.
  f.server.route("GET", QStringLiteral("/api/auth/otp/risk-challenges/{id}"),
                 StandinResponse::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("expired")}}));
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kRiskyPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->riskCheckVisible() && f.settled(); }, 5000));
  f.press(card->securityCheckCard()->openButton());
  // The flag is down again once the flow has dealt with the expired status, so the message and
  // buttons can be read from here on.
  QVERIFY(QTest::qWaitFor([&] { return !card->flow()->securityCheckOpened(); }, 5000));
  QCOMPARE(f.message(), QStringLiteral("Security check expired. Please request a new code."));
  QVERIFY(card->securityCheckCard()->isVisibleTo(card));
  // Both ways on are open after the expiry: the check can be opened again, or a new code requested
  // with the main button.
  QVERIFY(card->securityCheckCard()->openButton()->isEnabled());
  QVERIFY(card->mainButton()->isEnabled());
  QVERIFY(!card->flow()->riskPolling());
}

// Each row is an address the card must refuse to open. The last one has the right scheme but
// nothing between the slashes, so looking at the scheme alone would not be enough.
void PhoneSignInTest::riskPageOtherThanHttpsIsNotOpened_data() {
  QTest::addColumn<QString>("page");
  QTest::newRow("plain http") << "http://vemtor.app/verify/1";
  QTest::newRow("local file") << "file:///etc/passwd";
  QTest::newRow("script") << "javascript:alert(1)";
  QTest::newRow("custom scheme") << "vemtor://chats/1";
  QTest::newRow("no host") << "https:///verify";
}

void PhoneSignInTest::riskPageOtherThanHttpsIsNotOpened() {
  QFETCH(QString, page);
  Fixture f;
  // Answers any number with a challenge, so the ordinary sample phone is used; the page's address
  // is the one thing that differs between rows.
  f.server.route("POST", QStringLiteral("/api/auth/otp/request"),
                 StandinResponse::json(
                     QJsonObject{{QStringLiteral("message"), QStringLiteral("Please confirm you are not a robot.")},
                                 {QStringLiteral("anti_spam"),
                                  QJsonObject{{QStringLiteral("action"), QStringLiteral("turnstile_required")},
                                              {QStringLiteral("risk_challenge_id"), QStringLiteral("risk_1")},
                                              {QStringLiteral("risk_challenge_page_url"), page}}}},
                     429));
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->riskCheckVisible() && f.settled(); }, 5000));
  f.press(card->securityCheckCard()->openButton());
  // Something that must not happen cannot be waited for. At 40 ms a poll, 150 ms would show one
  // that had started.
  QTest::qWait(150);
  QVERIFY(f.launcher.opened.isEmpty());
  QVERIFY(!card->flow()->securityCheckOpened());
  QVERIFY(!card->flow()->riskPolling());
  QVERIFY(f.requests("GET", QStringLiteral("/api/auth/otp/risk-challenges/risk_1")).isEmpty());
  // Neither the hint to complete the check nor an error has replaced the first message, so the
  // card still looks as it did before the press.
  QCOMPARE(f.message(), QStringLiteral("Security check required before sending another code."));
  QVERIFY(card->mainButton()->isEnabled());
}

// Verifies twice with the same code: the first attempt makes the server ask for the authenticator
// code, the second sends both together. The first attempt must therefore not use the code up or
// clear its field.
void PhoneSignInTest::twoStepCodeWhenAsked() {
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  f.typePhone(QString::fromLatin1(sample::kTwoStepPhone));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested() && f.settled(); }, 5000));
  // The extra field stays hidden at the code step, as the card learns that the account needs it
  // only from the answer to the verification.
  QVERIFY(!card->twoFactorField()->isVisibleTo(card));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->twoFactorRequired() && f.settled(); }, 5000));
  QCOMPARE(f.message(), QStringLiteral("Enter your authenticator code to continue."));
  QVERIFY(card->twoFactorField()->isVisibleTo(card));
  QVERIFY(!f.state->session().user());
  screenshot(f.screen, QStringLiteral("phone-card-two-step"));

  card->twoFactorField()->setText(QString::fromLatin1(sample::kTwoFactorCode));
  f.press(card->mainButton());
  // On a failure the card's own message is printed, which tells a refused code from a plain
  // timeout.
  QVERIFY2(QTest::qWaitFor([&] { return f.state->session().user().has_value() && f.settled(); }, 10000),
           qPrintable(f.message()));
  // The last request is the second attempt; the first one had no authenticator code to send.
  const QJsonObject verify = f.requests("POST", QStringLiteral("/api/auth/otp/verify")).last().json();
  QCOMPARE(verify.value(QStringLiteral("code")).toString(), QString::fromLatin1(sample::kOtpCode));
  QCOMPARE(verify.value(QStringLiteral("two_factor_code")).toString(), QString::fromLatin1(sample::kTwoFactorCode));
}

// Fills the form, requests a code for the purpose "registration" and then creates the account with
// the same main button. The challenge from the first request must reappear in the second.
void PhoneSignInTest::registrationSendsForm() {
  Fixture f;
  PhoneCard *card = f.openPhoneCard();
  card->modeSelector()->segment(1)->click();
  QVERIFY(card->registrationMode());
  // The passkey and the review account are ways into an existing account, so neither is offered
  // while registering.
  QVERIFY(!card->passkeyButton()->isVisibleTo(card));
  QVERIFY(!card->reviewCard()->isVisibleTo(card));
  card->fullNameField()->setText(QStringLiteral("Drita Berisha"));
  card->companyNameField()->setText(QStringLiteral("Berisha Logistics"));
  // The second segment is the choice that arrives at the server as "freight_forwarder".
  card->userTypeSelector()->segment(1)->click();
  // The country goes through the screen's own selection, with the phone field as its target. The
  // expected body below carries its name, "Kosovo", as the company's country.
  f.screen->selectCountry({QStringLiteral("XK"), QStringLiteral("Kosovo"), QStringLiteral("+383")},
                          card->registrationPhoneField());
  card->registrationPhoneField()->setText(QStringLiteral("+38344111222"));
  card->cityField()->setText(QStringLiteral("Prizren"));
  QCOMPARE(card->mainButton()->text(), QStringLiteral("Send verification code"));
  screenshot(f.screen, QStringLiteral("phone-card-registration"));
  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return card->flow()->codeRequested() && f.settled(); }, 5000));
  const QJsonObject request = f.requests("POST", QStringLiteral("/api/auth/otp/request")).last().json();
  QCOMPARE(request.value(QStringLiteral("purpose")).toString(), QStringLiteral("registration"));
  QCOMPARE(request.value(QStringLiteral("phone")).toString(), QStringLiteral("+38344111222"));
  // Read before the account is created, as it is needed to check which challenge the form sends.
  const QString challenge = *f.state->session().otpChallengeId();
  // The form is locked while a code is out, so the details sent are those that were there when the
  // code was requested, the verified number among them.
  for (QWidget *field : std::initializer_list<QWidget *>{card->fullNameField(), card->companyNameField(),
                                                         card->userTypeSelector(), card->registrationPhoneField(),
                                                         card->cityField(), card->registrationCountryField()})
    QVERIFY(!field->isEnabled());
  QCOMPARE(card->mainButton()->text(), QStringLiteral("Create account"));

  f.press(card->mainButton());
  QVERIFY(QTest::qWaitFor([&] { return f.state->session().user().has_value() && f.settled(); }, 10000));
  const QJsonObject body = f.requests("POST", QStringLiteral("/api/auth/register")).last().json();
  // The whole body is compared, so an added key fails the test just like a missing one. The device
  // id is copied from the body itself, which makes that entry match; its form is checked
  // separately below.
  const QJsonObject expected{
      {QStringLiteral("name"), QStringLiteral("Drita Berisha")},
      {QStringLiteral("phone"), QStringLiteral("+38344111222")},
      {QStringLiteral("otp_challenge_id"), challenge},
      {QStringLiteral("otp_code"), QString::fromLatin1(sample::kOtpCode)},
      {QStringLiteral("user_type"), QStringLiteral("freight_forwarder")},
      {QStringLiteral("company"), QJsonObject{{QStringLiteral("company_name"), QStringLiteral("Berisha Logistics")},
                                              {QStringLiteral("country"), QStringLiteral("Kosovo")},
                                              {QStringLiteral("city"), QStringLiteral("Prizren")}}},
      {QStringLiteral("client_type"), QStringLiteral("native")},
      {QStringLiteral("platform"), QStringLiteral("macos")},
      {QStringLiteral("device_id"), body.value(QStringLiteral("device_id"))},
  };
  QCOMPARE(body, expected);
  QVERIFY(body.value(QStringLiteral("device_id")).toString().startsWith(u"vtx_"));
  // A new account's push token waits for the next start.
  QCOMPARE(f.hooks.registrations, 0);
}

void PhoneSignInTest::reviewAccount_data() {
  QTest::addColumn<QJsonObject>("setting");
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("shown");
  QTest::addColumn<QString>("reviewer");
  QTest::addColumn<QString>("outcome");  // the message, or empty for a sign-in
  const QString password = QString::fromLatin1(sample::kPassword);
  // An empty outcome stands for success here, which the test reads as "a user is signed in" and
  // not as an empty message.
  QTest::newRow("phone signs in") << QJsonObject{{QStringLiteral("enabled"), true},
                                                 {QStringLiteral("phone"), QString::fromLatin1(sample::kReviewPhone)}}
                                  << password << true
                                  << QStringLiteral("Reviewer sign-in: ") + QString::fromLatin1(sample::kReviewPhone)
                                  << QString();
  // An empty phone counts as missing, so the card falls back to the e-mail address, and the
  // request must then carry "email" and not "phone".
  QTest::newRow("e-mail when the phone is empty")
      << QJsonObject{{QStringLiteral("enabled"), true},
                     {QStringLiteral("phone"), QString()},
                     {QStringLiteral("email"), QStringLiteral("arben@krasniqi-transport.example")}}
      << password << true << QStringLiteral("Reviewer sign-in: arben@krasniqi-transport.example") << QString();
  // This row does reach the server; the expected text is the server's answer and not the card's.
  QTest::newRow("wrong password") << QJsonObject{{QStringLiteral("enabled"), true},
                                                 {QStringLiteral("phone"), QString::fromLatin1(sample::kReviewPhone)}}
                                  << QStringLiteral("guess") << true
                                  << QStringLiteral("Reviewer sign-in: ") + QString::fromLatin1(sample::kReviewPhone)
                                  << QStringLiteral("These credentials do not match our records.");
  // With neither phone nor e-mail the card still shows, with a general text. The sign-in is then
  // stopped on the card, although a password has been typed.
  QTest::newRow("no identifier") << QJsonObject{{QStringLiteral("enabled"), true}} << password << true
                                 << QStringLiteral("Use the password provided by Vemtor.")
                                 << QStringLiteral("Enter the review account password.");
  // Three blanks count as no password, so nothing is sent.
  QTest::newRow("blank password") << QJsonObject{{QStringLiteral("enabled"), true},
                                                 {QStringLiteral("phone"), QString::fromLatin1(sample::kReviewPhone)}}
                                  << QStringLiteral("   ") << true
                                  << QStringLiteral("Reviewer sign-in: ") + QString::fromLatin1(sample::kReviewPhone)
                                  << QStringLiteral("Enter the review account password.");
  // The text "true" is not the JSON value true, so the card stays hidden. The last two columns are
  // unused, because the test returns once it has seen that.
  QTest::newRow("enabled as text") << QJsonObject{{QStringLiteral("enabled"), QStringLiteral("true")},
                                                  {QStringLiteral("phone"), QString::fromLatin1(sample::kReviewPhone)}}
                                   << password << false << QString() << QString();
}

// Feeds the card from the public settings and signs in by keyboard. The rows fall into three
// groups: card hidden, sign-in stopped on the card without a request, and exactly one request that
// succeeds or is refused.
void PhoneSignInTest::reviewAccount() {
  QFETCH(QJsonObject, setting);
  QFETCH(QString, password);
  QFETCH(bool, shown);
  QFETCH(QString, reviewer);
  QFETCH(QString, outcome);
  Fixture f;
  // The setting is captured by value, because the server keeps the handler and calls it whenever
  // the settings are asked for.
  f.server.route("GET", QStringLiteral("/api/platform/settings/public"), [setting](const StandinRequest &) {
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("review_account"), setting}}}});
  });
  PhoneCard *card = f.openPhoneCard();
  ReviewAccountCard *review = card->reviewCard();
  // The public settings may arrive after the screen is up; the card follows them.
  QVERIFY(QTest::qWaitFor([&] { return f.requests("GET", QStringLiteral("/api/platform/settings/public")).size() > 0; },
                          5000));
  // The log shows that the request arrived, not that the card has read the answer. A row that
  // expects no card has nothing to wait for, so it gets this short time for one to appear wrongly.
  QTest::qWait(50);
  // Slower code (the sanitized build) reads the answer later: a card to be shown is waited for.
  if (shown) QTRY_VERIFY(review->isVisibleTo(card));
  QCOMPARE(review->isVisibleTo(card), shown);
  if (!shown) return;
  QCOMPARE(review->reviewerText(), reviewer);
  review->passwordField()->setText(password);
  // The rows follow each other faster than a person types: the last row's Return would still be
  // one burst of presses with this one, and a burst acts once.
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  QTest::keyClick(review->passwordField(), Qt::Key_Return);
  // Enter again while the first sign-in runs sends nothing more.
  QTest::keyClick(review->passwordField(), Qt::Key_Return);
  QVERIFY(QTest::qWaitFor([&] { return f.settled(); }, 10000));
  // Leaves room for a sign-in that the second Return might start late; the wait after it then lets
  // that one finish, so it would be counted below.
  QTest::qWait(50);
  QVERIFY(QTest::qWaitFor([&] { return f.settled(); }, 10000));
  const QList<StandinRequest> logins = f.requests("POST", QStringLiteral("/api/auth/login"));
  // This message comes from the card before anything is sent, so it marks the rows without a
  // request.
  if (outcome == u"Enter the review account password.") {
    QVERIFY(logins.isEmpty());
  } else {
    // One request for two presses of Return.
    QCOMPARE(logins.size(), 1);
    const QJsonObject body = logins.first().json();
    QCOMPARE(body.value(QStringLiteral("password")).toString(), password);
    // The reviewer line tells which identifier was used: an @ in it means the e-mail address,
    // otherwise the phone number.
    QVERIFY(body.contains(reviewer.contains(u'@') ? QStringLiteral("email") : QStringLiteral("phone")));
  }
  if (outcome.isEmpty()) {
    QVERIFY(f.state->session().user().has_value());
  } else {
    QCOMPARE(f.message(), outcome);
    QVERIFY(!f.state->session().user());
    // A refused or stopped attempt leaves the button ready for another try.
    QVERIFY(review->signInButton()->isEnabled());
  }
}

void PhoneSignInTest::passkeySignIn_data() {
  QTest::addColumn<bool>("cancel");
  QTest::newRow("signs in") << false;
  QTest::newRow("prompt cancelled") << true;
}

void PhoneSignInTest::passkeySignIn() {
  QFETCH(bool, cancel);
  Fixture f;
  // Set before the screen opens; the authenticator then refuses the prompt as a person would by
  // closing it.
  f.passkeys.cancel = cancel;
  PhoneCard *card = f.openPhoneCard();
  QCOMPARE(card->passkeyButton()->text(), QStringLiteral("Sign in with a passkey"));
  f.press(card->passkeyButton());
  // The authenticator has been asked exactly once and the session has come to rest, in the
  // cancelled case as well as in the other.
  QVERIFY(QTest::qWaitFor([&] { return f.passkeys.requests.size() == 1 && f.settled(); }, 10000));
  if (cancel) {
    QCOMPARE(f.message(), QStringLiteral("The passkey request was cancelled."));
    QVERIFY(!f.state->session().user());
    // A cancelled prompt leaves nothing to verify, so the server must not be asked.
    QVERIFY(f.requests("POST", QStringLiteral("/api/auth/passkeys/verify")).isEmpty());
    QVERIFY(card->passkeyButton()->isEnabled());
    QVERIFY(card->mainButton()->isEnabled());
  } else {
    QVERIFY(QTest::qWaitFor([&] { return f.state->session().user().has_value(); }, 5000));
    QCOMPARE(f.requests("POST", QStringLiteral("/api/auth/passkeys/verify")).size(), 1);
    QCOMPARE(f.hooks.registrations, 1);
  }
}

void PhoneSignInTest::forcedReset_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("confirmation");
  QTest::addColumn<QString>("error");  // empty: saved
  QTest::newRow("mismatch") << "new-Secret-2026"
                            << "new-Secret-2027"
                            << "The passwords do not match.";
  // Passwords are compared as typed: a trailing blank makes them differ and is not trimmed away.
  QTest::newRow("differs by a blank") << "new-Secret-2026"
                                      << "new-Secret-2026 "
                                      << "The passwords do not match.";
  QTest::newRow("server refuses") << "short"
                                  << "short"
                                  << "The password must be at least 8 characters.";
  // Two empty fields are equal and so pass the comparison on the screen. The refusal comes from
  // the server, where a length of 0 is below 8.
  QTest::newRow("both empty are sent") << ""
                                       << ""
                                       << "The password must be at least 8 characters.";
  QTest::newRow("saved") << "new-Secret-2026"
                         << "new-Secret-2026"
                         << "";
}

// Signs in to an account that must set a new password and works on the reset screen. A mismatch
// ends on the screen without a request; the other rows go to the server, whose handler refuses or
// clears the shared flag.
void PhoneSignInTest::forcedReset() {
  QFETCH(QString, password);
  QFETCH(QString, confirmation);
  QFETCH(QString, error);
  Fixture f;
  // An account an administrator recovered: it must set a new password, without the old one.
  auto mustReset = std::make_shared<bool>(true);
  // Builds the profile anew at each call. Login and /api/me therefore report the flag as it stands
  // at that moment, and once the password handler has cleared it, the next profile read no longer
  // asks for a reset. The handlers share the flag's ownership, so it lives as long as they do.
  const auto profile = [mustReset] {
    QJsonObject user = sample::profile();
    user.insert(QStringLiteral("must_reset_password"), *mustReset);
    return user;
  };
  f.server.route("POST", QStringLiteral("/api/auth/login"), [profile](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                             {QStringLiteral("user"), profile()}});
  });
  f.server.route("GET", QStringLiteral("/api/me"), [profile](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), profile()}});
  });
  f.server.route("PUT", QStringLiteral("/api/account/password"), [mustReset](const StandinRequest &request) {
    const QJsonObject body = request.json();
    // Refuses a filled-in old password too, so the "saved" row passes only if the screen sends
    // none. "short" has 5 characters and fails on length; "new-Secret-2026" has 15 and passes.
    if (!body.value(QStringLiteral("current_password")).toString().isEmpty() ||
        body.value(QStringLiteral("password")).toString().size() < 8)
      return StandinResponse::json(
          QJsonObject{{QStringLiteral("message"), QStringLiteral("The password must be at least 8 characters.")}}, 422);
    *mustReset = false;
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Password updated.")}});
  });
  awaitTask(f.state->session().loginWithPassword(QString::fromLatin1(sample::kPhone),
                                                 QString::fromLatin1(sample::kPassword)));
  QVERIFY(f.state->session().user()->mustResetPassword);
  // A session that still has to reset its password does not register with the hooks yet; the
  // "saved" row sees the count go to 1 afterwards.
  QCOMPARE(f.hooks.registrations, 0);

  auto *screen = new ForcedPasswordResetScreen(f.state.get(), &f.root);
  screen->resize(f.root.size());
  f.root.show();
  screen->show();
  screen->newPasswordField()->setText(password);
  screen->confirmationField()->setText(confirmation);
  screen->saveButton()->click();
  // The mismatch is found during the click itself, so the error can be compared without a wait.
  if (error == u"The passwords do not match.") {
    QCOMPARE(screen->errorLabel()->text(), error);
    QVERIFY(screen->errorLabel()->isVisibleTo(screen));
    screenshot(screen, QStringLiteral("forced-reset-mismatch"));
    // Time for a request that should not be there to reach the server.
    QTest::qWait(50);
    QVERIFY(f.requests("PUT", QStringLiteral("/api/account/password")).isEmpty());
    return;
  }
  // Checked directly after the click, before any event is processed: saving begins at once and
  // blocks both buttons, so neither a second save nor a log-out can cut into it.
  QVERIFY(screen->saving());
  QVERIFY(!screen->saveButton()->isEnabled());
  QVERIFY(!screen->logOutButton()->isEnabled());
  QVERIFY(QTest::qWaitFor([&] { return !screen->saving(); }, 10000));
  const QJsonObject body = f.requests("PUT", QStringLiteral("/api/account/password")).last().json();
  // Holds for an empty text and for an absent key alike, since toString() gives an empty text for
  // both.
  QCOMPARE(body.value(QStringLiteral("current_password")).toString(), QString());
  QCOMPARE(body.value(QStringLiteral("password")).toString(), password);
  // Rows that get this far have equal fields, so the password stands for the confirmation as well.
  QCOMPARE(body.value(QStringLiteral("password_confirmation")).toString(), password);
  if (error.isEmpty()) {
    // The session must have taken over a profile without the flag by the time saving ends.
    QVERIFY(!f.state->session().user()->mustResetPassword);
    QVERIFY(!screen->errorLabel()->isVisibleTo(screen));
    // The session's services start once the reset is done.
    QCOMPARE(f.hooks.registrations, 1);
  } else {
    QCOMPARE(screen->errorLabel()->text(), error);
    // A refused password leaves the account as it was, so the reset is still due.
    QVERIFY(f.state->session().user()->mustResetPassword);
    // Both fields keep their texts.
    QCOMPARE(screen->newPasswordField()->text(), password);
    QCOMPARE(screen->confirmationField()->text(), confirmation);
    QVERIFY(screen->saveButton()->isEnabled());
  }
}

// Supplies main() with a QApplication, which the widgets need. The include below it brings in
// moc's output for this test class, which is required because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(PhoneSignInTest)
#include "phone_sign_in_test.moc"
