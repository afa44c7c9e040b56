// What the application state asks of the notification service: push registration once a
// session is up, its removal at sign-out, and the dock badge with the unread chat total.
#pragma once

#include <QCoro/QCoroTask>

class ApiClient;

class NotificationHooks {
 public:
  virtual ~NotificationHooks() = default;

  virtual QCoro::Task<> registerDevice(ApiClient *api) = 0;
  // Removes this device's push token from the session about to end; absorbs its own failures.
  virtual QCoro::Task<> unregister(ApiClient *api) = 0;
  virtual void updateUnreadBadge(int count) = 0;
};
