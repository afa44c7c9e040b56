// The program `vemtor`: opens the main window and loads the App library into it.
#include "engine/app_loader.h"
#include "engine/method_channel.h"
#include "host/main_window.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vemtor"));
  QApplication::setOrganizationName(QStringLiteral("Vemtor"));
  QApplication::setOrganizationDomain(QStringLiteral("vemtor.app"));
  QApplication::setDesktopFileName(QStringLiteral("vemtor"));

  engine::Messenger messenger;
  MainWindow window(&messenger);

  engine::AppLoader loader;
  if (!loader.run(window.contentContainer(), &messenger)) {
    qCritical().noquote() << "Unable to load the application library:" << loader.errorString();
    return 1;
  }
  window.show();
  return app.exec();
}
