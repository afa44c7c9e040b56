// test-label: frame
// The root view: which first screen shows for each start-up state, and the screens on show
// following theme, text scale and language while they run.
#include "vemtor_app.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/state/app_state.h"
#include "features/auth/auth_screen.h"
#include "features/settings/settings_screen.h"
#include "frame/root_placeholders.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "platform/memory_secure_store.h"
#include "platform/system_appearance.h"
#include "shared/app_canvas.h"
#include "shell/app_shell.h"
#include "support/test_support.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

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
  std::optional<double> systemTextScale = 1.0;
  // The program's own screens instead of the small stand-ins for the root's mechanism.
  bool programScreens = false;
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
    options.systemTextScale = systemTextScale;
    // The root's own mechanism is under test here, on the small sign-in card that shows every
    // kind of text; the sign-in screen itself is tested with the sign-in feature.
    if (!programScreens)
      options.screens =
          VemtorApp::Screens{root_placeholders::makeForcedPasswordResetPlaceholder,
                             root_placeholders::makeShellPlaceholder, root_placeholders::makeSignInPlaceholder};
    root = std::make_unique<VemtorApp>(api.get(), realtime.get(), options);
    root->resize(1000, 700);
    root->show();
    return *root;
  }
};

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text label on screen, as drawn: the commonest colour of its box is its background and
// the pixel farthest from it the text, which must stand out by at least 4.5 : 1.
void verifyLabelsReadable(QWidget *root) {
  const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int checked = 0;
  for (QLabel *label : root->findChildren<QLabel *>()) {
    if (!label->isVisibleTo(root) || label->text().isEmpty()) continue;
    // The part in sight: a label scrolled out of its list shows nothing to read.
    const QRect inSight = label->visibleRegion().boundingRect();
    if (inSight.isEmpty()) continue;
    const QRect box = inSight.translated(label->mapTo(root, QPoint(0, 0))).intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > most) most = it.value(), background = it.key();
    double best = 1;
    QRgb ink = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
      const double c = contrast(QColor(it.key()), QColor(background));
      if (c > best) best = c, ink = it.key();
    }
    QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("\"%1\": %2 on %3 is %4 : 1")
                                         .arg(label->text(), QColor(ink).name(), QColor(background).name())
                                         .arg(best, 0, 'f', 2)));
    ++checked;
  }
  QVERIFY(checked >= 2);
}

// Texts of the screen's labels, field hints and buttons.
QStringList textsOn(QWidget *screen) {
  QStringList texts;
  for (QLabel *label : screen->findChildren<QLabel *>()) texts << label->text();
  for (QLineEdit *edit : screen->findChildren<QLineEdit *>()) texts << edit->placeholderText();
  for (QAbstractButton *button : screen->findChildren<QAbstractButton *>()) texts << button->text();
  return texts;
}

QStringList expectedTexts(FirstScreen screen, const AppLocalizations &l10n) {
  if (screen == FirstScreen::shell) return {l10n.exchange(), l10n.availableLoads(), l10n.noLoadsMatch()};
  return {l10n.appName(), l10n.privateFreightNetwork(), l10n.signIn(), l10n.phoneNumber(), l10n.sendVerificationCode()};
}

bool showsTextsOf(QWidget *screen, FirstScreen kind, const QString &language) {
  const QStringList shown = textsOn(screen);
  const QStringList expected = expectedTexts(kind, *lookupAppLocalizations(QLocale(language)));
  return std::all_of(expected.cbegin(), expected.cend(), [&](const QString &t) { return shown.contains(t); });
}

// How one text of a screen is drawn: its font's pixel size and weight, and whether a
// word-wrapped label is as tall as its text needs at its width.
struct TextLook {
  QString key;  // class, object name and text
  int pixelSize = 0;
  int weight = 0;
  bool whole = true;
  QString sizes;  // the label's height and the height its text needs, for the failure message
  bool operator==(const TextLook &o) const {
    return key == o.key && pixelSize == o.pixelSize && weight == o.weight && whole == o.whole;
  }
};

QString textOf(const QWidget *widget) {
  if (const auto *label = qobject_cast<const QLabel *>(widget)) return label->text();
  if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) return button->text();
  return widget->property("text").toString();
}

// Every text shown on `screen`: labels, buttons and the widgets that take a text style. A text
// with a digit in it (a time, a count) is left out, as two runs may differ there.
QList<TextLook> textLooks(QWidget *screen) {
  QList<TextLook> looks;
  for (QWidget *widget : screen->findChildren<QWidget *>()) {
    if (!widget->isVisibleTo(screen)) continue;
    const bool styled = widget->property("textStyle").isValid() || widget->property("textSize").isValid();
    const QString text = textOf(widget);
    const bool textual = qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget) || styled;
    if (!textual || (text.isEmpty() && !styled)) continue;
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) continue;
    TextLook look;
    look.key = QStringLiteral("%1#%2 \"%3\"")
                   .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
    look.pixelSize = QFontInfo(widget->font()).pixelSize();
    look.weight = widget->font().weight();
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->wordWrap() && !text.isEmpty()) {
      look.whole = label->height() >= label->heightForWidth(label->width());
      look.sizes = QStringLiteral("%1x%2, needs %3; in %4x%5")
                       .arg(label->width())
                       .arg(label->height())
                       .arg(label->heightForWidth(label->width()))
                       .arg(label->parentWidget()->width())
                       .arg(label->parentWidget()->height());
    }
    looks.append(look);
  }
  std::sort(looks.begin(), looks.end(), [](const TextLook &a, const TextLook &b) {
    return std::tie(a.key, a.pixelSize, a.weight) < std::tie(b.key, b.pixelSize, b.weight);
  });
  return looks;
}

// The looks that only one of the two lists holds.
QList<TextLook> onlyIn(const QList<TextLook> &a, const QList<TextLook> &b) {
  QList<TextLook> rest = b;
  QList<TextLook> only;
  for (const TextLook &look : a)
    if (!rest.removeOne(look)) only.append(look);
  return only;
}

QString describe(const QList<TextLook> &looks) {
  QStringList lines;
  for (const TextLook &l : looks)
    lines << QStringLiteral("%1 %2px w%3%4 %5")
                 .arg(l.key)
                 .arg(l.pixelSize)
                 .arg(l.weight)
                 .arg(l.whole ? "" : " CUT", l.sizes);
  return lines.join(QLatin1Char('\n'));
}

// The theme's cross-fade lays a picture of the old look over the root for a moment.
bool crossFadeOver(QWidget *root) { return root->findChild<QWidget *>(QStringLiteral("themeCrossFade")); }

void saveScreenshot(QWidget *root, const QString &name) {
  const QString dir = qEnvironmentVariable("VEMTOR_SCREENSHOTS");
  if (!dir.isEmpty()) root->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

class VemtorAppTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void firstScreenChoice_data();
  void firstScreenChoice();
  void noSavedTokenShowsSignIn();
  void decidedScreenIsInPlaceBeforeTheFirstFrame();
  void slowRestoreKeepsLaunchScreen();
  void profileDemandingResetShowsReset();
  void refusedTokenShowsSignIn();
  void themeModeAndSystemAppearance();
  void screensFollowLiveChanges_data();
  void screensFollowLiveChanges();
  void textScaleIsDesktopTimesPreference();
  void qtOwnTextsAndFormatsFollowLanguage();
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
  Q_EMIT root.state()->changed(StateChanges::everything());
  QCOMPARE(root.firstScreenWidget(), signIn);
}

// A store that answers at once: start-up has decided before the event loop first turns, and
// the window's first frame must show that decision rather than the launch screen.
void VemtorAppTest::decidedScreenIsInPlaceBeforeTheFirstFrame() {
  Fixture f;
  VemtorApp &root = f.start();
  QVERIFY(root.state()->session().initialized());
  QCOMPARE(root.firstScreen(), FirstScreen::signIn);
}

void VemtorAppTest::slowRestoreKeepsLaunchScreen() {
  Fixture f(QStringLiteral("saved-token"));
  StandinResponse me = StandinResponse::json(profile(false));
  me.delayMs = 400;
  f.server.route("GET", QStringLiteral("/api/me"), me);
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.state()->session().restoringSession());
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
  auto pagePixel = [&root] { return root.grab().toImage().pixelColor(4, 4); };
  QCOMPARE(pagePixel(), buildVemtorTheme().scaffoldBackground);

  // "system" follows the desktop at once.
  f.appearance.setPrefersDark(true);
  QVERIFY(root.darkTheme());
  QTRY_VERIFY(!crossFadeOver(&root));
  QCOMPARE(pagePixel(), buildVemtorDarkTheme().scaffoldBackground);

  awaitTask(root.state()->preferences().setThemeMode(QStringLiteral("light")));
  QVERIFY(!root.darkTheme());
  QTRY_VERIFY(!crossFadeOver(&root));
  QCOMPARE(pagePixel(), buildVemtorTheme().scaffoldBackground);
  awaitTask(root.state()->preferences().setThemeMode(QStringLiteral("dark")));
  f.appearance.setPrefersDark(false);
  QVERIFY(root.darkTheme());
}

void VemtorAppTest::screensFollowLiveChanges_data() {
  QTest::addColumn<FirstScreen>("screen");
  QTest::addColumn<int>("section");  // of the shell; -1 elsewhere
  // Whether every label's contrast is checked here; the board's painted toggles and banner chip
  // are the board's own tests' concern.
  QTest::addColumn<bool>("contrast");
  QTest::newRow("sign-in") << FirstScreen::signIn << -1 << true;
  QTest::newRow("forced reset") << FirstScreen::forcedPasswordReset << -1 << true;
  QTest::newRow("board") << FirstScreen::shell << int(ShellSection::Exchange) << false;
  QTest::newRow("chats") << FirstScreen::shell << int(ShellSection::Chats) << true;
  QTest::newRow("inbox") << FirstScreen::shell << int(ShellSection::Notifications) << true;
  // With its general pane, where these changes are made.
  QTest::newRow("settings") << FirstScreen::shell << int(ShellSection::Settings) << true;
}

void VemtorAppTest::screensFollowLiveChanges() {
  QFETCH(FirstScreen, screen);
  QFETCH(int, section);
  QFETCH(bool, contrast);
  const QString tag = QString::fromLatin1(QTest::currentDataTag());
  // Signed in as the stand-in's sample account, whose preferences it keeps; the forced reset
  // is the same account asked for a new password.
  const bool signedIn = screen != FirstScreen::signIn;
  Fixture f(signedIn ? std::optional<QString>(QString::fromLatin1(sample::kToken)) : std::nullopt);
  f.programScreens = true;
  installSampleData(f.server);
  if (screen == FirstScreen::forcedPasswordReset)
    f.server.route("GET", QStringLiteral("/api/me"), StandinResponse::json(profile(true)));
  const auto open = [&]() -> QWidget * {
    VemtorApp &root = f.start();
    if (!QTest::qWaitFor([&] { return root.firstScreen() == screen; }, 10000)) return nullptr;
    QWidget *page = root.firstScreenWidget();
    // The phone card is built when it is asked for; its texts follow the changes too.
    if (auto *auth = qobject_cast<AuthScreen *>(page)) auth->showPhoneMode();
    if (auto *shell = qobject_cast<AppShell *>(page)) {
      if (!QTest::qWaitFor([shell] { return shell->isWired(); }, 5000)) return nullptr;
      shell->setSection(ShellSection(section));
      if (auto *hub = shell->findChild<SettingsScreen *>()) hub->openSection(SettingsSection::General);
      page = shell;
    }
    // The screen's first answers and layouts settle.
    QTest::qWait(600);
    return page;
  };

  QWidget *page = open();
  QVERIFY(page);
  VemtorApp *root = f.root.get();
  if (screen == FirstScreen::signIn)
    QVERIFY2(showsTextsOf(page, screen, QStringLiteral("en")), qPrintable(textsOn(page).join(QLatin1Char('|'))));
  if (contrast) verifyLabelsReadable(root);

  // Language, theme and text size change while the screen is shown; it is not rebuilt.
  awaitTask(root->state()->preferences().setLanguage(QStringLiteral("de")));
  if (screen == FirstScreen::signIn)
    QTRY_VERIFY2(showsTextsOf(page, screen, QStringLiteral("de")), qPrintable(textsOn(page).join(QLatin1Char('|'))));
  awaitTask(root->state()->preferences().setThemeMode(QStringLiteral("dark")));
  QTRY_VERIFY_WITH_TIMEOUT(!crossFadeOver(root), 15000);
  if (contrast) verifyLabelsReadable(root);
  // 150 % is beyond the offered sizes and shows as 125 %.
  awaitTask(root->state()->preferences().setFontScale(150));
  QTRY_COMPARE(root->canvas()->media().textScaler.factor(), 1.25);
  QTest::qWait(300);
  QCOMPARE(root->firstScreenWidget() == page || qobject_cast<AppShell *>(root->firstScreenWidget()) == page, true);
  int styled = 0;
  for (QWidget *widget : page->findChildren<QWidget *>()) {
    const QString style = widget->property("textStyle").toString();
    if (style.isEmpty() || widget->property("textWeight").isValid() || widget->property("textSize").isValid()) continue;
    const auto &styles = AppTypography::namedStyles();
    const auto it = std::find_if(styles.cbegin(), styles.cend(),
                                 [&](const AppTypography::NamedStyle &s) { return style == QLatin1String(s.name); });
    QVERIFY(it != styles.cend());
    QCOMPARE(QFontInfo(widget->font()).pixelSize(), qRound((AppTypography::defaults().*it->member).size * 1.25));
    ++styled;
  }
  QVERIFY(styled >= 2);
  if (contrast) verifyLabelsReadable(root);
  saveScreenshot(root, tag + QStringLiteral("-live"));
  const QList<TextLook> live = textLooks(page);
  const QStringList liveTexts = textsOn(page);

  // The same screen built fresh in those settings looks exactly the same.
  f.root.reset();
  page = open();
  QVERIFY(page);
  QVERIFY(f.root->darkTheme());
  QCOMPARE(f.root->canvas()->media().textScaler.factor(), 1.25);
  saveScreenshot(f.root.get(), tag + QStringLiteral("-fresh"));
  const QList<TextLook> fresh = textLooks(page);
  QVERIFY(fresh.size() >= 3);
  QVERIFY2(live == fresh, qPrintable(QStringLiteral("only live:\n%1\nonly fresh:\n%2")
                                         .arg(describe(onlyIn(live, fresh)), describe(onlyIn(fresh, live)))));
  QStringList freshTexts = textsOn(page);
  const auto withoutDigits = [](QStringList texts) {
    texts.removeIf(
        [](const QString &t) { return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }); });
    texts.sort();
    return texts;
  };
  QCOMPARE(withoutDigits(liveTexts), withoutDigits(freshTexts));
  // Word-wrapped texts are whole in both.
  for (const TextLook &look : fresh) QVERIFY2(look.whole, qPrintable(look.key + QLatin1Char(' ') + look.sizes));
}

void VemtorAppTest::textScaleIsDesktopTimesPreference() {
  Fixture f;
  f.systemTextScale = 1.2;
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::signIn);
  QCOMPARE(root.canvas()->media().textScaler.scale(16), 19.2);
  awaitTask(root.state()->preferences().setFontScale(125));
  QCOMPARE(root.canvas()->media().textScaler.scale(16), 24.0);
  // The sign-in title (18) on screen: 18 x 1.2 x 1.25.
  QLabel *title = nullptr;
  for (QLabel *label : root.firstScreenWidget()->findChildren<QLabel *>())
    if (label->text() == QLatin1String("Sign in")) title = label;
  QVERIFY(title);
  QCOMPARE(title->property("textStyle").toString(), QStringLiteral("sectionTitle"));
  QTRY_COMPARE(title->font().pixelSize(), 27);
  // A cached or server value far outside the offered sizes is clamped, not used.
  awaitTask(root.state()->preferences().setFontScale(5000));
  QCOMPARE(root.canvas()->media().textScaler.factor(), 1.25);
  awaitTask(root.state()->preferences().setFontScale(0));
  QCOMPARE(root.canvas()->media().textScaler.factor(), 0.9);
}

void VemtorAppTest::qtOwnTextsAndFormatsFollowLanguage() {
  Fixture f;
  VemtorApp &root = f.start();
  QTRY_VERIFY(root.firstScreen() == FirstScreen::signIn);
  auto undoText = [] {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
  };
  QCOMPARE(undoText(), QStringLiteral("&Undo"));
  awaitTask(root.state()->preferences().setLanguage(QStringLiteral("de")));
  QCOMPARE(undoText(), QStringLiteral("&Rückgängig"));
  QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));

  // Serbian: Latin script for dates and numbers too, like its texts; Qt has no Serbian table.
  awaitTask(root.state()->preferences().setLanguage(QStringLiteral("sr")));
  QCOMPARE(QLocale().script(), QLocale::LatinScript);
  QCOMPARE(QLocale().monthName(3), QStringLiteral("mart"));
  QCOMPARE(undoText(), QStringLiteral("&Undo"));
  QTRY_VERIFY(showsTextsOf(root.firstScreenWidget(), FirstScreen::signIn, QStringLiteral("sr")));
}

void VemtorAppTest::launchScreenShowsBrandIcon() {
  Fixture f(QStringLiteral("saved-token"));
  StandinResponse me = StandinResponse::json(profile(false));
  me.delayMs = 2000;
  f.server.route("GET", QStringLiteral("/api/me"), me);
  VemtorApp &root = f.start();
  root.resize(900, 640);
  QTRY_VERIFY(root.state()->session().restoringSession());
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
