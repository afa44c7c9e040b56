/*
 * Turns messages of the long sample conversation into attachment messages and serves the files
 * they point to. One table of files drives both halves: addSampleAttachments() deals its entries
 * out in order over fixed runs of messages, and the GET route looks a requested name up in the
 * same table. attachmentPath() builds the addresses that the route answers. rangedBytes() keeps no
 * state and serves other sample media too.
 */
#include "backend/sample_attachments.h"

#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {

struct SampleFile {
  const char *name;
  const char *type;
  const char *messageType;
};

// In the order they appear in the thread.
const SampleFile kFiles[] = {
    {"loading_dock.png", "image/png", "image"},  {"pallets.jpg", "image/jpeg", "image"},
    {"trailer.webp", "image/webp", "image"},     {"sunset_truck.heic", "", "image"},
    {"curtainsider.jpg", "image/jpeg", "image"}, {"rate_confirmation.pdf", "application/pdf", "file"},
    {"route_map.png", "image/png", "image"},     {"pallets.jpg", "image/jpeg", "image"},
    {"loading_clip.mp4", "video/mp4", "video"},  {"route_map.png", "image/png", "image"},
    {"damaged_scan.jpg", "image/jpeg", "image"},
};
// The file whose address always fails.
const QString kFailing = QStringLiteral("damaged_scan.jpg");

}  // namespace

// Reads from Qt's resource tree, so an unknown name gives empty bytes rather than an error.
QByteArray sample::mediaFile(const QString &name) {
  QFile file(QStringLiteral(":/standin/media/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StandinResponse sample::rangedBytes(const StandinRequest &request, const QByteArray &bytes, const QByteArray &type) {
  const qint64 total = bytes.size();
  const QByteArray range = request.header("range");
  StandinResponse response = StandinResponse::raw(200, bytes, type);
  response.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
  if (range.isEmpty()) return response;
  static const QRegularExpression form(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
  const QRegularExpressionMatch m = form.match(QString::fromLatin1(range).trimmed());
  // first stays -1 for a header that does not match the form, such as a list of ranges, and for
  // "bytes=-"; the check below then answers 416.
  qint64 first = -1, last = total - 1;
  if (m.hasMatch() && !m.captured(1).isEmpty()) {
    first = m.captured(1).toLongLong();
    // An end past the file is cut to its last byte: of 1000 bytes, "bytes=900-2000" gives 900 to
    // 999.
    if (!m.captured(2).isEmpty()) last = qMin(total - 1, m.captured(2).toLongLong());
  } else if (m.hasMatch() && !m.captured(2).isEmpty()) {
    // A suffix counts from the end: of 1000 bytes, "bytes=-200" starts at 800, and a suffix longer
    // than the file starts at 0.
    first = qMax<qint64>(0, total - m.captured(2).toLongLong());
  }
  // An empty file cannot meet any range, since first is never below a total of 0.
  if (first < 0 || first >= total || last < first) {
    StandinResponse refused = StandinResponse::raw(416, QByteArray(), type);
    refused.headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(total)));
    return refused;
  }
  response.status = 206;
  // Both ends are inclusive, hence the + 1: 900 to 999 is 100 bytes.
  response.body = bytes.mid(first, last - first + 1);
  response.headers.append(qMakePair(
      QByteArray("Content-Range"),
      "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(total)));
  return response;
}

namespace {

// Works on its own copy of the message, so the identifier, the room and the fields not touched
// here carry over.
QJsonObject attachment(QJsonObject message, const SampleFile &file, const QJsonObject &sender, const QDateTime &at) {
  const qint64 room = message.value(QStringLiteral("chat_room_id")).toInteger();
  const QString name = QString::fromLatin1(file.name);
  message.insert(QStringLiteral("sender"), sender);
  message.insert(QStringLiteral("message_type"), QString::fromLatin1(file.messageType));
  message.insert(QStringLiteral("created_at"), at.toString(Qt::ISODate));
  message.insert(QStringLiteral("attachment_name"), name);
  if (*file.type)
    message.insert(QStringLiteral("attachment_mime"), QString::fromLatin1(file.type));
  else
    message.remove(QStringLiteral("attachment_mime"));  // as phones send HEIC: by name only
  message.insert(QStringLiteral("attachment_url"), sample::attachmentPath(room, name));
  // The failing file gets a fixed size, as its address never sends bytes; the others state the
  // length the route will send.
  const qsizetype size = name == kFailing ? 48213 : sample::mediaFile(name).size();
  message.insert(QStringLiteral("attachment_size"), size);
  if (QLatin1String(file.messageType) == QLatin1String("video"))
    message.insert(QStringLiteral("video_stream_url"), sample::attachmentPath(room, name));
  // Without this the message's old text would stay as a caption.
  message.remove(QStringLiteral("body"));
  return message;
}

}  // namespace

// Must keep the shape of the route pattern below, or the addresses in the messages lead nowhere.
QString sample::attachmentPath(qint64 roomId, const QString &fileName) {
  return QStringLiteral("/api/chat-media/%1/%2").arg(roomId).arg(fileName);
}

void addSampleAttachments(QList<QJsonObject> &messages) {
  // With fewer than 17 messages the first run would index below zero.
  if (messages.size() < 20) return;
  QJsonObject me, partner;
  for (const QJsonObject &m : messages) {
    // Identifier 1 is taken as the account itself, any other as the partner; the last sender seen
    // of each kind wins.
    const QJsonObject sender = m.value(QStringLiteral("sender")).toObject();
    (sender.value(QStringLiteral("id")).toInteger() == 1 ? me : partner) = sender;
  }
  const auto timeOf = [&](qsizetype i) {
    return QDateTime::fromString(messages[i].value(QStringLiteral("created_at")).toString(), Qt::ISODate);
  };
  // Runs: (first index from the end, count, mine); photos of a run are 40 s apart.
  struct Run {
    qsizetype fromEnd;
    int count;
    bool mine;
  };
  // The counts add up to 11, the number of entries in kFiles, because next walks that table across
  // all runs; change the two together. With 20 messages the first run covers indexes 3 to 7, and
  // the untouched messages between runs keep them apart.
  const Run runs[] = {{17, 5, false}, {11, 1, false}, {9, 2, true}, {6, 1, false}, {4, 2, false}};
  int next = 0;
  for (const Run &run : runs) {
    const qsizetype first = messages.size() - run.fromEnd;
    const QDateTime start = timeOf(first);
    for (int j = 0; j < run.count; ++j) {
      QJsonObject m = attachment(messages[first + j], kFiles[next++], run.mine ? me : partner, start.addSecs(40 * j));
      m.insert(QStringLiteral("status"), run.mine ? QStringLiteral("read") : QStringLiteral("delivered"));
      messages[first + j] = m;
    }
  }
  // A caption that only repeats the file name still counts as a plain photo.
  const qsizetype heic = messages.size() - 17 + 3;
  messages[heic].insert(QStringLiteral("body"), messages[heic].value(QStringLiteral("attachment_name")));
}

void installSampleAttachments(StandinServer &server) {
  server.route("GET", QStringLiteral("/api/chat-media/{room}/{name}"), [](const StandinRequest &request) {
    if (!sample::authorized(request))
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
    const QString name = request.params.value(QStringLiteral("name"));
    // Checked before the table, which lists this file too and would otherwise answer for it.
    if (name == kFailing)
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Storage unavailable.")}},
                                   503);
    // A name outside the table gets the 404 without a file being read; one listed twice is served
    // by its first entry.
    for (const SampleFile &file : kFiles) {
      if (name != QLatin1String(file.name)) continue;
      const QByteArray type = *file.type ? QByteArray(file.type) : QByteArray("image/heic");
      return sample::rangedBytes(request, sample::mediaFile(name), type);
    }
    return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("File not found.")}}, 404);
  });
}
