// One response to a desktop notification as the host reports it: a click, a typed reply or
// the mark-as-read action.
#pragma once

#include <QMetaType>
#include <QString>

struct DesktopNotificationAction {
  // "CHAT_REPLY", "CHAT_MARK_READ" or the notification server's identifier of a plain click;
  // empty when the host sent none.
  QString action;
  // As the host sent it, not trimmed; empty when absent.
  QString conversationId;
  // Trimmed; empty when absent.
  QString replyText;

  bool operator==(const DesktopNotificationAction &) const = default;
};

Q_DECLARE_METATYPE(DesktopNotificationAction)
