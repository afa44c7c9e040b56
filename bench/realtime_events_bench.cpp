// Realtime event handling under load: 10,000 "message.sent" events for 100 listed chats pushed
// through the stand-in's realtime server. Prints the events handled per second, the longest
// time the event loop was blocked and how many messages were lost or doubled (both must be 0).
#include "support/chat_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kChats = 100;
constexpr int kEvents = 10000;
constexpr int kBurst = 50;  // events sent per turn of the stand-in's loop

QJsonObject message(qint64 id, qint64 chatId) {
  return QJsonObject{{"id", id},
                     {"chat_room_id", chatId},
                     {"body", QStringLiteral("Truck %1 is at the border, ETA two hours.").arg(id)},
                     {"status", "sent"},
                     {"sender", QJsonObject{{"id", 21}, {"name", "Elira Hoxha"}}},
                     {"created_at", QStringLiteral("2026-12-14T09:%1:%2Z")
                                        .arg(id / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(id % 60, 2, 10, QLatin1Char('0'))}};
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ChatFixture f(true, [](AppState &state) {
    state.setRealtimeDelays({.fullRefresh = std::chrono::milliseconds(450),
                             .chatRefresh = std::chrono::milliseconds(300),
                             .typingExpiry = std::chrono::milliseconds(4000)});
  });
  QJsonArray rooms;
  for (qint64 id = 1; id <= kChats; ++id)
    rooms.append(QJsonObject{{"id", id}, {"last_message_at", "2026-12-01T00:00:00Z"}, {"messages", QJsonArray{}}});
  f.server.route("GET", "/api/chats", StandinResponse::json(QJsonObject{{"data", rooms}}));
  f.server.route("POST", "/api/chats/{id}/delivered", StandinResponse::json(QJsonObject{}));
  awaitTask(f.state->chats().refreshChats());
  const QString socket = f.realtimeServer.socketIds().value(0);
  QTest::qWaitFor([&] { return f.realtimeServer.subscriptions(socket).size() == 2 + kChats; }, 30000);
  // The subscriptions' acknowledgements end in one full refresh; it replaces the list, so the
  // flood starts after it has been answered and applied.
  const auto refreshes = [&] { return f.server.requestsTo("GET", "/api/me").size(); };
  const qsizetype before = refreshes();
  QTest::qWaitFor([&] { return refreshes() > before; }, 30000);
  QTest::qWait(300);

  // The loop's longest stall: a 1 ms timer notes the largest gap between its ticks.
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  qint64 worstGap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastTick) worstGap = std::max(worstGap, now - lastTick);
    lastTick = now;
  });

  qint64 merged = 0;
  QObject::connect(f.state.get(), &AppState::changed, [&] {
    qint64 total = 0;
    for (const ChatRoom &room : f.state->chats().list()) total += room.messages.size();
    merged = total;
  });

  int sent = 0;
  QTimer sender;
  QObject::connect(&sender, &QTimer::timeout, [&] {
    for (int i = 0; i < kBurst && sent < kEvents; ++i, ++sent) {
      const qint64 chatId = 1 + sent % kChats;
      const qint64 id = 100000 + sent;
      f.realtimeServer.trigger(QStringLiteral("private-chat.%1").arg(chatId), "message.sent",
                               QJsonObject{{"message", message(id, chatId)}, {"conversation_id", chatId}});
    }
    if (sent == kEvents) sender.stop();
  });

  QElapsedTimer elapsed;
  elapsed.start();
  ticker.start(1);
  sender.start(0);
  const bool all = QTest::qWaitFor([&] { return merged >= kEvents; }, 120000);
  const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
  ticker.stop();

  QSet<qint64> seen;
  for (const ChatRoom &room : f.state->chats().list())
    for (const ChatMessage &m : room.messages)
      if (m.id >= 100000) seen.insert(m.id);
  qint64 listed = 0;
  for (const ChatRoom &room : f.state->chats().list()) listed += room.messages.size();
  const qint64 lost = kEvents - qint64(seen.size());
  std::printf("%d events for %d chats: %.0f events/s handled (%.2f s)%s\n", kEvents, kChats, kEvents / seconds, seconds,
              all ? "" : " [timed out]");
  std::printf("worst event-loop block: %.1f ms\n", double(worstGap) / 1e6);
  std::printf("lost: %lld, doubled: %lld\n", qlonglong(lost), qlonglong(listed - qint64(seen.size())));
  return lost == 0 && listed == seen.size() ? 0 : 1;
}
