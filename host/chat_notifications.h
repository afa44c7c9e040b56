// The chat notifications that the application side asks the host to show: one per
// conversation, the newest, with its picture when one can be fetched.
#pragma once

#include "host/desktop_notifications.h"

#include <QHash>
#include <QObject>

class QNetworkAccessManager;

class ChatNotifications : public QObject {
  Q_OBJECT
 public:
  static constexpr const char *kCategory = "CHAT_MESSAGE";

  explicit ChatNotifications(DesktopNotifications *center, QObject *parent = nullptr);

  // The values of a "showNotification" call; absent texts are empty.
  void showNotification(QString title, QString body, QString mediaUrl, QString deepLink, QString conversationId,
                        QString messageId, bool sound);
  // Withdraws the shown and the pending notification of the conversation, by the id as given.
  void cancelConversation(const QString &conversationId);

  static QString requestIdentifier(const QString &conversationId);

 private:
  void addNotification(const NotificationContent &content, const QString &conversationId, quint64 generation);

  DesktopNotifications *center_;
  QNetworkAccessManager *network_;
  // Per request identifier, the newest call; an older picture download finishing late posts nothing.
  QHash<QString, quint64> generations_;
  quint64 nextGeneration_ = 0;
};
