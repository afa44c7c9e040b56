/*
 * Works out the new state of one conversation from one receipt and leaves the input list
 * untouched. After the guards, each message of the room goes through receiptApplied, whose empty
 * answer means no change. The first real change triggers the copy, and a pass without changes
 * hands the caller's list back.
 */
#include "core/records/chat_receipts.h"

#include <algorithm>

namespace {

const QString kRead = QStringLiteral("read");
const QString kDelivered = QStringLiteral("delivered");

// The message after the receipt, or none when it stays as it is.
std::optional<ChatMessage> receiptApplied(const ChatMessage &message, const MessageReceipt &receipt) {
  // With lastMessageId 40, the user's messages 1 to 40 qualify; 41 and an optimistic -3 do not.
  if (message.sender.id != receipt.userId || message.id <= 0 || message.id > receipt.lastMessageId) return std::nullopt;
  if (receipt.isRead) {
    if (message.status == kRead && message.readAt == receipt.at) return std::nullopt;
    return message.copyWith({.status = kRead, .readAt = receipt.at});
  }
  // Read outranks delivered, so a delivery receipt arriving late cannot take a message back.
  if (message.status == kRead) return std::nullopt;
  if (message.status == kDelivered && message.deliveredAt == receipt.at) return std::nullopt;
  return message.copyWith({.status = kDelivered, .deliveredAt = receipt.at});
}

}  // namespace

QList<ChatRoom> applyMessageReceiptToChats(const QList<ChatRoom> &chats, const MessageReceipt &receipt) {
  if (receipt.chatRoomId <= 0 || receipt.lastMessageId <= 0 || receipt.userId <= 0 || receipt.readerId <= 0 ||
      receipt.at.isEmpty() || receipt.readerId == receipt.userId)
    return chats;
  const auto room =
      std::find_if(chats.cbegin(), chats.cend(), [&](const ChatRoom &c) { return c.id == receipt.chatRoomId; });
  if (room == chats.cend()) return chats;

  // The messages list is copied only once the first message changes.
  ChatMessageList messages;
  bool changed = false;
  for (qsizetype i = 0; i < room->messages.size(); ++i) {
    std::optional<ChatMessage> updated = receiptApplied(room->messages.at(i), receipt);
    if (!updated) continue;
    if (!changed) {
      messages = room->messages;
      changed = true;
    }
    messages.replace(i, std::move(*updated));
  }
  if (!changed) return chats;

  QList<ChatRoom> out = chats;
  // The position is measured in chats, where room points, and fits out because both hold the same
  // rooms.
  out[room - chats.cbegin()] = room->copyWith({.messages = std::move(messages)});
  return out;
}
