/*
 * Plays the chat part of the server for the sample account, with rooms, messages, notifications
 * and sent files held in memory. The sample data is built once at installation, and the route
 * handlers share that one state, so a change made by one request shows in the answers to the next.
 * A request passes the token check, finds its room or message by identifier, changes it in place
 * and is answered with JSON in the server's shape. Messages in a room have to stay in ascending
 * order of identifier, because paging and the list's preview rely on it. Pointers and references
 * into the rooms hold only until the list of rooms changes.
 */
#include "backend/sample_chats.h"

#include "backend/sample_attachments.h"
#include "backend/sample_bubbles.h"
#include "backend/sample_chat_list.h"
#include "backend/sample_composer.h"
#include "backend/sample_message_actions.h"
#include "backend/sample_state.h"
#include "backend/sample_thread.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

using sample::authorized;

// Marks which reactions are the sample user's own when a reaction is added, replaced or taken
// back.
constexpr qint64 kMe = 1;
// How long the server lets the sender edit a message.
constexpr qint64 kEditWindowSeconds = 15 * 60;

// Text that does not parse gives an empty object and no error, so a typing mistake in a sample
// shows up as missing fields.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

StandinResponse notFound() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Conversation not found.")}},
                               404);
}

// What the server knows about one conversation. The flags and the draft are written by the room
// actions and reported by roomJson().
struct Room {
  qint64 id = 0;
  QString contextType;
  QJsonObject partner;
  QJsonObject context;          // the load or vehicle the conversation is about
  QList<QJsonObject> messages;  // by identifier ascending
  qint64 unread = 0;
  bool archived = false;
  bool pinned = false;
  bool markedUnread = false;
  bool muted = false;
  QString mutedUntil;  // empty while muted: forever
  QString draft;
  int pageLimit = 0;  // the most messages one page holds; 0: as asked
};

// Kept apart from the message, which carries only the file's name, size, type and address.
struct Upload {
  QByteArray type;
  QByteArray bytes;
};

// The state behind the routes. The handlers hold it through one shared pointer, so it lives as
// long as the last of them.
struct Chats {
  QList<Room> rooms;
  QJsonArray notifications;
  // One counter serves sends, partner answers and forwards in all rooms, because messages are
  // looked up by identifier alone, without their room.
  qint64 nextMessageId = 9600;
  QHash<qint64, Upload> uploads;  // the files sent, by message identifier

  // Returns a pointer into the list, or null for an unknown identifier. Adding or removing a room
  // may move the elements, so look the room up again after such a change.
  Room *room(qint64 id) {
    for (Room &r : rooms)
      if (r.id == id) return &r;
    return nullptr;
  }
  // Searches all rooms and returns a copy, so the result stays valid while a room's messages are
  // being changed, as when a message is forwarded into its own conversation.
  std::optional<QJsonObject> message(qint64 id) const {
    for (const Room &r : rooms)
      for (const QJsonObject &m : r.messages)
        if (m.value(QStringLiteral("id")).toInteger() == id) return m;
    return std::nullopt;
  }
};

// The text appears twice, once as the general message and once in the list under the field's name,
// so a client can show it in either place.
StandinResponse invalid(const QString &field, const QString &text) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text},
                                           {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{text}}}}},
                               422);
}

// The profile without its permissions, which belong to the account itself and not to a sender or
// participant seen in a chat.
QJsonObject me() {
  QJsonObject user = sample::profile();
  user.remove(QStringLiteral("company_permissions"));
  return user;
}

// Fills in the fields common to all messages as a plain text. Own messages start as "read" and the
// partner's as "delivered"; callers overwrite the status, type or other fields where a sample or a
// send needs something else.
QJsonObject message(const Room &room, qint64 id, bool mine, const QString &body, const QDateTime &at) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("chat_room_id"), room.id},
                     {QStringLiteral("message_type"), QStringLiteral("text")},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("status"), mine ? QStringLiteral("read") : QStringLiteral("delivered")},
                     {QStringLiteral("sender"), mine ? me() : room.partner},
                     {QStringLiteral("created_at"), at.toString(Qt::ISODate)},
                     {QStringLiteral("reactions"), QJsonArray{}}};
}

// A conversation of `count` messages ending at `last`, a few minutes apart, the parties taking
// turns in small runs.
void fillThread(Room &room, qint64 firstId, int count, const QDateTime &last, const QStringList &lines) {
  // Times are counted back from the last message: with six messages the first is 35 minutes before
  // `last` and the sixth exactly at it. Integer division makes runs of two, so messages 0 and 1
  // are the partner's, 2 and 3 are own, 4 and 5 the partner's again. The lines repeat when there
  // are fewer of them than messages, and at least one is needed for the remainder.
  for (int i = 0; i < count; ++i) {
    const QDateTime at = last.addSecs(qint64(i - count + 1) * 7 * 60);
    const bool mine = (i / 2) % 2 == 1;
    room.messages.append(message(room, firstId + i, mine, lines[i % lines.size()], at));
  }
}

// `messages` is the part to send and may be shorter than the room's own list; the time of the last
// message is taken from the room either way. Callers say through `loaded` whether this is a real
// thread page or just a preview. Absent values such as the draft are sent as null, and a mute
// without an end time is reported as forever.
QJsonObject roomJson(const Room &room, const QList<QJsonObject> &messages, bool loaded, bool hasOlder) {
  QJsonArray list;
  for (const QJsonObject &m : messages) list.append(m);
  QJsonObject out{
      {QStringLiteral("id"), room.id},
      {QStringLiteral("context_type"), room.contextType},
      {QStringLiteral("started_by"), room.partner},
      {QStringLiteral("participants"), QJsonArray{me(), room.partner}},
      {QStringLiteral("messages"), list},
      {QStringLiteral("unread_count"), room.unread},
      {QStringLiteral("is_pinned"), room.pinned},
      {QStringLiteral("is_marked_unread"), room.markedUnread},
      {QStringLiteral("is_muted"), room.muted},
      {QStringLiteral("muted_forever"), room.muted && room.mutedUntil.isEmpty()},
      {QStringLiteral("muted_until"), room.mutedUntil.isEmpty() ? QJsonValue() : QJsonValue(room.mutedUntil)},
      {QStringLiteral("draft"),
       room.draft.isEmpty() ? QJsonValue() : QJsonValue(QJsonObject{{QStringLiteral("body"), room.draft}})},
      {QStringLiteral("is_archived"), room.archived},
      {QStringLiteral("last_message_at"),
       room.messages.isEmpty() ? QJsonValue() : room.messages.last().value(QStringLiteral("created_at"))}};
  // A conversation about no post (an advertiser's) carries no post object at all.
  out.insert(room.contextType, room.context.isEmpty() ? QJsonValue() : QJsonValue(room.context));
  QJsonObject paging{{QStringLiteral("loaded"), loaded}, {QStringLiteral("has_older"), hasOlder}};
  // The cursor is the oldest message on this page, and the client sends it back as
  // before_message_id. It is given only when there is something older to fetch and the page has a
  // first message to name.
  if (loaded && hasOlder && !messages.isEmpty())
    paging.insert(QStringLiteral("older_cursor"), messages.first().value("id"));
  out.insert(QStringLiteral("message_pagination"), paging);
  return out;
}

// Looks for the text anywhere in the partner's name, the company's name or a message body,
// ignoring case. An empty search matches each room. Messages without a body count as empty text
// and do not match.
bool matches(const Room &room, const QString &search) {
  if (search.isEmpty()) return true;
  const QString needle = search.toLower();
  const auto has = [&](const QJsonValue &v) { return v.toString().toLower().contains(needle); };
  return has(room.partner.value(QStringLiteral("name"))) ||
         has(room.partner.value(QStringLiteral("company")).toObject().value(QStringLiteral("company_name"))) ||
         std::any_of(room.messages.cbegin(), room.messages.cend(),
                     [&](const QJsonObject &m) { return has(m.value(QStringLiteral("body"))); });
}

// The chat screen's further conversations: one from an advertisement, one with a draft, one
// marked unread, more archived ones, and partners with their role in the company.
void addMoreConversations(Chats &chats, const QDateTime &base) {
  // Only the fields that differ from the defaults of Room are set, so unread counts stay 0 here.
  Room ad;
  ad.id = 44;
  ad.contextType = QStringLiteral("load");
  ad.partner = object(R"({"id": 46, "name": "Teuta Berisha", "company_role_label": "Sales manager",
    "company": {"id": 23, "company_name": "Dardania Trans Sh.p.k."}})");
  ad.context = object(R"({"id": 512, "reference_number": "VT-2026-0512", "origin_country": "XK",
    "origin_city": "Ferizaj", "destination_country": "AT", "destination_city": "Wien", "status": "open"})");
  // Started from the advertiser's banner; nobody has written yet.
  QJsonObject intro = message(ad, 8801, false, QStringLiteral("Advertisement: Weekly groupage Ferizaj to Wien"),
                              base.addSecs(-26 * 3600));
  // Replaces the "text" that message() put in, which is what marks the line as the advertisement's
  // opening and not something the partner typed.
  intro.insert(QStringLiteral("message_type"), QStringLiteral("ad_context"));
  ad.messages.append(intro);
  ad.markedUnread = true;

  Room draft;
  draft.id = 45;
  draft.contextType = QStringLiteral("vehicle");
  draft.partner = object(R"({"id": 52, "name": "Jovana Marković", "company_role_label": "Dispatcher",
    "company": {"id": 27, "company_name": "Morava Logistika d.o.o."}})");
  draft.context = object(R"({"id": 318, "truck_type": "Reefer", "current_city": "Niš",
    "destination_preference": "Germany", "status": "available"})");
  // Five messages from three lines, so the fourth and fifth repeat the first two. They take
  // identifiers 8700 to 8704, which must not meet another room's range.
  fillThread(draft, 8700, 5, base.addDays(-3),
             {QStringLiteral("Is the reefer free from Niš on Friday?"), QStringLiteral("Yes, set to 2 °C."),
              QStringLiteral("Frozen berries, 20 t, to Nürnberg.")});
  draft.draft = QStringLiteral("I can offer 1,850 EUR for the run");

  Room oldVehicle;
  oldVehicle.id = 37;
  oldVehicle.contextType = QStringLiteral("vehicle");
  oldVehicle.archived = true;
  oldVehicle.partner = object(R"({"id": 58, "name": "Nikola Stojanović", "company_role_label": "Owner",
    "company": {"id": 31, "company_name": "Stojanović Prevoz"}})");
  oldVehicle.context = object(R"({"id": 290, "truck_type": "Tautliner", "current_city": "Beograd",
    "status": "expired"})");
  // Forty days before the base, which places it below the other archived sample from twenty-one
  // days before.
  fillThread(oldVehicle, 6900, 3, base.addDays(-40),
             {QStringLiteral("Thanks, we found another truck."), QStringLiteral("No problem, next time.")});

  chats.rooms += {ad, draft, oldVehicle};
}

// The advertiser's side of banner 11: the banner's line and the advertiser's welcome.
Room advertiserRoom(const QDateTime &now) {
  // The context is left empty, so roomJson() sends null for the load. Both lines are dated just
  // before `now`, one second apart, so that their times follow the order of their identifiers.
  Room room;
  room.id = sample::kAdvertiserChatId;
  room.contextType = QStringLiteral("load");
  room.partner = object(R"({"id": 64, "name": "Vesa Rexhepi", "company_role_label": "Fleet sales",
    "company": {"id": 44, "company_name": "Dardania Tyres"}})");
  QJsonObject intro = message(room, sample::kAdvertiserIntroId, false,
                              QStringLiteral("Advertisement: Winter tyres for your fleet — 15% off"), now.addSecs(-2));
  // Only the first line is the banner's; the welcome after it stays an ordinary text.
  intro.insert(QStringLiteral("message_type"), QStringLiteral("ad_context"));
  room.messages.append(intro);
  room.messages.append(message(room, sample::kAdvertiserIntroId + 1, false,
                               QStringLiteral("Hello! Which tyre sizes does your fleet need?"), now.addSecs(-1)));
  return room;
}

void addBubbleConversation(Chats &chats, const QDateTime &base) {
  // Copies the prepared conversation into a room, dated five hours before the base and so older
  // than the first two conversations.
  Room bubbles;
  bubbles.id = sample::kBubbleRoomId;
  bubbles.contextType = QStringLiteral("load");
  const sample::BubbleConversation conversation = sample::bubbleConversation(me(), base.addSecs(-5 * 3600));
  bubbles.partner = conversation.partner;
  bubbles.context = conversation.context;
  bubbles.messages = conversation.messages;
  chats.rooms.append(bubbles);
}

void addLongList(Chats &chats, const QDateTime &base) {
  // Turns the plain entries into rooms, since an entry holds only its lines and the time of the
  // newest one; message identifiers, senders and times are worked out here.
  for (const SampleChatListEntry &e : sampleChatList(base)) {
    Room room;
    room.id = e.id;
    room.contextType = e.contextType;
    room.partner = e.partner;
    room.context = e.context;
    // The partner writes the newest line.
    const qint64 firstId = 20000 + e.id * 10;
    // Each room has ten identifiers to itself, enough for its six lines at most: room 101 starts
    // at 21010 and room 102 at 21020.
    for (qsizetype i = 0; i < e.lines.size(); ++i) {
      // The turns are counted from the end, so the last line is the partner's whatever the length.
      // With four lines the distances are 3, 2, 1 and 0, which makes the first and third own
      // messages. The same distance gives the time, eleven minutes per step.
      const bool mine = (e.lines.size() - 1 - i) % 2 == 1;
      room.messages.append(
          message(room, firstId + i, mine, e.lines[i], e.last.addSecs(-qint64(e.lines.size() - 1 - i) * 11 * 60)));
    }
    // Relies on the entry having at least one line, because last() may not be called on an empty
    // list.
    if (e.fromAdvertisement) room.messages.last().insert(QStringLiteral("message_type"), QStringLiteral("ad_context"));
    room.unread = e.unread;
    room.pinned = e.pinned;
    room.markedUnread = e.markedUnread;
    room.muted = e.muted;
    room.archived = e.archived;
    room.draft = e.draft;
    chats.rooms.append(room);
  }
}

// Puts the sample account together. Three conversations and the notifications are there in any
// case; each flag adds a further group, so a caller gets a short, predictable list unless it asks
// for more.
std::shared_ptr<Chats> sampleChats(bool moreConversations, bool threadSamples, bool longList, bool messageActions) {
  auto chats = std::make_shared<Chats>();
  // A fixed moment and not the current time, so that the times and the order of these samples are
  // the same on each run.
  const QDateTime base(QDate(2026, 12, 14), QTime(8, 55), Qt::UTC);

  Room elira;
  elira.id = 41;
  elira.contextType = QStringLiteral("load");
  elira.partner = object(R"({"id": 21, "name": "Elira Hoxha", "user_type": "freight_forwarder",
    "company": {"id": 12, "company_name": "Balkan Cargo Logistics"}})");
  elira.context = object(R"({"id": 501, "reference_number": "VT-2026-0501", "origin_country": "XK",
    "origin_city": "Prishtinë", "destination_country": "DE", "destination_city": "München", "status": "open"})");
  // 120 messages with identifiers 8882 to 9001, the last at the base time. That is more than the
  // limit of 100 for one page, so reading the whole thread takes at least two requests.
  fillThread(elira, 9001 - 119, 120, base,
             {QStringLiteral("Is the curtainsider still free for Wednesday?"),
              QStringLiteral("Yes, it is back in Prishtinë on Tuesday evening."),
              QStringLiteral("22 t on 33 pallets, loading with a forklift."), QStringLiteral("That works for us."),
              QStringLiteral("Customs in Merdare, then straight to München."),
              QStringLiteral("Please send the CMR copy when loaded.")});
  // The newest message is the partner's question, still unread.
  elira.messages.last() =
      message(elira, 9001, false, QStringLiteral("Can you load on Wednesday morning in Prishtinë?"), base);
  // Matches the one unread question above and the unread message notification for room 41 further
  // down.
  elira.unread = 1;
  // Runs after the last message has been replaced, so it is handed the list in its final order.
  addSampleAttachments(elira.messages);

  Room vardar;
  vardar.id = 42;
  vardar.contextType = QStringLiteral("vehicle");
  vardar.partner = object(R"({"id": 34, "name": "Goran Petrovski", "user_type": "transport_company",
    "company": {"id": 15, "company_name": "Vardar Freight DOOEL"}})");
  vardar.context = object(R"({"id": 301, "truck_type": "Mega trailer", "current_city": "Skopje",
    "status": "available"})");
  // Identifiers 8400 to 8405, ending three hours before the base, which sorts this room below the
  // first one.
  fillThread(vardar, 8400, 6, base.addSecs(-3 * 3600),
             {QStringLiteral("Your mega trailer for Austria next week?"), QStringLiteral("Free from Monday."),
              QStringLiteral("Linz, 24 pallets, 12 t."), QStringLiteral("I will send an offer today.")});

  Room old;
  old.id = 39;
  old.contextType = QStringLiteral("load");
  // Shows up only when the list is asked for with archived=1.
  old.archived = true;
  old.partner = object(R"({"id": 27, "name": "Marco Bellini", "user_type": "freight_forwarder",
    "company": {"id": 19, "company_name": "Adriatica Spedizioni S.r.l."}})");
  old.context = object(R"({"id": 455, "reference_number": "VT-2026-0455", "origin_country": "AL",
    "origin_city": "Durrës", "destination_country": "IT", "destination_city": "Bari", "status": "completed"})");
  fillThread(old, 7100, 4, base.addDays(-21),
             {QStringLiteral("Delivered in Bari, thank you."), QStringLiteral("Invoice follows by e-mail.")});

  // The rooms are copied into the list, so later changes to these local variables would have no
  // effect. The assignment also replaces the whole list and therefore has to come before the
  // optional groups are added.
  chats->rooms = {elira, vardar, old};
  if (moreConversations) addMoreConversations(*chats, base);
  if (longList) addLongList(*chats, base);
  if (threadSamples) {
    addBubbleConversation(*chats, base);
    // These rooms bring a page limit of their own, which the thread route applies on top of the
    // limit in the request. Unread count and flags keep their defaults.
    for (const SampleThreadRoom &t : sampleThreadRooms(me(), base)) {
      Room room;
      room.id = t.id;
      room.contextType = t.contextType;
      room.partner = t.partner;
      room.context = t.context;
      room.messages = t.messages;
      room.pageLimit = t.pageLimit;
      chats->rooms.append(room);
    }
  }
  if (messageActions) {
    // Built from the current time and not from the fixed base, because a late edit is judged
    // against the clock at the moment of the request.
    const QJsonObject sample = sample_message_actions::conversation(me(), QDateTime::currentDateTimeUtc());
    Room actions;
    actions.id = sample.value(QStringLiteral("id")).toInteger();
    actions.contextType = sample.value(QStringLiteral("context_type")).toString();
    actions.partner = sample.value(QStringLiteral("partner")).toObject();
    actions.context = sample.value(QStringLiteral("context")).toObject();
    for (const QJsonValue &m : sample.value(QStringLiteral("messages")).toArray())
      actions.messages.append(m.toObject());
    chats->rooms.append(actions);
  }
  // Two unread entries and one already read, so the unread count starts at 2. The first one's
  // link, "/chats/41", is what the read route compares with to mark it read together with its
  // conversation.
  chats->notifications = QJsonArray{object(R"({"id": "3d1f6b0e-8c9a-4f57-a2c4-1e0b9d7f5a21", "category": "message",
        "title": "Elira Hoxha", "body": "Can you load on Wednesday morning in Prishtinë?",
        "deep_link": "/chats/41", "read_at": null, "created_at": "2026-12-14T08:55:01Z",
        "data": {"chat_room_id": 41, "sender_id": 21}})"),
                                    object(R"({"id": "6f0c2a52-8d1e-4d7b-9b64-0a1c5e2f7a10", "category": "load_match",
        "title": "New load matches your filter", "body": "Prishtinë → München, curtainsider, 22 t",
        "deep_link": "/exchange/loads/501", "read_at": null, "created_at": "2026-12-14T07:10:00Z",
        "data": {"load_id": 501}})"),
                                    object(R"({"id": "b7d3e9f1-2c44-4b0a-8f3e-5d6a7c8b9e01", "category": "verification",
        "title": "Company verified", "body": "Your company documents were approved.",
        "deep_link": "/profile", "read_at": "2026-12-13T12:00:00Z", "created_at": "2026-12-13T11:45:00Z",
        "data": {}})")};
  return chats;
}

// Counts entries whose read_at is an explicit null. A missing key is undefined and not null in
// Qt's JSON, so an entry without it would count as read.
int unreadOf(const QJsonArray &notifications) {
  return int(std::count_if(notifications.begin(), notifications.end(),
                           [](const QJsonValue &n) { return n.toObject().value(QStringLiteral("read_at")).isNull(); }));
}

using Handler = std::function<StandinResponse(const StandinRequest &)>;

// Wraps a handler so that the token is checked before each call. The handler can then take an
// authorized request for granted, and a refused one changes no state.
void privateRoute(StandinServer &server, const QByteArray &method, const QString &path, Handler handler) {
  server.route(method, path, [handler = std::move(handler)](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    return handler(request);
  });
}

}  // namespace

void installSampleChats(StandinServer &server, bool moreConversations, bool threadSamples, bool longList,
                        bool messageActions) {
  // Built once per installation. The handlers below capture the pointer by value, so they all work
  // on the same rooms.
  auto chats = sampleChats(moreConversations, threadSamples, longList, messageActions);
  if (longList)
    server.route("GET", QStringLiteral("/storage/chat-list/morina-logo.png"), [](const StandinRequest &) {
      // The address belongs to the one partner in the long list with a company picture, so the
      // route is added only along with that list. The bytes come from a picture built into the
      // program's resources.
      QFile file(QStringLiteral(":/standin/media/loading_dock.png"));
      file.open(QIODevice::ReadOnly);
      return StandinResponse::raw(200, file.readAll(), "image/png");
    });

  privateRoute(server, "GET", QStringLiteral("/api/chats"), [chats](const StandinRequest &request) {
    // Anything but "1", a missing parameter included, asks for the conversations that are not
    // archived. The two groups are never mixed in one answer.
    const bool archived = request.query.queryItemValue(QStringLiteral("archived")) == QLatin1String("1");
    const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    // Pointers avoid copying whole threads for the sort. They stay valid because this handler does
    // not change the list of rooms.
    QList<const Room *> listed;
    for (const Room &room : chats->rooms)
      if (room.archived == archived && matches(room, search)) listed.append(&room);
    // Pinned rooms come first, then the newest message decides. The times are compared as text,
    // which works because ISO dates of one format and time zone sort in order of time. A room
    // without messages has an empty text and sinks to the end of its group; equal times keep the
    // order in which the rooms were added.
    std::stable_sort(listed.begin(), listed.end(), [](const Room *a, const Room *b) {
      if (a->pinned != b->pinned) return a->pinned;
      const auto last = [](const Room *r) {
        return r->messages.isEmpty() ? QString() : r->messages.last().value("created_at").toString();
      };
      return last(a) > last(b);
    });
    // The list carries only the newest message of each room as a preview. It is marked as not
    // loaded, so the client can tell it from a thread page, and has_older says whether more
    // messages exist.
    QJsonArray data;
    for (const Room *room : listed)
      data.append(roomJson(*room, room->messages.mid(std::max<qsizetype>(0, room->messages.size() - 1)), false,
                           room->messages.size() > 1));
    // All matches are sent at once, so the paging fields describe a single page.
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), data},
                    {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), data.size()},
                                                         {QStringLiteral("current_page"), 1},
                                                         {QStringLiteral("last_page"), 1}}}});
  });

  // The banner's chat: the conversation with its advertiser, opened on the first contact.
  privateRoute(server, "POST", QStringLiteral("/api/advertisements/{id}/contact"),
               [chats](const StandinRequest &request) {
                 // Only banner 11 has an advertiser here; another identifier is answered with 404.
                 if (request.params.value(QStringLiteral("id")) != QLatin1String("11")) return notFound();
                 // The room is created on the first contact alone. A second contact finds it
                 // again, with what has been written since, instead of adding a duplicate.
                 if (!chats->room(sample::kAdvertiserChatId))
                   chats->rooms.append(advertiserRoom(QDateTime::currentDateTimeUtc()));
                 // Looked up after the append, since adding a room may move the others.
                 const Room &room = *chats->room(sample::kAdvertiserChatId);
                 // Sent without messages but with has_older set, so the thread itself has to be
                 // fetched through the chat route.
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), roomJson(room, {}, false, true)}});
               });

  // One thread page: the newest, the ones before a cursor, or the ones after the newest known.
  privateRoute(server, "GET", QStringLiteral("/api/chats/{id}"), [chats](const StandinRequest &request) {
    Room *room = chats->room(request.params.value(QStringLiteral("id")).toLongLong());
    if (!room) return notFound();
    // A missing or unreadable limit converts to 0 and is raised to 1; 500 is lowered to 100.
    int limit = std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 100);
    // Lets a sample room hand out small pages whatever the client asks for, so that paging can be
    // seen with few messages.
    if (room->pageLimit > 0) limit = std::min(limit, room->pageLimit);
    const QList<QJsonObject> &all = room->messages;
    QList<QJsonObject> page;
    bool hasOlder = false;
    // The request for news: messages after the newest one the client knows, oldest first. If more
    // than `limit` are waiting, the earliest are sent and the client can ask again from the last
    // of them. This parameter wins if before_message_id is given too.
    if (request.query.hasQueryItem(QStringLiteral("last_message_id"))) {
      const qint64 after = request.query.queryItemValue(QStringLiteral("last_message_id")).toLongLong();
      for (const QJsonObject &m : all)
        if (m.value("id").toInteger() > after && page.size() < limit) page.append(m);
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), roomJson(*room, page, true, false)}});
    }
    // Without a cursor the page ends at the newest message.
    qsizetype end = all.size();
    if (request.query.hasQueryItem(QStringLiteral("before_message_id"))) {
      const qint64 before = request.query.queryItemValue(QStringLiteral("before_message_id")).toLongLong();
      // As identifiers ascend, the number of smaller ones is also the index where the page has to
      // end. In room 41, before 8982 with a limit of 50 gives end 100 and start 50, so the page
      // holds 8932 to 8981 and the next cursor is 8932. Counting also works when the cursor's own
      // message has been deleted.
      end = std::count_if(all.cbegin(), all.cend(),
                          [&](const QJsonObject &m) { return m.value("id").toInteger() < before; });
    }
    // Stops at 0 near the beginning of the thread, where the page gets shorter than the limit and
    // has_older becomes false.
    const qsizetype start = std::max<qsizetype>(0, end - limit);
    page = all.mid(start, end - start);
    hasOlder = start > 0;
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), roomJson(*room, page, true, hasOlder)}});
  });

  privateRoute(server, "POST", QStringLiteral("/api/chats/{id}/read"), [chats](const StandinRequest &request) {
    Room *room = chats->room(request.params.value(QStringLiteral("id")).toLongLong());
    if (!room) return notFound();
    // Opening a conversation clears both the count and the mark set by hand, as either would keep
    // it shown as unread.
    room->unread = 0;
    room->markedUnread = false;
    const QString link = QStringLiteral("/chats/%1").arg(room->id);
    for (qsizetype i = 0; i < chats->notifications.size(); ++i) {
      // Reading an array element gives a copy, so the changed object has to be written back. Only
      // unread message notifications that link to this room are touched, which preserves the time
      // of an earlier reading.
      QJsonObject n = chats->notifications[i].toObject();
      if (n.value("category") == QLatin1String("message") && n.value("deep_link") == link &&
          n.value("read_at").isNull()) {
        n.insert(QStringLiteral("read_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        chats->notifications[i] = n;
      }
    }
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Conversation read.")}});
  });

  privateRoute(server, "POST", QStringLiteral("/api/chats/{id}/delivered"), [chats](const StandinRequest &request) {
    // Checks the request but stores nothing; a message's status does not change here. The
    // identifier has to be a JSON number, so "9001" in quotes is refused with 422.
    if (!chats->room(request.params.value(QStringLiteral("id")).toLongLong())) return notFound();
    if (!request.json().value(QStringLiteral("last_message_id")).isDouble())
      return StandinResponse::json(
          QJsonObject{{QStringLiteral("message"), QStringLiteral("The last message id is required.")}}, 422);
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Delivered.")}});
  });

  privateRoute(server, "GET", QStringLiteral("/api/notifications"), [chats](const StandinRequest &request) {
    // A missing per_page becomes 1, as with the thread's limit. Only the first page is served, but
    // total and unread_count cover all notifications, so a badge is right even with a short page.
    const int perPage = std::clamp(request.query.queryItemValue(QStringLiteral("per_page")).toInt(), 1, 100);
    QJsonArray data;
    for (qsizetype i = 0; i < chats->notifications.size() && i < perPage; ++i) data.append(chats->notifications[i]);
    return StandinResponse::json(QJsonObject{
        {QStringLiteral("data"), data},
        {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), chats->notifications.size()},
                                             {QStringLiteral("current_page"), 1},
                                             {QStringLiteral("last_page"), 1},
                                             {QStringLiteral("unread_count"), unreadOf(chats->notifications)}}}});
  });

  privateRoute(server, "POST", QStringLiteral("/api/notifications/{id}/read"), [chats](const StandinRequest &request) {
    const QString id = request.params.value(QStringLiteral("id"));
    for (qsizetype i = 0; i < chats->notifications.size(); ++i) {
      QJsonObject n = chats->notifications[i].toObject();
      // Compared as text, so an identifier stored as a number would be found as well as the
      // textual ones in the samples.
      if (n.value("id").toVariant().toString() != id) continue;
      // A second call keeps the first reading time and answers with the same notification.
      if (n.value("read_at").isNull())
        n.insert(QStringLiteral("read_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
      chats->notifications[i] = n;
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), n}});
    }
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Notification not found.")}},
                                 404);
  });

  privateRoute(server, "POST", QStringLiteral("/api/notifications/read-all"), [chats](const StandinRequest &) {
    // Entries that were already read keep their time; only those with a null read_at get the
    // current one.
    for (qsizetype i = 0; i < chats->notifications.size(); ++i) {
      QJsonObject n = chats->notifications[i].toObject();
      if (n.value("read_at").isNull())
        n.insert(QStringLiteral("read_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
      chats->notifications[i] = n;
    }
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("All read.")}});
  });

  privateRoute(server, "DELETE", QStringLiteral("/api/notifications"), [chats](const StandinRequest &) {
    // Empties the notifications only. The rooms and their unread counts stay as they are.
    chats->notifications = QJsonArray{};
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Notifications deleted.")}});
  });

  server.route("GET", QStringLiteral("/api/chat-uploads/{id}"), [chats](const StandinRequest &request) {
    if (!sample::authorized(request)) return unauthenticated();
    // Files are stored under the identifier of the message that first brought them, the same
    // number the attachment's address was made from.
    const auto upload = chats->uploads.constFind(request.params.value(QStringLiteral("id")).toLongLong());
    if (upload == chats->uploads.cend())
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("File not found.")}}, 404);
    // Hands the request on together with the bytes, so that a player can ask for part of a file. A
    // file sent without a type is served as plain binary data.
    return sample::rangedBytes(request, upload->bytes,
                               upload->type.isEmpty() ? QByteArray("application/octet-stream") : upload->type);
  });

  // Sending: a text or location as JSON, a file as multipart; the answer is the stored message.
  StandinServer *const sv = &server;
  privateRoute(server, "POST", QStringLiteral("/api/chats/{id}/messages"), [chats, sv](const StandinRequest &request) {
    Room *room = chats->room(request.params.value(QStringLiteral("id")).toLongLong());
    if (!room) return notFound();
    // Comes before an identifier is taken or anything is stored, so a refused message leaves no
    // trace in the room.
    if (std::optional<StandinResponse> refusal = sample::refuseMessage(request)) return *refusal;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Starts from the common fields with an empty body; the branches below fill in what the kind
    // of message needs. The counter moves even if the text is refused further down, so identifiers
    // may have gaps but do not repeat.
    QJsonObject stored = message(*room, chats->nextMessageId++, true, QString(), now);
    // A new message has not reached anyone yet, so the "read" given to own sample messages is
    // replaced.
    stored.insert(QStringLiteral("status"), QStringLiteral("sent"));
    // The server answers a send with the stored message, edit deadline included.
    stored.insert(QStringLiteral("can_edit_until"), now.addSecs(kEditWindowSeconds).toString(Qt::ISODate));
    // The presence of parts tells a multipart request from a JSON one.
    if (!request.parts.isEmpty()) {
      QString type = QStringLiteral("document");
      // A part with a file name is the file, one without is a form field. The parts may come in
      // any order, so the type is collected here and written after the loop.
      for (const StandinPart &part : request.parts) {
        if (part.filename.isEmpty() && part.name == QLatin1String("message_type")) type = QString::fromUtf8(part.bytes);
        if (part.filename.isEmpty() && part.name == QLatin1String("body"))
          stored.insert(QStringLiteral("body"), QString::fromUtf8(part.bytes));
        if (part.filename.isEmpty() && part.name == QLatin1String("voice_duration_seconds"))
          stored.insert(QStringLiteral("voice_duration_seconds"), QString::fromUtf8(part.bytes).toInt());
        if (!part.filename.isEmpty()) {
          // Kept and served back, so that a sent file previews and opens like a received one.
          const qint64 id = stored.value(QStringLiteral("id")).toInteger();
          // The message's identifier is the key, so a message holds one file. With several file
          // parts the last one would replace the others.
          chats->uploads.insert(id, Upload{part.contentType, part.bytes});
          stored.insert(QStringLiteral("attachment_name"), part.filename);
          stored.insert(QStringLiteral("attachment_size"), part.bytes.size());
          if (!part.contentType.isEmpty())
            stored.insert(QStringLiteral("attachment_mime"), QString::fromLatin1(part.contentType));
          stored.insert(QStringLiteral("attachment_url"), QStringLiteral("/api/chat-uploads/%1").arg(id));
        }
      }
      stored.insert(QStringLiteral("message_type"), type);
      if (!stored.contains(QStringLiteral("body"))) stored.remove(QStringLiteral("body"));
    } else {
      const QJsonObject body = request.json();
      // A request that names no type is taken as a text.
      const QString type = body.value(QStringLiteral("message_type")).toString(QStringLiteral("text"));
      stored.insert(QStringLiteral("message_type"), type);
      if (type == QLatin1String("location")) {
        // A location has no text of its own; the coordinates and labels are copied into a nested
        // object under shorter names. A value missing from the request leaves its key out.
        stored.remove(QStringLiteral("body"));
        stored.insert(QStringLiteral("location"),
                      QJsonObject{{QStringLiteral("latitude"), body.value(QStringLiteral("location_latitude"))},
                                  {QStringLiteral("longitude"), body.value(QStringLiteral("location_longitude"))},
                                  {QStringLiteral("label"), body.value(QStringLiteral("location_label"))},
                                  {QStringLiteral("address"), body.value(QStringLiteral("location_address"))}});
      } else {
        // Text of nothing but spaces counts as empty and is refused with 422. The return comes
        // before the message is added to the room.
        const QString text = body.value(QStringLiteral("body")).toString().trimmed();
        if (text.isEmpty()) return invalid(QStringLiteral("body"), QStringLiteral("The message may not be empty."));
        stored.insert(QStringLiteral("body"), text);
      }
    }
    // A reply carries the message it answers, as the server stores it.
    const qint64 replyTo =
        request.parts.isEmpty() ? request.json().value(QStringLiteral("reply_to_message_id")).toInteger() : [&request] {
          // The multipart form of the same field. 0 stands for "no reply" in both forms and keeps
          // the search below from matching.
          for (const StandinPart &part : request.parts)
            if (part.filename.isEmpty() && part.name == QLatin1String("reply_to_message_id"))
              return QString::fromUtf8(part.bytes).toLongLong();
          return 0LL;
        }();
    for (const QJsonObject &earlier : std::as_const(room->messages))
      if (replyTo && earlier.value(QStringLiteral("id")).toInteger() == replyTo) {
        // A copy of the quoted message without its own quote, so a chain of replies does not nest
        // deeper with each answer. Only this room is searched; an unknown identifier leaves the
        // message without a quote.
        QJsonObject quoted = earlier;
        quoted.remove(QStringLiteral("reply_to"));
        stored.insert(QStringLiteral("reply_to"), quoted);
      }
    // Added before the partner's answer is arranged, so that the answer gets a higher identifier
    // and a later place.
    room->messages.append(stored);
    // The callback keeps the room's identifier and not the pointer, because the list may have
    // changed by the time it runs. If the room has been deleted in the meantime, it stores nothing
    // and returns an empty object.
    sample::answerAsPartner(*sv, room->id, room->partner, [chats, id = room->id](const QString &text) {
      Room *r = chats->room(id);
      if (!r) return QJsonObject();
      r->messages.append(message(*r, chats->nextMessageId++, false, text, QDateTime::currentDateTimeUtc()));
      return r->messages.last();
    });
    StandinResponse created = StandinResponse::json(QJsonObject{{QStringLiteral("data"), stored}}, 201);
    // Only the answer is delayed. The message is already in the room, so another request can see
    // it before the sender gets the reply.
    created.delayMs = sample::composerBehaviour().answerDelayMs;
    return created;
  });

  privateRoute(
      server, "POST", QStringLiteral("/api/chats/{id}/messages/forward"), [chats](const StandinRequest &request) {
        Room *room = chats->room(request.params.value(QStringLiteral("id")).toLongLong());
        // The source may be in any room, not just the target. An unknown target or source ends in
        // 404 before an identifier is used up.
        const auto source = chats->message(request.json().value(QStringLiteral("source_message_id")).toInteger());
        if (!room || !source) return notFound();
        // What is not overwritten below comes along from the source, the attachment's address
        // included. A forwarded file is therefore served from the upload stored under the source's
        // identifier, which stays even when the source message is deleted.
        QJsonObject stored = *source;
        stored.insert(QStringLiteral("id"), chats->nextMessageId++);
        stored.insert(QStringLiteral("chat_room_id"), room->id);
        stored.insert(QStringLiteral("sender"), me());
        stored.insert(QStringLiteral("forwarded_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        stored.insert(QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        room->messages.append(stored);
        return StandinResponse::json(QJsonObject{{QStringLiteral("data"), stored}}, 201);
      });

  // Changing one message: edit, reactions, delete for me or for everyone.
  const auto changeMessage = [chats](const StandinRequest &request, auto change) {
    // Finds the message in any room and hands it over by reference, so that `change` edits the
    // stored one. The loops are still running at that point, so `change` may not add or remove
    // messages or rooms. It must return a StandinResponse, which becomes the answer.
    const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
    for (Room &room : chats->rooms)
      for (QJsonObject &m : room.messages)
        if (m.value(QStringLiteral("id")).toInteger() == id) return change(room, m);
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Message not found.")}}, 404);
  };
  privateRoute(server, "PUT", QStringLiteral("/api/messages/{id}"), [changeMessage](const StandinRequest &request) {
    return changeMessage(request, [&](Room &, QJsonObject &m) {
      // Checked before the first change, so a late edit leaves both the body and edited_at
      // untouched.
      if (auto refused = sample_message_actions::refuseLateEdit(m, QDateTime::currentDateTimeUtc())) return *refused;
      m.insert(QStringLiteral("body"), request.json().value(QStringLiteral("body")).toString());
      m.insert(QStringLiteral("edited_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), m}});
    });
  });
  privateRoute(
      server, "POST", QStringLiteral("/api/messages/{id}/reactions"), [changeMessage](const StandinRequest &request) {
        return changeMessage(request, [&](Room &, QJsonObject &m) {
          const QString emoji = request.json().value(QStringLiteral("reaction")).toString();
          QJsonArray reactions = m.value(QStringLiteral("reactions")).toArray();
          // A user has at most one reaction per message; -1 means there is none yet. A first 👍 is
          // added, another 👍 removes it, and a ❤️ after 👍 takes its place.
          qsizetype mine = -1;
          for (qsizetype i = 0; i < reactions.size(); ++i)
            if (reactions[i].toObject().value(QStringLiteral("user_id")).toInteger() == kMe) mine = i;
          // Has to be worked out before the old reaction is removed, because afterwards `mine`
          // would point at another entry or past the end.
          const bool same = mine >= 0 && reactions[mine].toObject().value(QStringLiteral("reaction")) == emoji;
          if (mine >= 0) reactions.removeAt(mine);
          // The same emoji again takes the reaction back.
          if (!same)
            reactions.append(QJsonObject{{QStringLiteral("id"), m.value(QStringLiteral("id")).toInteger() * 10},
                                         {QStringLiteral("user_id"), kMe},
                                         {QStringLiteral("reaction"), emoji}});
          // The array taken from the message is a copy, so it has no effect until it is put back.
          m.insert(QStringLiteral("reactions"), reactions);
          return StandinResponse::json(QJsonObject{{QStringLiteral("data"), m}});
        });
      });
  // Delete for me removes the message outright. It does not go through changeMessage, whose loops
  // do not allow removal. An identifier that matches nothing is answered the same way, so
  // repeating the request does no harm to the other messages.
  privateRoute(server, "DELETE", QStringLiteral("/api/messages/{id}"), [chats](const StandinRequest &request) {
    const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
    for (Room &room : chats->rooms)
      room.messages.removeIf([&](const QJsonObject &m) { return m.value(QStringLiteral("id")).toInteger() == id; });
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Message deleted.")}});
  });
  privateRoute(
      server, "DELETE", QStringLiteral("/api/messages/{id}/everyone"), [changeMessage](const StandinRequest &request) {
        return changeMessage(request, [&](Room &, QJsonObject &m) {
          // The message keeps its place, sender and time so that the client can show that
          // something was deleted. Only the text and the way to the file are taken out, and the
          // reactions remain.
          m.insert(QStringLiteral("is_deleted_for_everyone"), true);
          m.insert(QStringLiteral("deleted_for_everyone_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
          m.remove(QStringLiteral("body"));
          m.remove(QStringLiteral("attachment_url"));
          return StandinResponse::json(QJsonObject{{QStringLiteral("data"), m}});
        });
      });

  // Room actions.
  const auto roomAction = [&server, chats](const QByteArray &method, const QString &path, auto change,
                                           bool canFail = true) {
    // The common frame of the room actions: an unknown room gives 404, the failure switch gives
    // 500, and only then is the change made. The switch is read on each request, so it can be
    // turned on and off while the server runs. Actions registered with canFail false ignore it.
    privateRoute(server, method, path, [&server, chats, change, canFail](const StandinRequest &request) {
      Room *room = chats->room(request.params.value(QStringLiteral("id")).toLongLong());
      if (!room) return notFound();
      if (canFail && sampleRoomActionsFailing(server)) return sampleRoomActionFailure();
      // Deleting a conversation destroys the room inside this call, so nothing after it may use
      // `room`.
      change(*chats, *room, request);
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Done.")}});
    });
  };
  roomAction("POST", QStringLiteral("/api/chats/{id}/mute"), [](Chats &, Room &room, const StandinRequest &request) {
    const QJsonObject body = request.json();
    room.muted = true;
    // An empty end time together with the flag means muted forever. Otherwise the end is worked
    // out from now: 480 minutes give a time eight hours ahead. The widening to 64 bits keeps the
    // multiplication by 60 from overflowing.
    room.mutedUntil = body.value(QStringLiteral("forever")).toBool()
                          ? QString()
                          : QDateTime::currentDateTimeUtc()
                                .addSecs(qint64(body.value(QStringLiteral("duration_minutes")).toInt()) * 60)
                                .toString(Qt::ISODate);
  });
  roomAction("DELETE", QStringLiteral("/api/chats/{id}/mute"), [](Chats &, Room &room, const StandinRequest &) {
    room.muted = false;
    // Clears the end time as well, so that muted_until goes back to null.
    room.mutedUntil.clear();
  });
  roomAction("POST", QStringLiteral("/api/chats/{id}/pin"),
             [](Chats &, Room &room, const StandinRequest &) { room.pinned = true; });
  roomAction("DELETE", QStringLiteral("/api/chats/{id}/pin"),
             [](Chats &, Room &room, const StandinRequest &) { room.pinned = false; });
  // Sets only the mark; the count of unread messages stays, and reading the conversation takes the
  // mark away again.
  roomAction("POST", QStringLiteral("/api/chats/{id}/unread"),
             [](Chats &, Room &room, const StandinRequest &) { room.markedUnread = true; });
  // Moves the room from the normal list to the one asked for with archived=1, with messages and
  // flags unchanged.
  roomAction("POST", QStringLiteral("/api/chats/{id}/archive"),
             [](Chats &, Room &room, const StandinRequest &) { room.archived = true; });
  roomAction("DELETE", QStringLiteral("/api/chats/{id}/archive"),
             [](Chats &, Room &room, const StandinRequest &) { room.archived = false; });
  roomAction("POST", QStringLiteral("/api/chats/{id}/clear"), [](Chats &, Room &room, const StandinRequest &) {
    // The conversation itself stays in the list. Without messages its last_message_at is null and
    // it sorts to the end of its group.
    room.messages.clear();
    room.unread = 0;
  });
  roomAction("DELETE", QStringLiteral("/api/chats/{id}"), [](Chats &chats, Room &room, const StandinRequest &) {
    // Copied first because `room` refers to an element of the very list being changed, and its
    // contents may be moved or destroyed while removeIf runs.
    const qint64 id = room.id;
    chats.rooms.removeIf([id](const Room &r) { return r.id == id; });
  });
  roomAction(
      "PUT", QStringLiteral("/api/chats/{id}/draft"),
      [](Chats &, Room &room, const StandinRequest &request) {
        // The text is stored as typed, without trimming. An empty one has the same effect as
        // deleting the draft, since roomJson() then sends null.
        room.draft = request.json().value(QStringLiteral("body")).toString();
      },
      false);
  // Like saving, this goes on working while the failure switch is on, so drafts are not disturbed
  // when rollbacks of the other actions are tried out.
  roomAction(
      "DELETE", QStringLiteral("/api/chats/{id}/draft"),
      [](Chats &, Room &room, const StandinRequest &) { room.draft.clear(); }, false);
  // Changes nothing, but an unknown room is still answered with 404 by the common frame.
  roomAction(
      "POST", QStringLiteral("/api/chats/{id}/typing"), [](Chats &, Room &, const StandinRequest &) {}, false);
}
