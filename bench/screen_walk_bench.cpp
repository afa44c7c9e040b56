// The walk of every screen with texts of 1.2 MB, as the walk test walks it
// (tests/support/long_text_walk.h): every section, settings page, console page and kind of dialog
// the program declares, at the smallest window with the largest text and at a wide one, as the
// sample account, the administrator and signed out, against the stand-in answering from a
// thread of its own. Prints a line per screen or dialog reached, the event loop's longest block
// by the UI thread's own work from its opening until it settled (budget 100 ms), and per field
// it reaches a line for a megabyte without a blank pasted into it (budget 100 ms) and one for
// the key typed after it (budget 50 ms); each with its budget, "over budget" where it is past
// it, and beside it the same block on the clock, which on a busy machine also holds the time
// spent waiting for a core. Last, how many lines are over budget, and the five worst against
// their budgets. The budgets are the release build's.
//
// Each window is walked in a process of its own (the program's screen takes the smallest
// window's size before the application starts); VEMTOR_WALK_WINDOW ("smallest" or "wide") and
// VEMTOR_WALK_ACCOUNTS ("user", "user-settings", "user-other" or "console") walk only that part,
// as they do for the test.
//
// A third process ("held", VEMTOR_WALK_WINDOW=held) opens every form that edits a stored record
// at the smallest window with the stored texts of each class of tests/support/held_text_walk.h (a
// paragraph of 400,000 characters without a blank, a pasted log of 1.2 MB, the longest texts a
// field and an editor edit in place) and prints, per form, its opening (budget 100 ms) and per
// long text a key at its end (End, then a letter; budget 50 ms) and, in an editor, a scroll to its
// end (budget 100 ms).
#include "support/held_text_walk.h"
#include "support/long_text_walk.h"

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kScreenBudgetMs = 100;
constexpr int kPasteBudgetMs = 100;
constexpr int kKeyBudgetMs = 50;
constexpr int kScrollBudgetMs = 100;

// A figure line: "<window> <what> <kind> <ms> ms of <budget> ms (on the clock <ms> ms)[ over budget]".
void printLine(const char *window, const QString &what, const char *kind, double ownMs, qint64 clockMs, int budget) {
  const QString clock = clockMs < 0 ? QString() : QStringLiteral(" (on the clock %1 ms)").arg(clockMs);
  std::printf("%-8s %-72s %-8s %4.0f ms of %3d ms%s%s\n", window, qPrintable(what.left(72)), kind, ownMs, budget,
              qPrintable(clock), ownMs > budget ? " over budget" : "");
  std::fflush(stdout);
}

// Walks every form that edits a stored record with each class of held texts, printing its lines.
int walkHeldTexts() {
  screen_walk::LoopWatch watch;
  for (const held_text_walk::HeldClass &held : held_text_walk::classes()) {
    const auto visit = [&](const QString &step, const QString &kind, const screen_walk::LoopWatch::Block &block) {
      const int budget = kind == QLatin1String("key")      ? kKeyBudgetMs
                         : kind == QLatin1String("scroll") ? kScrollBudgetMs
                                                           : kScreenBudgetMs;
      printLine("held", QStringLiteral("%1, %2").arg(QLatin1String(held.name), step), qPrintable(kind), block.ownMs,
                block.clockMs, budget);
    };
    if (!held_text_walk::walk(held, watch, visit)) {
      std::fprintf(stderr, "the program did not start\n");
      return 2;
    }
  }
  return 0;
}

// Walks the part the environment names, printing its lines.
int walkOnePart() {
  if (qEnvironmentVariable("VEMTOR_WALK_WINDOW") == QLatin1String("held")) return walkHeldTexts();
  const long_text_walk::Part part = long_text_walk::Part::fromEnvironment();
  const char *window = part.smallest ? "smallest" : "wide";
  screen_walk::LoopWatch watch;
  QMap<QString, int> met;
  const auto visit = [&](screen_walk::ScreenWalk &, const QString &name, QWidget *shown,
                         const screen_walk::LoopWatch::Block &opening) {
    const int n = ++met[name];
    const QString key = n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n);
    printLine(window, key, "opening", opening.ownMs, opening.clockMs, kScreenBudgetMs);
    for (const long_text_walk::Paste &paste : long_text_walk::pasteIntoEveryField(shown, watch)) {
      const QString field = key + QStringLiteral(": ") + paste.field;
      printLine(window, field, "paste", paste.pasteMs, -1, kPasteBudgetMs);
      if (paste.stayed) printLine(window, field, "next key", paste.keyMs, -1, kKeyBudgetMs);
    }
  };
  if (!long_text_walk::walk(part, watch, visit)) {
    std::fprintf(stderr, "the program did not start\n");
    return 2;
  }
  return 0;
}

struct Figure {
  QString line;
  double ms = 0;
  int budget = 1;
};

// The argument that makes the program walk the one window its environment names.
const QString kOneWindow = QStringLiteral("--one-window");

// Runs this program once per window (the one VEMTOR_WALK_WINDOW names, or both), passing its
// lines on; then the summary over all of them.
int walkEveryWindow(const QString &program) {
  static const QRegularExpression figure(QStringLiteral(" (\\d+) ms of +(\\d+) ms"));
  QList<Figure> figures;
  int result = 0;
  QStringList windows{QStringLiteral("smallest"), QStringLiteral("wide"), QStringLiteral("held")};
  if (const QString only = qEnvironmentVariable("VEMTOR_WALK_WINDOW"); !only.isEmpty()) windows = {only};
  for (const QString &window : std::as_const(windows)) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEMTOR_WALK_WINDOW"), window);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto read = [&] {
      while (child.canReadLine()) {
        const QString line = QString::fromUtf8(child.readLine()).trimmed();
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        if (const QRegularExpressionMatch match = figure.match(line); match.hasMatch())
          figures.append({line, match.captured(1).toDouble(), qMax(1, match.captured(2).toInt())});
      }
    };
    QObject::connect(&child, &QProcess::readyReadStandardOutput, read);
    child.start(program, {kOneWindow});
    if (!child.waitForStarted(10000) || !child.waitForFinished(-1)) return 2;
    read();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) result = 2;
  }
  const qsizetype over =
      std::count_if(figures.cbegin(), figures.cend(), [](const Figure &f) { return f.ms > f.budget; });
  std::printf("\n%lld of %lld lines over budget; the five worst against their budgets:\n", static_cast<long long>(over),
              static_cast<long long>(figures.size()));
  std::stable_sort(figures.begin(), figures.end(),
                   [](const Figure &a, const Figure &b) { return a.ms / a.budget > b.ms / b.budget; });
  for (qsizetype i = 0; i < figures.size() && i < 5; ++i) std::printf("%s\n", qPrintable(figures[i].line));
  return result;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || QString::fromLocal8Bit(argv[1]) != kOneWindow) {
    QCoreApplication app(argc, argv);
    return walkEveryWindow(QCoreApplication::applicationFilePath());
  }
  long_text_walk::prepareScreen(long_text_walk::Part::fromEnvironment());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // What the program keeps (caches, downloads) goes to a folder of the run's own, never the
  // developer's.
  QTemporaryDir home;
  for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    qputenv(variable, QFile::encodeName(home.filePath(QString::fromLatin1(variable))));
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
  QApplication app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  return walkOnePart();
}
