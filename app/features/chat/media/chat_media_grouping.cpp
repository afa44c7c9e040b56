/*
 * Cuts a thread into display groups in one walk, extending a run while the next message is a plain
 * photo of the same sender and close in time to the one before it. isImageOnlyChatMessage decides
 * what may join, withinSendWindow compares two neighbours, and imageOnlyGroupSizes turns both into
 * run lengths. groupImageOnlyChatMessages slices the list by those lengths, so they must add up to
 * the message count.
 */
#include "features/chat/media/chat_media_grouping.h"

namespace {

const QStringList kImageExtensions = {QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".webp"), QStringLiteral(".gif"),  QStringLiteral(".bmp"),
                                      QStringLiteral(".heic")};

// The media type decides first and the name's ending is the fallback, so "photo.HEIC" sent as
// application/octet-stream still counts.
bool looksLikeImage(const ChatMessage &message) {
  const QString type = message.attachmentMime.value_or(QString()).trimmed().toLower();
  if (type.startsWith(QLatin1String("image/"))) return true;
  const QString name = message.attachmentName.value_or(QString()).trimmed().toLower();
  for (const QString &extension : kImageExtensions)
    if (name.endsWith(extension)) return true;
  return false;
}

}  // namespace

bool isImageOnlyChatMessage(const ChatMessage &message) {
  if (!message.hasAttachment()) return false;
  if (message.status == QLatin1String("pending") || message.status == QLatin1String("failed")) return false;
  if (message.isDeletedForEveryone) return false;
  if (message.replyTo) return false;
  if (message.wasForwarded()) return false;
  if (!looksLikeImage(message)) return false;
  // A body of blanks counts as no caption; the comparison with the file name ignores outer blanks
  // but not case.
  const QString body = message.body.value_or(QString()).trimmed();
  return body.isEmpty() || body == message.attachmentName.value_or(QString()).trimmed();
}

namespace chat_media_grouping {

std::optional<QDateTime> messageTime(const ChatMessage &message) {
  QString text = message.createdAt.value_or(QString());
  if (text.isEmpty()) return std::nullopt;
  // The first blank, between date and time, becomes the "T" of the ISO form.
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  if (blank >= 0) text[blank] = QLatin1Char('T');
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!instant.isValid()) return std::nullopt;
  return instant;
}

bool withinSendWindow(const ChatMessage &a, const ChatMessage &b, const QTimeZone &zone) {
  const std::optional<QDateTime> first = messageTime(a);
  const std::optional<QDateTime> second = messageTime(b);
  if (!first || !second) return true;
  const QDateTime localA = first->toTimeZone(zone);
  const QDateTime localB = second->toTimeZone(zone);
  // 23:59:50 and 00:00:10 are only 20 seconds apart, yet the change of day parts them.
  if (localA.date() != localB.date()) return false;
  return qAbs(localA.secsTo(localB)) <= kSendWindowSeconds;
}

}  // namespace chat_media_grouping

QList<int> imageOnlyGroupSizes(qsizetype count, const std::function<const ChatMessage &(qsizetype)> &at,
                               const QTimeZone &zone) {
  return imageOnlyGroupSizes(
      count, [&](qsizetype k) { return isImageOnlyChatMessage(at(k)); }, [&](qsizetype k) { return at(k).sender.id; },
      at, zone);
}

QList<int> imageOnlyGroupSizes(qsizetype count, const std::function<bool(qsizetype)> &imageOnly,
                               const std::function<qint64(qsizetype)> &sender,
                               const std::function<const ChatMessage &(qsizetype)> &at, const QTimeZone &zone) {
  QList<int> sizes;
  qsizetype i = 0;
  while (i < count) {
    // Taking the first message unconditionally gives each group at least one member and keeps the
    // loop moving; a message that is no photo ends as a group of 1.
    const qsizetype start = i++;
    if (imageOnly(start)) {
      // Each member is compared with its newer neighbour, so a run may last longer than the
      // window as a whole.
      const qint64 from = sender(start);
      while (i < count) {
        // Photos of one sender at 10:05, 10:04 and 10:02 make a group of 3: the steps are 60 and
        // 120 seconds, though the ends lie 180 apart. Times are compared last, so only for photos
        // of the same sender.
        if (!imageOnly(i) || sender(i) != from || !chat_media_grouping::withinSendWindow(at(i), at(i - 1), zone)) break;
        ++i;
      }
    }
    sizes.append(int(i - start));
  }
  return sizes;
}

QList<ChatMessageDisplayGroup> groupImageOnlyChatMessages(const QList<ChatMessage> &messages, const QTimeZone &zone) {
  QList<ChatMessageDisplayGroup> groups;
  qsizetype i = 0;
  for (const int size : imageOnlyGroupSizes(
           messages.size(), [&](qsizetype k) -> const ChatMessage & { return messages[k]; }, zone)) {
    groups.append(ChatMessageDisplayGroup{messages.mid(i, size)});
    i += size;
  }
  return groups;
}
