// The chat screen with a 10,000-message chat open, against the stand-in: the chat screen's time
// for a state change that does not touch that chat, opening the chat until its first screen is
// painted, one width step and a theme change (each until painted), and the longest stall of the
// event loop while three 12-megapixel photos upload with their progress steps. Prints the median
// of several runs of each, and the targets. The stand-in answers from a thread of its own, so
// that its reading of the uploads is not counted as the program's.
#include "core/task_util.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/message_thread.h"
#include "l10n/app_localizations_scope.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kThread = 10000;
constexpr int kRuns = 9;
constexpr qint64 kLongChat = 100000;

QJsonObject message(qint64 id, qint64 sender) {
  static const char *const kBodies[] = {
      "OK.",
      "Loading now at ramp 4.",
      "The customer asks for the ETA in Ljubljana; please call when you are past the border.",
      "Around 16:00 if the border is quiet. Batrovci had a two-hour queue yesterday, so I will take the route "
      "through Horgoš and call you from the last fuel stop before the border.",
  };
  return QJsonObject{
      {"id", id},
      {"chat_room_id", kLongChat},
      {"body", QString::fromUtf8(kBodies[id % 4])},
      {"status", "delivered"},
      {"sender", QJsonObject{{"id", sender}, {"name", sender == 1 ? "Arben Krasniqi" : "Elira Hoxha"}}},
      {"created_at", QDateTime(QDate(2026, 9, 1), QTime(6, 0), Qt::UTC).addSecs(id * 11 * 60).toString(Qt::ISODate)}};
}

QJsonObject room(QJsonArray messages, bool loaded) {
  return QJsonObject{
      {"id", kLongChat},
      {"context_type", "load"},
      {"unread_count", 0},
      {"participants", QJsonArray{chat_json::user(1, "Arben Krasniqi"), chat_json::user(21, "Elira Hoxha")}},
      {"last_message_at", messages.last().toObject().value("created_at")},
      {"messages", messages},
      {"message_pagination", QJsonObject{{"loaded", loaded}, {"has_older", false}}}};
}

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double msSince(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

QByteArray photo() {
  QImage image(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const VemtorTheme light = buildVemtorTheme();
  const VemtorTheme dark = buildVemtorDarkTheme();
  VemtorTheme::setCurrent(light);
  app.setPalette(light.palette());
  app.setFont(light.applicationFont(DesktopPreferenceTextScaler()));

  ChatFixture f;
  QJsonArray thread;
  for (qint64 id = 1; id <= kThread; ++id) thread.append(message(id, (id / 3) % 2 ? 1 : 21));
  const QJsonArray listed{room(QJsonArray{thread.last()}, false)};
  f.server.route("GET", "/api/chats", StandinResponse::json(QJsonObject{{"data", listed}}));
  const QByteArray threadAnswer = QJsonDocument(QJsonObject{{"data", room(thread, true)}}).toJson();
  f.server.route("GET", "/api/chats/{id}", StandinResponse::raw(200, threadAnswer, "application/json"));
  f.server.route("POST", "/api/chats/{id}/read", StandinResponse::json(QJsonObject{}));
  f.server.route("POST", "/api/chats/{id}/messages", chat_json::failure(1500));
  QThread serverThread;
  f.server.moveToThread(&serverThread);
  serverThread.start();
  awaitTask(f.state->chats().refreshChats());
  awaitTask(f.state->chats().loadInitialChatMessages(kLongChat));

  QWidget root;
  new AppLocalizationsScope(&root);
  AppState::provide(&root, f.state.get());
  root.resize(1280, 860);
  auto *screen = new ChatScreen({}, false, &root);
  screen->resize(root.size());
  root.show();
  QCoreApplication::processEvents();
  Messages *view = screen->thread();

  // Opening the loaded chat until its first screen is painted.
  QList<double> opens;
  for (int run = 0; run < kRuns; ++run) {
    f.state->chats().clearActiveChat();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    f.state->chats().selectChat(kLongChat);
    // The state announces the open chat at the end of the turn; the screen follows then.
    QCoreApplication::sendPostedEvents(f.state.get(), AppState::announcementEvent());
    (void)view->viewport()->grab();
    opens.append(msSince(timer));
  }

  // A change of the state that does not touch the open chat (a typing mark elsewhere, a board
  // update): the screen's own handling of the announcement.
  QList<double> unrelated;
  for (int run = 0; run < kRuns * 5; ++run) {
    QElapsedTimer timer;
    timer.start();
    Q_EMIT f.state->changed(StateChanges::typing(kLongChat + 1) | StateArea::Boards);
    unrelated.append(msSince(timer));
  }

  // One width step and one theme change, each until the thread is painted again.
  QList<double> widths;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    screen->resize(screen->width() + (run % 2 ? -16 : 16), screen->height());
    (void)view->viewport()->grab();
    widths.append(msSince(timer));
  }
  QList<double> themes;
  for (int run = 0; run < kRuns; ++run) {
    VemtorTheme::setCurrent(run % 2 ? light : dark);
    QElapsedTimer timer;
    timer.start();
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(view, &styleChange);
    (void)view->viewport()->grab();
    themes.append(msSince(timer));
  }
  VemtorTheme::setCurrent(light);

  // Three 12-megapixel photos with their upload steps: the longest the event loop waited.
  const QByteArray bytes = photo();
  qint64 longest = 0;
  int stalls = 0;
  {
    QElapsedTimer beat;
    beat.start();
    qint64 last = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = beat.nsecsElapsed() / 1000000;
      longest = std::max(longest, now - last);
      stalls += now - last > 16 ? 1 : 0;
      last = now;
    });
    ticks.start();
    for (int i = 0; i < 3; ++i) {
      ApiUpload upload{QStringLiteral("attachment"), QStringLiteral("photo-%1.jpg").arg(i), bytes};
      runDetached(f.state->chats().sendAttachment(kLongChat, std::move(upload), QStringLiteral("image/jpeg"),
                                                  std::nullopt, QStringLiteral("image")),
                  QStringLiteral("upload a photo"));
    }
    last = beat.nsecsElapsed() / 1000000;
    longest = 0;
    // A loop of its own, not QTest::qWaitFor: that sleeps between its polls, and the ticks
    // would count the sleeps as stalls of the program.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const QList<ChatMessage> &messages = f.room(kLongChat)->messages;
      if (std::none_of(messages.cend() - 3, messages.cend(),
                       [](const ChatMessage &m) { return m.status == QLatin1String("pending"); }))
        loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // The stand-in goes back to this thread before it ends with the fixture.
  QMetaObject::invokeMethod(
      &f.server, [&] { f.server.moveToThread(app.thread()); }, Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();

  std::printf("chat screen, %d-message chat open (median of %d runs):\n", kThread, kRuns);
  std::printf("  unrelated state change: %.2f ms (target 1)\n", median(unrelated));
  std::printf("  open the chat, first screen painted: %.1f ms (target 50)\n", median(opens));
  std::printf("  width step of 16 px, painted: %.1f ms (target 16)\n", median(widths));
  std::printf("  theme change, painted: %.1f ms\n", median(themes));
  std::printf("  three 12-MP photo uploads: longest event-loop stall %lld ms (target 16), %d stalls over 16 ms\n",
              qlonglong(longest), stalls);
  return 0;
}
