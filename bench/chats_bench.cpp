// The chat list and thread hot paths against the stand-in: loading a 1,000-chat list and
// merging a 100-message sync into a 10,000-message thread. Prints the time of each (median of
// several runs, HTTP on loopback and JSON reading included) and how many new list buffers each
// made: of the chat list, and of the long thread.
#include "support/chat_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Includes the long chat: the list is filled with ids 1 to 999, and kLongChat makes the
// thousandth.
constexpr int kChats = 1000;
constexpr int kThread = 10000;
constexpr int kSync = 100;
constexpr int kRuns = 5;
constexpr qint64 kLongChat = 100000;

// The minute wraps every 60 ids, so ids 1 and 61 share the time 08:01 and created_at does not rise
// with the id across the thread.
QJsonObject message(qint64 id, qint64 chatId, qint64 sender) {
  return QJsonObject{{"id", id},
                     {"chat_room_id", chatId},
                     {"body", QStringLiteral("Loading in Prishtinë at 07:30, 22 t on 33 pallets, message %1").arg(id)},
                     {"status", "delivered"},
                     {"sender", QJsonObject{{"id", sender}, {"name", "Elira Hoxha"}}},
                     {"created_at", QStringLiteral("2026-12-14T08:%1:00Z").arg(id % 60, 2, 10, QLatin1Char('0'))}};
}

// The day is 1 + id % 28, which stays within 1 to 28 and so is valid in December; kLongChat gives
// 100000 % 28 = 12, the 13th.
QJsonObject room(qint64 id, QJsonArray messages, bool loaded) {
  return QJsonObject{
      {"id", id},
      {"context_type", "load"},
      {"unread_count", int(id % 3)},
      {"last_message_at", QStringLiteral("2026-12-%1T08:00:00Z").arg(1 + id % 28, 2, 10, QLatin1Char('0'))},
      {"messages", messages},
      {"message_pagination", QJsonObject{{"loaded", loaded}, {"has_older", false}}}};
}

// Sorts its own copy, so the caller's list keeps its run order. The list must not be empty; with
// five runs the result is the element at index 2.
double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ChatFixture f;

  QJsonArray rooms;
  for (qint64 id = 1; id < kChats; ++id) rooms.append(room(id, QJsonArray{message(id * 10, id, 21)}, false));
  // Carries id 10000, the same id as the last message of the full thread built below.
  rooms.append(room(kLongChat, QJsonArray{message(kThread, kLongChat, 21)}, false));
  f.server.route("GET", "/api/chats", StandinResponse::json(QJsonObject{{"data", rooms}}));

  QJsonArray thread;
  for (qint64 id = 1; id <= kThread; ++id) thread.append(message(id, kLongChat, id % 2 ? 21 : 1));
  // Serialized once here, so that building the 10,000-message answer does not fall into a measured
  // time.
  const QByteArray threadAnswer = QJsonDocument(QJsonObject{{"data", room(kLongChat, thread, true)}}).toJson();
  // Continues after the thread's last id: the first sync answer holds 10001 to 10100, the next
  // starts at 10101. Repeated ids would give the merge nothing new to add.
  auto nextSync = std::make_shared<qint64>(kThread + 1);
  f.server.route("GET", "/api/chats/{id}", [&, nextSync](const StandinRequest &request) {
    // The query item tells a sync from a full load, as both use the same path.
    if (!request.query.hasQueryItem("last_message_id"))
      return StandinResponse::raw(200, threadAnswer, "application/json");
    QJsonArray fresh;
    for (int i = 0; i < kSync; ++i) fresh.append(message((*nextSync)++, kLongChat, 21));
    return StandinResponse::json(QJsonObject{{"data", room(kLongChat, fresh, true)}});
  });

  f.server.route("POST", "/api/chats/{id}/delivered", StandinResponse::json(QJsonObject{}));

  // New buffers of the chat list and of the long thread, seen at each notification.
  int listBuffers = 0;
  int threadBuffers = 0;
  // Addresses kept for comparison only and never dereferenced.
  const void *lastList = nullptr;
  const void *lastThread = nullptr;
  // QList shares its data implicitly, so a changed address means another buffer. The const
  // references matter: non-const access could detach the list and create a copy of its own.
  // Several replacements between two notifications count as one.
  const auto watch = [&] {
    const QList<ChatRoom> &chats = f.state->chats().list();
    if (chats.constData() != lastList) ++listBuffers, lastList = chats.constData();
    for (const ChatRoom &r : chats)
      if (r.id == kLongChat && r.messages.constData() != lastThread)
        ++threadBuffers, lastThread = r.messages.constData();
  };
  QObject::connect(f.state.get(), &AppState::changed, watch);

  QList<double> listTimes;
  int listCopies = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Takes the present buffers as the baseline before the counter is cleared, so that earlier
    // changes are not charged to this run.
    watch();
    listBuffers = 0;
    QElapsedTimer timer;
    timer.start();
    awaitTask(f.state->chats().refreshChats());
    listTimes.append(double(timer.nsecsElapsed()) / 1e6);
    // Overwritten each time: the count printed is the last run's, while the time is the median of
    // all.
    listCopies = listBuffers;
  }

  // Loaded outside the timed loop, so that the syncs have the long thread to merge into.
  awaitTask(f.state->chats().loadInitialChatMessages(kLongChat));
  QList<double> syncTimes;
  int threadCopies = 0;
  int syncListCopies = 0;
  for (int run = 0; run < kRuns; ++run) {
    watch();
    listBuffers = 0;
    threadBuffers = 0;
    QElapsedTimer timer;
    timer.start();
    awaitTask(f.state->chats().syncChatMessages(kLongChat));
    syncTimes.append(double(timer.nsecsElapsed()) / 1e6);
    threadCopies = threadBuffers;
    syncListCopies = listBuffers;
  }
  qsizetype threadSize = 0;
  for (const ChatRoom &r : f.state->chats().list())
    if (r.id == kLongChat) threadSize = r.messages.size();

  std::printf("chat list of %d: %.2f ms (median of %d), %d new list buffer(s) per load\n", kChats, median(listTimes),
              kRuns, listCopies);
  std::printf(
      "sync of %d into a %d-message thread: %.2f ms (median of %d), %d new thread buffer(s), "
      "%d new list buffer(s) per sync; thread now %lld messages\n",
      kSync, kThread, median(syncTimes), kRuns, threadCopies, syncListCopies, qlonglong(threadSize));
  return 0;
}
