// The inbox area of the application state: the user's notifications, newest first, with the
// unread count, the marks and the delete, and the entries that arrive over the realtime channel.
#pragma once

#include "core/net/json.h"
#include "core/records/inbox_records.h"
#include "core/state/area_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class InboxStore : public AreaStore {
 public:
  explicit InboxStore(AppState &state) : AreaStore(state) {}

  const QList<AppNotification> &notifications() const { return notifications_; }
  int unreadNotificationCount() const { return unreadNotificationCount_; }

  // Reloads the first 50 notifications, without those about the user's own messages. An entry
  // that arrived over the realtime channel while the reload travelled is kept.
  QCoro::Task<> refreshInbox();
  // The marks and the delete apply at once; a refused request reloads the inbox and raises.
  QCoro::Task<> markNotificationRead(QString id);
  QCoro::Task<> markAllNotificationsRead();
  QCoro::Task<> deleteAllNotifications();

 private:
  friend class AppState;
  friend class ChatsStore;

  // An inbox reload under way: realtime arrivals are remembered until the last one ends.
  quint64 beginInboxReload();
  void endInboxReload();
  // Reads the full refresh's inbox page (every entry kept) and the server's unread count.
  void applyInboxPage(const JsonObject &answer, quint64 arrivalsBefore, int unreadCount);
  // Marks the chat's unread message notifications read in memory; the identifiers it marked.
  QSet<QString> markChatNotificationsRead(qint64 chatId, const QString &readAt);
  // A "notification.created" event: the entry goes first and counts unread, and the in-app
  // banner shows it unless it is about the open chat.
  void handleCreatedEvent(const JsonObject &payload);
  // Puts a notification that arrived over the realtime channel first and counts it unread.
  void addIncomingNotification(const AppNotification &notification);
  bool notificationLooksLikeOwnMessage(const AppNotification &notification) const;
  // `page` with the realtime arrivals since `arrivalsBefore` that it lacks put back in front.
  QList<AppNotification> withRecentArrivals(QList<AppNotification> page, quint64 arrivalsBefore) const;
  void playNotificationSound();
  void reset();

  QList<AppNotification> notifications_;
  int unreadNotificationCount_ = 0;
  // Notifications added by the realtime channel, numbered, so a reload that started before one
  // arrived keeps it.
  quint64 arrivals_ = 0;
  QList<QPair<quint64, QString>> recentArrivals_;
  int reloadsInFlight_ = 0;
};
