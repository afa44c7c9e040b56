// The program `vemtor`: opens the main window and loads the App library into it.
#include "engine/app_loader.h"
#include "engine/method_channel.h"
#include "host/app_delegate.h"
#include "host/main_window.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vemtor"));
  QApplication::setOrganizationName(QStringLiteral("Vemtor"));
  QApplication::setOrganizationDomain(QStringLiteral("vemtor.app"));
  QApplication::setDesktopFileName(QStringLiteral("vemtor"));

  // A second start (or a "vemtor" link opened while the program runs) brings the first back.
  SingleInstance instance;
  if (instance.handOver(QApplication::arguments())) return 0;

  engine::Messenger messenger;
  MainWindow window(&messenger);
  AppDelegate delegate(window.desktopNotifications(), window.remoteNotifications());
  QObject::connect(&instance, &SingleInstance::activated, &delegate, [] { AppDelegate::reopen(); });
  if (!instance.listen()) qWarning().noquote() << "Unable to listen for later starts of the program";
  delegate.applicationDidFinishLaunching();

  engine::AppLoader loader;
  if (!loader.run(window.contentContainer(), &messenger)) {
    qCritical().noquote() << "Unable to load the application library:" << loader.errorString();
    return 1;
  }
  window.show();
  return app.exec();
}
