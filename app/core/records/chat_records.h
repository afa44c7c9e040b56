// The chat records: conversations with their loaded messages and paging state, messages
// (including the pending and failed states that exist only on this client) and the small
// records inside them. Immutable values; state changes build new ones with copyWith.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"
#include "core/records/exchange_records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A conversation's draft kept by the server (its body only).
struct ChatDraft {
  std::optional<QString> body;

  static ChatDraft fromJson(const JsonObject &json);
  bool operator==(const ChatDraft &) const = default;
};

// The post a conversation was last about (its summary only).
struct ChatReference {
  QString summary;

  static ChatReference fromJson(const JsonObject &json);
  bool operator==(const ChatReference &) const = default;
};

// A shared location.
struct ChatLocation {
  double latitude = 0;
  double longitude = 0;
  QString label;
  QString address;
  std::optional<QString> mapPreviewUrl;

  static ChatLocation fromJson(const JsonObject &json);
  bool operator==(const ChatLocation &) const = default;
};

// A link preview.
struct ChatLinkPreview {
  QString url;
  QString title;
  QString description;
  QString siteName;
  std::optional<QString> imageUrl;

  static ChatLinkPreview fromJson(const JsonObject &json);
  bool operator==(const ChatLinkPreview &) const = default;
};

// One reaction, shown by its emoji only.
struct MessageReaction {
  QString reaction;

  static MessageReaction fromJson(const JsonObject &json);
  bool operator==(const MessageReaction &) const = default;
};

// One chat message. Status is "sent", "delivered" or "read" from the server and receipts;
// "pending" and "failed" exist only on this client, whose optimistic messages have negative ids.
struct ChatMessage {
  // The values copyWith may replace; an empty optional keeps the old value.
  struct Changes {
    std::optional<QString> status = {};
    std::optional<QString> readAt = {};
    std::optional<QString> deliveredAt = {};
    std::optional<double> uploadProgress = {};
  };

  qint64 id = 0;
  qint64 chatRoomId = 0;
  UserProfile sender;
  QString messageType = QStringLiteral("text");
  QList<MessageReaction> reactions;
  // The quoted message; shared, as records never change.
  std::shared_ptr<const ChatMessage> replyTo;
  std::optional<QString> body;
  std::optional<ChatLinkPreview> linkPreview;
  std::optional<ChatLocation> location;
  std::optional<QString> attachmentName;
  std::optional<QString> attachmentMime;
  std::optional<QString> attachmentUrl;
  std::optional<QString> videoStreamUrl;
  std::optional<qint64> attachmentSize;
  std::optional<QByteArray> localBytes;  // a file being sent from this client
  std::optional<double> uploadProgress;  // 0 to 1 while uploading
  std::optional<qint64> voiceDurationSeconds;
  bool isDeletedForEveryone = false;
  std::optional<QString> deletedForEveryoneAt;
  std::optional<QString> editedAt;
  std::optional<QString> forwardedAt;
  std::optional<QString> canEditUntil;
  QString status = QStringLiteral("sent");
  std::optional<QString> deliveredAt;
  std::optional<QString> readAt;
  std::optional<QString> createdAt;

  static ChatMessage fromJson(const JsonObject &json);
  ChatMessage copyWith(const Changes &changes) const;
  bool hasAttachment() const;
  bool wasEdited() const { return editedAt.has_value() && !editedAt->isEmpty(); }
  bool wasForwarded() const { return forwardedAt.has_value() && !forwardedAt->isEmpty(); }
};

// A conversation with its loaded messages and paging state.
struct ChatRoom {
  // The values copyWith may replace; an empty optional keeps the old value. The cursor and the
  // draft tell "not given" (outer empty) from "clear it" (inner empty).
  struct Changes {
    std::optional<QList<ChatMessage>> messages = {};
    std::optional<qint64> unreadCount = {};
    std::optional<bool> isMarkedUnread = {};
    std::optional<bool> isPinned = {};
    std::optional<QString> lastMessageAt = {};
    std::optional<bool> messagesLoaded = {};
    std::optional<bool> hasOlderMessages = {};
    std::optional<std::optional<qint64>> olderMessagesCursor = {};
    std::optional<std::optional<ChatDraft>> draft = {};
  };

  qint64 id = 0;
  QString contextType = QStringLiteral("load");
  UserProfile startedBy;
  QList<UserProfile> participants;
  QList<ChatMessage> messages;
  qint64 unreadCount = 0;
  bool isMarkedUnread = false;
  bool isMuted = false;
  std::optional<QString> mutedUntil;
  bool mutedForever = false;
  bool isPinned = false;
  // False only for a preview whose messages are not all loaded.
  bool messagesLoaded = true;
  bool hasOlderMessages = false;
  std::optional<qint64> olderMessagesCursor;
  std::optional<QString> pinnedAt;
  bool isArchived = false;
  std::optional<QString> archivedAt;
  std::optional<FreightLoad> load;
  std::optional<VehiclePost> vehicle;
  std::optional<ChatReference> latestReference;
  std::optional<QString> lastMessageAt;
  std::optional<ChatDraft> draft;

  static ChatRoom fromJson(const JsonObject &json);
  ChatRoom copyWith(const Changes &changes) const;
};
