/*
 * Builds one chat as JSON and supplies two ways for the server to refuse an action on it.
 * conversation derives its times from the `now` it is given, and refuseLateEdit later compares the
 * "can_edit_until" written there with a `now` of its own, so both have to use the same clock.
 * failForwardsTo is independent of these and registers a route on the server.
 */
#include "backend/sample_message_actions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace sample_message_actions {

namespace {

// Converting to UTC first makes the text end in "Z", so it reads back as the same moment in
// another time zone. Qt::ISODate drops the milliseconds.
QString iso(const QDateTime &at) { return at.toUTC().toString(Qt::ISODate); }

}  // namespace

QJsonObject conversation(const QJsonObject &me, const QDateTime &now) {
  const QJsonObject partner = QJsonDocument::fromJson(R"({"id": 63, "name": "Driton Gashi",
    "user_type": "freight_forwarder", "company_role_label": "Dispatcher",
    "company": {"id": 41, "company_name": "Iliria Forwarding Sh.p.k."}})")
                                  .object();
  // Makes the parts common to the messages; the special cases below then replace or remove
  // members. "status" starts as "sent" for own messages and "delivered" for the partner's, and no
  // edit deadline is set.
  const auto message = [&](qint64 id, bool mine, const QString &body, qint64 minutesAgo) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("chat_room_id"), kChatId},
                       {QStringLiteral("message_type"), QStringLiteral("text")},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("status"), mine ? QStringLiteral("sent") : QStringLiteral("delivered")},
                       {QStringLiteral("sender"), mine ? me : partner},
                       {QStringLiteral("created_at"), iso(now.addSecs(-minutesAgo * 60))},
                       {QStringLiteral("reactions"), QJsonArray{}}};
  };
  // Appended oldest first, with ids rising as the ages fall: 26 hours, 25 hours, 90, 60, 2 and 1
  // minutes. A message added here has to keep both orders.
  QJsonArray messages;
  messages.append(
      message(kPartnerMessage, false, QStringLiteral("We can load 18 pallets in Tirana on Thursday."), 26 * 60));
  // Read on the other side, but the server kept no time for it; too old to edit now.
  QJsonObject readWithoutTime =
      message(kReadWithoutTime, true, QStringLiteral("Thursday works, please send the loading address."), 25 * 60);
  readWithoutTime.insert(QStringLiteral("status"), QStringLiteral("read"));
  // Sent 25 hours ago with a deadline 24 hours ago, so the hour for editing is over and
  // refuseLateEdit answers 403.
  readWithoutTime.insert(QStringLiteral("can_edit_until"), iso(now.addSecs(-24 * 3600)));
  messages.append(readWithoutTime);
  messages.append(message(9503, false, QStringLiteral("Rruga e Durrësit 112, gate 3. What is your price?"), 90));
  QJsonObject read = message(kReadWithTimes, true, QStringLiteral("1,450 EUR, payment within 30 days."), 60);
  read.insert(QStringLiteral("status"), QStringLiteral("read"));
  // The times have to follow each other: sent 60 minutes ago, delivered 59 and read 40 minutes
  // ago.
  read.insert(QStringLiteral("delivered_at"), iso(now.addSecs(-59 * 60)));
  read.insert(QStringLiteral("read_at"), iso(now.addSecs(-40 * 60)));
  read.insert(QStringLiteral("can_edit_until"), iso(now.addDays(2)));
  messages.append(read);
  QJsonObject sent = message(kJustSent, true, QStringLiteral("I will confirm the truck plate by noon."), 2);
  sent.insert(QStringLiteral("can_edit_until"), iso(now.addDays(2)));
  messages.append(sent);
  QJsonObject deleted = message(kDeletedForEveryone, true, QString(), 1);
  // The member is taken out entirely, so the client meets a message without "body" rather than one
  // with an empty text.
  deleted.remove(QStringLiteral("body"));
  deleted.insert(QStringLiteral("is_deleted_for_everyone"), true);
  deleted.insert(QStringLiteral("deleted_for_everyone_at"), iso(now.addSecs(-30)));
  messages.append(deleted);
  return QJsonObject{
      {QStringLiteral("id"), kChatId},
      {QStringLiteral("context_type"), QStringLiteral("load")},
      {QStringLiteral("partner"), partner},
      {QStringLiteral("context"), QJsonDocument::fromJson(R"({"id": 533, "reference_number": "VT-2026-0533",
        "origin_country": "AL", "origin_city": "Tiranë", "destination_country": "AT",
        "destination_city": "Graz", "status": "open"})")
                                      .object()},
      {QStringLiteral("messages"), messages}};
}

// Looks at the deadline alone, not at the sender or a deletion. A missing or unreadable deadline
// means no refusal, and an edit at the exact moment of the deadline is still allowed.
std::optional<StandinResponse> refuseLateEdit(const QJsonObject &message, const QDateTime &now) {
  const QString until = message.value(QStringLiteral("can_edit_until")).toString();
  if (until.isEmpty()) return std::nullopt;
  const QDateTime deadline = QDateTime::fromString(until, Qt::ISODate);
  if (!deadline.isValid() || now <= deadline) return std::nullopt;
  return StandinResponse::json(
      QJsonObject{{QStringLiteral("message"), QStringLiteral("This message can no longer be edited.")}}, 403);
}

// Only a POST to this one chat's path is affected: for 50 that is /api/chats/50/messages/forward.
// The request's content is not looked at.
void failForwardsTo(StandinServer &server, qint64 chatId) {
  server.route("POST", QStringLiteral("/api/chats/%1/messages/forward").arg(chatId), [](const StandinRequest &) {
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("message"), QStringLiteral("This conversation no longer accepts messages.")}}, 422);
  });
}

}  // namespace sample_message_actions
