/*
 * Builds the chat records from server JSON and makes the changed copies that stand in for
 * mutation. Each fromJson wraps its object in a Reader and calls the matching readRecord
 * specialisation; the room's hands its messages, draft and latest reference to theirs, and the
 * message's does the same for its quote, reactions, preview and location. The smaller records come
 * first because a specialisation must be declared before its first use. Messages end up in a
 * ChatMessageList as shared constant records, so copying a room duplicates none of them.
 */
#include "core/records/chat_records.h"

#include "core/records/record_readers.h"

using json_read::Reader;
using L1 = QLatin1StringView;

template <>
ChatDraft json_read::readRecord<ChatDraft>(const Reader &r) {
  return ChatDraft{.body = r.textOrNone(L1("body"))};
}

template <>
ChatReference json_read::readRecord<ChatReference>(const Reader &r) {
  r.integer(L1("id"));  // checked, not kept
  return ChatReference{.summary = r.text(L1("summary"))};
}

template <>
ChatLocation json_read::readRecord<ChatLocation>(const Reader &r) {
  return ChatLocation{
      .latitude = r.decimal(L1("latitude")),
      .longitude = r.decimal(L1("longitude")),
      .label = r.text(L1("label")),
      .address = r.text(L1("address")),
      .mapPreviewUrl = r.textOrNone(L1("map_preview_url")),
  };
}

template <>
ChatLinkPreview json_read::readRecord<ChatLinkPreview>(const Reader &r) {
  return ChatLinkPreview{
      .url = r.text(L1("url")),
      .title = r.text(L1("title")),
      .description = r.text(L1("description")),
      .siteName = r.text(L1("site_name")),
      .imageUrl = r.textOrNone(L1("image_url")),
  };
}

template <>
MessageReaction json_read::readRecord<MessageReaction>(const Reader &r) {
  r.integer(L1("id"));  // checked, not kept
  r.integer(L1("user_id"));
  // Neither the reaction's id nor its user is kept, so the same reaction from two users gives two
  // equal records.
  return MessageReaction{.reaction = r.text(L1("reaction"))};
}

template <>
ChatMessage json_read::readRecord<ChatMessage>(const Reader &r) {
  // The specialisation passes itself as the reader, so a quote that carries its own quote is read
  // recursively. Without a quote the pointer stays null, which QuotedMessage tests as false.
  std::shared_ptr<const ChatMessage> replyTo;
  if (auto quoted = r.strictRecord(L1("reply_to"), &json_read::readRecord<ChatMessage>))
    replyTo = std::make_shared<const ChatMessage>(std::move(*quoted));
  // localBytes and uploadProgress start empty because they describe a file being sent from this
  // client, not server data. A missing status falls back to "sent", from which receipts can move
  // the message on.
  return ChatMessage{
      .id = r.integer(L1("id")),
      .chatRoomId = r.integer(L1("chat_room_id")),
      .sender = r.strictRecord(L1("sender"), &json_read::readRecord<UserProfile>).value_or(UserProfile()),
      .messageType = r.strictText(L1("message_type"), QStringLiteral("text")),
      .reactions = r.strictList<MessageReaction>(L1("reactions"), &json_read::readRecord<MessageReaction>),
      .replyTo = std::move(replyTo),
      .body = r.strictTextOrNone(L1("body")),
      .linkPreview = r.lenientRecord(L1("link_preview"), &json_read::readRecord<ChatLinkPreview>),
      .location = r.lenientRecord(L1("location"), &json_read::readRecord<ChatLocation>),
      .attachmentName = r.textOrNone(L1("attachment_name")),
      .attachmentMime = r.textOrNone(L1("attachment_mime")),
      .attachmentUrl = r.textOrNone(L1("attachment_url")),
      .videoStreamUrl = r.textOrNone(L1("video_stream_url")),
      .attachmentSize = r.optionalInteger(L1("attachment_size")),
      .localBytes = std::nullopt,
      .uploadProgress = std::nullopt,
      .voiceDurationSeconds = r.optionalInteger(L1("voice_duration_seconds")),
      .isDeletedForEveryone = r.flag(L1("is_deleted_for_everyone")),
      .deletedForEveryoneAt = r.textOrNone(L1("deleted_for_everyone_at")),
      .editedAt = r.textOrNone(L1("edited_at")),
      .forwardedAt = r.textOrNone(L1("forwarded_at")),
      .canEditUntil = r.textOrNone(L1("can_edit_until")),
      .status = r.text(L1("status"), QStringLiteral("sent")),
      .deliveredAt = r.textOrNone(L1("delivered_at")),
      .readAt = r.textOrNone(L1("read_at")),
      .createdAt = r.textOrNone(L1("created_at")),
  };
}

// An empty optional means keep, so readAt, deliveredAt and uploadProgress can be set here but not
// cleared. A read receipt passes status and readAt, and a deliveredAt already recorded survives.
ChatMessage ChatMessage::copyWith(const Changes &changes) const {
  ChatMessage copy = *this;
  if (changes.status) copy.status = *changes.status;
  if (changes.readAt) copy.readAt = changes.readAt;
  if (changes.deliveredAt) copy.deliveredAt = changes.deliveredAt;
  if (changes.uploadProgress) copy.uploadProgress = changes.uploadProgress;
  return copy;
}

bool ChatMessage::hasAttachment() const {
  // Deletion wins over attachment fields that are still filled in. Otherwise a non-empty name or
  // URL is enough; localBytes and attachmentSize are not consulted.
  if (isDeletedForEveryone) return false;
  return (attachmentName && !attachmentName->isEmpty()) || (attachmentUrl && !attachmentUrl->isEmpty());
}

template <>
ChatRoom json_read::readRecord<ChatRoom>(const Reader &r) {
  // Paging is read only from an object; without one the room counts as fully loaded.
  const JsonObject paging = json_read::mapOrNull(r.value(L1("message_pagination"))).value_or(JsonObject());
  const Reader p(paging);
  // messagesLoaded turns false just for an explicit false: {"loaded": false} marks a preview,
  // while a paging object without that member counts as loaded. The other two paging values come
  // from the same nested object, not from the room.
  return ChatRoom{
      .id = r.integer(L1("id")),
      .contextType = r.strictText(L1("context_type"), QStringLiteral("load")),
      .startedBy = r.strictRecord(L1("started_by"), &json_read::readRecord<UserProfile>).value_or(UserProfile()),
      .participants = r.strictList<UserProfile>(L1("participants"), &json_read::readRecord<UserProfile>),
      .messages = r.strictList<ChatMessage>(L1("messages"), &json_read::readRecord<ChatMessage>),
      .unreadCount = r.integer(L1("unread_count")),
      .isMarkedUnread = r.flag(L1("is_marked_unread")),
      .isMuted = r.flag(L1("is_muted")),
      .mutedUntil = r.textOrNone(L1("muted_until")),
      .mutedForever = r.flag(L1("muted_forever")),
      .isPinned = r.flag(L1("is_pinned")),
      .messagesLoaded = !p.value(L1("loaded")).isFalse(),
      .hasOlderMessages = p.flag(L1("has_older")),
      .olderMessagesCursor = p.optionalInteger(L1("older_cursor")),
      .pinnedAt = r.textOrNone(L1("pinned_at")),
      .isArchived = r.flag(L1("is_archived")),
      .archivedAt = r.textOrNone(L1("archived_at")),
      .load = r.strictRecord(L1("load"), &json_read::readRecord<FreightLoad>),
      .vehicle = r.strictRecord(L1("vehicle"), &json_read::readRecord<VehiclePost>),
      .latestReference = r.strictRecord(L1("latest_reference"), &json_read::readRecord<ChatReference>),
      .lastMessageAt = r.textOrNone(L1("last_message_at")),
      .draft = r.strictRecord(L1("draft"), &json_read::readRecord<ChatDraft>),
  };
}

ChatMessageList::ChatMessageList(std::initializer_list<ChatMessage> messages) {
  records_.reserve(qsizetype(messages.size()));
  for (const ChatMessage &m : messages) append(m);
}

// Taking the list by value matters: looping over it by mutable reference detaches QList data still
// shared with the caller, so the moves empty this private copy and not the caller's messages.
ChatMessageList::ChatMessageList(QList<ChatMessage> messages) {
  records_.reserve(messages.size());
  for (ChatMessage &m : messages) append(std::move(m));
}

// Every message is duplicated here, unlike in a copy of the ChatMessageList, which shares its
// records, so on a long thread this is the costly way to read.
QList<ChatMessage> ChatMessageList::toList() const {
  QList<ChatMessage> out;
  out.reserve(size());
  for (const ChatMessage &m : *this) out.append(m);
  return out;
}

ChatRoom ChatRoom::copyWith(const Changes &changes) const {
  ChatRoom copy = *this;
  if (changes.messages) copy.messages = *changes.messages;
  if (changes.unreadCount) copy.unreadCount = *changes.unreadCount;
  if (changes.isMarkedUnread) copy.isMarkedUnread = *changes.isMarkedUnread;
  if (changes.isPinned) copy.isPinned = *changes.isPinned;
  // With a single optional level, the time can be replaced but not cleared.
  if (changes.lastMessageAt) copy.lastMessageAt = changes.lastMessageAt;
  if (changes.messagesLoaded) copy.messagesLoaded = *changes.messagesLoaded;
  if (changes.hasOlderMessages) copy.hasOlderMessages = *changes.hasOlderMessages;
  // Dereferencing strips the outer optional alone. Left out, the old cursor stays; an outer value
  // holding nullopt clears it; an outer value holding 57 sets it to 57. The draft below works the
  // same way.
  if (changes.olderMessagesCursor) copy.olderMessagesCursor = *changes.olderMessagesCursor;
  if (changes.draft) copy.draft = *changes.draft;
  return copy;
}

ChatLinkPreview ChatLinkPreview::fromJson(const JsonObject &json) {
  return json_read::readRecord<ChatLinkPreview>(Reader(json));
}

ChatLocation ChatLocation::fromJson(const JsonObject &json) {
  return json_read::readRecord<ChatLocation>(Reader(json));
}

ChatMessage ChatMessage::fromJson(const JsonObject &json) { return json_read::readRecord<ChatMessage>(Reader(json)); }

ChatReference ChatReference::fromJson(const JsonObject &json) {
  return json_read::readRecord<ChatReference>(Reader(json));
}

ChatRoom ChatRoom::fromJson(const JsonObject &json) { return json_read::readRecord<ChatRoom>(Reader(json)); }

MessageReaction MessageReaction::fromJson(const JsonObject &json) {
  return json_read::readRecord<MessageReaction>(Reader(json));
}

ChatDraft ChatDraft::fromJson(const JsonObject &json) { return json_read::readRecord<ChatDraft>(Reader(json)); }
