// Remembers which chat messages were shown as notifications in the last 48 hours, so that a
// message is shown once, in the preferences store under "notifications:shown_message_ids:v1".
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QSettings;

class NotificationDeduplicator {
 public:
  static constexpr const char *kKey = "notifications:shown_message_ids:v1";
  static constexpr qint64 kWindowMs = 48LL * 60 * 60 * 1000;
  static constexpr int kMaxEntries = 250;

  explicit NotificationDeduplicator(
      QSettings *settings, std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

  // True when `messageId` was not shown within the window; it is remembered from now on.
  // Reservations run one after another in call order.
  QCoro::Task<bool> reserve(QString messageId);
  QCoro::Task<> clear();

 private:
  bool reserveNow(const QString &messageId);

  QSettings *settings_;
  std::function<QDateTime()> now_;
};
