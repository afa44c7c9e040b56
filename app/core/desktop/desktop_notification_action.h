// One response to a desktop chat notification as the host reports it: the action (a reply, a
// mark-as-read or the system's plain click), the conversation and the typed reply.
#pragma once

#include <QString>

struct DesktopNotificationAction {
  // "CHAT_REPLY", "CHAT_MARK_READ" or the system's identifier of a plain click; empty when absent.
  QString action;
  // The conversation identifier as the notification carried it, as text.
  QString conversationId;
  // The typed reply, trimmed; empty when absent.
  QString replyText;

  bool operator==(const DesktopNotificationAction &) const = default;
};
