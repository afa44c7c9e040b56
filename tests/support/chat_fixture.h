// The sample account signed in against the stand-in (optionally with its realtime server),
// for the tests of the chat and inbox operations, and small builders of chat JSON.
#pragma once

#include "support/state_fixture.h"

#include <QJsonArray>
#include <QTest>

struct ChatFixture : StateFixture {
  // `beforeSignIn` may set the state up (durations) before the session starts.
  explicit ChatFixture(bool withRealtime = false, std::function<void(AppState &)> beforeSignIn = {})
      : StateFixture(withRealtime) {
    if (beforeSignIn) beforeSignIn(*state);
    const bool started = restoreSampleSession();
    // With the realtime channel: until the board, the user and every listed chat are subscribed.
    const bool subscribed =
        !withRealtime || QTest::qWaitFor(
                             [&] {
                               const QStringList ids = realtimeServer.socketIds();
                               return ids.size() == 1 && realtimeServer.subscriptions(ids.first()).size() ==
                                                             2 + state->chats().list().size();
                             },
                             10000);
    // The acknowledgements of those subscriptions cause one more sweep (restore, sign-in, that),
    // which must have ended (its answers read and handed over) before a test begins: on a busy
    // machine it may still be on its way when its requests are all out.
    const bool settled =
        !withRealtime ||
        QTest::qWaitFor([&] { return server.requestsTo("GET", "/api/me").size() == 3 && !state->refreshPending(); },
                        20000);
    if (withRealtime) QTest::qWait(100);
    if (!started || !subscribed || !settled) qWarning("The sample account did not sign in completely");
  }

  const ChatRoom *room(qint64 id) const {
    for (const ChatRoom &r : state->chats().list())
      if (r.id == id) return &r;
    return nullptr;
  }
  QList<qint64> chatIds() const {
    QList<qint64> ids;
    for (const ChatRoom &r : state->chats().list()) ids.append(r.id);
    return ids;
  }
  static QList<qint64> messageIds(const ChatRoom &room) {
    QList<qint64> ids;
    for (const ChatMessage &m : room.messages) ids.append(m.id);
    return ids;
  }
};

// The text of the failure a task ends with, empty when it succeeds.
inline QString failureOf(QCoro::Task<> task) {
  try {
    awaitTask(std::move(task));
  } catch (const std::exception &error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

namespace chat_json {

inline QJsonObject user(qint64 id, const QString &name) { return QJsonObject{{"id", id}, {"name", name}}; }

inline QJsonObject message(qint64 id, qint64 chatId, qint64 senderId, const QString &createdAt = {},
                           const QString &body = QStringLiteral("Hello")) {
  QJsonObject m{{"id", id}, {"chat_room_id", chatId}, {"body", body}, {"sender", user(senderId, "Sender")}};
  if (!createdAt.isEmpty()) m.insert("created_at", createdAt);
  return m;
}

inline QJsonObject room(qint64 id, const QJsonValue &lastMessageAt, QJsonArray messages = {}, int unread = 0,
                        std::optional<bool> loaded = std::nullopt) {
  QJsonObject r{{"id", id}, {"last_message_at", lastMessageAt}, {"messages", messages}, {"unread_count", unread}};
  if (loaded) r.insert("message_pagination", QJsonObject{{"loaded", *loaded}, {"has_older", false}});
  return r;
}

inline StandinResponse list(QJsonArray rooms, int delayMs = 0) {
  StandinResponse response = StandinResponse::json(QJsonObject{{"data", rooms}});
  response.delayMs = delayMs;
  return response;
}

inline StandinResponse data(QJsonObject record, int delayMs = 0) {
  StandinResponse response = StandinResponse::json(QJsonObject{{"data", record}});
  response.delayMs = delayMs;
  return response;
}

inline StandinResponse failure(int delayMs = 0, int status = 500) {
  StandinResponse response = StandinResponse::json(QJsonObject{{"message", "Server error"}}, status);
  response.delayMs = delayMs;
  return response;
}

}  // namespace chat_json
