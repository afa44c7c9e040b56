// Opens a web page in the user's default browser, outside the program.
#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // True when the desktop took the page; false when it could not open it.
  virtual QCoro::Task<bool> openExternal(QUrl url) = 0;
};

// The desktop's own handler of web links (xdg-open and the portal on Linux).
class DesktopUrlLauncher : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override;
};

// The launcher of this computer, one per process.
UrlLauncher &platformUrlLauncher();
