/*
 * Carries calls between the application and its desktop host over one method channel. Outgoing
 * calls are coroutines that await the host's answer through callHost; incoming ones reach
 * handleHostCall, which answers the host and then emits a signal on the shared events object. Both
 * directions use the messenger kept here, so attach has to come before the other calls, and
 * startDeepLinkHandling has to follow it before host events can arrive.
 */
#include "core/desktop/desktop_integration_service.h"

#include "core/desktop/host_call.h"
#include "core/errors.h"
#include "core/state/host_bridge.h"
#include "engine/method_channel.h"

#include <QDebug>
#include <QPointer>

namespace {

// Does not own the messenger: the pointer turns null when the messenger is destroyed, and calls
// made after that fail as if no host had been attached.
QPointer<engine::Messenger> attachedMessenger;
bool handlerInstalled = false;

// Builds the awaitable for one call; the call goes out when the result is awaited. Without a
// messenger the await does not suspend and throws HostMethodMissing, which is why the callers keep
// the co_await inside their try blocks.
HostCall callHost(QString method, QVariant arguments = {}) {
  return HostCall(attachedMessenger.data(), QString::fromLatin1(DesktopIntegrationService::kChannel), std::move(method),
                  std::move(arguments));
}

void logUnable(const QString &what, std::exception_ptr error) {
  qDebug().noquote() << QStringLiteral("Unable to %1: %2").arg(what, errorText(error));
}

// Handles one call from the host. A method it does not know, or a notificationAction whose
// arguments are no map, gets a successful answer with an empty value and emits nothing.
void handleHostCall(const engine::MethodCall &call, const engine::Reply &reply) {
  using engine::MethodResponse;
  DesktopIntegrationService *events = DesktopIntegrationService::events();
  if (call.method == QLatin1String("notificationDeepLink")) {
    // Arguments of another type count as an empty link: the host still gets true, but no signal
    // follows.
    const QString link =
        call.arguments.typeId() == QMetaType::QString ? call.arguments.toString().trimmed() : QString();
    reply(MethodResponse::success(true));
    // After the answer, on a later turn, as a stream delivers.
    if (!link.isEmpty())
      QMetaObject::invokeMethod(
          events, [events, link] { emit events->deepLinks(link); }, Qt::QueuedConnection);
    return;
  }
  if (call.method == QLatin1String("notificationAction") && call.arguments.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = call.arguments.toMap();
    // An absent or null entry becomes an empty text, and a number its decimal form, so a
    // conversation_id of 42 arrives as "42".
    const auto text = [&](const char *key) {
      const QVariant value = map.value(QLatin1String(key));
      return value.isNull() ? QString() : value.toString();
    };
    const DesktopNotificationAction action{
        .action = text("action"), .conversationId = text("conversation_id"), .replyText = text("reply_text").trimmed()};
    reply(MethodResponse::success(true));
    // Queued like the deep link above, so listeners run after the host has its answer; the lambda
    // holds its own copy of the action because the local one is gone by then.
    QMetaObject::invokeMethod(
        events, [events, action] { emit events->notificationActions(action); }, Qt::QueuedConnection);
    return;
  }
  reply(MethodResponse::success(QVariant()));
}

// Lets code that knows only HostBridge reach the static calls of the service. It holds no state,
// and a failure of setLaunchAtStartup passes through to the caller.
class ChannelHostBridge : public HostBridge {
 public:
  QCoro::Task<> applyPreferences(AppPreferences preferences, bool loginItem) override {
    co_await DesktopIntegrationService::applyPreferences(std::move(preferences), loginItem);
  }
  QCoro::Task<bool> setLaunchAtStartup(bool enabled) override {
    co_return co_await DesktopIntegrationService::setLaunchAtStartup(enabled);
  }
};

}  // namespace

engine::Messenger *DesktopIntegrationService::messenger() { return attachedMessenger.data(); }

void DesktopIntegrationService::attach(engine::Messenger *messenger) {
  // Attaching the same messenger again must not clear the flag below, or the next
  // startDeepLinkHandling would install the handler a second time.
  if (attachedMessenger == messenger) return;
  attachedMessenger = messenger;
  handlerInstalled = false;
}

QCoro::Task<> DesktopIntegrationService::showMessageNotification(QString title, QString body, QString conversationId,
                                                                 QString deepLink, QString imageUrl, QString messageId,
                                                                 bool replyAllowed, std::optional<QString> mediaUrl,
                                                                 bool sound) {
  QVariantMap arguments{{QStringLiteral("title"), title},
                        {QStringLiteral("body"), body},
                        {QStringLiteral("sound"), sound},
                        {QStringLiteral("reply_allowed"), replyAllowed}};
  // Blank values are left out instead of being sent empty, so the host sees either a trimmed text
  // or no key; a missing mediaUrl is treated as blank.
  const auto addWhenPresent = [&](const QString &key, const QString &value) {
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) arguments.insert(key, trimmed);
  };
  addWhenPresent(QStringLiteral("image_url"), imageUrl);
  addWhenPresent(QStringLiteral("media_url"), mediaUrl.value_or(QString()));
  addWhenPresent(QStringLiteral("deep_link"), deepLink);
  addWhenPresent(QStringLiteral("conversation_id"), conversationId);
  addWhenPresent(QStringLiteral("message_id"), messageId);
  try {
    co_await callHost(QStringLiteral("showNotification"), arguments);
  } catch (...) {
    logUnable(QStringLiteral("show desktop notification"), std::current_exception());
  }
}

QCoro::Task<> DesktopIntegrationService::setUnreadBadge(int count) {
  try {
    co_await callHost(QStringLiteral("setUnreadBadge"), count);
  } catch (...) {
    logUnable(QStringLiteral("update desktop unread badge"), std::current_exception());
  }
}

QCoro::Task<> DesktopIntegrationService::playAlertSound() {
  try {
    co_await callHost(QStringLiteral("playAlertSound"));
  } catch (...) {
    logUnable(QStringLiteral("play the notification sound"), std::current_exception());
  }
}

QCoro::Task<bool> DesktopIntegrationService::setLaunchAtStartup(bool enabled) {
  try {
    const QVariant answer = co_await callHost(QStringLiteral("setLaunchAtStartup"), enabled);
    // An answer that does not convert to a boolean, such as an empty one, reads as false.
    co_return answer.toBool();
  } catch (...) {
    logUnable(QStringLiteral("update launch-at-login setting"), std::current_exception());
    // Rethrown after logging so that the caller learns the setting may not have changed.
    throw;
  }
}

// With loginItem true and startAtLogin false the host is told to remove the login item; in the
// other combinations that call is not made. Both calls share one try block, so a failed removal
// also skips the setMinimizeToTray call.
QCoro::Task<> DesktopIntegrationService::applyPreferences(AppPreferences preferences, bool loginItem) {
  try {
    // Only removal follows a record: adding the item is the user's explicit switch.
    if (loginItem && !preferences.startAtLogin) co_await callHost(QStringLiteral("setLaunchAtStartup"), false);
    co_await callHost(QStringLiteral("setMinimizeToTray"), preferences.minimizeToSystemTray);
  } catch (...) {
    logUnable(QStringLiteral("apply desktop settings"), std::current_exception());
  }
}

QCoro::Task<QVariantMap> DesktopIntegrationService::registerForRemoteNotifications() {
  const QVariant answer = co_await callHost(QStringLiteral("registerForRemoteNotifications"));
  // An answer that is no map becomes an empty one; there is no catch here, so failures reach the
  // caller.
  co_return answer.toMap();
}

void DesktopIntegrationService::startDeepLinkHandling() {
  // Returning before the flag is set lets a call made too early be repeated once a messenger is
  // attached.
  if (handlerInstalled || !attachedMessenger) return;
  handlerInstalled = true;
  engine::MethodChannel(attachedMessenger.data(), QString::fromLatin1(kChannel), engine::Side::App)
      .setMethodCallHandler(handleHostCall);
}

DesktopIntegrationService *DesktopIntegrationService::events() {
  // Created on first use and not deleted here, so the queued emits have an object to run on.
  static auto *instance = new DesktopIntegrationService;
  return instance;
}

HostBridge *DesktopIntegrationService::hostBridge() {
  // The caller gets a pointer to a static object and must not delete it.
  static ChannelHostBridge bridge;
  return &bridge;
}
