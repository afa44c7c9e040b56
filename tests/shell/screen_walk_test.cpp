// test-label: walk
// Every screen and the dialogs of the main actions, walked as a user would while every text
// that people read (names, titles, company names, cities, messages, failures) is a pasted log's
// length, 1.2 MB: opening none blocks the event loop for more than a moment, none holds a widget
// larger than the painter can draw, every control stays inside the window, and a screen reader
// can name every stop of Tab, none reading a whole text. One row per
// screen the walk reaches; the walk's lists are the program's own.
#include "support/screen_walk.h"
#include "backend/sample_admin.h"
#include "backend/sample_long_strings.h"
#include "shared/long_text.h"
#include "support/checkable_looks.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QMap>
#include <QTest>

namespace {

constexpr qsizetype kLength = 1200000;
// The loop's longest block by the UI thread's own work. A text laid out whole blocks for seconds
// (a megabyte's bubble for over ten); a screen holding only beginnings stays well under a tenth of
// a second when the machine is idle, and the bound leaves room for a busy machine's slower steps
// (the measure is the thread's own processor time, but shared caches and cores still slow it).
// The sanitizers' build checks every byte a string's copy moves, which makes a megabyte's copies
// twenty to thirty times slower than in the other builds (up to about a second for a screen
// here): its bound still stops a text laid out whole, which takes tens of seconds there.
#ifdef __SANITIZE_ADDRESS__
constexpr double kBlockBoundMs = 5000;
#else
constexpr double kBlockBoundMs = 250;
#endif

// A screen reader reads a name or a description whole, each time the focus reaches it: the kit
// gives it a line's beginning (long_text::lineOf), a tooltip's beginning or, for a painted card,
// a few such lines; a text passed on whole is hundreds of times longer.
constexpr qsizetype kReadBound = 4 * long_text::kShownChars;

// The names and descriptions in `window` longer than a screen reader should read: of every
// widget, and of the children without a widget of their own (painted items and their parts,
// a list's cells).
QStringList namesTooLong(QWidget *window) {
  QStringList found;
  const std::function<void(QAccessibleInterface *, const QString &)> check = [&](QAccessibleInterface *node,
                                                                                 const QString &where) {
    if (!node || !node->isValid()) return;
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
      const QString text = node->text(kind);
      if (text.size() > kReadBound)
        found << QStringLiteral("%1 has a %2 of %3 characters \"%4\"")
                     .arg(where, kind == QAccessible::Name ? QStringLiteral("name") : QStringLiteral("description"))
                     .arg(text.size())
                     .arg(text.left(40));
    }
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface *child = node->child(i);
      if (child && !child->object()) check(child, where + QStringLiteral(" > item %1").arg(i));
    }
  };
  QList<QWidget *> widgets = window->findChildren<QWidget *>();
  widgets.prepend(window);
  for (QWidget *widget : std::as_const(widgets))
    check(QAccessible::queryAccessibleInterface(widget), screen_walk::describe(widget));
  return found;
}

struct Seen {
  QStringList faults;
  double blockMs = 0;
};

}  // namespace

class ScreenWalkTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void walkReachesEveryListedScreen();
  void everyScreenHoldsTextsOfAnyLength_data();
  void everyScreenHoldsTextsOfAnyLength();

 private:
  std::unique_ptr<screen_walk::ScreenWalk> walk_;
  // In the order met.
  QStringList order_;
  QMap<QString, Seen> seen_;
  qint64 walkMs_ = 0;
};

void ScreenWalkTest::initTestCase() {
  screen_walk::LoopWatch watch;
  const auto visit = [&](const QString &name, QWidget *window) {
    const screen_walk::LoopWatch::Block block = watch.worst();
    Seen seen;
    seen.blockMs = block.ownMs;
    if (block.ownMs > kBlockBoundMs)
      seen.faults << QStringLiteral("the event loop was blocked %1 ms (%2 ms on the clock)")
                         .arg(qRound(block.ownMs))
                         .arg(block.clockMs);
    seen.faults << screen_walk::beyondThePainter(window);
    seen.faults << namesTooLong(window);
    seen.faults << screen_walk::namelessTabStops(window);
    seen.faults << checkable_looks::sameOnAndOff(window);
    const QStringList outside = screen_walk::controlsOutside(window);
    for (const QString &control : outside) seen.faults << control + QStringLiteral(" is outside the window");
    saveLook(window, QStringLiteral("walk-") + QString(name).replace(QLatin1Char(' '), QLatin1Char('-')));
    QString key = name;
    for (int n = 2; seen_.contains(key); ++n) key = name + QStringLiteral(" (%1)").arg(n);
    order_ << key;
    seen_.insert(key, seen);
    qInfo().noquote() << QStringLiteral("%1: worst block %2 ms%3")
                             .arg(key)
                             .arg(qRound(block.ownMs))
                             .arg(seen.faults.isEmpty() ? QString()
                                                        : QStringLiteral(", %1 faults").arg(seen.faults.size()));
    // What the checks took is not the next screen's.
    watch.reset();
  };
  QElapsedTimer clock;
  clock.start();
  // The sample account walks every section its rail offers; the administrator then walks what
  // the account's rail does not offer (the console).
  QList<ShellSection> walked;
  for (const char *token : {sample::kToken, sample::kAdminToken}) {
    screen_walk::ScreenWalk::Options options;
    options.token = token;
    options.boardFilters = true;
    options.standin = [](StandinServer &server, RealtimeStandin &realtime) {
      sample_long_strings::install(server, &realtime, kLength);
    };
    walk_.reset();
    walk_ = std::make_unique<screen_walk::ScreenWalk>(options);
    // The start counts towards the first screen: the shell opens on the board.
    watch.start();
    QVERIFY(walk_->start());
    walked << walk_->walk(visit, [&walked](ShellSection section) { return !walked.contains(section); });
    watch.stop();
  }
  walkMs_ = clock.elapsed();
  qInfo().noquote() << QStringLiteral("walked %1 screens in %2 s").arg(order_.size()).arg(walkMs_ / 1000.0, 0, 'f', 1);
}

void ScreenWalkTest::cleanupTestCase() { walk_.reset(); }

void ScreenWalkTest::walkReachesEveryListedScreen() {
  const QStringList missing = screen_walk::notReached(order_);
  QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not reached: ") + missing.join(QStringLiteral(", "))));
}

void ScreenWalkTest::everyScreenHoldsTextsOfAnyLength_data() {
  QTest::addColumn<QString>("screen");
  for (const QString &name : std::as_const(order_)) QTest::newRow(qPrintable(name)) << name;
}

void ScreenWalkTest::everyScreenHoldsTextsOfAnyLength() {
  QFETCH(QString, screen);
  const Seen seen = seen_.value(screen);
  QVERIFY2(seen.faults.isEmpty(),
           qPrintable(screen + QStringLiteral(":\n  ") + seen.faults.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(ScreenWalkTest)
#include "screen_walk_test.moc"
