/*
 * Turns a message's creation time into the short label that goes with a photo.
 */
#include "features/chat/media/photo_album_time.h"

#include "features/chat/media/chat_media_grouping.h"

#include <QDateTime>

namespace photo_album {

QString shortTime(const std::optional<QString> &createdAt) {
  // messageTime() takes a whole message, so an otherwise default one carries the text.
  ChatMessage probe;
  probe.createdAt = createdAt;
  const std::optional<QDateTime> instant = chat_media_grouping::messageTime(probe);
  if (!instant) return {};
  const QDateTime local = instant->toLocalTime();
  if (local.date() == QDate::currentDate()) return local.toString(QStringLiteral("HH:mm"));
  // No padding and no year: 5 March gives "3/5".
  return QStringLiteral("%1/%2").arg(local.date().month()).arg(local.date().day());
}

}  // namespace photo_album
