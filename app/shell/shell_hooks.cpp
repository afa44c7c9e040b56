/*
 * Collects link, notification and lifecycle events in one process-wide object and fills its
 * replaceable functions with calls to the real services. The constructor forwards the services'
 * signals as its own and records the application state, then setDefaults assigns the functions. A
 * reset runs only setDefaults again, so the connections and the recorded state survive it.
 */
#include "shell/shell_hooks.h"

#include "core/desktop/desktop_integration_service.h"
#include "core/notifications/notification_service.h"
#include "core/platform/app_deep_links.h"
#include "core/platform/app_link_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/posting/post_dialogs.h"

#include <QGuiApplication>

namespace {
// The first lifecycle report makes the state known; until then banners are shown.
std::optional<Qt::ApplicationState> reportedState;
}  // namespace

ShellHooks::ShellHooks() {
  // Without a GUI application the cast gives null and no state is ever recorded; as the object is
  // built once, the first instance() call must come after the application is created.
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [](Qt::ApplicationState state) { reportedState = state; });
  // App links reach the shell through here for the whole run.
  connect(AppLinkService::instance(), &AppLinkService::links, this, &ShellHooks::appLink);
  connect(DesktopIntegrationService::events(), &DesktopIntegrationService::deepLinks, this,
          &ShellHooks::desktopDeepLink);
  connect(DesktopIntegrationService::events(), &DesktopIntegrationService::notificationActions, this,
          [this](const DesktopNotificationAction &action) {
            // handleNotificationAction reads these same keys, so both places change together.
            Q_EMIT desktopNotificationAction(QVariantMap{{QStringLiteral("action"), action.action},
                                                         {QStringLiteral("conversation_id"), action.conversationId},
                                                         {QStringLiteral("reply_text"), action.replyText}});
          });
  setDefaults();
}

ShellHooks *ShellHooks::instance() {
  static ShellHooks *hooks = new ShellHooks;
  return hooks;
}

void ShellHooks::reset() { instance()->setDefaults(); }

void ShellHooks::setDefaults() {
  startDeepLinkHandling = [] { DesktopIntegrationService::startDeepLinkHandling(); };
  consumePendingAppLinks = [] { return AppLinkService::consumePendingLinks(); };
  consumePendingPushLink = [](AppState *state) -> std::optional<QString> {
    // No notification service for this state means no pending link.
    NotificationService *push = NotificationService::of(state);
    return push ? push->consumePendingDeepLink() : std::nullopt;
  };
  normalizeToPath = [](const QString &link) { return AppDeepLinks::normalizeToPath(link); };
  handleNotificationAction = [](AppState *state, QVariantMap action) -> QCoro::Task<> {
    // Built apart from the co_await: GCC 12 destroys temporaries of an awaited call's
    // arguments twice.
    DesktopNotificationAction response;
    // A key absent from the map yields an empty string.
    response.action = action.value(QStringLiteral("action")).toString();
    response.conversationId = action.value(QStringLiteral("conversation_id")).toString();
    response.replyText = action.value(QStringLiteral("reply_text")).toString();
    co_await state->chats().handleDesktopNotificationAction(std::move(response));
  };
  endImpersonation = [](AppState *state) -> QCoro::Task<> { co_await state->session().endImpersonation(); };
  showPostLoadDialog = [](QWidget *context) {
    // The leading :: selects the free function; the bare name would find the hook itself. The task
    // runs detached because the hook returns nothing to await.
    runDetached(::showPostLoadDialog(context), QStringLiteral("show the load posting dialog"));
  };
  showPostVehicleDialog = [](QWidget *context) {
    runDetached(::showPostVehicleDialog(context), QStringLiteral("show the vehicle posting dialog"));
  };
  applicationActive = []() -> std::optional<bool> {
    // Callers can tell unknown from inactive: inactive, hidden and suspended all give false.
    if (!reportedState) return std::nullopt;
    return *reportedState == Qt::ApplicationActive;
  };
}
