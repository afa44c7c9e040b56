// What realtime events cost the signed-in program: the sample account against
// the stand-in with the shell (on the board), the own posts and a chat open,
// then 1,000 events of mixed kinds (typing and a new message in a chat that is
// not open, a read receipt, a board update, a notification). Prints, per kind,
// the time from the event's arrival to an idle event loop and how often the
// board, the own posts, the chat screen and the shell updated what they show.
#include "core/state/app_state.h"
#include "features/chat/screen/chat_screen.h"
#include "features/exchange/exchange_screen.h"
#include "features/posts/my_posts_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shell/app_shell.h"
#include "shell/shell_hooks.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace {

constexpr int kEvents = 1000;
// After each event the program gets this long to finish what the event started
// (board queries, receipts) before the next one, so that one event's answers
// are not counted for the next.
constexpr int kSettleMs = 40;

enum Kind { Typing, Message, Receipt, Board, Notification, kKinds };
constexpr std::array<const char *, kKinds> kKindNames{"typing, chat not open", "new message, chat not open",
                                                      "read receipt", "board update", "notification"};

struct Tally {
  QList<double> ms;
  qint64 announcements = 0;
  std::array<qint64, 4> rebuilds{};
};

double median(QList<double> values) {
  if (values.isEmpty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double sum(const QList<double> &values) { return std::accumulate(values.begin(), values.end(), 0.0); }

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const VemtorTheme light = buildVemtorTheme();
  VemtorTheme::setCurrent(light);
  app.setPalette(light.palette());
  app.setFont(light.applicationFont(DesktopPreferenceTextScaler()));
  ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };

  ChatFixture f(true);
  f.server.route("POST", "/api/chats/{id}/delivered", StandinResponse::json(QJsonObject{}));
  f.server.route("POST", "/api/chats/{id}/read", StandinResponse::json(QJsonObject{}));
  const QList<qint64> chats = f.chatIds();
  if (chats.size() < 2) {
    std::printf("the sample account lists fewer than two chats\n");
    return 1;
  }
  const qint64 openChat = chats[0];
  const qint64 otherChat = chats[1];
  const qint64 me = f.state->session().user()->id;

  QWidget root;
  new AppLocalizationsScope(&root);
  AppState::provide(&root, f.state.get());
  root.resize(1400, 900);
  auto *shell = new AppShell(&root);
  shell->resize(root.size());
  auto *posts = new MyPostsScreen({}, &root);
  posts->resize(root.size());
  auto *chat = new ChatScreen({}, false, &root);
  chat->resize(root.size());
  root.show();
  if (!QTest::qWaitFor([&] { return shell->isWired() && shell->findChild<ExchangeScreen *>(); }, 10000)) {
    std::printf("the shell did not show the board\n");
    return 1;
  }
  f.state->chats().selectChat(openChat);
  QTest::qWait(1500);

  auto *socket = f.realtime->findChild<QWebSocket *>();
  if (!socket) {
    std::printf("the realtime client has no socket\n");
    return 1;
  }
  QElapsedTimer clock;
  clock.start();
  bool arrived = false;
  qint64 arrivedAt = 0;
  QObject::connect(socket, &QWebSocket::textFrameReceived, [&] {
    if (arrived) return;
    arrived = true;
    arrivedAt = clock.nsecsElapsed();
  });
  qint64 announcements = 0;
  QObject::connect(f.state.get(), &AppState::changed, [&] { ++announcements; });
  auto *board = shell->findChild<ExchangeScreen *>();
  const auto rebuilds = [&] {
    return std::array<qint64, 4>{board->columnUpdates(), posts->rebuildCount(), chat->rebuildCount(),
                                 shell->rebuildCount()};
  };

  qint64 nextId = 900000;
  qint64 lastOwnId = 0;
  const auto trigger = [&](Kind kind, int n) {
    switch (kind) {
      case Typing:
        f.realtimeServer.trigger(
            QStringLiteral("private-chat.%1").arg(otherChat), "typing",
            QJsonObject{{"chat_room_id", otherChat}, {"user_id", 21}, {"typing", n % 2 == 0}, {"name", "Elira Hoxha"}});
        break;
      case Message: {
        // Every other message is the user's own (from another device), for the
        // receipts.
        const qint64 sender = n % 2 ? me : 21;
        const qint64 id = ++nextId;
        if (sender == me) lastOwnId = id;
        QJsonObject message = chat_json::message(id, otherChat, sender, QStringLiteral("2026-12-14T10:00:00Z"),
                                                 QStringLiteral("Truck %1 is at the border.").arg(id));
        f.realtimeServer.trigger(QStringLiteral("private-chat.%1").arg(otherChat), "message.sent",
                                 QJsonObject{{"message", message}, {"conversation_id", otherChat}});
        break;
      }
      case Receipt:
        f.realtimeServer.trigger(QStringLiteral("private-chat.%1").arg(otherChat), "message.read",
                                 QJsonObject{{"conversation_id", otherChat},
                                             {"last_message_id", lastOwnId},
                                             {"user_id", 21},
                                             {"read_at", "2026-12-14T10:05:00Z"}});
        break;
      case Board:
        f.realtimeServer.trigger("public-exchange-board", "exchange.board.updated");
        break;
      case Notification:
        f.realtimeServer.trigger(QStringLiteral("private-user.%1").arg(me), "notification.created",
                                 QJsonObject{{"notification", QJsonObject{{"id", QStringLiteral("n%1").arg(n)},
                                                                          {"category", "support"},
                                                                          {"title", "Ticket answered"},
                                                                          {"body", "Your ticket was answered."},
                                                                          {"deep_link", "/support"}}}});
        break;
      case kKinds:
        break;
    }
  };

  std::array<Tally, kKinds> tallies;
  auto *dispatcher = QAbstractEventDispatcher::instance();
  for (int n = 0; n < kEvents; ++n) {
    const Kind kind = Kind(n % kKinds);
    arrived = false;
    announcements = 0;
    const std::array<qint64, 4> before = rebuilds();
    QEventLoop loop;
    qint64 idleAt = 0;
    const QMetaObject::Connection idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
      // Frames wait their turn in the realtime client: idle counts once it has handled them.
      if (!arrived || f.realtime->hasWaitingFrames() || idleAt) return;
      idleAt = clock.nsecsElapsed();
      loop.quit();
    });
    trigger(kind, n);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(idle);
    Tally &tally = tallies[kind];
    if (idleAt) tally.ms.append(double(idleAt - arrivedAt) / 1e6);
    QTest::qWait(kSettleMs);
    // What the event caused, the answers to the requests it started included.
    tally.announcements += announcements;
    const std::array<qint64, 4> after = rebuilds();
    for (size_t v = 0; v < after.size(); ++v) tally.rebuilds[v] += after[v] - before[v];
  }

  std::printf("%d realtime events with the shell (board), own posts and a chat open:\n", kEvents);
  std::printf("  %-28s %8s %8s %9s  %s\n", "kind", "median", "total", "announced", "rebuilds: board posts chat shell");
  double total = 0;
  for (int k = 0; k < kKinds; ++k) {
    const Tally &t = tallies[k];
    total += sum(t.ms);
    std::printf("  %-28s %6.3f ms %6.1f ms %9lld  %lld %lld %lld %lld\n", kKindNames[k], median(t.ms), sum(t.ms),
                qlonglong(t.announcements), qlonglong(t.rebuilds[0]), qlonglong(t.rebuilds[1]),
                qlonglong(t.rebuilds[2]), qlonglong(t.rebuilds[3]));
  }
  std::printf(
      "  all %d events: %.1f ms (targets: typing and message 0.2 ms "
      "median, no board or posts rebuild)\n",
      kEvents, total);
  return 0;
}
