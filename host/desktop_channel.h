// The host end of the desktop channel "vemtor/macos_desktop": every method the host serves,
// its argument checks and its answers.
#pragma once

#include "engine/method_channel.h"

class ChatNotifications;
class DockBadge;
class LoginItem;
class RemoteNotifications;

struct HostFacilities {
  ChatNotifications *notifications = nullptr;
  LoginItem *loginItem = nullptr;
  DockBadge *badge = nullptr;
  RemoteNotifications *remote = nullptr;
};

// Answers one call of the application side, once, before any effect that takes time.
void handleDesktopCall(const HostFacilities &host, const engine::MethodCall &call, const engine::Reply &reply);
