/*
 * Offers a number of empty chats and, on a command from standard input, sends a stream of
 * "message.sent" events round them. The routes and signal handlers report what the client does as
 * lines on standard output. A command line reaches Flood::start through a socket notifier; the
 * flood then runs from a timer on the same event loop, so the realtime server keeps reading and
 * writing its sockets between bursts.
 */
#include "backend/realtime_flood.h"

#include "backend/realtime_server.h"
#include "backend/standin_server.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

// The minute and second come from the id, so they advance with the flood: id 100000 gives
// 09:46:40, as 100000 / 60 % 60 is 46 and 100000 % 60 is 40.
QJsonObject floodMessage(qint64 id, qint64 chatId) {
  return QJsonObject{{"id", id},
                     {"chat_room_id", chatId},
                     {"body", QStringLiteral("Truck %1 is at the border, ETA two hours.").arg(id)},
                     {"status", "sent"},
                     {"sender", QJsonObject{{"id", 21}, {"name", "Elira Hoxha"}}},
                     {"created_at", QStringLiteral("2026-12-14T09:%1:%2Z")
                                        .arg(id / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(id % 60, 2, 10, QLatin1Char('0'))}};
}

void report(const QString &line) {
  QTextStream out(stdout);
  out << line << Qt::endl;
}

// Sends the events a burst per turn, so the client reads them as a server streams them.
class Flood : public QObject {
 public:
  Flood(RealtimeStandin &realtime, int chats, QObject *parent) : QObject(parent), realtime_(realtime), chats_(chats) {
    connect(&timer_, &QTimer::timeout, this, [this] { burst(); });
  }
  // A second call while a flood is running starts over from the first id with the new figures. A
  // burst below 1 would send nothing and never finish, so it is raised to 1.
  void start(int events, int burst) {
    events_ = events;
    burst_ = qMax(1, burst);
    sent_ = 0;
    // An interval of 0 fires once per turn of the event loop, which lets the sockets work in
    // between.
    timer_.start(0);
  }

 private:
  void burst() {
    // Ten events in bursts of 4 go out as 4, 4 and 2; "flooded" follows in the third turn.
    for (int i = 0; i < burst_ && sent_ < events_; ++i, ++sent_) {
      // The remainder needs chats_ above 0. With 3 chats, events 0 to 3 go to chats 1, 2, 3 and 1.
      const qint64 chatId = 1 + sent_ % chats_;
      const qint64 id = realtime_flood::kFirstMessageId + sent_;
      realtime_.trigger(QStringLiteral("private-chat.%1").arg(chatId), QStringLiteral("message.sent"),
                        QJsonObject{{"message", floodMessage(id, chatId)}, {"conversation_id", chatId}});
    }
    if (sent_ < events_) return;
    timer_.stop();
    report(QStringLiteral("flooded"));
  }

  RealtimeStandin &realtime_;
  int chats_;
  int events_ = 0;
  int burst_ = 1;
  int sent_ = 0;
  QTimer timer_;
};

}  // namespace

void installRealtimeFlood(StandinServer &server, RealtimeStandin &realtime, int chats) {
  QJsonArray rooms;
  for (qint64 id = 1; id <= chats; ++id)
    rooms.append(QJsonObject{{"id", id}, {"last_message_at", "2026-12-01T00:00:00Z"}, {"messages", QJsonArray{}}});
  server.route("GET", "/api/chats", StandinResponse::json(QJsonObject{{"data", rooms}}));
  server.route("POST", "/api/chats/{id}/delivered", StandinResponse::json(QJsonObject{}));
  QObject::connect(&realtime, &RealtimeStandin::subscribed, &realtime,
                   [](const QString &, const QString &channel) { report(QStringLiteral("subscribed ") + channel); });
  QObject::connect(&server, &StandinServer::requestReceived, &server, [](const StandinRequest &request) {
    if (request.method == "GET" && request.path == QLatin1String("/api/me")) report(QStringLiteral("refresh"));
  });
  // Both objects are children of the realtime server, which deletes them.
  auto *flood = new Flood(realtime, chats, &realtime);
  auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &realtime);
  QObject::connect(input, &QSocketNotifier::activated, &realtime, [flood, input] {
    char line[256];
    // A closed input stays readable, so the notifier is switched off, or it would fire again until
    // the loop ends.
    if (!std::fgets(line, sizeof line, stdin)) {
      // The benchmark went away: so does the stand-in.
      input->setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    // Both numbers are needed: "flood 5000 50" starts a flood, "flood 5000" is ignored.
    int events = 0, burst = 0;
    if (std::sscanf(line, "flood %d %d", &events, &burst) == 2 && events > 0) flood->start(events, burst);
  });
}
