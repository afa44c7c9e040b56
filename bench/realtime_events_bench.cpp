// Realtime event handling under load: 10,000 "message.sent" events for 100 listed chats pushed
// by the stand-in's realtime server, which runs as its own process (`vemtor-standin
// --flood-chats`, beside this program), so that what is measured is the client's work alone.
// Prints the events handled per second, the longest time the event loop was blocked by the
// client's own work (goal 16 ms; beside it the same gap on the clock, which on a busy machine
// also holds the time spent waiting for a core) and how many messages were lost or doubled
// (both must be 0).
#include "backend/realtime_flood.h"
#include "backend/realtime_server.h"
#include "backend/sample_data.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/state/app_state.h"
#include "platform/memory_secure_store.h"
#include "support/state_doubles.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kChats = 100;
constexpr int kEvents = 10000;
constexpr int kBurst = 50;  // events sent per turn of the stand-in's loop

qint64 threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The stand-in as a child process: its addresses, and the lines it reports.
struct Standin {
  QProcess process;
  QString api;
  quint16 realtimePort = 0;
  QSet<QString> subscribed;
  int refreshes = 0;
  bool flooded = false;

  bool start(const QString &program) {
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { read(); });
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--flood-chats"), QString::number(kChats)});
    return process.waitForStarted(10000) && QTest::qWaitFor([&] { return !api.isEmpty() && realtimePort != 0; }, 10000);
  }
  void read() {
    while (process.canReadLine()) {
      const QString line = QString::fromUtf8(process.readLine()).trimmed();
      if (line.startsWith(QLatin1String("api ")))
        api = line.mid(4);
      else if (line.startsWith(QLatin1String("realtime ")))
        realtimePort = line.mid(9).toUShort();
      else if (line.startsWith(QLatin1String("subscribed ")))
        subscribed.insert(line.mid(11));
      else if (line == QLatin1String("refresh"))
        ++refreshes;
      else if (line == QLatin1String("flooded"))
        flooded = true;
    }
  }
  void flood(int events, int burst) { process.write(QStringLiteral("flood %1 %2\n").arg(events).arg(burst).toUtf8()); }
  ~Standin() {
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
      process.kill();
      process.waitForFinished(3000);
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  Standin standin;
  if (!standin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vemtor-standin"))) {
    std::fprintf(stderr, "Unable to start vemtor-standin beside the benchmark\n");
    return 1;
  }

  // The client as the program has it: the REST and realtime clients and the state over them.
  MemorySecureStore store;
  store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
  ApiClient api(QUrl(standin.api), &store);
  AppConfig config;
  config.apiBaseUrl = QUrl(standin.api);
  config.realtimeScheme = QStringLiteral("ws");
  config.realtimeHost = QStringLiteral("127.0.0.1");
  config.realtimePort = standin.realtimePort;
  config.realtimeKey = RealtimeStandin::kDefaultKey;
  RealtimeService realtime(&api, config);
  RecordingNotificationHooks hooks;
  RecordingHostBridge host;
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
  AppState state(&api, &hooks, &realtime, &host, &settings);
  state.setRealtimeDelays({.fullRefresh = std::chrono::milliseconds(450),
                           .chatRefresh = std::chrono::milliseconds(300),
                           .typingExpiry = std::chrono::milliseconds(4000)});
  awaitTask(state.session().bootstrap());
  if (!QTest::qWaitFor([&] { return state.chats().list().size() == kChats; }, 30000)) {
    std::fprintf(stderr, "The sample account did not sign in\n");
    return 1;
  }
  // Until the board, the user and every listed chat are subscribed; the subscriptions'
  // acknowledgements end in one full refresh, which replaces the list, so the flood starts after
  // it has been answered and applied.
  QTest::qWaitFor([&] { return standin.subscribed.size() == 2 + kChats; }, 30000);
  const int before = standin.refreshes;
  QTest::qWaitFor([&] { return standin.refreshes > before; }, 30000);
  QTest::qWait(600);

  // The loop's longest stall: a 1 ms timer notes the largest gap between its ticks, on the clock
  // and in the CPU time of this thread. On a busy machine the gap on the clock also holds the
  // time the thread waited for a core; its CPU time is the client's own work.
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0, lastCpu = 0;
  qint64 worstGap = 0, worstWork = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    if (lastTick) {
      worstGap = std::max(worstGap, now - lastTick);
      worstWork = std::max(worstWork, cpu - lastCpu);
    }
    lastTick = now;
    lastCpu = cpu;
  });

  // The wait runs the event loop itself: QTest::qWaitFor sleeps 10 ms between its turns, which
  // the ticker would count as the client's block.
  QEventLoop waiting;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &waiting, &QEventLoop::quit);
  qint64 merged = 0;
  QObject::connect(&state, &AppState::changed, [&] {
    qint64 total = 0;
    for (const ChatRoom &room : state.chats().list()) total += room.messages.size();
    merged = total;
    if (merged >= kEvents) waiting.quit();
  });

  QElapsedTimer elapsed;
  elapsed.start();
  ticker.start(1);
  standin.flood(kEvents, kBurst);
  deadline.start(120000);
  if (merged < kEvents) waiting.exec();
  const bool all = merged >= kEvents;
  const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
  ticker.stop();

  QSet<qint64> seen;
  qint64 listed = 0;
  for (const ChatRoom &room : state.chats().list())
    for (const ChatMessage &m : room.messages) {
      ++listed;
      if (m.id >= realtime_flood::kFirstMessageId) seen.insert(m.id);
    }
  const qint64 lost = kEvents - qint64(seen.size());
  std::printf("%d events for %d chats from the stand-in's own process: %.0f events/s handled (%.2f s)%s\n", kEvents,
              kChats, kEvents / seconds, seconds, all ? "" : " [timed out]");
  std::printf("worst event-loop block: %.1f ms of the client's own work (goal 16), %.1f ms on the clock\n",
              double(worstWork) / 1e6, double(worstGap) / 1e6);
  std::printf("lost: %lld, doubled: %lld\n", qlonglong(lost), qlonglong(listed - qint64(seen.size())));
  return lost == 0 && listed == seen.size() ? 0 : 1;
}
