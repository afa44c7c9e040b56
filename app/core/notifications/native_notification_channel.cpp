/*
 * Sends one method call with its arguments to the host over the notification channel; the answer
 * or exception reaches the awaiting caller.
 */
#include "core/notifications/native_notification_channel.h"

#include "core/desktop/desktop_integration_service.h"
#include "core/desktop/host_call.h"

QCoro::Task<QVariant> callNativeNotificationChannel(QString method, QVariant arguments) {
  co_return co_await HostCall(DesktopIntegrationService::messenger(), QString::fromLatin1(kNativeNotificationChannel),
                              std::move(method), std::move(arguments));
}
