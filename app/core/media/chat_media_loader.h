// The bytes behind the chat views' attachments and preview images, through the attachment
// cache. An empty buffer means there is nothing to show.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class ApiClient;
class AttachmentCache;
struct ChatMessage;

// A message's own upload bytes while it is being sent, else its attachment, downloaded with
// the media headers the first time.
QCoro::Task<QByteArray> loadChatAttachmentBytes(ApiClient &client, ChatMessage message,
                                                AttachmentCache *cache = nullptr);

// A link-preview ("link") or map-preview ("map") image of a message.
QCoro::Task<QByteArray> loadChatPreviewBytes(ApiClient &client, QString kind, qint64 messageId, QString url,
                                             AttachmentCache *cache = nullptr);
