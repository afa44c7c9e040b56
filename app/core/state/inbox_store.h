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

  // An inbox reload under way (the full refresh's too) for as long as it lives: realtime
  // arrivals are remembered until the last one ends.
  class Reload {
   public:
    explicit Reload(InboxStore &inbox) : inbox_(inbox), arrivalsBefore_(inbox.beginInboxReload()) {}
    ~Reload() { inbox_.endInboxReload(); }
    Reload(const Reload &) = delete;
    Reload &operator=(const Reload &) = delete;
    // The arrivals counted when it began.
    quint64 arrivalsBefore() const { return arrivalsBefore_; }

   private:
    InboxStore &inbox_;
    quint64 arrivalsBefore_;
  };
  // Counts the user's own marks and deletes: a page asked for before one of them shows the
  // entries as they were, so it is dropped instead of undoing the user's change.
  quint64 localChangeMark() const { return localChanges_; }
  // The full refresh's page (every entry kept, with the realtime arrivals since
  // `arrivalsBefore` it lacks) and the server's unread count; marks the inbox only when
  // something changed.
  void takeRefreshedPage(const QList<AppNotification> &page, quint64 arrivalsBefore, int unreadCount,
                         quint64 changesBefore);
  // Marks the chat's unread message notifications read in memory (a chat read); the
  // identifiers it marked. Announces nothing: the caller does.
  QSet<QString> markChatNotificationsRead(qint64 chatId, const QString &readAt);
  // Undoes that marking (a refused chat read): the entries it marked at `readAt` are unread
  // again and the count rises by what it cleared.
  void undoChatNotificationsRead(const QSet<QString> &marked, const QString &readAt, int cleared);
  // A "notification.created" event: the entry goes first and counts unread, and the in-app
  // banner shows it unless it is about the open chat.
  void handleCreatedEvent(const JsonObject &payload);
  // Sign-out and a switch of user: the entries go.
  void reset();

 private:
  quint64 beginInboxReload();
  void endInboxReload();

  quint64 localChanges_ = 0;
  // Puts a notification that arrived over the realtime channel first and counts it unread.
  void addIncomingNotification(const AppNotification &notification);
  bool notificationLooksLikeOwnMessage(const AppNotification &notification) const;
  // `page` with the realtime arrivals since `arrivalsBefore` that it lacks put back in front.
  QList<AppNotification> withRecentArrivals(QList<AppNotification> page, quint64 arrivalsBefore) const;
  void playNotificationSound();

  QList<AppNotification> notifications_;
  int unreadNotificationCount_ = 0;
  // Notifications added by the realtime channel, numbered, so a reload that started before one
  // arrived keeps it.
  quint64 arrivals_ = 0;
  QList<QPair<quint64, QString>> recentArrivals_;
  int reloadsInFlight_ = 0;
};
