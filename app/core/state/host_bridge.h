// What the application state asks of the native host: the desktop settings that follow the
// preferences (minimise to dock, the login item). The desktop channel implements it.
#pragma once

#include "core/state/app_preferences.h"

#include <QCoro/QCoroTask>

class HostBridge {
 public:
  virtual ~HostBridge() = default;

  // Passes applied preferences on. `loginItem` is true when the record is the signed-in user's
  // own, and only then may the host be told its start-at-login value: a guest copy applied at
  // start must never remove the user's login item. Never throws.
  virtual QCoro::Task<> applyPreferences(AppPreferences preferences, bool loginItem) = 0;

  // Adds or removes the login item; answers whether the program is one afterwards. Throws.
  virtual QCoro::Task<bool> setLaunchAtStartup(bool enabled) = 0;
};
