// The long part of the sample account's chat list: about sixty further conversations with
// partners all over the region, so that the list scrolls, searches and filters like a busy
// account's. They come after the conversations the other samples start with (older messages,
// higher identifiers). Also the switch that makes the room actions fail, so that the client's
// rollbacks can be watched.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class StandinServer;

struct SampleChatListEntry {
  qint64 id = 0;
  QString contextType;  // "load" or "vehicle"
  QJsonObject partner;
  QJsonObject context;
  QStringList lines;  // oldest first; the parties take turns, the partner writes the last one
  QDateTime last;     // the time of the newest line
  qint64 unread = 0;
  bool pinned = false;
  bool markedUnread = false;
  bool muted = false;
  bool archived = false;
  bool fromAdvertisement = false;  // opened by an advertisement's context message
  QString draft;
};

// The conversations, the newest `base` minus a few days.
QList<SampleChatListEntry> sampleChatList(const QDateTime &base);
// A partner of one of those conversations, or an empty object.
QJsonObject sampleChatListPartner(qint64 userId);

// While on, every room action of the sample chats (archive, pin, mute, mark unread, clear,
// delete, block, report) answers 500 and changes nothing.
void setSampleRoomActionsFailing(StandinServer &server, bool failing);
bool sampleRoomActionsFailing(const StandinServer &server);
// The 500 answer those actions give.
struct StandinResponse;
StandinResponse sampleRoomActionFailure();
