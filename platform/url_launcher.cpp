/*
 * Passes the address to the desktop and completes with openUrl's answer, without suspending.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

QCoro::Task<bool> DesktopUrlLauncher::openExternal(QUrl url) { co_return QDesktopServices::openUrl(url); }

UrlLauncher &platformUrlLauncher() {
  // Made on the first call and kept until the program exits.
  static DesktopUrlLauncher launcher;
  return launcher;
}
