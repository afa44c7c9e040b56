#include "shell/shell_hooks.h"

#include "features/exchange/post_dialogs.h"
#include "shell/deep_link_routing.h"

#include <QGuiApplication>

namespace {
// The first lifecycle report makes the state known; until then banners are shown.
std::optional<Qt::ApplicationState> reportedState;
}  // namespace

ShellHooks::ShellHooks() {
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [](Qt::ApplicationState state) { reportedState = state; });
  setDefaults();
}

ShellHooks *ShellHooks::instance() {
  static ShellHooks *hooks = new ShellHooks;
  return hooks;
}

void ShellHooks::reset() { instance()->setDefaults(); }

void ShellHooks::setDefaults() {
  startDeepLinkHandling = [] {};
  consumePendingAppLinks = [] { return QStringList(); };
  consumePendingPushLink = [] { return std::optional<QString>(); };
  normalizeToPath = [](const QString &link) { return deep_links::normalizeToPath(link); };
  handleNotificationAction = [](AppState *, QVariantMap) -> QCoro::Task<> { co_return; };
  endImpersonation = [](AppState *) -> QCoro::Task<> { co_return; };
  showPostLoadDialog = [](QWidget *context) { ::showPostLoadDialog(context); };
  showPostVehicleDialog = [](QWidget *context) { ::showPostVehicleDialog(context); };
  applicationActive = []() -> std::optional<bool> {
    if (!reportedState) return std::nullopt;
    return *reportedState == Qt::ApplicationActive;
  };
}
