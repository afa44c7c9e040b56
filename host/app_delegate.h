// The program-wide side of the host: the desktop channel handle and the close-to-dock switch
// shared with the main window, launch set-up (notification permission, remote-notification
// registration), the user's responses to notifications, and bringing the program back.
#pragma once

#include "engine/method_channel.h"

#include <QObject>
#include <optional>

class DesktopNotifications;
class RemoteNotifications;
struct NotificationResponse;

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  // Set by MainWindow::registerDesktopChannel.
  static std::optional<engine::MethodChannel> desktopChannel;
  // True at every start; written only by "setMinimizeToTray".
  static bool minimizeToDock;
  static void setMinimizeToDock(bool value);

  AppDelegate(DesktopNotifications *notifications, RemoteNotifications *remote, QObject *parent = nullptr);

  // Asks the notification server whether it answers and registers for remote notifications,
  // whatever the answer.
  void applicationDidFinishLaunching();
  // A click or an action on one of our notifications: the program comes to the front and the
  // application side hears the deep link, then the action.
  void didReceive(const NotificationResponse &response);
  // A second start of the program or a "vemtor" link: every window comes back to the front.
  static void reopen();

 private:
  DesktopNotifications *notifications_;
  RemoteNotifications *remote_;
};
