// Applies a delivery or read receipt from the realtime channel to the chat list: the user's own
// messages up to the receipt's last message become delivered or read.
#pragma once

#include "core/records/chat_records.h"

#include <QList>
#include <QString>

struct MessageReceipt {
  qint64 chatRoomId = 0;
  qint64 userId = 0;         // the signed-in user
  qint64 lastMessageId = 0;  // the receipt covers the user's messages up to this one
  bool isRead = false;       // else a delivery receipt
  QString at;                // the receipt time as the server wrote it
  qint64 readerId = 0;       // the user who read or received
};

// Returns `chats` itself (sharing its data, see QList::isSharedWith) when the receipt changes
// nothing, so the caller can tell; otherwise a list with only that conversation replaced.
QList<ChatRoom> applyMessageReceiptToChats(const QList<ChatRoom> &chats, const MessageReceipt &receipt);
