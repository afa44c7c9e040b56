// test-label: walk
// Every screen and the dialogs of the main actions, walked as a user would while every text
// that people read (names, titles, company names, cities, messages, failures) and every value of
// a set the client compares (statuses, types, priorities, categories, roles, currencies) is a
// pasted log's length, 1.2 MB: opening none blocks the event loop for more than a moment, none
// holds a widget larger than the painter can draw, every control stays inside the window, a
// screen reader can name every stop of Tab, none reading a whole text, and no drop-down entry or
// window title holds a whole text. At the smallest window
// (900 x 640 on a screen of that size) with the largest text (125 %), the long texts give way to
// the program's own: it fits as the fit walk's screens do (screen_checks::fitProblems), no button
// or label of ours cut and no part past its parent's edge, while a long text shows the beginning
// the kit bounds and elides it to; no control lies where no scrolling brings it into view and no
// dialog is larger than the screen or the window it opens over. And every field the walk reaches takes a paste of 1 MB
// without a blank within a moment, and the key after it too, keeping the paste whole or saying what it left out. One
// row per screen the walk reaches; the walk's lists are the program's own.
//
// A run walks one window (VEMTOR_WALK_WINDOW: "smallest", the default, or "wide", 1280 x 860)
// with one or both accounts (VEMTOR_WALK_ACCOUNTS: "user" for the sample account's rail,
// "user-settings" or "user-other" for its settings or its other sections, "console" for the
// administrator's console and the sign-in screen, all by default); ctest runs each pair on its
// own (tests/shell/tests.cmake), so that each stays within the time a program gets.
#include "support/screen_walk.h"
#include "backend/sample_admin.h"
#include "backend/sample_long_strings.h"
#include "shared/long_text.h"
#include "shared/text_entry.h"
#include "support/checkable_looks.h"
#include "support/screen_checks.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QTest>

namespace {

constexpr qsizetype kLength = 1200000;
// The loop's longest block by the UI thread's own work. A text laid out whole blocks for seconds
// (a megabyte's bubble for over ten); a screen holding only beginnings stays under a tenth of a
// second (with all eleven walks at once on eight cores, under 90 ms: the profile, console health,
// a console dialog with a dozen selectable beginnings). The bound keeps a fifth over that tenth
// for the noise of a saturated machine: the measure is the thread's own processor time, but
// cores and caches shared with the whole suite at once still slow it (up to 119 ms seen there,
// on screens that take 50 to 60 ms alone).
// The sanitizers' build runs our own code several times slower and Qt's (uninstrumented) layout
// and style work hardly so: its blocks measured 1.5 to 3 times the other builds' for most screens
// and up to 7 times where megabyte answers are copied in our code (431 ms at most over the four
// walks). Its bound keeps that room and still stops a text laid out whole, which takes tens of
// seconds there.
#ifdef __SANITIZE_ADDRESS__
constexpr double kBlockBoundMs = 1000;
#else
constexpr double kBlockBoundMs = 120;
#endif

// A paste of a megabyte without a blank (an encoded file, a line of minified data), and how long
// the paste and the key after it may hold the loop. A field that lays such a line out whole
// takes minutes; a bounded one a few milliseconds, more in the sanitizers' build, whose copies of
// a megabyte are many times slower (the same rule as the walk's block above).
constexpr qsizetype kPasteLength = 1000000;
#ifdef __SANITIZE_ADDRESS__
constexpr double kPasteBoundMs = 2000;
constexpr double kKeyBoundMs = 1000;
#else
constexpr double kPasteBoundMs = 100;
constexpr double kKeyBoundMs = 50;
#endif

// What a run walks: the window, and whose rail; of the account's rail, the settings or the other
// sections, or both.
struct Part {
  bool smallest = true;
  bool user = true;
  bool console = true;
  bool settings = true;
  bool otherSections = true;
  bool walks(ShellSection section) const {
    if (section == ShellSection::Admin) return console;
    return user && (section == ShellSection::Settings ? settings : otherSections);
  }
};

Part part() {
  Part part;
  part.smallest = qEnvironmentVariable("VEMTOR_WALK_WINDOW") != QLatin1String("wide");
  const QString accounts = qEnvironmentVariable("VEMTOR_WALK_ACCOUNTS");
  if (accounts.startsWith(QLatin1String("user"))) part.console = false;
  if (accounts == QLatin1String("user-settings")) part.otherSections = false;
  if (accounts == QLatin1String("user-other")) part.settings = false;
  if (accounts == QLatin1String("console")) part.user = false;
  return part;
}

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

QString textOf(const QWidget *field) {
  if (const auto *line = qobject_cast<const QLineEdit *>(field)) return line->text();
  if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field)) return plain->toPlainText();
  if (const auto *rich = qobject_cast<const QTextEdit *>(field)) return rich->toPlainText();
  return {};
}

// The fields of `window` a user can type into: shown, enabled and not read-only.
QList<QWidget *> editableFields(QWidget *window) {
  QList<QWidget *> fields;
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    if (!widget->isVisibleTo(window) || !widget->isEnabled()) continue;
    const auto *line = qobject_cast<const QLineEdit *>(widget);
    const auto *plain = qobject_cast<const QPlainTextEdit *>(widget);
    const auto *rich = qobject_cast<const QTextEdit *>(widget);
    if ((line && !line->isReadOnly()) || (plain && !plain->isReadOnly()) || (rich && !rich->isReadOnly()))
      fields << widget;
  }
  return fields;
}

// Puts the megabyte without a blank into every field of `window` with Ctrl+V and types a key
// after it: each within its bound, and the paste either whole in the field or its cut told by
// the note beside it. Each field gets back what it held.
QStringList pasteFaults(QWidget *window, screen_walk::LoopWatch &watch, int &fields) {
  QStringList found;
  static const QString kPaste = [] {
    const QString blob = QStringLiteral("JVBERi0xLjcKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K");
    QString paste;
    paste.reserve(kPasteLength);
    while (paste.size() < kPasteLength) paste += blob;
    paste.truncate(kPasteLength);
    return paste;
  }();
  for (QWidget *widget : editableFields(window)) {
    QPointer<QWidget> field(widget);
    if (!field->isVisible()) continue;
    ++fields;
    const QString before = textOf(field);
    QGuiApplication::clipboard()->setText(kPaste);
    field->setFocus();
    watch.reset();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The loop lays out and paints what the paste changed.
    QTest::qWait(50);
    const double pasteMs = watch.worst().ownMs;
    if (!field) continue;
    const QString name = screen_walk::describe(field);
    const qsizetype taken = textOf(field).size() - before.size();
    if (pasteMs > kPasteBoundMs)
      found << name + QStringLiteral(" held the loop %1 ms at the paste").arg(qRound(pasteMs));
    if (taken < kPasteLength && !text_entry::cutNote(field))
      found << name +
                   QStringLiteral(" took %1 of the %2 characters pasted without a note").arg(taken).arg(kPasteLength);
    watch.reset();
    QTest::keyClick(field, Qt::Key_X);
    QTest::qWait(20);
    const double keyMs = watch.worst().ownMs;
    if (!field) continue;
    if (keyMs > kKeyBoundMs)
      found << name + QStringLiteral(" held the loop %1 ms at the key after the paste").arg(qRound(keyMs));
    if (auto *line = qobject_cast<QLineEdit *>(field.data()))
      line->setText(before);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field.data()))
      plain->setPlainText(before);
    else if (auto *rich = qobject_cast<QTextEdit *>(field.data()))
      rich->setPlainText(before);
  }
  QGuiApplication::clipboard()->clear();
  return found;
}

struct Seen {
  QStringList faults;
  QStringList pasteFaults;
  int fields = 0;
  double blockMs = 0;
};

}  // namespace

class ScreenWalkTest : public QObject {
  Q_OBJECT
 public:
  static void initMain() {
    if (part().smallest) screen_walk::useScreenOfSize(screen_walk::kSmallestWindow);
  }

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void walkReachesEveryListedScreen();
  void everyScreenHoldsTextsOfAnyLength_data();
  void everyScreenHoldsTextsOfAnyLength();
  void everyFieldTakesAMegabytePaste_data();
  void everyFieldTakesAMegabytePaste();

 private:
  std::unique_ptr<screen_walk::ScreenWalk> walk_;
  // In the order met.
  QStringList order_;
  QMap<QString, Seen> seen_;
  qint64 walkMs_ = 0;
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
    seen.faults << entriesTooLong(window);
    seen.faults << screen_walk::namelessTabStops(window);
    seen.faults << checkable_looks::sameOnAndOff(window);
    // The look check showed the window in the other theme and back: on a busy machine the window
    // may still be laying itself out again when its wait ends, and what is measured next must be
    // the settled layout the user sees.
    walk_->settle();
    const QStringList outside = screen_walk::controlsOutside(window);
    for (const QString &control : outside) seen.faults << control + QStringLiteral(" is outside the window");
    if (walkPart.smallest) seen.faults << screen_checks::fitProblems(window, screen_checks::Cut::ElidedBeginnings);
    saveLook(window, QStringLiteral("walk-") + QString(name).replace(QLatin1Char(' '), QLatin1Char('-')));
    // Last, as it changes the fields (and gives them back).
    seen.pasteFaults = pasteFaults(window, watch, seen.fields);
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
    // What the checks took is not the next screen's.
    watch.reset();
  };
  QElapsedTimer clock;
  clock.start();
  // The sample account walks every section its rail offers; the administrator the console, which
  // the account's rail does not offer.
  const auto isConsole = [](ShellSection section) { return section == ShellSection::Admin; };
  QList<std::pair<const char *, std::function<bool(ShellSection)>>> accounts;
  if (walkPart.user)
    accounts.append(
        {sample::kToken, [&](ShellSection section) { return !isConsole(section) && walkPart.walks(section); }});
  if (walkPart.console) accounts.append({sample::kAdminToken, isConsole});
  // And signed out, the sign-in screen's dialogs, with the console's part.
  if (walkPart.console) accounts.append({"", nullptr});
  for (const auto &[token, wanted] : std::as_const(accounts)) {
    screen_walk::ScreenWalk::Options options;
    options.token = token;
    options.boardFilters = true;
    if (walkPart.smallest) {
      options.window = screen_walk::kSmallestWindow;
      options.textScale = screen_walk::kLargestText;
    }
    options.standin = [](StandinServer &server, RealtimeStandin &realtime) {
      sample_long_strings::install(server, &realtime, kLength, sample_long_strings::Reach::AlsoValuesOfSets);
    };
    walk_.reset();
    walk_ = std::make_unique<screen_walk::ScreenWalk>(options);
    // The start counts towards the first screen: the shell opens on the board.
    watch.start();
    QVERIFY(walk_->start());
    if (wanted)
      walk_->walk(visit, wanted);
    else
      walk_->walkSignedOut(visit);
    watch.stop();
  }
  walkMs_ = clock.elapsed();
  qInfo().noquote() << QStringLiteral("walked %1 screens in %2 s").arg(order_.size()).arg(walkMs_ / 1000.0, 0, 'f', 1);
}

void ScreenWalkTest::cleanupTestCase() {
  walk_.reset();
  qInstallMessageHandler(platformNoticesPassedOn);
}

void ScreenWalkTest::walkReachesEveryListedScreen() {
  QList<ShellSection> expected;
  const QMetaEnum all = QMetaEnum::fromType<ShellSection>();
  for (int i = 0; i < all.keyCount(); ++i)
    if (part().walks(ShellSection(all.value(i)))) expected << ShellSection(all.value(i));
  QList<DialogPart> parts;
  if (part().user) parts << DialogPart::User << DialogPart::LongText;
  if (part().console) parts << DialogPart::Console << DialogPart::SignedOut;
  const QStringList missing = screen_walk::notReached(order_, expected, parts);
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
