// A recording notification server (org.freedesktop.Notifications) on its own connection to the
// tests' private session bus: it keeps every call, and clicks, replies and closes on demand.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Posted {
    uint id = 0;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    QString imageBytesAtPost;  // the picture file's content when it was posted, hex
  };

  // `name` tells connections apart; each server is a separate bus client.
  explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")},
                                  QString name = QStringLiteral("fake-notifications"));
  ~FakeNotificationServer() override;

  // Takes the well-known name (replacing an earlier owner when asked).
  bool start();
  void stop();
  QString uniqueName() const { return bus_.baseService(); }

  QList<Posted> notified;
  QList<uint> closed;

  // The user's doings, sent as the server's signals.
  void invokeAction(uint id, const QString &action);
  void reply(uint id, const QString &text);
  void close(uint id, uint reason = 2);
  // The same signal from another bus client, as a program that is not the server could send it.
  static void impostorAction(uint id, const QString &action);

 public Q_SLOTS:
  uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
              const QStringList &actions, const QVariantMap &hints, int timeout);
  void CloseNotification(uint id);
  QStringList GetCapabilities();
  QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

 private:
  void emitSignal(QDBusConnection bus, const QString &member, const QVariantList &arguments);

  QStringList capabilities_;
  QString connectionName_;
  QDBusConnection bus_;
  uint nextId_ = 1;
};
