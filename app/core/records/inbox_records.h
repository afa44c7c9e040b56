// The notification inbox's entry: one notification as the server keeps it for the user
// (new messages, verification, expiry, support, advertising, security and other events).
#pragma once

#include "core/net/json.h"

#include <QString>
#include <optional>

struct AppNotification {
  QString id;
  QString category = QStringLiteral("general");
  QString title;
  QString body;
  // Free data of the event; for message notifications "sender_id", "chat_room_id" and the like.
  JsonObject data;
  std::optional<QString> deepLink;
  // None while the notification is unread.
  std::optional<QString> readAt;
  QString createdAt;

  // Every member is read in its text form, so numbers become text.
  static AppNotification fromJson(const JsonObject &json);
  AppNotification copyWith(std::optional<QString> nextReadAt) const;
  bool isUnread() const { return !readAt.has_value(); }
  std::optional<QString> senderAvatarUrl() const;
  bool operator==(const AppNotification &) const = default;
};
