/*
 * Refuses marked messages and plays the other participant of a chat. refuseMessage decides from
 * the request alone, while answerAsPartner queues two timers on the server and returns, so the
 * typing and reply events go out later from the event loop. The shared settings decide whether a
 * partner reply is scheduled at all.
 */
#include "backend/sample_composer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

namespace sample {

// Returned by reference to one static object, so a change made anywhere holds for later calls.
ComposerBehaviour &composerBehaviour() {
  static ComposerBehaviour behaviour;
  return behaviour;
}

std::optional<StandinResponse> refuseMessage(const StandinRequest &request) {
  QString body = request.json().value(QStringLiteral("body")).toString();
  // A form field named body replaces the JSON value; parts with a filename are skipped, so file
  // contents are not searched.
  for (const StandinPart &part : request.parts)
    if (part.filename.isEmpty() && part.name == QLatin1String("body")) body = QString::fromUtf8(part.bytes);
  // Word boundaries make "Fail!" match but not "failed".
  static const QRegularExpression trigger(QStringLiteral("\\bfail\\b"), QRegularExpression::CaseInsensitiveOption);
  if (!trigger.match(body).hasMatch()) return std::nullopt;
  return StandinResponse::json(
      QJsonObject{{QStringLiteral("message"), QStringLiteral("The message could not be delivered.")}}, 422);
}

void answerAsPartner(StandinServer &server, qint64 chatId, const QJsonObject &partner,
                     std::function<QJsonObject(const QString &)> store) {
  const int after = composerBehaviour().partnerReplyMs;
  if (after <= 0) return;
  static const QStringList answers{
      QStringLiteral("Thanks, noted."),
      QStringLiteral("Sounds good. I will confirm the truck by tonight."),
      QStringLiteral("Can you send the exact loading address?"),
      QStringLiteral("Received, I will check with the driver and come back to you."),
      QStringLiteral("Perfect 👍"),
  };
  // Shared by all chats, so the answers rotate across conversations and start over after the last
  // one.
  static int next = 0;
  const QString channel = QStringLiteral("private-chat.%1").arg(chatId);
  const qint64 partnerId = partner.value(QStringLiteral("id")).toInteger();
  const QJsonObject typing{{QStringLiteral("chat_room_id"), chatId},
                           {QStringLiteral("user_id"), partnerId},
                           {QStringLiteral("name"), partner.value(QStringLiteral("name"))},
                           {QStringLiteral("typing"), true}};
  QPointer<StandinServer> target(&server);
  // The delay is a third of the reply time, capped at 600 ms: 3000 gives 600, 900 gives 300.
  // Typing thus comes before the reply.
  QTimer::singleShot(std::min(600, after / 3), &server, [target, channel, typing] {
    if (target) Q_EMIT target->realtimeEvent(channel, QStringLiteral("typing"), typing);
  });
  // Picked now, not when the timer fires, so answers follow the order of the calls.
  const QString text = answers[next++ % answers.size()];
  QTimer::singleShot(after, &server, [target, channel, typing, text, store = std::move(store)] {
    if (!target) return;
    QJsonObject stopped = typing;
    stopped.insert(QStringLiteral("typing"), false);
    // Typing is ended before storing, so the indicator clears even when store returns an empty
    // object and no message is sent.
    Q_EMIT target->realtimeEvent(channel, QStringLiteral("typing"), stopped);
    const QJsonObject message = store(text);
    if (!message.isEmpty())
      Q_EMIT target->realtimeEvent(channel, QStringLiteral("message.sent"),
                                   QJsonObject{{QStringLiteral("message"), message}});
  });
}

}  // namespace sample
