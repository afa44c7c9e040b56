/*
 * Subscribes to the settings portal's change signal, then asks for the current value without
 * blocking. Both answers end in apply(), which holds the result as one flag and emits changed()
 * only when it flips. With no bus connection or no valid reply, the flag stays false, meaning
 * light.
 */
#include "platform/system_appearance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value) {
  // The exact type check ends the loop at the first value that is not a D-Bus variant, however
  // deep the nesting.
  while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}
}  // namespace

PortalSystemAppearance::PortalSystemAppearance(QObject *parent)
    : PortalSystemAppearance(QDBusConnection::sessionBus(), parent) {}

PortalSystemAppearance::PortalSystemAppearance(QDBusConnection bus, QObject *parent) : SystemAppearance(parent) {
  if (!bus.isConnected()) return;
  // The whole message, not (QString, QString, QDBusVariant): Qt 6.4 refuses a slot with a
  // QDBusVariant argument here without a word, and the appearance would never follow.
  if (!bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                   SLOT(onSettingChanged(QDBusMessage))))
    qWarning("Unable to follow the desktop's colour scheme: %s", qPrintable(bus.lastError().message()));
  // Asked after subscribing, so a change made while the read is under way is not missed.
  QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  read << kGroup << kKey;
  // The watcher is a child of this object, so the callback cannot run after its destruction; the
  // call gives up after 2000 ms.
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *w;
    if (!reply.isError()) apply(reply.value().variant());
  });
}

void PortalSystemAppearance::onSettingChanged(const QDBusMessage &message) {
  const QList<QVariant> arguments = message.arguments();
  // The portal sends this signal for other settings too; only group, key and value of the colour
  // scheme pass.
  if (arguments.size() == 3 && arguments[0].toString() == kGroup && arguments[1].toString() == kKey)
    apply(arguments[2]);
}

void PortalSystemAppearance::apply(const QVariant &value) {
  // Only 1 means dark: 0, 2 or a value that is no number (read as 0) all give light.
  const bool dark = unwrap(value).toUInt() == 1;
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT changed();
}
