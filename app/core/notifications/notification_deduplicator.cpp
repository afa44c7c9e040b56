/*
 * Decides whether a message may still be shown and records that decision in the same step. reserve
 * hands over to reserveNow, which reads the stored list, drops old or unreadable entries, refuses
 * a known id and otherwise writes the list back; clear removes the whole list.
 */
#include "core/notifications/notification_deduplicator.h"

#include "core/errors.h"

#include <QHash>
#include <QSettings>
#include <algorithm>

NotificationDeduplicator::NotificationDeduplicator(QSettings *settings, std::function<QDateTime()> now)
    : settings_(settings), now_(std::move(now)) {}

QCoro::Task<bool> NotificationDeduplicator::reserve(QString messageId) {
  // Reading and writing the store do not wait, so calls on the one event loop never interleave
  // and each sees the writes of the ones before it.
  co_return reserveNow(messageId);
}

bool NotificationDeduplicator::reserveNow(const QString &messageId) {
  const QString id = messageId.trimmed();
  // A blank id gets the same answer as a duplicate and is not stored.
  if (id.isEmpty()) return false;
  const qint64 now = now_().toMSecsSinceEpoch();
  const qint64 cutOff = now - kWindowMs;
  QHash<QString, qint64> shown;
  const QStringList stored = settings_->value(QLatin1String(kKey)).toStringList();
  for (const QString &entry : stored) {
    // An id may itself contain a bar, so the last one splits: "a|b|1000" gives the id "a|b" and
    // the time 1000.
    const qsizetype bar = entry.lastIndexOf(u'|');
    if (bar <= 0) continue;
    bool ok = false;
    const qint64 at = entry.mid(bar + 1).toLongLong(&ok);
    if (!ok || at < cutOff) continue;
    shown.insert(entry.left(bar), at);
  }
  if (shown.contains(id)) return false;
  shown.insert(id, now);
  QList<std::pair<QString, qint64>> entries(shown.keyValueBegin(), shown.keyValueEnd());
  // Newest first, so that the cap of 250 entries drops the oldest ones.
  std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
  QStringList out;
  for (const auto &[key, at] : entries) {
    if (out.size() == kMaxEntries) break;
    out << key + u'|' + QString::number(at);
  }
  settings_->setValue(QLatin1String(kKey), out);
  settings_->sync();
  if (settings_->status() != QSettings::NoError)
    throw AppError(QStringLiteral("The shown notifications could not be saved on this computer."));
  return true;
}

QCoro::Task<> NotificationDeduplicator::clear() {
  settings_->remove(QLatin1String(kKey));
  co_return;
}
