/*
 * Builds the text keys that name chat media in the cache. Loading and eviction must arrive at the
 * same text, since the cache finds entries by key alone. Attachment addresses lose their query and
 * fragment first, while preview addresses go in as given.
 */
#include "core/media/media_cache_keys.h"

#include "core/records/chat_records.h"

#include <QUrl>

namespace {

QString withoutQueryAndFragment(const QString &address) {
  QUrl url(address, QUrl::TolerantMode);
  if (!address.isEmpty() && !url.isValid()) return address;  // an empty reference is valid, QUrl says otherwise
  url.setQuery(QString());
  url.setFragment(QString());
  // Written with an empty query and fragment, so every address ends in "?#".
  return url.toString(QUrl::FullyEncoded) + QStringLiteral("?#");
}

QString trimmedOrEmpty(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

}  // namespace

QString chatAttachmentCacheKey(const ChatMessage &message) {
  // Absent fields still hold their place: message 42 of room 7 with no name, size or address gives
  // "7:42::0:?#".
  return QStringList{QString::number(message.chatRoomId), QString::number(message.id),
                     message.attachmentName.value_or(QString()), QString::number(message.attachmentSize.value_or(0)),
                     withoutQueryAndFragment(message.attachmentUrl.value_or(QString()))}
      .join(u':');
}

QString chatPreviewCacheKey(const QString &kind, qint64 messageId, const QString &url) {
  return QStringLiteral("chat-preview:%1:%2:%3").arg(kind, QString::number(messageId), url);
}

QStringList chatMessageCacheKeys(const ChatMessage &message) {
  QStringList keys;
  if (message.hasAttachment() || message.localBytes) keys << chatAttachmentCacheKey(message);
  if (message.linkPreview) {
    const QString image = trimmedOrEmpty(message.linkPreview->imageUrl);
    if (!image.isEmpty()) keys << chatPreviewCacheKey(QStringLiteral("link"), message.id, image);
  }
  if (message.location) {
    const QString map = trimmedOrEmpty(message.location->mapPreviewUrl);
    if (!map.isEmpty()) keys << chatPreviewCacheKey(QStringLiteral("map"), message.id, map);
  }
  return keys;
}
