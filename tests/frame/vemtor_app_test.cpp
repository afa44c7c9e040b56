// test-label: frame
// The root view: which first screen shows for each start-up state, and theme, text scale and
// language following the preferences.
#include "vemtor_app.h"
#include "backend/standin_server.h"
#include "core/net/api_client.h"
#include "core/app_config.h"
#include "core/state/app_state.h"
#include "core/net/realtime_service.h"
#include "theme/theme.h"
#include "l10n/app_localizations.h"
#include "platform/memory_secure_store.h"
#include "platform/system_appearance.h"
#include "shared/app_canvas.h"
#include "support/test_support.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(FirstScreen)

namespace {

QJsonObject profile(bool mustReset) {
  return {{QStringLiteral("data"),
           QJsonObject{{QStringLiteral("id"), 7},
                       {QStringLiteral("name"), QStringLiteral("Ana")},
                       {QStringLiteral("must_reset_password"), mustReset},
                       {QStringLiteral("company"),
                        QJsonObject{{QStringLiteral("id"), 3},
                                    {QStringLiteral("company_name"), QStringLiteral("Acme Freight")}}}}}};
}

// One root view against the stand-in back end, with its own settings and secure store.
struct Fixture {
  StandinServer server;
  QTemporaryDir dir;
  std::unique_ptr<QSettings> settings;
  MemorySecureStore store;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<RealtimeService> realtime;
  FakeSystemAppearance appearance;
  std::unique_ptr<VemtorApp> root;

  explicit Fixture(std::optional<QString> token = std::nullopt) {
    server.start();
    settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    if (token) store.values.insert(ApiClient::kTokenKey, *token);
    AppConfig config = AppConfig::fromEnvironment();
    config.apiBaseUrl = QUrl(server.apiBaseUrl());
    api = std::make_unique<ApiClient>(config.apiBaseUrl, &store);
    realtime = std::make_unique<RealtimeService>(api.get(), config);
  }
  VemtorApp &start() {
    VemtorApp::Options options;
    options.appearance = &appearance;
    options.settings = settings.get();
    root = std::make_unique<VemtorApp>(api.get(), realtime.get(), options);
    root->resize(1000, 700);
    root->show();
    return *root;
  }
};

}  // namespace

class VemtorAppTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void firstScreenChoice_data();
  void firstScreenChoice();
  void noSavedTokenShowsSignIn();
  void slowRestoreKeepsLaunchScreen();
  void profileDemandingResetShowsReset();
  void refusedTokenShowsSignIn();
  void themeModeAndSystemAppearance();
  void fontScaleAndLanguageFollowPreferences();
  void launchScreenShowsBrandIcon();
};

void VemtorAppTest::firstScreenChoice_data() {
  QTest::addColumn<bool>("initialized");
  QTest::addColumn<bool>("restoring");
  QTest::addColumn<int>("user");  // 0 none, 1 signed in, 2 must reset the password
  QTest::addColumn<FirstScreen>("expected");
  QTest::newRow("undecided") << false << false << 0 << FirstScreen::launch;
  QTest::newRow("undecided with user") << false << false << 1 << FirstScreen::launch;
  QTest::newRow("restoring") << true << true << 0 << FirstScreen::launch;
  QTest::newRow("restoring with user") << true << true << 2 << FirstScreen::launch;
  QTest::newRow("must reset") << true << false << 2 << FirstScreen::forcedPasswordReset;
  QTest::newRow("signed in") << true << false << 1 << FirstScreen::shell;
  QTest::newRow("signed out") << true << false << 0 << FirstScreen::signIn;
}

void VemtorAppTest::firstScreenChoice() {
  QFETCH(bool, initialized);
  QFETCH(bool, restoring);
  QFETCH(int, user);
  QFETCH(FirstScreen, expected);
  std::optional<UserProfile> profile;
  if (user > 0) {
    UserProfile p;
    p.id = 1;
    p.mustResetPassword = user == 2;
    profile = p;
  }
  QVERIFY(chooseFirstScreen(initialized, restoring, profile) == expected);
}

void VemtorAppTest::noSavedTokenShowsSignIn() {
  Fixture f;
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::signIn);
  QVERIFY(root.firstScreenWidget()->isVisible());
  QCOMPARE(root.window()->windowTitle(), QStringLiteral("Vemtor"));
  // The public settings went out without a token.
  QTRY_COMPARE(f.server.requestsTo("GET", QStringLiteral("/api/platform/settings/public")).size(), 1);
  QVERIFY(f.server.requestsTo("GET", QStringLiteral("/api/platform/settings/public"))
              .first()
              .header("authorization")
              .isEmpty());
  // Later notifications keep the same sign-in screen.
  QWidget *signIn = root.firstScreenWidget();
  Q_EMIT root.state()->changed();
  QCOMPARE(root.firstScreenWidget(), signIn);
}

void VemtorAppTest::slowRestoreKeepsLaunchScreen() {
  Fixture f(QStringLiteral("saved-token"));
  StandinResponse me = StandinResponse::json(profile(false));
  me.delayMs = 400;
  f.server.route("GET", QStringLiteral("/api/me"), me);
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.state()->restoringSession());
  QTest::qWait(150);
  QVERIFY(root.firstScreen() == FirstScreen::launch);  // no flash of the sign-in screens
  QTRY_VERIFY(root.firstScreen() == FirstScreen::shell);
  QCOMPARE(root.firstScreenWidget()->objectName(), QStringLiteral("appShell"));
}

void VemtorAppTest::profileDemandingResetShowsReset() {
  Fixture f(QStringLiteral("saved-token"));
  f.server.route("GET", QStringLiteral("/api/me"), StandinResponse::json(profile(true)));
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::forcedPasswordReset);
  QCOMPARE(root.firstScreenWidget()->objectName(), QStringLiteral("forcedPasswordResetScreen"));
}

void VemtorAppTest::refusedTokenShowsSignIn() {
  Fixture f(QStringLiteral("stale-token"));
  f.server.route(
      "GET", QStringLiteral("/api/me"),
      StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401));
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::signIn);
  QVERIFY(!f.store.values.contains(ApiClient::kTokenKey));
}

void VemtorAppTest::themeModeAndSystemAppearance() {
  Fixture f;
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::signIn);
  QVERIFY(!root.darkTheme());
  QCOMPARE(qApp->palette().color(QPalette::Window), buildVemtorTheme().scaffoldBackground);

  // "system" follows the desktop at once.
  f.appearance.setPrefersDark(true);
  QVERIFY(root.darkTheme());
  QCOMPARE(VemtorTheme::current().scheme.primary.rgba(), 0xFF28B487u);
  QCOMPARE(qApp->palette().color(QPalette::Window), buildVemtorDarkTheme().scaffoldBackground);

  awaitTask(root.state()->setThemeMode(QStringLiteral("light")));
  QVERIFY(!root.darkTheme());
  awaitTask(root.state()->setThemeMode(QStringLiteral("dark")));
  f.appearance.setPrefersDark(false);
  QVERIFY(root.darkTheme());
}

void VemtorAppTest::fontScaleAndLanguageFollowPreferences() {
  Fixture f;
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::signIn);
  QCOMPARE(root.canvas()->media().textScaler.scale(16), 16.0);
  awaitTask(root.state()->setFontScale(125));
  QCOMPARE(root.canvas()->media().textScaler.scale(16), 20.0);
  QCOMPARE(qApp->font().pixelSize(), 19);  // body text, 15 at 125 %

  QCOMPARE(AppLocalizations::of(root.firstScreenWidget()).languageCode(), QStringLiteral("en"));
  awaitTask(root.state()->setLanguage(QStringLiteral("fr")));
  QCOMPARE(AppLocalizations::of(root.firstScreenWidget()).languageCode(), QStringLiteral("fr"));
  QCOMPARE(QLocale().name().left(2), QStringLiteral("fr"));
}

void VemtorAppTest::launchScreenShowsBrandIcon() {
  Fixture f(QStringLiteral("saved-token"));
  StandinResponse me = StandinResponse::json(profile(false));
  me.delayMs = 2000;
  f.server.route("GET", QStringLiteral("/api/me"), me);
  VemtorApp &root = f.start();
  root.resize(900, 640);
  QTRY_VERIFY(root.state()->restoringSession());
  const QImage frame = root.grab().toImage();
  const QColor page = VemtorTheme::current().scaffoldBackground;
  QCOMPARE(frame.pixelColor(10, 10), page);
  // The icon's brand green fills the centre; the page is plain around it.
  const QColor centre = frame.pixelColor(450 - 30, 320);
  QVERIFY2(centre != page, qPrintable(centre.name()));
  QCOMPARE(frame.pixelColor(450 - 40, 320), page);
}

QTEST_MAIN(VemtorAppTest)
#include "vemtor_app_test.moc"
