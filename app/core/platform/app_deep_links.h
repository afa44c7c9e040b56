// Reduces an incoming link to the application path the shell routes: a "vemtor" link gives
// "/" with its host and decoded path, any other link its path.
#pragma once

#include <QString>

class AppDeepLinks {
 public:
  static QString normalizeToPath(const QString &link);
};
