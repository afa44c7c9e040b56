// The second channel to native code, "vemtor/notifications": the open conversation and
// notification withdrawal go out on it, deep links and actions may come in. This desktop's host
// serves nothing on it, so outgoing calls find no handler.
#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>

inline constexpr const char *kNativeNotificationChannel = "vemtor/notifications";

// Throws HostMethodMissing when native code serves no handler.
QCoro::Task<QVariant> callNativeNotificationChannel(QString method, QVariant arguments);
