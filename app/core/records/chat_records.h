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
#include <initializer_list>
#include <iterator>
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

struct ChatMessage;

// The message another one quotes: shared, as records never change, and equal to another quote
// of the same message (its id), so that a message compares by value without comparing what it
// quotes field by field.
class QuotedMessage {
 public:
  QuotedMessage() = default;
  QuotedMessage(std::nullptr_t) {}
  QuotedMessage(std::shared_ptr<const ChatMessage> message) : message_(std::move(message)) {}

  explicit operator bool() const { return message_ != nullptr; }
  const ChatMessage &operator*() const { return *message_; }
  const ChatMessage *operator->() const { return message_.get(); }
  const ChatMessage *get() const { return message_.get(); }

  bool operator==(const QuotedMessage &other) const;

 private:
  std::shared_ptr<const ChatMessage> message_;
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
  QuotedMessage replyTo;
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
  bool operator==(const ChatMessage &) const = default;
};

inline bool QuotedMessage::operator==(const QuotedMessage &other) const {
  if (!message_ || !other.message_) return !message_ && !other.message_;
  return message_->id == other.message_->id;
}

// A conversation's messages in order. Each record is held once and shared, never changed in
// place: a copy of the list, or a list that differs from another in one message, copies no
// message, so a change of one message of a long thread costs a pointer per message. Reading
// is QList's (const); a change replaces, adds or removes whole records.
class ChatMessageList {
 public:
  using Record = std::shared_ptr<const ChatMessage>;
  using value_type = ChatMessage;
  using size_type = qsizetype;
  using difference_type = qsizetype;
  using const_reference = const ChatMessage &;
  using reference = const ChatMessage &;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ChatMessage;
    using difference_type = qsizetype;
    using pointer = const ChatMessage *;
    using reference = const ChatMessage &;

    const_iterator() = default;
    explicit const_iterator(QList<Record>::const_iterator at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator &operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator &operator--() { return --at_, *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator &operator+=(difference_type n) { return at_ += n, *this; }
    const_iterator &operator-=(difference_type n) { return at_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) { return a.at_ - b.at_; }
    friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
    friend bool operator!=(const_iterator a, const_iterator b) { return a.at_ != b.at_; }
    friend bool operator<(const_iterator a, const_iterator b) { return a.at_ < b.at_; }
    friend bool operator>(const_iterator a, const_iterator b) { return b.at_ < a.at_; }
    friend bool operator<=(const_iterator a, const_iterator b) { return !(b.at_ < a.at_); }
    friend bool operator>=(const_iterator a, const_iterator b) { return !(a.at_ < b.at_); }

   private:
    QList<Record>::const_iterator at_{};
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;

  ChatMessageList() = default;
  ChatMessageList(std::initializer_list<ChatMessage> messages);
  // The records are shared from here on.
  ChatMessageList(QList<ChatMessage> messages);
  explicit ChatMessageList(QList<Record> records) : records_(std::move(records)) {}

  qsizetype size() const { return records_.size(); }
  qsizetype count() const { return records_.size(); }
  bool isEmpty() const { return records_.isEmpty(); }
  bool empty() const { return records_.isEmpty(); }
  const ChatMessage &at(qsizetype i) const { return *records_.at(i); }
  const ChatMessage &operator[](qsizetype i) const { return *records_.at(i); }
  const ChatMessage &first() const { return *records_.constFirst(); }
  const ChatMessage &last() const { return *records_.constLast(); }
  const ChatMessage &constFirst() const { return *records_.constFirst(); }
  const ChatMessage &constLast() const { return *records_.constLast(); }
  const_iterator begin() const { return const_iterator(records_.cbegin()); }
  const_iterator end() const { return const_iterator(records_.cend()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  const_reverse_iterator crbegin() const { return rbegin(); }
  const_reverse_iterator crend() const { return rend(); }
  ChatMessageList mid(qsizetype position, qsizetype length = -1) const {
    return ChatMessageList(records_.mid(position, length));
  }
  // A list of copies of the records (for the few readers that take one).
  QList<ChatMessage> toList() const;
  // The shared record at `i`, to build another list without copying it.
  const Record &record(qsizetype i) const { return records_.at(i); }
  const QList<Record> &records() const { return records_; }
  // The same buffer is the same list: a reader that keeps a list can tell it unchanged at once.
  bool isSharedWith(const ChatMessageList &other) const { return records_.isSharedWith(other.records_); }
  const Record *constData() const { return records_.constData(); }
  // Equal messages in the same order; a record both lists share is not looked into.
  bool operator==(const ChatMessageList &other) const {
    if (isSharedWith(other)) return true;
    if (size() != other.size()) return false;
    for (qsizetype i = 0; i < size(); ++i)
      if (records_[i] != other.records_[i] && !(*records_[i] == *other.records_[i])) return false;
    return true;
  }

  void reserve(qsizetype size) { records_.reserve(size); }
  void append(ChatMessage message) { records_.append(std::make_shared<const ChatMessage>(std::move(message))); }
  void append(Record record) { records_.append(std::move(record)); }
  void replace(qsizetype i, ChatMessage message) {
    records_.replace(i, std::make_shared<const ChatMessage>(std::move(message)));
  }
  void removeAt(qsizetype i) { records_.removeAt(i); }
  void clear() { records_.clear(); }

 private:
  QList<Record> records_;
};

// A conversation with its loaded messages and paging state.
struct ChatRoom {
  // The values copyWith may replace; an empty optional keeps the old value. The cursor and the
  // draft tell "not given" (outer empty) from "clear it" (inner empty).
  struct Changes {
    std::optional<ChatMessageList> messages = {};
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
  ChatMessageList messages;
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
  bool operator==(const ChatRoom &) const = default;
};
