// What the application state asks of the notification service: push registration once a
// session is up and its removal at sign-out, the dock badge with the unread chat total, the open
// conversation (whose pushes are not shown) and the sound of a new inbox notification.
#pragma once

#include <QCoro/QCoroTask>
#include <optional>

class ApiClient;

class NotificationHooks {
 public:
  virtual ~NotificationHooks() = default;

  virtual QCoro::Task<> registerDevice(ApiClient *api) = 0;
  // Removes this device's push token from the session about to end; absorbs its own failures.
  virtual QCoro::Task<> unregister(ApiClient *api) = 0;
  virtual void updateUnreadBadge(int count) = 0;
  // Called whenever the open chat changes; none when no chat is open. Never throws.
  virtual QCoro::Task<> setActiveConversationId(std::optional<qint64> conversationId) = 0;
  // Plays the notification sound when `enabled` (the user's "sound_enabled" preference).
  virtual void playNotification(bool enabled) = 0;
};
