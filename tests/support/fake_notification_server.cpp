/*
 * Plays the desktop's notification service on the session bus and keeps what clients ask of it.
 * Once start() has exported the object and won the service name, incoming calls reach the slots,
 * which append to the public lists. In the other direction, the user's actions go out as signals
 * through emitSignal(). The two directions are independent: a signal neither reads nor changes the
 * recorded lists.
 */
#include "support/fake_notification_server.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

// bus_ is opened with connectionName_, so that member must stay declared before it.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities, QString name)
    : capabilities_(std::move(capabilities)),
      connectionName_(std::move(name)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {}

FakeNotificationServer::~FakeNotificationServer() { stop(); }

bool FakeNotificationServer::start() {
  // The object is exported before the name is claimed, so a client that sees the name finds the
  // object behind it.
  if (!bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots)) return false;
  const auto reply = bus_.interface()->registerService(kService, QDBusConnectionInterface::ReplaceExistingService,
                                                       QDBusConnectionInterface::AllowReplacement);
  return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

void FakeNotificationServer::stop() {
  if (!bus_.isConnected()) return;
  bus_.unregisterObject(kPath);
  bus_.interface()->unregisterService(kService);
  QDBusConnection::disconnectFromBus(connectionName_);
}

uint FakeNotificationServer::Notify(const QString &, uint replacesId, const QString &, const QString &summary,
                                    const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
  // A replacement keeps its id and uses up no new one, yet is recorded as a further entry: posting
  // 0, 1, 0 as replacesId on a new server returns 1, 1, 2 and leaves three records.
  const uint id = replacesId != 0 ? replacesId : nextId_++;
  Posted record{id, replacesId, summary, body, actions, hints, {}};
  const QString image = hints.value(QStringLiteral("image-path")).toString();
  if (!image.isEmpty()) {
    QFile file(image);
    // Read now, since the sender may delete or rewrite the picture later; a file that cannot be
    // opened leaves the field empty.
    if (file.open(QIODevice::ReadOnly)) record.imageBytesAtPost = QString::fromLatin1(file.readAll().toHex());
  }
  notified.append(record);
  return id;
}

// Only records the request; NotificationClosed is sent by close() alone.
void FakeNotificationServer::CloseNotification(uint id) { closed.append(id); }

QStringList FakeNotificationServer::GetCapabilities() { return capabilities_; }

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
  vendor = QStringLiteral("Vemtor tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("fake-notifications");
}

void FakeNotificationServer::emitSignal(QDBusConnection bus, const QString &member, const QVariantList &arguments) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, member);
  signal.setArguments(arguments);
  bus.send(signal);
}

void FakeNotificationServer::invokeAction(uint id, const QString &action) {
  emitSignal(bus_, QStringLiteral("ActionInvoked"), {id, action});
}

void FakeNotificationServer::reply(uint id, const QString &text) {
  emitSignal(bus_, QStringLiteral("NotificationReplied"), {id, text});
}

void FakeNotificationServer::close(uint id, uint reason) {
  emitSignal(bus_, QStringLiteral("NotificationClosed"), {id, reason});
}

void FakeNotificationServer::impostorAction(uint id, const QString &action) {
  const QString name = QStringLiteral("impostor");
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    bus.send(signal);
    // This blocking call returns after the bus has handled the signal sent before it on the same
    // connection, so disconnecting cannot lose it.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  }
  QDBusConnection::disconnectFromBus(name);
}
