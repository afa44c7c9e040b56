#include "shell/shell_hooks.h"

#include "core/platform/app_deep_links.h"
#include "core/platform/app_link_service.h"
#include "features/exchange/post_dialogs.h"

#include <QGuiApplication>

namespace {
// The first lifecycle report makes the state known; until then banners are shown.
std::optional<Qt::ApplicationState> reportedState;
}  // namespace

ShellHooks::ShellHooks() {
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [](Qt::ApplicationState state) { reportedState = state; });
  // App links reach the shell through here for the whole run.
  connect(AppLinkService::instance(), &AppLinkService::links, this, &ShellHooks::appLink);
  setDefaults();
}

ShellHooks *ShellHooks::instance() {
  static ShellHooks *hooks = new ShellHooks;
  return hooks;
}

void ShellHooks::reset() { instance()->setDefaults(); }

void ShellHooks::setDefaults() {
  startDeepLinkHandling = [] {};
  consumePendingAppLinks = [] { return AppLinkService::consumePendingLinks(); };
  consumePendingPushLink = [] { return std::optional<QString>(); };
  normalizeToPath = [](const QString &link) { return AppDeepLinks::normalizeToPath(link); };
  handleNotificationAction = [](AppState *, QVariantMap) -> QCoro::Task<> { co_return; };
  endImpersonation = [](AppState *) -> QCoro::Task<> { co_return; };
  showPostLoadDialog = [](QWidget *context) { ::showPostLoadDialog(context); };
  showPostVehicleDialog = [](QWidget *context) { ::showPostVehicleDialog(context); };
  applicationActive = []() -> std::optional<bool> {
    if (!reportedState) return std::nullopt;
    return *reportedState == Qt::ApplicationActive;
  };
}
