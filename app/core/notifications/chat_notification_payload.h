// A chat push read from the push's data map, and the reader that tells chat pushes apart.
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

struct ChatNotificationPayload {
  QString messageId;
  QString conversationId;
  QString senderName;
  QString senderAvatarUrl;  // empty unless https
  QString messageText;
  QString mediaPreviewUrl;  // empty unless https
  QString deepLink;
  bool replyAllowed = true;

  bool hasSenderAvatar() const;
  bool hasMediaPreview() const;
};

namespace NotificationPayloadParser {

// None unless the map is a chat push with message, conversation and sender identifiers.
std::optional<ChatNotificationPayload> parseChat(const QVariantMap &data);
// The text shown for a message of `type` that has none of its own.
QString fallbackMessage(const QString &type);

}  // namespace NotificationPayloadParser
