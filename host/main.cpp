// The program `vemtor`: opens the main window and loads the App library into it.
#include "engine/app_loader.h"
#include "engine/method_channel.h"
#include "host/app_delegate.h"
#include "host/main_window.h"
#include "platform/linux_app_link_source.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vemtor"));
  QApplication::setOrganizationName(QStringLiteral("Vemtor"));
  QApplication::setOrganizationDomain(QStringLiteral("vemtor.app"));
  QApplication::setDesktopFileName(QStringLiteral("vemtor"));

  // One program per user: a later start hands its link to the running one and ends; the
  // running one listens once libApp has started its link listener.
  SingleInstance single;
  if (single.handOver(LinuxAppLinkSource::linkFromArguments(QApplication::arguments()).value_or(QString()))) return 0;

  engine::Messenger messenger;
  MainWindow window(&messenger);
  AppDelegate delegate(window.desktopNotifications(), window.remoteNotifications());
  delegate.applicationDidFinishLaunching();

  engine::AppLoader loader;
  if (!loader.run(window.contentContainer(), &messenger)) {
    qCritical().noquote() << "Unable to load the application library:" << loader.errorString();
    return 1;
  }
  window.show();
  // A later start (with or without a link) brings the window back, also when the link it
  // carried was dropped as a repeat.
  QObject::connect(&single, &SingleInstance::activationRequested, &window, [&window] {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    AppDelegate::reopen();
  });
  return app.exec();
}
