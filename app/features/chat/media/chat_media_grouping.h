// Which messages of a thread are shown together as one photo album: consecutive plain photos
// of one sender, each sent within two minutes of its neighbour on the same local day.
#pragma once

#include "core/records/chat_records.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <functional>
#include <optional>

// One unit of the thread: a single message, or an album of two or more (newest first).
struct ChatMessageDisplayGroup {
  QList<ChatMessage> messages;

  bool isAlbum() const { return messages.size() > 1; }
};

// A sent photo without text of its own: no caption (one that only repeats the file name does
// not count), no reply, not forwarded, not deleted, not pending or failed.
bool isImageOnlyChatMessage(const ChatMessage &message);

namespace chat_media_grouping {

// The gap between neighbours that still belongs to one album.
inline constexpr qint64 kSendWindowSeconds = 120;

// The message's creation instant; none when it is missing or does not parse.
std::optional<QDateTime> messageTime(const ChatMessage &message);

// Whether two neighbouring photos may share an album: either has no time, or both fall on the
// same local day (in `zone`) at most two minutes apart.
bool withinSendWindow(const ChatMessage &a, const ChatMessage &b, const QTimeZone &zone = QTimeZone::systemTimeZone());

}  // namespace chat_media_grouping

// The same grouping over messages reached by index (0 = the newest), as the sizes of the groups
// from the newest: for views that keep their own list and must not copy its messages.
QList<int> imageOnlyGroupSizes(qsizetype count, const std::function<const ChatMessage &(qsizetype)> &at,
                               const QTimeZone &zone = QTimeZone::systemTimeZone());
// The same with whether each message is an image-only one and its sender known beforehand: the
// messages themselves are read only to compare the times of neighbouring photos.
QList<int> imageOnlyGroupSizes(qsizetype count, const std::function<bool(qsizetype)> &imageOnly,
                               const std::function<qint64(qsizetype)> &sender,
                               const std::function<const ChatMessage &(qsizetype)> &at,
                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// Groups a thread (newest first) in one pass; groups and their members stay newest first.
QList<ChatMessageDisplayGroup> groupImageOnlyChatMessages(const QList<ChatMessage> &messages,
                                                          const QTimeZone &zone = QTimeZone::systemTimeZone());
