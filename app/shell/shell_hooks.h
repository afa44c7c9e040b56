// What the shell uses of the services that outlive it: the link sources (pushes, the host's
// desktop channel, app links) with the links they kept from before the shell listened, the
// host's notification actions, the posting dialogs and the way back from acting as another
// user. One instance per process; the program's start-up connects the services to it, and
// tests replace its parts.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class AppState;
class QWidget;

class ShellHooks : public QObject {
  Q_OBJECT
 public:
  static ShellHooks *instance();
  // Puts every part back to its default, for tests.
  static void reset();

  // Installs the handler for calls from the host (once per run).
  std::function<void()> startDeepLinkHandling;
  // The app links that arrived before anyone listened, in arrival order; the list is emptied.
  std::function<QStringList()> consumePendingAppLinks;
  // The push link that arrived before anyone listened, if any; it is taken.
  std::function<std::optional<QString>(AppState *)> consumePendingPushLink;
  // Reduces a received link to its application path.
  std::function<QString(const QString &)> normalizeToPath;
  // A response to a desktop notification (action, conversation, message, reply text).
  std::function<QCoro::Task<>(AppState *, QVariantMap)> handleNotificationAction;
  std::function<QCoro::Task<>(AppState *)> endImpersonation;
  // The posting dialogs for a new post, over `context`.
  std::function<void(QWidget *context)> showPostLoadDialog;
  std::function<void(QWidget *context)> showPostVehicleDialog;
  // Whether the program is the active application; none before the first lifecycle report.
  std::function<std::optional<bool>()> applicationActive;

 Q_SIGNALS:
  // The sources forward their links and actions here; an event nobody listens to is lost.
  void pushDeepLink(const QString &link);
  void desktopDeepLink(const QString &link);
  void appLink(const QString &link);
  void desktopNotificationAction(const QVariantMap &action);

 private:
  ShellHooks();
  void setDefaults();
};
