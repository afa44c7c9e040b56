// Start-up of the real program as a user starts it: `vemtor` on an X display against the
// stand-in back end, next to a bare Qt Widgets window (a main window with a label) as the floor.
// Printed for each: the time from starting the process to its first painted frame (the floor's
// label; the program's sign-in screen without a saved session, and its signed-in shell and board
// with the sample session saved), the resident memory 5 s after the start, the number of shared
// libraries mapped then, and any codec, audio or PDF library among them. The program's frames
// are reported by a small trace library preloaded into it (launch_trace.cpp).
//
// Run without arguments on an X display (DISPLAY, e.g. `Xvfb :21 -screen 0 1600x1000x24`).
// VEMTOR_PROGRAM names another build's `vemtor` (with its `vemtor-standin` beside it) to compare
// builds; by default the one beside the benchmark. It starts itself again inside a private D-Bus
// session with gnome-keyring and a private home, so the program's secure store holds the sample
// session and nothing of the developer's is touched. VEMTOR_BENCH_RUNS sets the number of runs (7).
#include "median.h"
#include "platform/keychain_secure_store.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSettleMs = 5000;

// Libraries that only a media screen needs: HEIF, video and audio codecs, the sound server,
// the media framework and the PDF renderer.
const QRegularExpression kMediaLibrary(QStringLiteral(
    "lib(heif|de265|x265|dav1d|aom|pulse|sndfile|FLAC|vorbis|opus|mp3lame|ogg|mpg123|av(codec|format|util)|"
    "sw(scale|resample)|gst|Qt6Multimedia|Qt6Pdf|spa-|pipewire)[^/]*\\.so"));

// ---- the floor: a bare Qt window

int runFloor(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto *label = new QLabel(QStringLiteral("Vemtor"));
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(1200, 800);
  struct Watcher : QObject {
    QLabel *label;
    bool eventFilter(QObject *watched, QEvent *event) override {
      if (watched == label && event->type() == QEvent::Paint) {
        QTimer::singleShot(0, [] {
          std::printf("frame floor\n");
          std::fflush(stdout);
        });
        qApp->removeEventFilter(this);
      }
      return false;
    }
  } watcher;
  watcher.label = label;
  app.installEventFilter(&watcher);
  window.show();
  return app.exec();
}

// ---- one measured start

struct Sample {
  QHash<QByteArray, double> frames;  // "floor", "signin", "shell", "board" -> ms
  double rssMb = -1;
  int libraries = -1;
  QSet<QString> mediaLibraries;
};

double residentMb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return -1;
}

QSet<QString> mappedLibraries(qint64 pid) {
  QSet<QString> libraries;
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return libraries;
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const int slash = line.indexOf('/');
    if (slash < 0) continue;
    const QString path = QString::fromLocal8Bit(line.mid(slash));
    // The benchmark's own trace is not the program's.
    if (path.contains(QLatin1String(".so")) && !path.contains(QLatin1String("vemtor_launch_trace")))
      libraries.insert(QFileInfo(path).fileName());
  }
  return libraries;
}

// Starts `program`, notes when each "frame <name>" line arrives, and after kSettleMs reads its
// memory and mapped libraries and ends it.
Sample measure(const QString &program, const QStringList &args, const QProcessEnvironment &env) {
  Sample sample;
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer clock;
  QByteArray pending;
  QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
    const double now = clock.nsecsElapsed() / 1e6;
    pending += child.readAllStandardOutput();
    for (int nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
      const QByteArray line = pending.left(nl).trimmed();
      if (line.startsWith("frame ") && !sample.frames.contains(line.mid(6))) sample.frames.insert(line.mid(6), now);
    }
  });
  clock.start();
  child.start(program, args);
  if (!child.waitForStarted(5000)) return sample;
  QEventLoop loop;
  QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
  loop.exec();
  if (child.state() == QProcess::Running) {
    sample.rssMb = residentMb(child.processId());
    const QSet<QString> libraries = mappedLibraries(child.processId());
    sample.libraries = int(libraries.size());
    for (const QString &name : libraries)
      if (kMediaLibrary.match(name).hasMatch()) sample.mediaLibraries.insert(name);
  }
  child.terminate();
  if (!child.waitForFinished(5000)) {
    child.kill();
    child.waitForFinished(5000);
  }
  return sample;
}

struct Series {
  QList<double> frame, board, rss, libraries;
  QSet<QString> media;
  void add(const Sample &s, const QByteArray &frameName) {
    frame << s.frames.value(frameName, -1);
    board << s.frames.value("board", -1);
    rss << s.rssMb;
    libraries << s.libraries;
    media += s.mediaLibraries;
  }
};

// The stand-in back end with the sample data, as scripts/run starts it.
struct Standin {
  QProcess process;
  QString api, realtimePort;
  bool start(const QString &program) {
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && (api.isEmpty() || realtimePort.isEmpty())) {
      process.waitForReadyRead(200);
      out += process.readAllStandardOutput();
      for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("api ")) api = QString::fromLatin1(line.mid(4).trimmed());
        if (line.startsWith("realtime ")) realtimePort = QString::fromLatin1(line.mid(9).trimmed());
      }
    }
    return !api.isEmpty();
  }
  ~Standin() {
    process.kill();
    process.waitForFinished(3000);
  }
};

bool storeSession(bool saved) {
  KeychainSecureStore store;
  if (saved) {
    QCoro::waitFor(store.write(QStringLiteral("jwt"), QStringLiteral("sample-session-token")));
    return !store.usingMemoryFallback();
  }
  QCoro::waitFor(store.remove(QStringLiteral("jwt")));
  return true;
}

void printRow(const char *what, const Series &s, double floorMs) {
  const double ms = median(s.frame);
  if (floorMs > 0 && ms > 0)
    std::printf("  %-30s %8.1f ms  (%.2fx)", what, ms, ms / floorMs);
  else
    std::printf("  %-30s %8.1f ms         ", what, ms);
  std::printf("   rss %6.1f MB   libraries %3.0f\n", median(s.rss), median(s.libraries));
}

int runInner(int argc, char **argv) {
  QApplication app(argc, argv);
  const QString bin = QCoreApplication::applicationDirPath();
  const QString program = qEnvironmentVariable("VEMTOR_PROGRAM", bin + QStringLiteral("/vemtor"));
  Standin standin;
  if (!standin.start(QFileInfo(program).absolutePath() + QStringLiteral("/vemtor-standin"))) {
    std::fprintf(stderr, "the stand-in back end did not start\n");
    return 1;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEMTOR_API_BASE_URL"), standin.api);
  env.insert(QStringLiteral("VEMTOR_WEB_BASE_URL"), QStringLiteral("http://127.0.0.1"));
  env.insert(QStringLiteral("VEMTOR_REALTIME_SCHEME"), QStringLiteral("ws"));
  env.insert(QStringLiteral("VEMTOR_REALTIME_HOST"), QStringLiteral("127.0.0.1"));
  env.insert(QStringLiteral("VEMTOR_REALTIME_PORT"), standin.realtimePort);
  const int runs =
      qEnvironmentVariableIsSet("VEMTOR_BENCH_RUNS") ? qEnvironmentVariableIntValue("VEMTOR_BENCH_RUNS") : 7;

  // The trace goes into the program only; the floor reports its own frame.
  QProcessEnvironment programEnv = env;
  programEnv.insert(QStringLiteral("LD_PRELOAD"), bin + QStringLiteral("/libvemtor_launch_trace.so"));
  Series floor, signIn, shell;
  bool keyring = true;
  for (int i = 0; i < runs; ++i) {
    floor.add(measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--floor")}, env), "floor");
    storeSession(false);
    signIn.add(measure(program, {}, programEnv), "signin");
    keyring = storeSession(true) && keyring;
    shell.add(measure(program, {}, programEnv), "shell");
  }
  const double floorMs = median(floor.frame);
  std::printf(
      "launch of %s (median of %d runs, DISPLAY=%s, first frame from process start, rss and "
      "libraries %d s after it)\n",
      qPrintable(QFileInfo(program).fileName()), runs, qgetenv("DISPLAY").constData(), kSettleMs / 1000);
  printRow("floor: QMainWindow + QLabel", floor, -1);
  printRow("vemtor: sign-in painted", signIn, floorMs);
  printRow("vemtor: signed-in shell painted", shell, floorMs);
  const double boardMs = median(shell.board);
  std::printf("  %-30s %8.1f ms  (%.2fx)\n", "vemtor: board rows painted", boardMs,
              floorMs > 0 ? boardMs / floorMs : -1.0);
  if (!keyring) std::printf("  (no secret service: the signed-in rows did not have a saved session)\n");
  QStringList media =
      QStringList(signIn.media.begin(), signIn.media.end()) + QStringList(shell.media.begin(), shell.media.end());
  media.removeDuplicates();
  media.sort();
  std::printf("  media libraries mapped without a media screen: %s\n",
              media.isEmpty() ? "none" : qPrintable(media.join(QLatin1Char(' '))));
  const double signInMb = median(signIn.rss), shellMb = median(shell.rss);
  std::printf(
      "  goals: sign-in <= 1.25x %s, board <= 2x %s, rss sign-in <= 45 MB %s, signed in <= 64 MB %s, "
      "no media library %s\n",
      median(signIn.frame) > 0 && median(signIn.frame) <= 1.25 * floorMs ? "met" : "MISSED",
      boardMs > 0 && boardMs <= 2 * floorMs ? "met" : "MISSED", signInMb > 0 && signInMb <= 45 ? "met" : "MISSED",
      shellMb > 0 && shellMb <= 64 ? "met" : "MISSED", media.isEmpty() ? "met" : "MISSED");
  return 0;
}

// Starts this program again inside a private D-Bus session with an unlocked gnome-keyring and a
// private home, as scripts/test runs the tests.
int runOuter(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no X display: start one (Xvfb :21 -screen 0 1600x1000x24 &) and set DISPLAY\n");
    return 1;
  }
  QTemporaryDir home;
  QDir(home.path()).mkpath(QStringLiteral("run"));
  QFile::setPermissions(home.filePath(QStringLiteral("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  QProcess inner;
  inner.setProcessEnvironment(env);
  inner.setProcessChannelMode(QProcess::ForwardedChannels);
  inner.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"),
               QStringLiteral("eval \"$(printf 'bench\\n' | gnome-keyring-daemon --unlock --components=secrets "
                              "2>/dev/null)\"; exec \"$0\" --inner"),
               QCoreApplication::applicationFilePath()});
  inner.waitForFinished(-1);
  return inner.exitCode();
}

}  // namespace

int main(int argc, char **argv) {
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (mode == "--floor") return runFloor(argc, argv);
  if (mode == "--inner") return runInner(argc, argv);
  return runOuter(argc, argv);
}
