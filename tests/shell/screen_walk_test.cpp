// test-label: walk
// Every screen and the dialogs of the main actions, walked as a user would while every text
// that people read (names, titles, company names, cities, messages, failures) and every value of
// a set the client compares (statuses, types, priorities, categories, roles, currencies) is a
// pasted log's length, 1.2 MB: opening none freezes the event loop, none holds a widget larger
// than the painter can draw, every control stays inside the window, a screen reader can name
// every stop of Tab, none reading a whole text, and no drop-down entry or window title holds a
// whole text. At the smallest window (900 x 640 on a screen of that size) with the largest text
// (125 %), the long texts give way to the program's own: it fits as the fit walk's screens do
// (screen_checks::fitProblems), no button or label of ours cut and no part past its parent's
// edge, while a long text shows the beginning the kit bounds and elides it to; no control lies
// where no scrolling brings it into view and no dialog is larger than the screen or the window it
// opens over. And every field the walk reaches takes a paste of 1 MB without a blank, and the key
// after it, without freezing the loop, keeping the paste whole or saying what it left out. One
// row per screen the walk reaches; the walk's lists are the program's own. How long each screen,
// paste and key holds the loop is measured against its budget by the walk benchmark
// (bench/screen_walk_bench.cpp), which walks the same way.
//
// A run walks one window with one or both accounts (long_text_walk::Part: VEMTOR_WALK_WINDOW and
// VEMTOR_WALK_ACCOUNTS); ctest runs the parts on their own (tests/shell/tests.cmake), so that
// each stays within the time a program gets.
#include "support/screen_walk.h"
#include "shared/long_text.h"
#include "support/checkable_looks.h"
#include "support/long_text_walk.h"
#include "support/screen_checks.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QTest>

namespace {

using long_text_walk::Part;

// A freeze: the event loop held by the UI thread's own work for a second or more. A text laid
// out whole holds it for seconds (a megabyte's bubble for over ten, a field that lays a pasted
// megabyte without a blank out whole for minutes); a screen holding only beginnings, a bounded
// paste and the key after it take a small part of that second, however busy the machine, as the
// measure is the thread's own processor time (up to some 180 ms seen with the machine saturated,
// on screens that take 30 to 60 ms alone, as caches and cores are shared all the same). How long each screen, paste
// and key takes against its budget is the walk benchmark's (bench/screen_walk_bench.cpp), not a
// verdict here.
// The sanitizers' build runs our own code several times slower and Qt's (uninstrumented) layout
// and style work hardly so: its blocks measured 1.5 to 3 times the other builds' for most screens
// and up to 7 times where megabyte answers are copied in our code, and its copies of a pasted
// megabyte many times more. Its guards keep the room the earlier bounds kept over the other
// build's (eight times for a screen, twenty for a paste and its key), and still stop a text laid
// out whole, which takes tens of seconds there, and a paste laid out whole, minutes.
#ifdef __SANITIZE_ADDRESS__
constexpr double kFreezeMs = 8000;
constexpr double kPasteFreezeMs = 20000;
#else
constexpr double kFreezeMs = 1000;
constexpr double kPasteFreezeMs = 1000;
#endif

Part part() { return Part::fromEnvironment(); }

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

// The drop-down entries and window titles in `window` that hold more than a screen reader should
// read: the kit puts a server's value there as a line's beginning, and a value placed whole is
// measured whole each time the drop-down sizes or opens (a megabyte's priority froze the console
// for seconds) and drawn over itself in a title bar.
QStringList entriesTooLong(QWidget *window) {
  QStringList found;
  if (window->windowTitle().size() > kReadBound)
    found << screen_walk::describe(window) +
                 QStringLiteral(" has a title of %1 characters").arg(window->windowTitle().size());
  for (const QComboBox *box : window->findChildren<QComboBox *>())
    for (int i = 0; i < box->count(); ++i)
      if (box->itemText(i).size() > kReadBound)
        found << screen_walk::describe(box) + QStringLiteral(" has an entry of %1 characters \"%2\"")
                                                  .arg(box->itemText(i).size())
                                                  .arg(box->itemText(i).left(40));
  return found;
}

// What `pastes` found wrong: a paste or the key after it that froze the loop, and a paste
// neither taken whole nor cut with the note beside the field saying so.
QStringList pasteFaults(const QList<long_text_walk::Paste> &pastes) {
  QStringList found;
  for (const long_text_walk::Paste &paste : pastes) {
    if (paste.pasteMs >= kPasteFreezeMs)
      found << paste.field + QStringLiteral(" froze the loop %1 ms at the paste").arg(qRound(paste.pasteMs));
    if (!paste.stayed) continue;
    if (paste.taken < long_text_walk::kPasteLength && !paste.cutTold)
      found << paste.field + QStringLiteral(" took %1 of the %2 characters pasted without a note")
                                 .arg(paste.taken)
                                 .arg(long_text_walk::kPasteLength);
    if (paste.keyMs >= kPasteFreezeMs)
      found << paste.field +
                   QStringLiteral(" froze the loop %1 ms at the key after the paste").arg(qRound(paste.keyMs));
  }
  return found;
}

struct Seen {
  QStringList faults;
  QStringList pasteFaults;
  int fields = 0;
};

}  // namespace

class ScreenWalkTest : public QObject {
  Q_OBJECT
 public:
  static void initMain() { long_text_walk::prepareScreen(part()); }

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void walkReachesEveryListedScreen();
  void everyScreenHoldsTextsOfAnyLength_data();
  void everyScreenHoldsTextsOfAnyLength();
  void everyFieldTakesAMegabytePaste_data();
  void everyFieldTakesAMegabytePaste();

 private:
  // In the order met.
  QStringList order_;
  QMap<QString, Seen> seen_;
};

// The offscreen platform says once per window that it cannot raise it or pass on its size
// hints; hundreds of those lines would push the walk's own findings out of a kept log.
namespace {
QtMessageHandler platformNoticesPassedOn = nullptr;
void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support "))) return;
  platformNoticesPassedOn(type, context, message);
}
}  // namespace

void ScreenWalkTest::initTestCase() {
  platformNoticesPassedOn = qInstallMessageHandler(dropPlatformNotices);
  const Part walkPart = part();
  if (walkPart.smallest)
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), screen_walk::kSmallestWindow);
  screen_walk::LoopWatch watch;
  const auto visit = [&](screen_walk::ScreenWalk &walk, const QString &name, QWidget *window,
                         const screen_walk::LoopWatch::Block &block) {
    Seen seen;
    if (block.ownMs >= kFreezeMs)
      seen.faults << QStringLiteral("the event loop froze %1 ms (%2 ms on the clock)")
                         .arg(qRound(block.ownMs))
                         .arg(block.clockMs);
    seen.faults << screen_walk::beyondThePainter(window);
    seen.faults << namesTooLong(window);
    seen.faults << entriesTooLong(window);
    seen.faults << screen_walk::namelessTabStops(window);
    seen.faults << checkable_looks::sameOnAndOff(window);
    // The look check showed the window in the other theme and back: on a busy machine the window
    // may still be laying itself out again when its wait ends, and what is measured next must be
    // the settled layout the user sees.
    walk.settle();
    const QStringList outside = screen_walk::controlsOutside(window);
    for (const QString &control : outside) seen.faults << control + QStringLiteral(" is outside the window");
    if (walkPart.smallest) seen.faults << screen_checks::fitProblems(window, screen_checks::Cut::ElidedBeginnings);
    saveLook(window, QStringLiteral("walk-") + QString(name).replace(QLatin1Char(' '), QLatin1Char('-')));
    // Last, as it changes the fields (and gives them back).
    const QList<long_text_walk::Paste> pastes = long_text_walk::pasteIntoEveryField(window, watch);
    seen.fields = int(pastes.size());
    seen.pasteFaults = pasteFaults(pastes);
    QString key = name;
    for (int n = 2; seen_.contains(key); ++n) key = name + QStringLiteral(" (%1)").arg(n);
    order_ << key;
    seen_.insert(key, seen);
    qInfo().noquote() << QStringLiteral("%1: worst block %2 ms%3")
                             .arg(key)
                             .arg(qRound(block.ownMs))
                             .arg(seen.faults.isEmpty() ? QString()
                                                        : QStringLiteral(", %1 faults").arg(seen.faults.size()));
    // Said here too, near the top of the output, which is what a long run's log keeps.
    for (const QString &fault : std::as_const(seen.faults)) qInfo().noquote() << QStringLiteral("  ") + fault;
  };
  QElapsedTimer clock;
  clock.start();
  QVERIFY2(long_text_walk::walk(walkPart, watch, visit), "the program did not start");
  qInfo().noquote()
      << QStringLiteral("walked %1 screens in %2 s").arg(order_.size()).arg(clock.elapsed() / 1000.0, 0, 'f', 1);
}

void ScreenWalkTest::cleanupTestCase() { qInstallMessageHandler(platformNoticesPassedOn); }

void ScreenWalkTest::walkReachesEveryListedScreen() {
  QList<ShellSection> expected;
  const QMetaEnum all = QMetaEnum::fromType<ShellSection>();
  for (int i = 0; i < all.keyCount(); ++i)
    if (part().walks(ShellSection(all.value(i)))) expected << ShellSection(all.value(i));
  const QStringList missing = screen_walk::notReached(order_, expected, part().dialogParts());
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

void ScreenWalkTest::everyFieldTakesAMegabytePaste_data() {
  QTest::addColumn<QString>("screen");
  int fields = 0;
  for (const QString &name : std::as_const(order_)) {
    fields += seen_.value(name).fields;
    if (seen_.value(name).fields > 0) QTest::newRow(qPrintable(name)) << name;
  }
  qInfo().noquote() << QStringLiteral("pasted into %1 fields").arg(fields);
}

void ScreenWalkTest::everyFieldTakesAMegabytePaste() {
  QFETCH(QString, screen);
  const Seen seen = seen_.value(screen);
  QVERIFY2(seen.pasteFaults.isEmpty(),
           qPrintable(screen + QStringLiteral(":\n  ") + seen.pasteFaults.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(ScreenWalkTest)
#include "screen_walk_test.moc"
