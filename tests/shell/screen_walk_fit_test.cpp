// test-label: walk
// Every screen and every dialog the walk opens, at the smallest window the host allows (900 x 640,
// on a screen of that size) with the largest text (125 %), in English and in German: every control
// lies inside its window and none is cut, and no dialog grows past the screen. One row per
// language and screen the walk reaches; the walk's lists are the program's own.
//
// A run walks one language (VEMTOR_WALK_LANGUAGE: "en" or "de"), or both when none is given;
// ctest runs each on its own (tests/shell/tests.cmake), so that each stays within the time a
// program gets.
#include "backend/sample_admin.h"
#include "support/screen_checks.h"
#include "support/screen_walk.h"
#include "support/test_support.h"
#include "support/theme_switch.h"

#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QTest>

using screen_walk::kLargestText;
using screen_walk::kSmallestWindow;

class ScreenWalkFitTest : public QObject {
  Q_OBJECT
 public:
  // The offscreen screen is the smallest window's size, so that a dialog's room is what a small
  // laptop's screen gives it.
  static void initMain() { screen_walk::useScreenOfSize(kSmallestWindow); }

 private Q_SLOTS:
  void initTestCase();
  void walkReachesEveryListedScreen_data();
  void walkReachesEveryListedScreen();
  void everyScreenFitsTheSmallestWindow_data();
  void everyScreenFitsTheSmallestWindow();

 private:
  // In the order met, "<language>, <screen>".
  QStringList order_;
  QMap<QString, QStringList> problems_;
  // The screens each language's walk reached.
  QMap<QString, QStringList> reached_;
};

void ScreenWalkFitTest::initTestCase() {
  QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kSmallestWindow);
  QElapsedTimer clock;
  clock.start();
  const QString only = qEnvironmentVariable("VEMTOR_WALK_LANGUAGE");
  for (const auto &[language, name] : {std::pair{"en", QStringLiteral("English")}, {"de", QStringLiteral("German")}}) {
    if (!only.isEmpty() && only != QLatin1String(language)) continue;
    const auto visit = [&](const QString &screen, QWidget *window) {
      QString key = name + QStringLiteral(", ") + screen;
      for (int n = 2; problems_.contains(key); ++n) key = name + QStringLiteral(", %1 (%2)").arg(screen).arg(n);
      order_ << key;
      reached_[name] << screen;
      problems_.insert(key, screen_checks::fitProblems(window));
    };
    // The sample account walks every section its rail offers; the administrator then walks what
    // the account's rail does not offer (the console).
    QList<ShellSection> walked;
    for (const char *token : {sample::kToken, sample::kAdminToken}) {
      screen_walk::ScreenWalk::Options options;
      options.token = token;
      options.window = kSmallestWindow;
      options.textScale = kLargestText;
      screen_walk::ScreenWalk walk(options);
      QVERIFY(walk.start());
      // Chosen in the settings as a user would; the save reaches the stand-in's preferences.
      awaitTask(walk.state()->preferences().setLanguage(QString::fromLatin1(language)));
      walk.settle();
      walked << walk.walk(visit, [&walked](ShellSection section) { return !walked.contains(section); });
    }
    // And signed out, the sign-in screen's dialogs.
    screen_walk::ScreenWalk::Options options;
    options.token.clear();
    options.window = kSmallestWindow;
    options.textScale = kLargestText;
    screen_walk::ScreenWalk signedOut(options);
    QVERIFY(signedOut.start());
    awaitTask(signedOut.state()->preferences().setLanguage(QString::fromLatin1(language)));
    signedOut.settle();
    signedOut.walkSignedOut(visit);
  }
  qInfo().noquote() << QStringLiteral("walked %1 screens in %2 s").arg(order_.size()).arg(clock.elapsed() / 1000.0);
}

void ScreenWalkFitTest::walkReachesEveryListedScreen_data() {
  QTest::addColumn<QString>("language");
  for (const QString &language : reached_.keys()) QTest::newRow(qPrintable(language)) << language;
}

void ScreenWalkFitTest::walkReachesEveryListedScreen() {
  QFETCH(QString, language);
  // Its texts are the sample's, none longer than a screen shows at once.
  const QStringList missing = screen_walk::notReached(reached_.value(language), {},
                                                      {DialogPart::User, DialogPart::Console, DialogPart::SignedOut});
  QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not reached: ") + missing.join(QStringLiteral(", "))));
}

void ScreenWalkFitTest::everyScreenFitsTheSmallestWindow_data() {
  QTest::addColumn<QString>("screen");
  for (const QString &key : std::as_const(order_)) QTest::newRow(qPrintable(key)) << key;
}

void ScreenWalkFitTest::everyScreenFitsTheSmallestWindow() {
  QFETCH(QString, screen);
  const QStringList found = problems_.value(screen);
  QVERIFY2(found.isEmpty(), qPrintable(screen + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(ScreenWalkFitTest)
#include "screen_walk_fit_test.moc"
