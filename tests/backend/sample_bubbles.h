// The conversation of the stand-in that shows every kind of message bubble: replies, a
// forwarded and an edited message, one deleted for everyone with its reactions, link previews
// with a served and a failing picture, locations with and without a map picture, a video and
// a PDF sent as "application/octet-stream", a voice note, a file without a name, reactions and
// every delivery mark of an own message. Its files are served only to the sample token.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>

class StandinServer;

namespace sample {

inline constexpr qint64 kBubbleRoomId = 49;

struct BubbleConversation {
  QJsonObject partner;
  QJsonObject context;
  QList<QJsonObject> messages;  // by identifier ascending
};

// The conversation's messages, the newest at `last`; `me` is the sample user as a sender.
BubbleConversation bubbleConversation(const QJsonObject &me, const QDateTime &last);

// "/api/bubble-media/<name>".
QString bubbleMediaPath(const QString &name);

}  // namespace sample

// Serves the conversation's files and pictures.
void installSampleBubbles(StandinServer &server);
