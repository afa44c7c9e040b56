// The sample conversation of the message actions (edit, delete, forward, share, message info):
// own messages whose edit deadline lies ahead or has passed, a read message without a read
// time, a just-sent one and a placeholder of a message deleted for everyone.
#pragma once

#include "backend/standin_server.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace sample_message_actions {

inline constexpr qint64 kChatId = 50;
inline constexpr qint64 kPartnerMessage = 9501;
inline constexpr qint64 kReadWithoutTime = 9502;  // own, read, no "read_at", deadline passed
inline constexpr qint64 kReadWithTimes = 9504;    // own, delivered and read with times, editable
inline constexpr qint64 kJustSent = 9505;         // own, "sent", editable
inline constexpr qint64 kDeletedForEveryone = 9506;

// The conversation as the chat samples keep it: "id", "context_type", "partner", "context" and
// "messages" (ascending); times and deadlines count from `now`.
QJsonObject conversation(const QJsonObject &me, const QDateTime &now);

// The server's refusal of an edit after the message's "can_edit_until", none while allowed.
std::optional<StandinResponse> refuseLateEdit(const QJsonObject &message, const QDateTime &now);

// From now on every forward into `chatId` fails with a 422 and a "message".
void failForwardsTo(StandinServer &server, qint64 chatId);

}  // namespace sample_message_actions
