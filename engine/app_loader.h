// Loads the App library at run time and runs its entry inside the host's window.
#pragma once

#include <QLibrary>
#include <QString>

class QWidget;

namespace engine {
class Messenger;

class AppLoader {
 public:
  // The library path: VEMTOR_APP_LIBRARY when set, else libApp beside the program.
  static QString defaultLibraryPath();

  explicit AppLoader(QString libraryPath = defaultLibraryPath());

  // Loads the library and calls its entry. On failure errorString() says why.
  bool run(QWidget *container, Messenger *messenger);
  QString errorString() const { return error_; }

 private:
  QLibrary library_;
  QString error_;
};

}  // namespace engine
