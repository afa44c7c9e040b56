// The unread count on the program's launcher icon, through the LauncherEntry signal that
// docks and panels of several desktops show (Plank, Dash to Dock, KDE's task manager).
#pragma once

#include <QDBusConnection>
#include <QString>

class DockBadge {
 public:
  static constexpr const char *kAppUri = "application://vemtor.desktop";
  static constexpr const char *kPath = "/com/canonical/unity/launcherentry/vemtor";

  explicit DockBadge(QDBusConnection bus = QDBusConnection::sessionBus());

  // No badge below 1, else the count up to 99.
  void setCount(qint64 count);
  // The label shown now; empty when there is none.
  QString label() const { return label_; }

 private:
  QDBusConnection bus_;
  QString label_;
};
