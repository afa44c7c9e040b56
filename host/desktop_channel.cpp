#include "host/desktop_channel.h"

#include "host/app_delegate.h"
#include "host/chat_notifications.h"
#include "host/dock_badge.h"
#include "host/login_item.h"
#include "host/remote_notifications.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

using engine::MethodResponse;

MethodResponse invalid(const char *message) {
  return MethodResponse::error(QStringLiteral("invalid_arguments"), QString::fromLatin1(message));
}

bool isBool(const QVariant &value) { return value.typeId() == QMetaType::Bool; }
bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }
bool isInteger(const QVariant &value) { return value.typeId() == QMetaType::LongLong; }

QString textOf(const QVariantMap &map, const char *key) {
  const QVariant value = map.value(QLatin1String(key));
  return isText(value) ? value.toString() : QString();
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

void handleDesktopCall(const HostFacilities &host, const engine::MethodCall &call, const engine::Reply &reply) {
  const QString &method = call.method;
  const QVariant &argument = call.arguments;

  if (method == QLatin1String("setLaunchAtStartup")) {
    if (!isBool(argument)) return reply(invalid("Expected a boolean startup value."));
    return reply(MethodResponse::success(host.loginItem->setEnabled(argument.toBool())));
  }
  if (method == QLatin1String("getLaunchAtStartup")) return reply(MethodResponse::success(host.loginItem->isEnabled()));
  if (method == QLatin1String("registerForRemoteNotifications")) {
    const bool wasRegistered = host.remote->isRegistered();
    host.remote->registerForRemoteNotifications();
    qInfo().noquote() << "Vemtor explicitly requested macOS APNs registration; previously registered: " +
                             yesNo(wasRegistered);
    RemoteNotifications *remote = host.remote;
    // The window owns both; the line is not written once it is gone.
    QTimer::singleShot(2000, host.notifications, [remote] {
      qInfo().noquote() << "Vemtor macOS APNs registration state after retry: " + yesNo(remote->isRegistered());
    });
    return reply(MethodResponse::success(
        QVariantMap{{QStringLiteral("requested"), true}, {QStringLiteral("was_registered"), wasRegistered}}));
  }
  if (method == QLatin1String("setMinimizeToTray")) {
    if (!isBool(argument)) return reply(invalid("Expected a boolean close value."));
    AppDelegate::setMinimizeToDock(argument.toBool());
    return reply(MethodResponse::success(argument.toBool()));
  }
  if (method == QLatin1String("showNotification")) {
    if (argument.typeId() != QMetaType::QVariantMap) return reply(invalid("Expected notification title and body."));
    const QVariantMap map = argument.toMap();
    const QVariant sound = map.value(QStringLiteral("sound"));
    reply(MethodResponse::success(true));
    host.notifications->showNotification(textOf(map, "title"), textOf(map, "body"), textOf(map, "media_url"),
                                         textOf(map, "deep_link"), textOf(map, "conversation_id"),
                                         textOf(map, "message_id"), isBool(sound) ? sound.toBool() : true);
    return;
  }
  if (method == QLatin1String("cancelConversationNotification")) {
    if (!isText(argument)) return reply(invalid("Expected a conversation ID."));
    host.notifications->cancelConversation(argument.toString());
    return reply(MethodResponse::success(true));
  }
  if (method == QLatin1String("playAlertSound")) {
    QApplication::beep();
    return reply(MethodResponse::success(true));
  }
  if (method == QLatin1String("setUnreadBadge")) {
    if (!isInteger(argument)) return reply(invalid("Expected an integer unread count."));
    host.badge->setCount(argument.toLongLong());
    return reply(MethodResponse::success(true));
  }
  reply(MethodResponse::notImplemented());
}
