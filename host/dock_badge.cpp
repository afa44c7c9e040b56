#include "host/dock_badge.h"

#include <QDBusMessage>

DockBadge::DockBadge(QDBusConnection bus) : bus_(std::move(bus)) {}

void DockBadge::setCount(qint64 count) {
  const qint64 shown = std::min<qint64>(count, 99);
  label_ = count < 1 ? QString() : QString::number(shown);
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kPath), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  const QVariantMap properties{{QStringLiteral("count"), count < 1 ? qint64(0) : shown},
                               {QStringLiteral("count-visible"), count >= 1}};
  signal << QString::fromLatin1(kAppUri) << properties;
  bus_.send(signal);
}
