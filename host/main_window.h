// The host's main window: it embeds the application library's view, keeps its frame across
// starts, hides instead of closing while close-to-dock is on, and owns the host end of the
// desktop channel with the facilities behind it.
#pragma once

#include "host/desktop_channel.h"

#include <QMainWindow>
#include <QTimer>

class ChatNotifications;
class DesktopNotifications;
class DockBadge;
class LoginItem;
class QSettings;
class RemoteNotifications;

namespace engine {
class Messenger;
}

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char *kFrameKey = "VemtorMainWindow";
  static constexpr int kMinimumWidth = 900;
  static constexpr int kMinimumHeight = 640;
  // The room a restored frame keeps above it for the title bar while the window manager has not
  // yet said how high it is.
  static constexpr int kAssumedTitleBarHeight = 40;

  // `settings` keeps the window frame; the program's own settings when null.
  explicit MainWindow(engine::Messenger *messenger, QSettings *settings = nullptr, QWidget *parent = nullptr);
  ~MainWindow() override;

  // The container that the application library fills.
  QWidget *contentContainer() const { return content_; }
  DesktopNotifications *desktopNotifications() const { return desktopNotifications_; }
  ChatNotifications *chatNotifications() const { return chatNotifications_; }
  DockBadge *dockBadge() const { return badge_; }
  RemoteNotifications *remoteNotifications() const { return remote_; }
  // Whether a saved frame was found and applied at start.
  bool restoredFrame() const { return restored_; }

  void saveFrame();

 protected:
  void closeEvent(QCloseEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void restoreFrame();
  // Shrinks and moves the frame into the screen's free area, title bar and borders included
  // once they are known; the minimum size gives way on a screen smaller than it.
  void fitIntoScreen();
  void registerDesktopChannel();

  engine::Messenger *messenger_;
  QSettings *settings_;
  bool ownsSettings_ = false;
  QWidget *content_;
  DesktopNotifications *desktopNotifications_;
  ChatNotifications *chatNotifications_;
  LoginItem *loginItem_;
  DockBadge *badge_;
  RemoteNotifications *remote_;
  HostFacilities facilities_;
  QTimer saveTimer_;
  bool restored_ = false;
  bool placed_ = false;
  bool iconSet_ = false;
};
