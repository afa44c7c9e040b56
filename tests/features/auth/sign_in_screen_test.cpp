// test-label: signin
// The sign-in screen against the stand-in back end: the QR sign-in from session to signed-in
// state, answers that arrive late or twice, the drawn code, and the country list and dial codes.
#include "backend/sample_data.h"
#include "backend/sample_signin.h"
#include "backend/standin_server.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "features/auth/auth_screen.h"
#include "features/auth/country_picker.h"
#include "features/auth/phone_card.h"
#include "features/auth/qr_login_session.h"
#include "features/auth/qr_status_line.h"
#include "l10n/app_localizations_scope.h"
#include "platform/memory_secure_store.h"
#include "shared/qr_code_view.h"
#include "support/state_doubles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

// The computer these tests run on has a locale without a region ("C"), as a desktop set to plain
// English may have; set before the program starts, which is when Qt reads it.
const bool kSystemLocaleWithoutRegion = [] {
  // On POSIX systems LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG when messages are
  // localised, so a value inherited from the caller's shell would hide the "C" set below.
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) qunsetenv(name);
  qputenv("LANG", "C");
  // The value itself carries nothing. The lambda exists to run as a namespace-scope initialiser,
  // ahead of main() and the application object, and deviceRegionIsTheSystemsNotTheLanguages checks
  // the constant before relying on the environment.
  return true;
}();

// The stand-in with the sample account and one sign-in screen under a language scope.
struct Fixture {
  // The order matters: the sample data and sign-in routes are in place before the server starts,
  // the client takes its base URL from the started server, and the state is built on the finished
  // client. AppState receives plain pointers to members of this fixture, so the fixture has to
  // outlive whatever uses the state.
  Fixture() {
    installSampleData(server);
    qr = installSampleSignin(server);
    server.start();
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    state = std::make_unique<AppState>(api.get(), &hooks, nullptr, &host, &settings);
    // Not a leak: the scope is a child of root, which deletes it.
    new AppLocalizationsScope(&root);
    root.resize(1000, 700);
  }

  // Sign-in starts by itself once the event loop runs after this call, so a test sets
  // approveAtPoll, lifetimes, delays and replacement routes before opening, or at the latest
  // before it next waits. The screen belongs to root, and the returned pointer must not be deleted
  // except through the QPointer member, as one test does.
  AuthScreen *open() {
    screen = new AuthScreen(state.get(), {}, &root);
    screen->resize(root.size());
    root.show();
    screen->show();
    return screen;
  }

  int count(const QByteArray &method, const QString &path) const { return server.requestsTo(method, path).size(); }
  // The trailing slash in the prefix limits the count to requests about one particular session.
  // Creating a session is a POST to the path without the slash and is counted separately through
  // count().
  int polls() const {
    int n = 0;
    for (const StandinRequest &r : server.requests())
      if (r.method == "GET" && r.path.startsWith(u"/api/auth/qr-sessions/")) ++n;
    return n;
  }
  // Matching on the end of the path avoids needing the session id in the middle of it. The
  // requests are returned rather than just counted, so a test can look into the body that was
  // sent.
  QList<StandinRequest> redemptions() const {
    QList<StandinRequest> out;
    for (const StandinRequest &r : server.requests())
      if (r.method == "POST" && r.path.endsWith(u"/redeem")) out.append(r);
    return out;
  }

  // Members are destroyed in reverse order of declaration: root with its screen goes first, then
  // the state, the client, and finally the store and the server. Moving a member can leave an
  // object pointing at something already destroyed.
  StandinServer server;
  std::shared_ptr<sample::QrSessions> qr;
  MemorySecureStore store;
  QTemporaryDir dir;
  // The file path comes from dir, which must therefore be declared earlier. A private INI file
  // keeps preferences from passing between tests or reaching the user's own settings.
  QSettings settings{dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
  RecordingHostBridge host;
  RecordingNotificationHooks hooks;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<AppState> state;
  QWidget root;
  // Turns null when the screen is deleted, whether by a test or by root, so it never dangles.
  QPointer<AuthScreen> screen;
};

// Adds the two awkward cases to the built-in list: Canada shares +1 with the United States, and
// American Samoa's +1-684 begins with that same code. Both are appended, so the United States
// stays ahead of Canada, which the "first in list" row depends on.
QList<DialCountry> dialTable() {
  QList<DialCountry> list = builtInDialCountries();
  list.append({QStringLiteral("CA"), QStringLiteral("Canada"), QStringLiteral("+1")});
  list.append({QStringLiteral("AS"), QStringLiteral("American Samoa"), QStringLiteral("+1-684")});
  return list;
}

// An empty code stands for "no country selected", which lets the data tables write "" for it.
// Callers that dereference the result directly must pass a code that is in dialTable().
std::optional<DialCountry> byIso(const QString &iso2) {
  return iso2.isEmpty() ? std::nullopt : countryForIso2(dialTable(), iso2);
}

}  // namespace

// Tests that need a screen build their own Fixture, so request counts, stored tokens and
// preferences start afresh. Qt Test pairs a slot ending in _data with the test of the same name
// and runs that test once for each row.
class SignInScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // pollInterval is static and outlives a test. Qt Test calls init() before each test function and
  // data row, so the 300 ms and 40 ms that some tests set do not leak into the next one. The short
  // 60 ms keeps the waits brief.
  void init() { QrLoginSession::pollInterval = 60ms; }

  void qrSignInEndToEnd_data();
  void qrSignInEndToEnd();
  void pollAnswerAfterScreenClosedChangesNothing();
  void twoApprovedAnswersRedeemOnce();
  void phoneModeAndBackResumesSameSession();
  void finishedSessionShowsRefreshAndStartsNewOne();
  void keyStoreFailureShowsOwnText_data();
  void keyStoreFailureShowsOwnText();
  void drawnCodeDecodesToPayload();

  void dialCodeDetection_data();
  void dialCodeDetection();
  void countryCodeAndSearchRules();
  void deviceRegion_data();
  void deviceRegion();
  void deviceRegionIsTheSystemsNotTheLanguages();
  void serverCountriesReplaceBuiltInAndFollowTyping();
  void failedCountryListKeepsBuiltIn();
  void selectingCountryReplacesOnlyBareDialCode_data();
  void selectingCountryReplacesOnlyBareDialCode();
  void aNumberWithItsOwnPlusReplacesTheDialCode_data();
  void aNumberWithItsOwnPlusReplacesTheDialCode();
};

// The box starts out ticked, so only the "unticked" row has to touch it.
void SignInScreenTest::qrSignInEndToEnd_data() {
  QTest::addColumn<bool>("remember");
  QTest::newRow("stay logged in") << true;
  QTest::newRow("unticked") << false;
}

void SignInScreenTest::qrSignInEndToEnd() {
  QFETCH(bool, remember);
  Fixture f;
  // The first poll is answered without approval and the second with it, which is why exactly two
  // polls are expected below.
  f.qr->approveAtPoll = 2;
  // Long enough that the second answer is back before a third poll would start.
  QrLoginSession::pollInterval = 300ms;
  AuthScreen *screen = f.open();
  if (!remember) screen->findChild<QCheckBox *>()->setChecked(false);

  // qWaitFor keeps processing events while it waits, and the timers and network replies need that.
  // The 10 seconds are an upper limit; the wait ends as soon as the user is there.
  QVERIFY(QTest::qWaitFor([&] { return f.state->session().user().has_value(); }, 10000));
  QCOMPARE(f.count("POST", QStringLiteral("/api/auth/qr-sessions")), 1);
  QCOMPARE(f.polls(), 2);
  const QList<StandinRequest> redeemed = f.redemptions();
  QCOMPARE(redeemed.size(), 1);
  const QJsonObject body = redeemed.first().json();
  // The fallback is the opposite of the expected value, so a missing or non-boolean field fails in
  // both rows. With remember true, an absent field would read as false and not match.
  QCOMPARE(body.value(QStringLiteral("remember_device")).toBool(!remember), remember);
  QCOMPARE(body.value(QStringLiteral("device_name")).toString(), QStringLiteral("Vemtor Desktop"));
  QCOMPARE(body.value(QStringLiteral("client_type")).toString(), QStringLiteral("native"));
  QVERIFY(!body.value(QStringLiteral("poll_token")).toString().isEmpty());
  // The token is kept and the start-up restore ran with it.
  QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
  QCOMPARE(f.count("GET", QStringLiteral("/api/me")), 1);
  QVERIFY(!screen->qrSession()->polling());
}

void SignInScreenTest::pollAnswerAfterScreenClosedChangesNothing() {
  Fixture f;
  f.qr->approveAtPoll = 1;
  // The answer is already "approved" but is held back for 300 ms, which leaves time to delete the
  // screen while the poll is still open.
  f.qr->pollDelayMs = 300;
  f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.polls() >= 1; }, 5000));
  delete f.screen.data();
  // 700 ms is well past the 300 ms delay, so the late approval has had its chance to cause a
  // redemption before the checks run.
  QTest::qWait(700);
  QVERIFY(f.redemptions().isEmpty());
  QVERIFY(!f.store.values.contains(ApiClient::kTokenKey));
  QVERIFY(!f.state->session().user());
  // The timer went with the screen.
  const int polls = f.polls();
  // At a 60 ms interval a timer still running would start about three polls in this time.
  QTest::qWait(200);
  QCOMPARE(f.polls(), polls);
}

void SignInScreenTest::twoApprovedAnswersRedeemOnce() {
  Fixture f;
  // Every answer is decided "approved" when its poll arrives and held back long enough for
  // several polls to be in flight at once.
  f.qr->approveAtPoll = 1;
  // With 250 ms per answer and a poll every 40 ms, about six polls are due before the first
  // approval comes back.
  f.qr->pollDelayMs = 250;
  QrLoginSession::pollInterval = 40ms;
  f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.state->session().user().has_value(); }, 10000));
  // Guards the test itself: with a single poll there would be no second approval, and one
  // redemption would prove nothing.
  QVERIFY2(f.polls() >= 2, "the polls should overlap");
  // Longer than the 250 ms delay, so approvals still under way at sign-in have come back before
  // the redemptions are counted.
  QTest::qWait(400);
  QCOMPARE(f.redemptions().size(), 1);
}

void SignInScreenTest::phoneModeAndBackResumesSameSession() {
  Fixture f;
  AuthScreen *screen = f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.polls() >= 1; }, 5000));
  // Taken after the first poll, when the session is known to exist, so the comparison at the end
  // is not between two empty values.
  const std::optional<QString> session = screen->qrSession()->sessionId();
  screen->showPhoneMode();
  QVERIFY(!screen->qrSession()->polling());
  // The count is taken after polling has stopped. A poll sent earlier is already in it, so any
  // increase means a new one was started in phone mode.
  const int polls = f.polls();
  QTest::qWait(200);
  QCOMPARE(f.polls(), polls);
  screen->showQrMode();
  QVERIFY(QTest::qWaitFor([&] { return f.polls() > polls; }, 5000));
  QCOMPARE(screen->qrSession()->sessionId(), session);
  // Together with the unchanged id this shows that returning to the code picks up the old session:
  // a second POST would mean a new one had been requested.
  QCOMPARE(f.count("POST", QStringLiteral("/api/auth/qr-sessions")), 1);
}

void SignInScreenTest::finishedSessionShowsRefreshAndStartsNewOne() {
  Fixture f;
  // With no lifetime at all the session is reported as expired, so the test need not wait for a
  // real one to run out.
  f.qr->lifetimeSeconds = 0;
  AuthScreen *screen = f.open();
  auto *line = screen->findChild<QrStatusLine *>();
  QVERIFY(QTest::qWaitFor([&] { return screen->qrSession()->status() == u"expired"; }, 5000));
  QCOMPARE(line->text(), QStringLiteral("This QR code expired."));
  QVERIFY(!screen->qrSession()->polling());
  // isVisibleTo() asks whether the button would show if the line did, so the result does not
  // depend on the state of the windows around it.
  QVERIFY(line->refreshButton()->isVisibleTo(line));
  const std::optional<QString> old = screen->qrSession()->sessionId();

  // Must come before the click, because the session the click requests is to get this lifetime;
  // with 0 it would expire again.
  f.qr->lifetimeSeconds = 120;
  line->refreshButton()->click();
  // A forced start drops the old code at once, then shows the new session's.
  QVERIFY(!screen->qrCodeView()->payload());
  QVERIFY(QTest::qWaitFor([&] { return screen->qrCodeView()->payload().has_value(); }, 5000));
  QVERIFY(screen->qrSession()->sessionId() != old);
  QCOMPARE(screen->qrSession()->status(), QStringLiteral("pending"));
  QVERIFY(screen->qrSession()->polling());
  QVERIFY(!line->refreshButton()->isVisibleTo(line));
}

// Both rows expect the same outcome: a refusing key store ends the sign-in whether or not the
// device is to be remembered.
void SignInScreenTest::keyStoreFailureShowsOwnText_data() {
  QTest::addColumn<bool>("remember");
  QTest::newRow("stay logged in") << true;
  QTest::newRow("unticked") << false;
}

void SignInScreenTest::keyStoreFailureShowsOwnText() {
  QFETCH(bool, remember);
  Fixture f;
  f.qr->approveAtPoll = 1;
  // What QtKeychain reports when the desktop's secret service has no login collection.
  f.store.failWith =
      QStringLiteral("Object does not exist at path \u201C/org/freedesktop/secrets/collection/login\u201D");
  // Registered before the screen opens because the message is logged during sign-in. Qt Test also
  // fails the test if an expected message never appears, so this checks that the technical detail
  // is logged while the screen shows its own wording.
  QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                       "^Unable to keep the session on this computer: Object does not exist at path")));
  AuthScreen *screen = f.open();
  if (!remember) screen->findChild<QCheckBox *>()->setChecked(false);
  auto *line = screen->findChild<QrStatusLine *>();
  QVERIFY(QTest::qWaitFor([&] { return screen->qrSession()->error().has_value(); }, 10000));
  // The server did accept the redemption; the failure comes afterwards, when the token is to be
  // kept. It must not lead to a second redemption.
  QCOMPARE(f.redemptions().size(), 1);
  QCOMPARE(
      line->text(),
      QStringLiteral(
          "Vemtor could not keep your session on this computer: the desktop\u2019s key store is locked or not set up. "
          "Unlock the key store or create a default keyring (for example \u201Clogin\u201D), then sign in again."));
  // The approval failed after all: no check mark beside the error.
  QCOMPARE(line->iconName(), QStringLiteral("error_outline"));
  // A token that cannot be stored leaves nobody signed in, even though the server approved.
  QVERIFY(!f.state->session().user());
}

void SignInScreenTest::drawnCodeDecodesToPayload() {
  const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  // Fails instead of skipping, so a computer without the decoder cannot report this test as
  // passed.
  if (zbar.isEmpty()) QFAIL("zbarimg (Debian zbar-tools, installed by scripts/setup) is missing");
  Fixture f;
  AuthScreen *screen = f.open();
  // The first frame shows the QR card only: the session waits for it, and the phone card is not
  // built until it is asked for.
  QVERIFY(!screen->findChild<PhoneCard *>());
  // open() returns without running the event loop, so this looks at the state before any request
  // could be sent. Adding the two counts and comparing with 0 covers both, as neither can be
  // negative.
  QCOMPARE(f.polls() + f.count("POST", QStringLiteral("/api/auth/qr-sessions")), 0);
  QVERIFY(QTest::qWaitFor([&] { return screen->qrCodeView()->payload().has_value(); }, 5000));
  QVERIFY(!screen->findChild<PhoneCard *>());
  QCOMPARE(*screen->qrCodeView()->payload(), f.qr->lastPayload);
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("qr.png"));
  // Grabs the widget as it is painted, so size, margins and colours are tested along with the
  // encoded data. An independent program then has to read the picture.
  QVERIFY(screen->qrCodeView()->grab().save(png));
  QProcess decode;
  // --raw prints the bare content without the symbol type in front and -q leaves out the summary,
  // so only a trailing newline remains for trimmed() to remove.
  decode.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
  QVERIFY(decode.waitForFinished(10000));
  QCOMPARE(QString::fromUtf8(decode.readAllStandardOutput()).trimmed(), f.qr->lastPayload);
}

// An empty "selected" means no country is chosen beforehand, and an empty "expected" means none
// may be detected.
void SignInScreenTest::dialCodeDetection_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QString>("expected");
  // The digits are 16845550100. Both "1" and "1684" are prefixes of them, and the longer one
  // decides for American Samoa.
  QTest::newRow("longest prefix wins") << "+1 684 555 0100"
                                       << ""
                                       << "AS";
  QTest::newRow("longest prefix over selected shorter") << "+1684555"
                                                        << "US"
                                                        << "AS";
  QTest::newRow("shared code, none selected: first in list") << "+1 212 555"
                                                             << ""
                                                             << "US";
  // +1 fits the United States and Canada equally well. The existing choice breaks the tie, so
  // typing on does not flip a Canadian user to the first entry.
  QTest::newRow("shared code keeps the selected one") << "+1 416 555"
                                                      << "CA"
                                                      << "CA";
  QTest::newRow("separators ignored") << "+49 (151) 234-56"
                                      << ""
                                      << "DE";
  QTest::newRow("three-digit code") << "+383 44 123 456"
                                    << "DE"
                                    << "XK";
  // Germany is selected and 49 is its code, yet the result is empty: the international 00 form is
  // not translated into a plus, and the old selection does not survive as a fallback.
  QTest::newRow("00 prefix matches nothing") << "0049 151"
                                             << "DE"
                                             << "";
  QTest::newRow("empty") << "   "
                         << ""
                         << "";
  QTest::newRow("plus alone") << "+"
                              << ""
                              << "";
}

void SignInScreenTest::dialCodeDetection() {
  QFETCH(QString, text);
  QFETCH(QString, selected);
  QFETCH(QString, expected);
  const std::optional<DialCountry> detected = detectCountryFromPhone(dialTable(), text, byIso(selected));
  // No detection is compared as an empty string, matching the empty cells of the table.
  QCOMPARE(detected ? detected->iso2 : QString(), expected);
}

void SignInScreenTest::countryCodeAndSearchRules() {
  // Having a country code is a wider question than detecting the country: 0049 counts here
  // although detection finds nothing for it. One digit after the plus is enough, while a lone plus
  // or a single 0 is not.
  QVERIFY(phoneHasCountryCode(QStringLiteral("0049 151")));
  QVERIFY(phoneHasCountryCode(QStringLiteral(" +3")));
  QVERIFY(!phoneHasCountryCode(QStringLiteral("+")));
  QVERIFY(!phoneHasCountryCode(QStringLiteral("5")));
  QVERIFY(!phoneHasCountryCode(QStringLiteral("0 49")));

  const DialCountry germany = *byIso(QStringLiteral("DE"));
  // A query can match the dial code with or without its plus, the name or the two-letter code.
  // Case and outer blanks do not matter, and an empty query matches, so an empty search field does
  // not filter Germany out. The query is passed as the message to show which one failed.
  for (const char *query : {"49", "ger", "de", " GERM ", "+49", ""})
    QVERIFY2(germany.matches(QLatin1String(query)), query);
  QVERIFY(!germany.matches(QStringLiteral("fra")));
  QVERIFY(!germany.matches(QStringLiteral("3")));
  // Only digits remain of "+1-684"; the plus and the hyphen are dropped, which makes the code
  // comparable with a typed number.
  QCOMPARE(byIso(QStringLiteral("AS"))->dialDigits(), QStringLiteral("1684"));
  // Each letter maps to a regional indicator symbol counted from U+1F1E6 for A: D is three further
  // on, U+1F1E9, and E is four, U+1F1EA.
  QCOMPARE(germany.flagEmoji(), QString::fromUcs4(U"\U0001F1E9\U0001F1EA"));
  // A code that is not made of two letters has no flag and gives an empty string.
  QCOMPARE((DialCountry{QStringLiteral("d1"), {}, {}}).flagEmoji(), QString());
  QCOMPARE(countryForIso2(dialTable(), QStringLiteral(" gb "))->name, QStringLiteral("United Kingdom"));
  QVERIFY(!countryForIso2(dialTable(), QStringLiteral("GBR")));
}

void SignInScreenTest::deviceRegion_data() {
  QTest::addColumn<QStringList>("preferred");
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("expected");
  // "de" names no region and is passed over, "fr-CH" supplies CH, and neither "en-US" nor the
  // current GB is reached.
  QTest::newRow("first preferred with a region") << QStringList{"de", "fr-CH", "en-US"} << "GB"
                                                 << "CH";
  // The four-letter script in the middle must not be mistaken for the region.
  QTest::newRow("script before region") << QStringList{"sr-Latn-RS"} << ""
                                        << "RS";
  QTest::newRow("underscore form") << QStringList{"sq_XK"} << ""
                                   << "XK";
  // The current region is the fallback when no preferred language names one; it is trimmed and put
  // in capitals, so " at " becomes AT.
  QTest::newRow("current locale when none names one") << QStringList{"en"} << " at "
                                                      << "AT";
  // 419 is a numeric area code and not a two-letter country, so it is rejected and no region
  // results.
  QTest::newRow("no region anywhere") << QStringList{"C"} << "419"
                                      << "";
}

void SignInScreenTest::deviceRegion() {
  QFETCH(QStringList, preferred);
  QFETCH(QString, current);
  QFETCH(QString, expected);
  QCOMPARE(deviceRegionIso2(preferred, current).value_or(QString()), expected);
}

void SignInScreenTest::deviceRegionIsTheSystemsNotTheLanguages() {
  QVERIFY(kSystemLocaleWithoutRegion);
  // The language preference sets the default locale; the computer's own has no region.
  const QLocale before;
  // Were the region taken from the default locale, this would give DE and the second default below
  // US. Two different defaults with the same empty answer show that it plays no part.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCOMPARE(deviceRegionIso2(), std::nullopt);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QCOMPARE(deviceRegionIso2(), std::nullopt);
  // So the country list is asked for without one.
  Fixture f;
  f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.count("GET", QStringLiteral("/api/locations/countries")) == 1; }, 5000));
  // The parameter must be absent altogether; an empty device_region would also fail this check.
  QVERIFY(!f.server.requestsTo("GET", QStringLiteral("/api/locations/countries"))
               .first()
               .query.hasQueryItem(QStringLiteral("device_region")));
  // The default locale applies to the whole process, so the earlier one is put back for the tests
  // that follow.
  QLocale::setDefault(before);
}

void SignInScreenTest::serverCountriesReplaceBuiltInAndFollowTyping() {
  Fixture f;
  AuthScreen *screen = f.open();
  // Waits for a list of more than 7 entries, which serves here as the sign that the server's
  // countries have taken over.
  QVERIFY(QTest::qWaitFor([&] { return screen->countries().size() > 7; }, 5000));
  // Sorted by name, without the country that has no dial code.
  QList<QString> names;
  for (const DialCountry &c : screen->countries()) names.append(c.name);
  QList<QString> sorted = names;
  // QString's own ordering compares code units and ignores the locale, so the screen's list has to
  // agree with that order for these names.
  std::sort(sorted.begin(), sorted.end());
  QCOMPARE(names, sorted);
  QVERIFY(!names.contains(QStringLiteral("Antarctica")));
  // Some country is selected (the server's default or the device's) and its code fills the
  // empty phone fields.
  QVERIFY(screen->selectedCountry());
  QCOMPARE(screen->loginPhoneField()->text(), screen->selectedCountry()->dialCode);
  QCOMPARE(screen->registrationPhoneField()->text(), screen->selectedCountry()->dialCode);
  QCOMPARE(screen->countryName(), screen->selectedCountry()->name);

  QLineEdit *phone = screen->loginPhoneField();
  // The field already holds the selected dial code, so it is emptied first to make the typed text
  // the whole content.
  phone->clear();
  // keyClicks sends one key at a time, so the selection follows each step. The finished digits
  // 1684633 start with American Samoa's 1684, not just with +1.
  QTest::keyClicks(phone, QStringLiteral("+1684 633"));
  QCOMPARE(screen->selectedCountry()->iso2, QStringLiteral("AS"));
  phone->clear();
  QTest::keyClicks(phone, QStringLiteral("0049 30"));
  // The 00 form matches no country, so the selection is cleared and the name goes with it instead
  // of keeping American Samoa.
  QVERIFY(!screen->selectedCountry());
  QVERIFY(screen->countryName().isEmpty());
}

void SignInScreenTest::failedCountryListKeepsBuiltIn() {
  Fixture f;
  // Replaces the route from installSampleData for this fixture, before the screen asks for the
  // list.
  f.server.route("GET", QStringLiteral("/api/locations/countries"),
                 StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Server error")}}, 500));
  AuthScreen *screen = f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.count("GET", QStringLiteral("/api/locations/countries")) == 1; }, 5000));
  // The count shows that the request arrived, not that the screen has handled the answer. The
  // pause gives the error time to get there.
  QTest::qWait(100);
  QCOMPARE(screen->countries(), builtInDialCountries());
}

// Each row holds the text in the field while Germany is selected and the text expected after
// switching to Austria, whose code is +43. "49" is replaced because it is Germany's code without
// the plus; "+49 151 2345" has more than the code and is left alone.
void SignInScreenTest::selectingCountryReplacesOnlyBareDialCode_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("empty") << ""
                         << "+43";
  QTest::newRow("previous dial code") << "+49"
                                      << "+43";
  QTest::newRow("previous dial digits") << "49"
                                        << "+43";
  QTest::newRow("lone plus") << " + "
                             << "+43";
  QTest::newRow("a longer number stays") << "+49 151 2345"
                                         << "+49 151 2345";
}

void SignInScreenTest::selectingCountryReplacesOnlyBareDialCode() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  Fixture f;
  // With the list request failing, the built-in countries stay, and no late server list can change
  // the selection in the middle of the test.
  f.server.route("GET", QStringLiteral("/api/locations/countries"), StandinResponse::empty(500));
  AuthScreen *screen = f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.count("GET", QStringLiteral("/api/locations/countries")) == 1; }, 5000));
  QTest::qWait(50);
  // Germany has to be chosen first: "previous dial code" in the rows refers to its +49.
  screen->selectCountry(*byIso(QStringLiteral("DE")), screen->loginPhoneField());
  screen->loginPhoneField()->setText(before);
  // Confirms the starting point: none of the prepared texts, not even the blank one, may have
  // changed the selection before the switch.
  QCOMPARE(screen->selectedCountry()->iso2, QStringLiteral("DE"));
  screen->selectCountry(*byIso(QStringLiteral("AT")), screen->loginPhoneField());
  QCOMPARE(screen->loginPhoneField()->text(), after);
  // A dial code the screen writes itself is not taken for typing.
  QCOMPARE(screen->selectedCountry()->iso2, QStringLiteral("AT"));
}

// "typed" is what gets entered at the end of "before", and "pasted" says whether it arrives in one
// piece or key by key.
void SignInScreenTest::aNumberWithItsOwnPlusReplacesTheDialCode_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("pasted");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("country");
  // Plain appending would give "+49+4915123456789". The new plus shows that a full international
  // number is coming, so the prefilled code gives way to it.
  QTest::newRow("typed after the dial code") << "+49"
                                             << "+4915123456789" << false << "+4915123456789"
                                             << "DE";
  QTest::newRow("pasted after the dial code") << "+49"
                                              << "+43 664 1234567" << true << "+43 664 1234567"
                                              << "AT";
  QTest::newRow("pasted after the dial code and a blank") << "+49 "
                                                          << "+43 664 1234567" << true << "+43 664 1234567"
                                                          << "AT";
  // What stays: digits follow the dial code, and a plus after more than the code is the user's.
  QTest::newRow("digits follow the dial code") << "+49"
                                               << "15123" << false << "+4915123"
                                               << "DE";
  QTest::newRow("a plus after a longer number stays") << "+49 151"
                                                      << "+1" << false << "+49 151+1"
                                                      << "DE";
}

void SignInScreenTest::aNumberWithItsOwnPlusReplacesTheDialCode() {
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(bool, pasted);
  QFETCH(QString, after);
  QFETCH(QString, country);
  Fixture f;
  f.server.route("GET", QStringLiteral("/api/locations/countries"), StandinResponse::empty(500));
  AuthScreen *screen = f.open();
  QVERIFY(QTest::qWaitFor([&] { return f.count("GET", QStringLiteral("/api/locations/countries")) == 1; }, 5000));
  QTest::qWait(50);
  QLineEdit *phone = screen->loginPhoneField();
  screen->selectCountry(*byIso(QStringLiteral("DE")), phone);
  phone->setText(before);
  phone->setFocus();
  // Puts the cursor at the end without selecting anything, so the input follows the existing text
  // and does not overwrite it.
  phone->end(false);
  if (pasted) {
    QApplication::clipboard()->setText(typed);
    // Pasting changes the field once with the whole number, while keyClicks passes through every
    // partial text, so the rule has to hold for both ways.
    QTest::keySequence(phone, QKeySequence::Paste);
  } else {
    QTest::keyClicks(phone, typed);
  }
  QCOMPARE(phone->text(), after);
  QCOMPARE(screen->selectedCountry() ? screen->selectedCountry()->iso2 : QString(), country);
}

// Creates the QApplication that the widgets and the clipboard need, after the locale variables
// have been set during static initialisation. The .moc file is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(SignInScreenTest)
#include "sign_in_screen_test.moc"
