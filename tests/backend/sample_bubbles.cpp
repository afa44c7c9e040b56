/*
 * Builds one sample conversation that shows many kinds of message bubble, and serves the media its
 * messages point to. bubbleConversation() appends the messages through one local helper that gives
 * them identifiers, times and default fields, which each message may override. bubbleMediaPath()
 * writes the addresses, and the route installed here answers them from a table of names and types.
 * servedBytes() supplies the content for both sides, so most stated attachment sizes are measured
 * on the very bytes that are sent. Generated media is made once and kept.
 */
#include "backend/sample_bubbles.h"

#include "backend/sample_attachments.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QtEndian>

namespace {

// Text that does not parse gives an empty object without an error, so a slip in the literals below
// shows up as missing fields.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The picture of the tracking link: a green banner, drawn once.
QByteArray trackingBanner() {
  static const QByteArray bytes = [] {
    QImage image(600, 260, QImage::Format_RGB32);
    // The pixels of a new image are undefined until this fill sets them.
    image.fill(QColor(0x0F, 0x5F, 0x4C));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x25, 0xD3, 0xA2));
    p.drawEllipse(QPointF(470, 130), 70, 70);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(60, 90, 260, 26), 13, 13);
    // An alpha of 150 lets the green show through, so this bar is fainter than the white one above
    // it.
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(60, 140, 180, 20), 10, 10);
    // Painting has to end before the image is saved.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
  }();
  return bytes;
}

// Twelve seconds of quiet as 8 kHz mono PCM, the voice note's file.
QByteArray quietWave() {
  // Built on the first call and kept, since the bytes are needed for the stated size and again for
  // each request.
  static const QByteArray bytes = [] {
    const quint32 samples = 8000 * 12;
    QByteArray out("RIFF");
    // WAV numbers are little-endian on every machine, hence the conversion before the raw bytes
    // are appended.
    const auto u32 = [&](quint32 v) {
      const quint32 le = qToLittleEndian(v);
      out.append(reinterpret_cast<const char *>(&le), 4);
    };
    const auto u16 = [&](quint16 v) {
      const quint16 le = qToLittleEndian(v);
      out.append(reinterpret_cast<const char *>(&le), 2);
    };
    // The RIFF size leaves out the 8 bytes up to and including itself: 36 more bytes of header and
    // 96000 of data make 96036, in a file of 96044 bytes.
    u32(36 + samples);
    out.append("WAVEfmt ");
    // The format block: 16 bytes long, plain PCM, one channel, 8000 samples and so 8000 bytes a
    // second, 1 byte per frame, 8 bits per sample. A new rate, width or channel count changes the
    // byte figures as well.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out.append("data");
    u32(samples);
    // 8-bit WAV samples are unsigned, so silence is the middle value 0x80, not zero.
    out.append(QByteArray(samples, char(0x80)));
    return out;
  }();
  return bytes;
}

// The name is matched exactly, upper case included. Each name in the table also needs a branch in
// servedBytes(), or the route would answer it with an empty body.
struct BubbleFile {
  const char *name;
  const char *type;
};
// Served names and their types as served.
const BubbleFile kServed[] = {
    {"tracking-banner.png", "image/png"},
    {"map-prishtine.png", "image/png"},
    {"walkaround_clip", "application/octet-stream"},
    {"report.PDF", "application/octet-stream"},
    {"voice-note.wav", "audio/wav"},
    {"unnamed-document", "application/octet-stream"},
    {"gate-photo.jpg", "image/jpeg"},
};

// Four of the names stand for files of the attachment samples, fetched from mediaFile() under
// their original names; the rest is generated. An unknown name gives empty bytes.
QByteArray servedBytes(const QString &name) {
  if (name == QLatin1String("tracking-banner.png")) return trackingBanner();
  if (name == QLatin1String("map-prishtine.png")) return sample::mediaFile(QStringLiteral("route_map.png"));
  if (name == QLatin1String("walkaround_clip")) return sample::mediaFile(QStringLiteral("loading_clip.mp4"));
  if (name == QLatin1String("report.PDF")) return sample::mediaFile(QStringLiteral("rate_confirmation.pdf"));
  if (name == QLatin1String("voice-note.wav")) return quietWave();
  // The length has to equal the 1536 that the message for this file states.
  if (name == QLatin1String("unnamed-document")) return QByteArray(1536, 'x');
  if (name == QLatin1String("gate-photo.jpg")) return sample::mediaFile(QStringLiteral("curtainsider.jpg"));
  return {};
}

}  // namespace

// Has to keep the prefix of the route in installSampleBubbles(). The name goes in as it is,
// without escaping.
QString sample::bubbleMediaPath(const QString &name) { return QStringLiteral("/api/bubble-media/") + name; }

// Returns the messages oldest first. The caller's me is used whole as the sender of the account's
// messages, and last becomes the time of the newest one.
sample::BubbleConversation sample::bubbleConversation(const QJsonObject &me, const QDateTime &last) {
  BubbleConversation c;
  c.partner = object(R"({"id": 71, "name": "Besa Gashi", "user_type": "freight_forwarder",
    "company": {"id": 35, "company_name": "Kosova Express Cargo"}})");
  c.context = object(R"({"id": 533, "reference_number": "VT-2026-0533", "origin_country": "XK",
    "origin_city": "Prizren", "destination_country": "AT", "destination_city": "Graz", "status": "open"})");
  qint64 id = 9400;
  QList<QJsonObject> &out = c.messages;
  // Has to equal the number of add() calls below, because the times are counted back from it.
  const int total = 20;
  const auto add = [&](bool mine, const QString &type, const QJsonObject &fields) {
    // Messages are 4 minutes apart and end at last: the first is (0 - 20 + 1) * 4 = -76 minutes
    // away, the twentieth (19 - 20 + 1) * 4 = 0.
    const QDateTime at = last.addSecs(qint64(out.size() - total + 1) * 4 * 60);
    QJsonObject m{{QStringLiteral("id"), id++},
                  {QStringLiteral("chat_room_id"), kBubbleRoomId},
                  {QStringLiteral("message_type"), type},
                  {QStringLiteral("status"), mine ? QStringLiteral("read") : QStringLiteral("delivered")},
                  {QStringLiteral("sender"), mine ? me : c.partner},
                  {QStringLiteral("created_at"), at.toString(Qt::ISODate)},
                  {QStringLiteral("reactions"), QJsonArray{}}};
    // Runs after the defaults are set, so a field from the caller replaces the default, as the
    // explicit status and reactions do below.
    for (auto it = fields.begin(); it != fields.end(); ++it) m.insert(it.key(), it.value());
    out.append(m);
    return m;
  };
  // One entry per reaction, not a count per symbol: the three given to the reply make three
  // entries, two of them equal.
  const auto reactions = [](std::initializer_list<const char *> list) {
    QJsonArray array;
    for (const char *r : list) array.append(QJsonObject{{QStringLiteral("reaction"), QString::fromUtf8(r)}});
    return array;
  };
  // Sets no attachment_name, which callers add themselves, and leaves the type out when it is
  // empty.
  const auto file = [](const QString &name, const QString &type, qint64 size) {
    QJsonObject f{{QStringLiteral("attachment_url"), bubbleMediaPath(name)}, {QStringLiteral("attachment_size"), size}};
    if (!type.isEmpty()) f.insert(QStringLiteral("attachment_mime"), type);
    return f;
  };

  // Kept because two later messages quote it; their reply_to holds a full copy of this message,
  // not just its identifier.
  const QJsonObject plan = add(false, QStringLiteral("text"),
                               {{QStringLiteral("body"), QStringLiteral("Morning! The Prizren load is confirmed for "
                                                                        "Thursday, 18 pallets of tiles.")}});
  QJsonObject reply{{QStringLiteral("body"), QStringLiteral("Great, we send the Mega trailer.")},
                    {QStringLiteral("reply_to"), plan},
                    {QStringLiteral("reactions"), reactions({"👍", "👍", "❤️"})}};
  add(true, QStringLiteral("text"), reply);
  add(false, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("Border wait at Merdare is about 2 hours today.")},
       {QStringLiteral("forwarded_at"), last.addSecs(-3 * 3600).toString(Qt::ISODate)}});
  // A deleted message that keeps its quote and reactions, with a body that is present but null. It
  // was sent 64 minutes before last and deleted 50 minutes before.
  add(true, QStringLiteral("text"),
      {{QStringLiteral("body"), QJsonValue()},
       {QStringLiteral("is_deleted_for_everyone"), true},
       {QStringLiteral("deleted_for_everyone_at"), last.addSecs(-3000).toString(Qt::ISODate)},
       {QStringLiteral("reply_to"), plan},
       {QStringLiteral("reactions"), reactions({"😮", "🙏"})}});
  // Sent 60 minutes before last and edited 40 minutes before, so the edit comes after the message.
  add(false, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("Loading starts at 07:30, not 07:00.")},
       {QStringLiteral("edited_at"), last.addSecs(-2400).toString(Qt::ISODate)}});
  add(true, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("Follow the truck here: https://track.vemtor.app/VT-2026-0533")},
       {QStringLiteral("link_preview"),
        QJsonObject{{QStringLiteral("url"), QStringLiteral("https://track.vemtor.app/VT-2026-0533")},
                    {QStringLiteral("title"), QStringLiteral("Live tracking · VT-2026-0533")},
                    {QStringLiteral("description"), QStringLiteral("Prizren → Graz, Mega trailer, ETA Friday 14:00")},
                    {QStringLiteral("site_name"), QStringLiteral("Vemtor Track")},
                    {QStringLiteral("image_url"), bubbleMediaPath(QStringLiteral("tracking-banner.png"))}}}});
  // A sparse preview: the title is empty, description and site name are absent, and the picture is
  // not in kServed, so asking for it gives a 404.
  add(false, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("Customs papers: https://customs.example.org/forms/t1")},
       {QStringLiteral("link_preview"),
        QJsonObject{{QStringLiteral("url"), QStringLiteral("https://customs.example.org/forms/t1")},
                    {QStringLiteral("title"), QString()},
                    {QStringLiteral("image_url"), bubbleMediaPath(QStringLiteral("missing-preview.png"))}}}});
  add(false, QStringLiteral("location"),
      {{QStringLiteral("location"),
        QJsonObject{{QStringLiteral("latitude"), 42.2139},
                    {QStringLiteral("longitude"), 20.7397},
                    {QStringLiteral("label"), QStringLiteral("Warehouse gate 3")},
                    {QStringLiteral("address"), QStringLiteral("Rruga e Shkronjave 12, 20000 Prizren, Kosovo")},
                    {QStringLiteral("map_preview_url"), bubbleMediaPath(QStringLiteral("map-prishtine.png"))}}}});
  // Unlike the location before it, this one has no map picture and an empty label, which leaves
  // the coordinates and the address.
  add(true, QStringLiteral("location"),
      {{QStringLiteral("location"), QJsonObject{{QStringLiteral("latitude"), 47.0707},
                                                {QStringLiteral("longitude"), 15.4395},
                                                {QStringLiteral("label"), QString()},
                                                {QStringLiteral("address"), QStringLiteral("Graz, Austria")}}}});
  // Neither the name nor the type tells that this is a video; the message type and
  // video_stream_url do.
  QJsonObject video = file(QStringLiteral("walkaround_clip"), QStringLiteral("application/octet-stream"),
                           servedBytes(QStringLiteral("walkaround_clip")).size());
  video.insert(QStringLiteral("attachment_name"), QStringLiteral("walkaround_clip"));
  video.insert(QStringLiteral("video_stream_url"), bubbleMediaPath(QStringLiteral("walkaround_clip")));
  add(false, QStringLiteral("video"), video);
  // The type is generic here, so the upper-case extension is the only hint at a PDF.
  QJsonObject pdf = file(QStringLiteral("report.PDF"), QStringLiteral("application/octet-stream"),
                         servedBytes(QStringLiteral("report.PDF")).size());
  pdf.insert(QStringLiteral("attachment_name"), QStringLiteral("report.PDF"));
  add(true, QStringLiteral("file"), pdf);
  QJsonObject voice = file(QStringLiteral("voice-note.wav"), QStringLiteral("audio/wav"),
                           servedBytes(QStringLiteral("voice-note.wav")).size());
  voice.insert(QStringLiteral("attachment_name"), QStringLiteral("voice-note.wav"));
  // Has to match the 12 seconds that quietWave() produces.
  voice.insert(QStringLiteral("voice_duration_seconds"), 12);
  add(false, QStringLiteral("voice"), voice);
  // Goes out without attachment_name and attachment_mime, so the address is the only place that
  // holds a name.
  add(false, QStringLiteral("document"), file(QStringLiteral("unnamed-document"), QString(), 1536));
  QJsonObject photo = file(QStringLiteral("gate-photo.jpg"), QStringLiteral("image/jpeg"),
                           servedBytes(QStringLiteral("gate-photo.jpg")).size());
  photo.insert(QStringLiteral("attachment_name"), QStringLiteral("gate-photo.jpg"));
  add(false, QStringLiteral("image"), photo);
  // The first photo message already has its own copy of these fields, so the caption appears in
  // the second one alone.
  photo.insert(QStringLiteral("body"), QStringLiteral("The gate, for the driver."));
  add(false, QStringLiteral("image"), photo);
  // A notice whose body is null, so it brings no text of its own.
  add(false, QStringLiteral("system_notice"), {{QStringLiteral("body"), QJsonValue()}});
  // This message and the next two replace the default "read" to show sent, delivered and read in
  // turn. The times fit: the second is sent 8 minutes before last and delivered 5 before, the
  // third sent 4 minutes before and read 1 before.
  add(true, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("Driver is Arianit, +383 44 555 010.")},
       {QStringLiteral("status"), QStringLiteral("sent")}});
  add(true, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("He will call you from the border.")},
       {QStringLiteral("status"), QStringLiteral("delivered")},
       {QStringLiteral("delivered_at"), last.addSecs(-300).toString(Qt::ISODate)}});
  add(true, QStringLiteral("text"),
      {{QStringLiteral("body"), QStringLiteral("Unloading in Graz is booked for Friday 14:00.")},
       {QStringLiteral("status"), QStringLiteral("read")},
       {QStringLiteral("read_at"), last.addSecs(-60).toString(Qt::ISODate)}});
  add(false, QStringLiteral("text"), {{QStringLiteral("body"), QStringLiteral("Perfect, thank you!")}});
  return c;
}

void installSampleBubbles(StandinServer &server) {
  server.route("GET", QStringLiteral("/api/bubble-media/{name}"), [](const StandinRequest &request) {
    if (!sample::authorized(request))
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
    const QString name = request.params.value(QStringLiteral("name"));
    // The table decides what is served, and other names fall through to the 404. Going through
    // rangedBytes() lets the clip and the voice note be fetched in parts.
    for (const BubbleFile &file : kServed)
      if (name == QLatin1String(file.name)) return sample::rangedBytes(request, servedBytes(name), file.type);
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("File not found.")}}, 404);
  });
}
