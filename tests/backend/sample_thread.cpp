/*
 * Generates two chat rooms whose content follows from counters and the two arguments alone, so the
 * same `me` and `last` give the same messages each time. sampleThreadRooms moves `last` back by a
 * different amount for each room, and the builders then append messages with rising ids and times.
 * Photos start as text messages that photoMessage converts, so both kinds share the same basic
 * fields.
 */
#include "backend/sample_thread.h"

#include "backend/sample_attachments.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A malformed literal would give an empty object rather than an error, so a typing mistake shows
// up as missing fields.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The status follows the side: the account's own messages are already read, those of the partner
// merely delivered.
QJsonObject textMessage(qint64 room, qint64 id, const QJsonObject &sender, bool mine, const QString &body,
                        const QDateTime &at) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("chat_room_id"), room},
                     {QStringLiteral("message_type"), QStringLiteral("text")},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("status"), mine ? QStringLiteral("read") : QStringLiteral("delivered")},
                     {QStringLiteral("sender"), sender},
                     {QStringLiteral("created_at"), at.toString(Qt::ISODate)},
                     {QStringLiteral("reactions"), QJsonArray{}}};
}

// Works on its own copy and keeps the id, sender, status and time. The text is dropped, and the
// room is read from the message itself so that the attachment path belongs to the same room.
QJsonObject photoMessage(QJsonObject message, const char *name, const char *type) {
  const qint64 room = message.value(QStringLiteral("chat_room_id")).toInteger();
  message.remove(QStringLiteral("body"));
  message.insert(QStringLiteral("message_type"), QStringLiteral("image"));
  message.insert(QStringLiteral("attachment_name"), QString::fromLatin1(name));
  message.insert(QStringLiteral("attachment_mime"), QString::fromLatin1(type));
  message.insert(QStringLiteral("attachment_url"), sample::attachmentPath(room, QString::fromLatin1(name)));
  return message;
}

// Lines of a dispatcher and a carrier over ten days of one transport, short and long.
const char *const kLines[] = {
    "Good morning, is the tautliner loaded?",
    "Loading now at ramp 4.",
    "The customer asks for the ETA in Ljubljana.",
    "Around 16:00 if the border is quiet. Batrovci had a two-hour queue yesterday, so I will take the "
    "route through Horgoš and call you from the last fuel stop before the border.",
    "OK.",
    "Please send the weighing slip.",
    "Done, 23.4 t gross.",
    "Thanks!",
    "The pallets on the left side are not strapped well; the warehouse promised to fix it before we leave, "
    "but I would like a photo of it for the file.",
    "Driver is on his break until 13:30.",
    "Customs documents are in the cabin.",
    "Unloading slot moved to 07:00 tomorrow.",
    "Can you confirm the rate of 1,950 EUR for the return load?",
    "Confirmed.",
    "Fuel stop in Zagreb, all fine.",
};

struct Photo {
  const char *name;
  const char *type;
};
const Photo kPhotos[] = {{"loading_dock.png", "image/png"},
                         {"pallets.jpg", "image/jpeg"},
                         {"trailer.webp", "image/webp"},
                         {"curtainsider.jpg", "image/jpeg"},
                         {"route_map.png", "image/png"}};

SampleThreadRoom longRoom(const QJsonObject &me, const QDateTime &last) {
  SampleThreadRoom room;
  room.id = sample_thread::kLongRoom;
  room.contextType = QStringLiteral("load");
  room.partner = object(R"({"id": 63, "name": "Besnik Morina", "user_type": "transport_company",
    "company_role_label": "Fleet manager", "company": {"id": 35, "company_name": "Dukagjini Transport Sh.p.k."}})");
  room.context = object(R"({"id": 533, "reference_number": "VT-2026-0533", "origin_country": "XK",
    "origin_city": "Pejë", "destination_country": "SI", "destination_city": "Ljubljana", "status": "open"})");
  // Ten days of thirty messages give ids 3001 to 3300, below the short room's 3501, so no id
  // occurs in both rooms.
  constexpr int kDays = 10, kPerDay = 30;
  const QDate lastDay = last.date();
  qint64 id = 3001;
  int photo = 0;
  for (int d = 0; d < kDays; ++d) {
    // Runs from nine days before the last day (d = 0) up to the last day itself (d = 9).
    const QDate day = lastDay.addDays(d - kDays + 1);
    // From 06:10 UTC, about every 20 minutes; the last day, 8 minutes apart, ends near `last`.
    QDateTime at(day, QTime(6, 10), Qt::UTC);
    // Starts 30 * 8 minutes, four hours, before `last`. Even just after midnight UTC that is 20:00
    // of the day before, later than that day's messages, which end by about 16:30, so the times
    // keep rising.
    if (d == kDays - 1) at = last.addSecs(-qint64(kPerDay) * 8 * 60);
    for (int i = 0; i < kPerDay; ++i, ++id) {
      // The sides change every three messages, and the day number flips who begins: on day 0
      // messages 0 to 2 are mine, on day 1 they are the partner's.
      const bool mine = ((i / 3) + d) % 2 == 0;
      const QJsonObject &sender = mine ? me : room.partner;
      QJsonObject m =
          textMessage(room.id, id, sender, mine, QString::fromUtf8(kLines[(id * 7) % std::size(kLines)]), at);
      // A run of photos in the middle of every day (an album), a single one every other day.
      const int run = 2 + d % 3;
      if (i >= 12 && i < 12 + run) {
        const Photo &p = kPhotos[photo++ % std::size(kPhotos)];
        // The message is rebuilt as the partner's, because the change of sides every three
        // messages would split a run of four between two senders. The photos follow each other by
        // 40 seconds.
        m = photoMessage(textMessage(room.id, id, room.partner, false, QString(), at), p.name, p.type);
        at = at.addSecs(40);
      } else if (i == 22 && d % 2 == 1) {
        const Photo &p = kPhotos[photo++ % std::size(kPhotos)];
        // Here the sender computed above stays, which at position 22 of an odd day is always the
        // account itself.
        m = photoMessage(m, p.name, p.type);
        at = at.addSecs(8 * 60);
      } else {
        // On ordinary days the gaps vary from 20 to 23 minutes, so the times do not look evenly
        // spaced.
        at = at.addSecs(d == kDays - 1 ? 8 * 60 : 20 * 60 + (i % 4) * 60);
      }
      room.messages.append(m);
    }
  }
  return room;
}

SampleThreadRoom shortRoom(const QJsonObject &me, const QDateTime &last) {
  SampleThreadRoom room;
  room.id = sample_thread::kShortRoom;
  room.contextType = QStringLiteral("vehicle");
  room.partner = object(R"({"id": 64, "name": "Drita Gashi", "user_type": "freight_forwarder",
    "company": {"id": 36, "company_name": "Kosova Express"}})");
  room.context = object(R"({"id": 341, "truck_type": "Box truck", "current_city": "Gjakovë",
    "status": "available"})");
  const char *const lines[] = {"Hello, is the box truck free on Thursday?",
                               "Yes, from 08:00.",
                               "Six pallets to Tirana.",
                               "That works.",
                               "Price?",
                               "380 EUR.",
                               "Booked, thank you.",
                               "Thank you!",
                               "The driver will call you.",
                               "Perfect."};
  // Starts ten steps of 25 minutes before `last`, so the tenth message falls 25 minutes before it.
  QDateTime at = last.addSecs(-qint64(std::size(lines)) * 25 * 60);
  qint64 id = 3501;
  for (int i = 0; i < int(std::size(lines)); ++i, ++id, at = at.addSecs(25 * 60)) {
    // The partner opens the conversation and the two sides then take strict turns.
    const bool mine = i % 2 == 1;
    room.messages.append(textMessage(room.id, id, mine ? me : room.partner, mine, QString::fromUtf8(lines[i]), at));
  }
  // With ten messages this limit makes pages of four, four and two.
  room.pageLimit = sample_thread::kShortPage;
  return room;
}

}  // namespace

// The long room ends about an hour before `last` and the short one more than seven hours before,
// so the long one is the more recent.
QList<SampleThreadRoom> sampleThreadRooms(const QJsonObject &me, const QDateTime &last) {
  return {longRoom(me, last.addSecs(-3600)), shortRoom(me, last.addSecs(-7 * 3600))};
}
