// Our JSON parse, and parse + records, against Qt's bare JSON parse of the same bytes: a
// 5,000-load board page and a 10,000-message chat page, each also as the program reads it
// (answer body to stored records), then the receipt merge over 1,000 chats of 50 messages.
#include "core/net/api_client.h"
#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/records/chat_receipts.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/record_readers.h"
#include "core/state/list_reading.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <cstdio>
#include <functional>

namespace {

// Each figure takes the best of this many runs, so the work handed to bestMs is done seven times
// and has to be repeatable.
constexpr int kRuns = 7;

// Builds the answer in memory, so that main can prepare the bytes before any timer starts. The
// count also goes into meta.total, on a page marked as the only one.
QByteArray boardPage(int count) {
  QByteArray out = "{\"data\":[";
  for (int i = 1; i <= count; ++i) {
    // The comma goes before every load but the first, which keeps the array valid JSON for any
    // count, zero included.
    if (i > 1) out += ',';
    // Each arg call fills every place that carries the lowest remaining number, so one value
    // serves both id and reference_number. Load 5000 gets weight "6000" as a string, rate 5900.5
    // as a number, origin city 15 (5000 % 997) and company 200 (5000 % 300), so cities and
    // companies repeat across the page while load ids do not.
    out +=
        QStringLiteral(R"({"id":%1,"reference_number":"VX-%1","origin_country":"DE","origin_city":"Köln",)"
                       R"("destination_country":"RS","destination_city":"Beograd","pickup_date":"2024-05-01",)"
                       R"("pickup_at":"2024-05-01T08:00:00Z",)"
                       R"("equipment_type":"Tautliner","weight":"%2","loading_meters":13.6,"rate":%3,"currency":"EUR",)"
                       R"("expires_at":"2024-05-02T00:00:00Z",)"
                       R"("origin_city_id":%4,"destination_city_id":812,"equipment_type_id":3,"deleted_at":null,)"
                       R"("featured":false,"urgent":true,"status":"open","company":{"id":%5,"company_name":"Trans %5",)"
                       R"("country":"DE","city":"Köln"}})")
            .arg(i)
            .arg(1000 + i % 20000)
            .arg(900.5 + i)
            .arg(i % 997)
            .arg(i % 300)
            .toUtf8();
  }
  out += "],\"meta\":{\"total\":" + QByteArray::number(count) + ",\"current_page\":1,\"last_page\":1}}";
  return out;
}

// Returns a bare array without an envelope, because chatPage and chatRoomPage each wrap it
// differently. The room id 77 and the senders 1 and 2 must stay in step with the room that
// chatRoomPage writes around it.
QByteArray chatMessages(int count) {
  QByteArray out = "[";
  for (int i = 1; i <= count; ++i) {
    if (i > 1) out += ',';
    out +=
        QStringLiteral(R"({"id":%1,"chat_room_id":77,"sender":{"id":%2,"name":"User %2"},"message_type":"text",)"
                       R"("reactions":[],"body":"Message number %1 about the load","attachment_name":null,)"
                       R"("is_deleted_for_everyone":false,"status":"delivered","delivered_at":"2024-05-01T08:00:01Z",)"
                       R"("read_at":null,"created_at":"2024-05-01T08:00:00.000000Z"})")
            .arg(i)
            .arg(1 + i % 2)
            .toUtf8();
  }
  out += "]";
  return out;
}

// A list of messages, as the bare records are measured.
QByteArray chatPage(int count) { return "{\"data\":" + chatMessages(count) + "}"; }

// The same messages as the program receives a chat's page: one room with its thread.
QByteArray chatRoomPage(int count) {
  // Here "data" is one object with the thread inside it, not an array, so these bytes suit
  // appChatPage and not buildAll.
  return R"({"data":{"id":77,"context_type":"load","started_by":{"id":1,"name":"User 1"},)"
         R"("participants":[{"id":1,"name":"User 1"},{"id":2,"name":"User 2"}],"unread_count":0,)"
         R"("last_message_at":"2024-05-01T08:00:00.000000Z","messages":)" +
         chatMessages(count) + R"(,"message_pagination":{"has_older":true,"older_cursor":1}}})";
}

const QByteArray kJsonType = QByteArrayLiteral("application/json");

// Best of kRuns, in milliseconds.
double bestMs(const std::function<void()> &work) {
  // Starts above any real timing, so the first run always replaces it.
  double best = 1e18;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    work();
    // The clock is read after work() has returned, so freeing the documents and records that the
    // work created is part of the figure, for Qt's parse and ours alike. The minimum is kept
    // because other load on the machine can only lengthen a run.
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

// Records straight from the parsed document, as the list answers are read.
template <typename T>
qsizetype buildAll(const QByteArray &bytes) {
  const JsonDocument document = JsonDocument::parseObject(bytes);
  const json_read::Reader answer(document);
  // Only the number of records leaves the function; measure compares it with the number written
  // into the page, so a fast run that dropped records does not pass unnoticed.
  return answer.lenientList<T>(QLatin1StringView("data"), &json_read::readRecord<T>).size();
}

// The same through the map form, for comparison.
template <typename T>
qsizetype buildAllFromMaps(const QByteArray &bytes) {
  const JsonArray items = parseJson(bytes).toMap().value(QLatin1StringView("data")).toArray();
  QList<T> records;
  // Reserving up front keeps regrowth of the list out of the measured time.
  records.reserve(items.size());
  for (const JsonValue &item : items) records.append(T::fromJson(item.toMap()));
  return records.size();
}

// The program's path: the answer's body read by its Content-Type (ApiClient), then the board
// page or the chat's page read as AppState stores it.
qsizetype appBoardPage(const QByteArray &bytes) {
  const JsonDocument answer = readJsonAnswer(bytes, kJsonType);
  return readListPage<FreightLoad>(answer, QStringLiteral("loads")).items.size();
}

qsizetype appChatPage(const QByteArray &bytes) {
  const JsonDocument answer = readJsonAnswer(bytes, kJsonType);
  return readRecordAnswer<ChatRoom>(answer).messages.size();
}

// Takes the reader as a plain function pointer, so the board and chat paths share one measurement.
// Qt's parse is timed again here because the chat bytes differ from those given to measure.
void measureApp(const char *name, const QByteArray &bytes, int count, qsizetype (*read)(const QByteArray &)) {
  qsizetype built = 0;
  const double bare = bestMs([&] { QJsonDocument::fromJson(bytes); });
  const double app = bestMs([&] { built = read(bytes); });
  // A wrong count is reported but the figures are still printed and the exit code stays 0, so look
  // for the "!!" lines before relying on a ratio.
  if (built != count)
    std::printf("!! %s: the program's path built %lld of %d records\n", name, qlonglong(built), count);
  std::printf(
      "       as the program reads it (%.2f MB): QJsonDocument::fromJson %6.2f ms  answer to records %6.2f ms  "
      "ratio %.2f (target <= 2)\n",
      bytes.size() / 1e6, bare, app, app / bare);
}

// T must suit both readers: json_read::readRecord<T> for the document form and T::fromJson for the
// map form. The bytes must hold their records as an array under "data".
template <typename T>
void measure(const char *name, const QByteArray &bytes, int count) {
  qsizetype built = 0;
  qsizetype builtFromMaps = 0;
  const double bare = bestMs([&] { QJsonDocument::fromJson(bytes); });
  const double records = bestMs([&] { built = buildAll<T>(bytes); });
  // Parsing alone is timed apart from buildAll, so a slow result can be traced either to the
  // parser or to the building of records.
  const double parseOnly = bestMs([&] { JsonDocument::parseObject(bytes); });
  const double maps = bestMs([&] { parseJson(bytes); });
  const double mapRecords = bestMs([&] { builtFromMaps = buildAllFromMaps<T>(bytes); });
  if (built != count || builtFromMaps != count)
    std::printf("!! %s: built %lld and %lld of %d records\n", name, qlonglong(built), qlonglong(builtFromMaps), count);
  // Times are in milliseconds, so records / 1e3 gives seconds: 5,000 records in 20 ms print as
  // 250000 records/s. The ratios divide by Qt's time, so lower is better.
  std::printf(
      "%-6s %5.2f MB  QJsonDocument::fromJson %6.2f ms  our parse %6.2f ms  parse + records %6.2f ms  "
      "%7.0f records/s  parse ratio %.2f (target <= 1)  parse + records ratio %.2f (target <= 2)\n"
      "       through the map form: parse %6.2f ms (ratio %.2f)  parse + records %6.2f ms (ratio %.2f)\n",
      name, bytes.size() / 1e6, bare, parseOnly, records, count / (records / 1e3), parseOnly / bare, records / bare,
      maps, maps / bare, mapRecords, mapRecords / bare);
}

}  // namespace

int main() {
  const QByteArray board = boardPage(5000);
  measure<FreightLoad>("board", board, 5000);
  measureApp("board", board, 5000, &appBoardPage);
  measure<ChatMessage>("chat", chatPage(10000), 10000);
  measureApp("chat", chatRoomPage(10000), 10000, &appChatPage);

  // Receipt merge: 1,000 chats of 50 messages, a read receipt for the last chat.
  QList<ChatRoom> chats;
  for (int c = 1; c <= 1000; ++c) {
    QList<ChatMessage> messages;
    for (int m = 1; m <= 50; ++m) {
      ChatMessage message;
      // With 50 messages a chat, the factor 100 keeps ids unique across chats: chat 1 has 101 to
      // 150, chat 2 has 201 to 250. The last id of chat 1000 is 100050, the one the receipt below
      // names.
      message.id = c * 100 + m;
      message.chatRoomId = c;
      // Senders alternate between 2 for odd m and 1 for even m, so each chat holds 25 messages
      // from either side.
      message.sender.id = 1 + m % 2;
      messages.append(message);
    }
    ChatRoom room;
    room.id = c;
    chats.append(room.copyWith({.messages = messages}));
  }
  // Gives every run a different receipt time, "1" to "7".
  int stamp = 0;
  const double merge = bestMs([&] {
    const QList<ChatRoom> out = applyMessageReceiptToChats(chats, MessageReceipt{.chatRoomId = 1000,
                                                                                 .userId = 1,
                                                                                 .lastMessageId = 1000 * 100 + 50,
                                                                                 .isRead = true,
                                                                                 .at = QString::number(++stamp),
                                                                                 .readerId = 2});
    // QList copies share their storage until one is changed, so a result still shared with chats
    // means that the merge handed the list back untouched and the timing shows no real work.
    if (out.isSharedWith(chats)) std::printf("!! receipt changed nothing\n");
  });
  std::printf("receipt merge over 1000 chats x 50 messages: %.3f ms (target well under 5 ms)\n", merge);
  return 0;
}
