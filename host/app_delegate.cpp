/*
 * Connects the desktop's notifications with the application side. At launch it asks for
 * notification permission and then registers for remote notifications; later, each response to a
 * notification brings the windows forward and is passed on through the static desktopChannel. That
 * channel is empty until it is set elsewhere, so responses before then only raise the windows.
 */
#include "host/app_delegate.h"

#include "host/desktop_notifications.h"
#include "host/remote_notifications.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

std::optional<engine::MethodChannel> AppDelegate::desktopChannel;
bool AppDelegate::minimizeToDock = true;

void AppDelegate::setMinimizeToDock(bool value) {
  minimizeToDock = value;
  // With close-to-dock on, the program outlives its last window (a reply window, say).
  QApplication::setQuitOnLastWindowClosed(!value);
}

AppDelegate::AppDelegate(DesktopNotifications *notifications, RemoteNotifications *remote, QObject *parent)
    : QObject(parent), notifications_(notifications), remote_(remote) {
  connect(notifications_, &DesktopNotifications::responded, this, &AppDelegate::didReceive);
}

void AppDelegate::applicationDidFinishLaunching() {
  // The flag's initial value alone doesn't reach QApplication; this call applies it.
  setMinimizeToDock(minimizeToDock);
  notifications_->requestAuthorization([this](const QString &error) {
    if (!error.isEmpty()) qWarning().noquote() << "Vemtor notification permission request failed: " + error;
    // Registration waits for the permission answer but goes ahead even when that is an error.
    remote_->registerForRemoteNotifications();
    qInfo().noquote() << "Vemtor requested a macOS APNs device token.";
  });
}

void AppDelegate::reopen() {
  // The main window comes back even when closing hid it; other windows only when they are open.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget *window : windows) {
    if (!window->isVisible() && window->objectName() != QLatin1String("VemtorMainWindow")) continue;
    window->show();
    window->raise();
    window->activateWindow();
  }
}

void AppDelegate::didReceive(const NotificationResponse &response) {
  // Comes before the channel check, so a click shows the program even when nobody can receive the
  // action.
  reopen();
  if (!desktopChannel) return;
  const QString deepLink = response.userInfo.value(QStringLiteral("deep_link")).toString();
  if (!deepLink.trimmed().isEmpty()) desktopChannel->invokeMethod(QStringLiteral("notificationDeepLink"), deepLink);
  // Sent with or without a deep link; an id missing from userInfo goes out as an empty string.
  QVariantMap action{
      {QStringLiteral("action"), response.actionIdentifier},
      {QStringLiteral("conversation_id"), response.userInfo.value(QStringLiteral("conversation_id")).toString()},
      {QStringLiteral("message_id"), response.userInfo.value(QStringLiteral("message_id")).toString()}};
  // The key is present only for a typed reply, so a blank reply (empty text) differs from a plain
  // click (no key).
  if (response.typedText) action.insert(QStringLiteral("reply_text"), response.typedText->trimmed());
  desktopChannel->invokeMethod(QStringLiteral("notificationAction"), action);
}
