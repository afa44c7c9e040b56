/*
 * Turns a push's loose key-value map into a typed chat payload, or into nothing when the map is
 * not a usable chat message. Each value is looked up under several alternative keys through
 * `field`, which trims it, and gaps are filled with defaults through `orDefault`. Kind and
 * identifiers are checked first; what follows them is optional and cannot make the parse fail.
 * Image addresses are kept only when they are https, and `hasSenderAvatar` and `hasMediaPreview`
 * repeat that test because the fields are public and can be set without the parser.
 */
#include "core/notifications/chat_notification_payload.h"

#include <QUrl>
#include <initializer_list>

namespace {

bool isHttps(const QString &text) {
  const QUrl url(text);
  return url.isValid() && url.scheme().toLower() == QLatin1String("https");
}

// The first of `keys` whose value, as trimmed text, is not empty.
QString field(const QVariantMap &data, std::initializer_list<const char *> keys) {
  // Key order is priority, and a blank value counts as missing: with `sender_name` "  " and
  // `title` "Ann", the result is "Ann".
  for (const char *key : keys) {
    const QString text = data.value(QLatin1String(key)).toString().trimmed();
    if (!text.isEmpty()) return text;
  }
  return {};
}

QString orDefault(const QString &text, const QString &fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

bool ChatNotificationPayload::hasSenderAvatar() const { return isHttps(senderAvatarUrl); }
bool ChatNotificationPayload::hasMediaPreview() const { return isHttps(mediaPreviewUrl); }

namespace NotificationPayloadParser {

QString fallbackMessage(const QString &type) {
  const QString kind = type.toLower();
  if (kind == QLatin1String("image") || kind == QLatin1String("photo")) return QStringLiteral("Photo");
  if (kind == QLatin1String("video")) return QStringLiteral("Video");
  if (kind == QLatin1String("voice") || kind == QLatin1String("audio")) return QStringLiteral("Voice message");
  if (kind == QLatin1String("document") || kind == QLatin1String("pdf") || kind == QLatin1String("file"))
    return QStringLiteral("Document");
  if (kind == QLatin1String("location")) return QStringLiteral("Location");
  return QStringLiteral("New message");
}

std::optional<ChatNotificationPayload> parseChat(const QVariantMap &data) {
  // A non-empty `type` hides `notification_kind`, which is read only when `type` is missing or
  // blank.
  if (field(data, {"type", "notification_kind"}) != QLatin1String("chat_message")) return std::nullopt;
  ChatNotificationPayload payload;
  payload.messageId = field(data, {"message_id"});
  payload.conversationId = field(data, {"conversation_id", "chat_room_id"});
  const QString senderId = field(data, {"sender_id", "sender_user_id"});
  if (payload.messageId.isEmpty() || payload.conversationId.isEmpty() || senderId.isEmpty()) return std::nullopt;
  payload.senderName = orDefault(field(data, {"sender_name", "title"}), QStringLiteral("New message"));
  const QString type = orDefault(field(data, {"message_type", "attachment_kind"}).toLower(), QStringLiteral("text"));
  // The kind matters only when no text came: `message_type` "Voice" is lowercased and gives "Voice
  // message", while a missing kind becomes "text" and gives "New message".
  payload.messageText = orDefault(field(data, {"message_text", "body", "preview"}), fallbackMessage(type));
  const QString avatar = field(data, {"sender_avatar_url"});
  payload.senderAvatarUrl = isHttps(avatar) ? avatar : QString();
  const QString media = field(data, {"media_thumbnail_url", "notification_image_url", "attachment_preview_url"});
  payload.mediaPreviewUrl = isHttps(media) ? media : QString();
  // Conversation "42" without a link of its own gets "/chats/42".
  payload.deepLink = orDefault(field(data, {"deep_link"}), QStringLiteral("/chats/") + payload.conversationId);
  const QVariant reply = data.value(QStringLiteral("reply_allowed"));
  // Replying is allowed unless the push refuses it, so an absent or null value permits it.
  if (!reply.isValid() || reply.isNull()) {
    payload.replyAllowed = true;
  } else if (reply.typeId() == QMetaType::Bool) {
    payload.replyAllowed = reply.toBool();
  } else {
    const QString text = reply.toString().trimmed().toLower();
    // Other types are compared as text: the number 0 and " Off " both refuse, while an empty or
    // unknown word allows.
    payload.replyAllowed = !(text == QLatin1String("0") || text == QLatin1String("false") ||
                             text == QLatin1String("no") || text == QLatin1String("off"));
  }
  return payload;
}

}  // namespace NotificationPayloadParser
