/*
 * Starts the application from a shared library in three steps: load it, look up its entry symbol,
 * call the entry. The first step that fails stores its reason in error_ and ends the run.
 */
#include "engine/app_loader.h"

#include "engine/app_entry.h"

#include <QCoreApplication>
#include <QDir>

namespace engine {

QString AppLoader::defaultLibraryPath() {
  const QString fromEnv = qEnvironmentVariable("VEMTOR_APP_LIBRARY");
  if (!fromEnv.isEmpty()) return fromEnv;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
}

AppLoader::AppLoader(QString libraryPath) : library_(std::move(libraryPath)) {}

bool AppLoader::run(QWidget *container, Messenger *messenger) {
  if (!library_.load()) {
    error_ = library_.errorString();
    return false;
  }
  // The cast checks nothing: host and library must agree on the VemtorAppEntry signature.
  auto entry = reinterpret_cast<VemtorAppEntry>(library_.resolve(VEMTOR_APP_ENTRY_SYMBOL));
  if (!entry) {
    error_ = library_.errorString();
    return false;
  }
  if (!entry(container, messenger)) {
    error_ = QStringLiteral("the application library did not start");
    return false;
  }
  return true;
}

}  // namespace engine
