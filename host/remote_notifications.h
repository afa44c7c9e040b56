// Registration for remote (push) notifications. This desktop has no push service for the
// program, so the registration is asked for and never granted.
#pragma once

class RemoteNotifications {
 public:
  virtual ~RemoteNotifications() = default;
  virtual bool isRegistered() const { return false; }
  virtual void registerForRemoteNotifications() {}
};
