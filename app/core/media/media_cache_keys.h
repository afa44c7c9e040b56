// The text keys under which chat media is cached and evicted.
#pragma once

#include <QString>
#include <QStringList>

struct ChatMessage;

// "<room>:<message>:<name>:<size>:<address with empty query and fragment>", so that a signed
// address whose query changes between answers still finds the same entry.
QString chatAttachmentCacheKey(const ChatMessage &message);

// "chat-preview:<kind>:<message>:<url>"; kind is "link" or "map".
QString chatPreviewCacheKey(const QString &kind, qint64 messageId, const QString &url);

// Every key of one message: its attachment (also while it is being uploaded), its link-preview
// image and its map preview, in that order, each only when the message has it.
QStringList chatMessageCacheKeys(const ChatMessage &message);
