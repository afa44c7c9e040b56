// Start-up: time from process start to the first painted frame of the launch screen, to the
// sign-in screen (no saved token) and to the signed-in shell (a saved session, the stand-in's
// sample data), and the resident memory then; each next to a minimal Qt Widgets program (a
// main window with a label) as the floor.
//
// Run without arguments. It starts the stand-in back end, then launches itself as child
// processes in turn: "--floor" (the minimal program), "--app <api url>" (the root view) and
// "--session <api url>" (the root view with the sample session saved). Each child prints
// "launch", "signin"/"shell"/"painted" and "rss <kB>" lines; the parent times the lines from
// the moment it started the child.
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "median.h"
#include "platform/memory_secure_store.h"
#include "shared/app_canvas.h"
#include "vemtor_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

void say(const char *line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void finish() {
  std::printf("rss %ld\n", residentKb());
  std::fflush(stdout);
  QTimer::singleShot(0, qApp, &QApplication::quit);
}

// Reports the first paint of the widgets a predicate picks.
class PaintWatcher : public QObject {
 public:
  std::function<void(QWidget *)> onPaint;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto *w = static_cast<QWidget *>(watched);
      // Report after the frame is done, not from inside it.
      QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(w)] {
        if (w && onPaint) onPaint(w);
      });
    }
    return false;
  }
};

int runFloor(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto *label = new QLabel(QStringLiteral("Vemtor"));
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(1200, 800);
  PaintWatcher watcher;
  bool done = false;
  watcher.onPaint = [&](QWidget *w) {
    if (done || w != label) return;
    done = true;
    say("painted");
    finish();
  };
  app.installEventFilter(&watcher);
  window.show();
  return app.exec();
}

int runApp(int argc, char **argv, const QString &apiUrl, bool savedSession) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vemtor"));
  QTemporaryDir home;
  QSettings settings(home.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
  // Without a saved token start-up ends on the sign-in screen; with one, on the shell.
  MemorySecureStore store;
  if (savedSession) store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
  AppConfig config = AppConfig::fromEnvironment();
  config.apiBaseUrl = QUrl(apiUrl);
  ApiClient api(config.apiBaseUrl, &store);
  RealtimeService realtime(&api, config);

  QMainWindow window;
  auto *container = new QWidget;
  window.setCentralWidget(container);
  window.resize(1200, 800);
  VemtorApp::Options options;
  options.settings = &settings;
  auto *root = new VemtorApp(&api, &realtime, options, container);
  auto *layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);

  PaintWatcher watcher;
  bool launchSeen = false, signInSeen = false, shellSeen = false;
  // A screen whose children cover it all gets no paint of its own: any painted part of it counts.
  const auto partOfFirstScreen = [root](QWidget *w) {
    QWidget *screen = root->firstScreenWidget();
    return screen && (w == screen || screen->isAncestorOf(w));
  };
  watcher.onPaint = [&](QWidget *w) {
    if (savedSession) {
      if (!launchSeen && w->objectName() == QLatin1String("launchScreen")) {
        launchSeen = true;
        say("launch");
      }
      if (!shellSeen && root->firstScreen() == FirstScreen::shell && partOfFirstScreen(w)) {
        shellSeen = true;
        say("shell");
        finish();
      }
      return;
    }
    if (!launchSeen && w->objectName() == QLatin1String("launchScreen")) {
      launchSeen = true;
      say("launch");
    }
    if (!signInSeen && root->firstScreen() == FirstScreen::signIn && partOfFirstScreen(w)) {
      signInSeen = true;
      if (!launchSeen) say("launch");  // start-up decided before the first frame
      say("signin");
      finish();
    }
  };
  app.installEventFilter(&watcher);
  window.show();
  return app.exec();
}

struct Sample {
  double launchMs = -1, signInMs = -1, shellMs = -1, paintedMs = -1;
  long rssKb = -1;
};

Sample runChild(const QStringList &args) {
  Sample sample;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  child.start(QCoreApplication::applicationFilePath(), args);
  QByteArray pending;
  while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
    if (!child.bytesAvailable() && !child.waitForReadyRead(15000)) break;
    const double now = clock.nsecsElapsed() / 1e6;
    pending += child.readAll();
    int nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(nl).trimmed();
      pending.remove(0, nl + 1);
      if (line == "launch") sample.launchMs = now;
      if (line == "signin") sample.signInMs = now;
      if (line == "shell") sample.shellMs = now;
      if (line == "painted") sample.paintedMs = now;
      if (line.startsWith("rss ")) sample.rssKb = line.mid(4).toLong();
    }
  }
  child.waitForFinished(5000);
  return sample;
}

int runParent(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  StandinServer server;
  if (!server.start()) {
    std::fprintf(stderr, "the stand-in back end did not start\n");
    return 1;
  }
  server.route("GET", QStringLiteral("/api/platform/settings/public"),
               StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
  StandinServer sampleServer;
  installSampleData(sampleServer);
  if (!sampleServer.start()) {
    std::fprintf(stderr, "the stand-in back end did not start\n");
    return 1;
  }
  // The back end answers from this process's event loop while the child runs.
  QList<double> floorPaint, appLaunch, appSignIn, floorRss, appRss, shellPaint, shellRss;
  auto runWhileServing = [](const QStringList &args) {
    Sample sample;
    QEventLoop loop;
    QThread *thread = QThread::create([&] { sample = runChild(args); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    delete thread;
    return sample;
  };
  for (int i = 0; i < kRuns; ++i) {
    const Sample floor = runChild({QStringLiteral("--floor")});
    Sample appSample;
    QEventLoop loop;
    QThread *thread = QThread::create([&] { appSample = runChild({QStringLiteral("--app"), server.apiBaseUrl()}); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    delete thread;
    floorPaint << floor.paintedMs;
    floorRss << floor.rssKb / 1024.0;
    appLaunch << appSample.launchMs;
    appSignIn << appSample.signInMs;
    appRss << appSample.rssKb / 1024.0;
    const Sample session = runWhileServing({QStringLiteral("--session"), sampleServer.apiBaseUrl()});
    shellPaint << session.shellMs;
    shellRss << session.rssKb / 1024.0;
  }
  const double floorMs = median(floorPaint), launchMs = median(appLaunch), signInMs = median(appSignIn);
  const double floorMb = median(floorRss), appMb = median(appRss);
  std::printf("startup (median of %d runs, QT_QPA_PLATFORM=%s)\n", kRuns, qgetenv("QT_QPA_PLATFORM").constData());
  std::printf("  %-34s %8.1f ms   rss %6.1f MB\n", "floor: QMainWindow + QLabel", floorMs, floorMb);
  std::printf("  %-34s %8.1f ms   (%.2fx floor)\n", "vemtor: launch screen painted", launchMs, launchMs / floorMs);
  std::printf("  %-34s %8.1f ms   (%.2fx floor)   rss %6.1f MB\n", "vemtor: sign-in painted, no token", signInMs,
              signInMs / floorMs, appMb);
  const double shellMs = median(shellPaint), shellMb = median(shellRss);
  std::printf("  %-34s %8.1f ms   (%.2fx floor)   rss %6.1f MB\n", "vemtor: signed-in shell painted", shellMs,
              shellMs / floorMs, shellMb);
  const bool shellOk = shellMs > 0 && shellMs <= 2 * floorMs && shellMb > 0 && shellMb <= 80;
  std::printf("  target: signed-in shell within 2x of the floor and rss at most 80 MB: %s\n",
              shellOk ? "met" : "MISSED");
  const bool timeOk = launchMs > 0 && launchMs <= 1.5 * floorMs;
  const bool memoryOk = appMb > 0 && appMb < 80;
  std::printf("  target: launch within 1.5x of the floor: %s; rss under 80 MB: %s\n", timeOk ? "met" : "MISSED",
              memoryOk ? "met" : "MISSED");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (mode == "--floor") return runFloor(argc, argv);
  if (mode == "--app" && argc > 2) return runApp(argc, argv, QString::fromLocal8Bit(argv[2]), false);
  if (mode == "--session" && argc > 2) return runApp(argc, argv, QString::fromLocal8Bit(argv[2]), true);
  return runParent(argc, argv);
}
