// Launch at login through the desktop's autostart folder: the entry
// $XDG_CONFIG_HOME/autostart/vemtor.desktop starts the program when the user logs in.
#pragma once

#include <QString>

class LoginItem {
 public:
  // The program that the entry starts; the running program's own file by default.
  explicit LoginItem(QString program = {});

  static QString entryPath();

  // Whether the entry is there, ours and not switched off.
  bool isEnabled() const;
  // Writes or removes the entry; answers whether the program is a login item afterwards.
  // A failure is logged ("Unable to update login item: ") and not passed on.
  bool setEnabled(bool enabled);

 private:
  QString program_;
};
