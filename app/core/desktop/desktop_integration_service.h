// The application's side of the desktop channel "vemtor/macos_desktop": native chat
// notifications, the dock badge, launch at login and close-to-dock, and the deep links and
// actions of clicked notifications that the host reports back.
#pragma once

#include "core/state/app_preferences.h"
#include "core/state/desktop_notification_action.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <optional>

class HostBridge;
namespace engine {
class Messenger;
}

class DesktopIntegrationService : public QObject {
  Q_OBJECT
 public:
  static constexpr const char *kChannel = "vemtor/macos_desktop";

  // The host's messenger, handed over once by the library's entry; calls made without one fail.
  static void attach(engine::Messenger *messenger);
  static engine::Messenger *messenger();

  // Posts a chat notification through the host. Never throws; a failure is logged.
  static QCoro::Task<> showMessageNotification(QString title, QString body, QString conversationId, QString deepLink,
                                               QString imageUrl, QString messageId, bool replyAllowed,
                                               std::optional<QString> mediaUrl = std::nullopt, bool sound = true);
  // Never throws; a failure is logged.
  static QCoro::Task<> setUnreadBadge(int count);
  // The desktop's short alert sound, played by the host. Never throws; a failure is logged.
  static QCoro::Task<> playAlertSound();
  // Answers whether the program is a login item afterwards. Logs and throws a failure.
  static QCoro::Task<bool> setLaunchAtStartup(bool enabled);
  // The close-to-dock switch, and the removal of the login item when the user's own record has
  // start-at-login off (`loginItem`). Never throws; a failure is logged.
  static QCoro::Task<> applyPreferences(AppPreferences preferences, bool loginItem);
  // The host's {"requested", "was_registered"} answer. Throws.
  static QCoro::Task<QVariantMap> registerForRemoteNotifications();

  // Installs the handler for calls from the host, once per messenger; later calls do nothing.
  static void startDeepLinkHandling();

  // The process-wide emitter of the host's deep links and notification actions. Both signals
  // arrive after the host has had its answer; an event nobody listens to is lost.
  static DesktopIntegrationService *events();

  // AppState's view of the host, served by this channel.
  static HostBridge *hostBridge();

 Q_SIGNALS:
  void deepLinks(const QString &link);
  void notificationActions(const DesktopNotificationAction &action);

 private:
  using QObject::QObject;
};
