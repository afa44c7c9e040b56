// The desktop's notification server (org.freedesktop.Notifications) as the host uses it:
// notifications posted under our own request identifiers, one server notification per
// identifier (a newer one replaces it), withdrawal, and the user's responses.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

// What one notification shows and carries back.
struct NotificationContent {
  QString title;
  QString body;  // plain text; escaped here where the server reads markup
  QString categoryIdentifier;
  QString threadIdentifier;
  QVariantMap userInfo;
  bool sound = true;
  QString imagePath;  // a temporary file owned by the notification from now on; empty when none
};

// A click on a notification or on one of its actions.
struct NotificationResponse {
  QString actionIdentifier;
  QVariantMap userInfo;
  std::optional<QString> typedText;  // a reply, as typed
};

class DesktopNotifications : public QObject {
  Q_OBJECT
 public:
  static constexpr const char *kDefaultAction = "default";
  static constexpr const char *kReplyAction = "CHAT_REPLY";
  static constexpr const char *kMarkReadAction = "CHAT_MARK_READ";

  explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
  ~DesktopNotifications() override;

  // Posts at once; a notification already shown under `identifier` is replaced. The server's
  // refusal is logged and otherwise unnoticed.
  void add(const QString &identifier, NotificationContent content);
  // Withdraws what is shown or about to be shown under `identifier`.
  void remove(const QString &identifier);

  // Asks the server whether it is there; calls back with an empty text on success, else the error.
  void requestAuthorization(std::function<void(QString error)> done);

 Q_SIGNALS:
  void responded(const NotificationResponse &response);

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString &action, const QDBusMessage &message);
  void onReplied(uint id, const QString &text, const QDBusMessage &message);
  void onClosed(uint id, uint reason, const QDBusMessage &message);

 private:
  struct Entry {
    uint serverId = 0;
    QVariantMap userInfo;
    QString title;
    QString imagePath;
    bool inFlight = false;
    std::optional<NotificationContent> queued;
    bool removeQueued = false;
  };

  void send(const QString &identifier, NotificationContent content);
  void withCapabilities(std::function<void(const QStringList &)> then);
  bool fromServer(const QDBusMessage &message) const;
  void forget(const QString &identifier);
  void forgetAll();
  void askForReply(const Entry &entry);

  QDBusConnection bus_;
  QDBusServiceWatcher *watcher_;
  QString owner_;  // the unique bus name that owns the service now
  std::optional<QStringList> capabilities_;
  QHash<QString, Entry> entries_;
  QHash<uint, QString> identifiers_;
};

Q_DECLARE_METATYPE(NotificationResponse)
