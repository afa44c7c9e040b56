// The notification inbox: reload, marks, delete, the chat's message notifications and the
// entries that arrive over the realtime channel.
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/task_util.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>

namespace {

using L1 = QLatin1StringView;

// Counts only the entries in the given list, which can be fewer than the server's unread count
// covers.
int countUnread(const QList<AppNotification> &list) {
  return int(std::count_if(list.cbegin(), list.cend(), [](const AppNotification &n) { return n.isUnread(); }));
}

// Goes through the value's text form and accepts it whole or not at all: " 42 " gives 42, "42a"
// gives nothing.
std::optional<qint64> idFromText(const JsonValue &value) {
  if (json_read::isAbsent(value)) return std::nullopt;
  bool ok = false;
  const qint64 id = json_read::textForm(value).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

// Needs two things at once: the signed-in user as sender, and at least one sign that the
// notification is about a chat. A user's own action elsewhere therefore still shows up.
bool InboxStore::notificationLooksLikeOwnMessage(const AppNotification &notification) const {
  if (!signedInUser()) return false;
  JsonValue sender = notification.data.value(L1("sender_id"));
  if (json_read::isAbsent(sender)) sender = notification.data.value(L1("senderId"));
  // A missing or unreadable sender gives an empty optional, which equals no identifier, so such a
  // notification is kept.
  if (idFromText(sender) != signedInUser()->id) return false;
  return notification.category.toLower().contains(QLatin1String("message")) ||
         notification.data.contains(L1("chat_room_id")) || notification.data.contains(L1("conversation_id")) ||
         notification.deepLink.value_or(QString()).trimmed().startsWith(QLatin1String("/chats/"));
}

// The returned count is a dividing line: if it is 7, the next arrival gets number 8, and anything
// above 7 came after this reload began.
quint64 InboxStore::beginInboxReload() {
  ++reloadsInFlight_;
  return arrivals_;
}

void InboxStore::endInboxReload() {
  // Reloads can overlap. Clearing the remembered arrivals when the first one ends would take them
  // from another that still has to merge them.
  if (--reloadsInFlight_ <= 0) {
    reloadsInFlight_ = 0;
    recentArrivals_.clear();
  }
}

void InboxStore::addIncomingNotification(const AppNotification &notification) {
  QList<AppNotification> next;
  next.reserve(notifications_.size() + 1);
  next.append(notification);
  next.append(notifications_);
  notifications_ = std::move(next);
  ++unreadNotificationCount_;
  ++arrivals_;
  // Without a reload under way nobody would read or clear this record, so it would only grow.
  if (reloadsInFlight_ > 0) recentArrivals_.append({arrivals_, notification.id});
}

QList<AppNotification> InboxStore::withRecentArrivals(QList<AppNotification> page, quint64 arrivalsBefore) const {
  QSet<QString> arrived;
  for (const auto &[number, id] : recentArrivals_)
    if (number > arrivalsBefore) arrived.insert(id);
  if (arrived.isEmpty()) return page;
  QSet<QString> onPage;
  for (const AppNotification &n : page) onPage.insert(n.id);
  // Still listed and missing from the page: the page was made before it arrived.
  QList<AppNotification> out;
  // Walks the inbox and not the record of arrivals: this keeps the newest first, carries over a
  // read mark set meanwhile, and leaves out entries deleted since.
  for (const AppNotification &n : notifications_)
    if (arrived.contains(n.id) && !onPage.contains(n.id)) out.append(n);
  if (out.isEmpty()) return page;
  out.append(page);
  return out;
}

void InboxStore::takeRefreshedPage(const QList<AppNotification> &page, quint64 arrivalsBefore, int unreadCount,
                                   quint64 changesBefore) {
  // The user marked or deleted something after the page was asked for, so the page and its count
  // are both out of date.
  if (localChanges_ != changesBefore) return;
  // The count is corrected by the difference: with 12 from the server, 3 unread on the page and
  // one unread arrival put back, it becomes 12 + 4 - 3 = 13.
  QList<AppNotification> next = withRecentArrivals(page, arrivalsBefore);
  // The server's count did not know the entries kept from the realtime channel either.
  unreadCount += countUnread(next) - countUnread(page);
  if (notifications_ == next && unreadNotificationCount_ == unreadCount) return;
  notifications_ = std::move(next);
  unreadNotificationCount_ = unreadCount;
  notify(StateArea::Inbox);
}

QCoro::Task<> InboxStore::refreshInbox() {
  // Has to exist before the request leaves, so no arrival is missed; its destructor ends the
  // reload on every way out, exceptions included.
  const Reload reload(*this);
  const quint64 session = guard().generation();
  // Read at the start of this call, so the reload after a refused mark or delete is not dropped
  // because of that same change.
  const quint64 changesBefore = localChanges_;
  QCoro::Task<JsonObject> request =
      guard().get(QStringLiteral("/notifications"), QueryMap{{QStringLiteral("per_page"), QStringLiteral("50")}});
  const JsonObject answer = co_await std::move(request);
  if (!isCurrentSession(session)) co_return;
  if (localChanges_ != changesBefore) co_return;
  const JsonValue data = answer.value(L1("data"));
  QList<AppNotification> page;
  if (!json_read::isAbsent(data)) {
    if (!data.isArray()) throw JsonFormatException(QStringLiteral("notifications are not a list"));
    for (const JsonValue &item : data.toArray()) {
      if (!item.isMap()) throw JsonFormatException(QStringLiteral("a notification is not an object"));
      AppNotification notification = AppNotification::fromJson(item.toMap());
      if (!notificationLooksLikeOwnMessage(notification)) page.append(std::move(notification));
    }
  }
  // The page is complete before the inbox is touched; a malformed entry has thrown by now and the
  // old list stands.
  notifications_ = withRecentArrivals(std::move(page), reload.arrivalsBefore());
  // Counted from the listed entries, so unread ones beyond this page are not included.
  unreadNotificationCount_ = countUnread(notifications_);
  notify(StateArea::Inbox);
}

// The request goes out even when the entry is not listed or already read here; the local list may
// hold only part of the inbox.
QCoro::Task<> InboxStore::markNotificationRead(QString id) {
  bool changed = false;
  for (qsizetype i = 0; i < notifications_.size(); ++i) {
    if (notifications_[i].id != id) continue;
    if (notifications_[i].isUnread()) {
      QList<AppNotification> next = notifications_;
      next[i] = next[i].copyWith(nowLocalIso());
      notifications_ = std::move(next);
      // Lowered by one and not recounted, because the count may cover entries that are not loaded:
      // 12 with 3 listed unread becomes 11. Only a count already at zero is taken from the list.
      unreadNotificationCount_ =
          unreadNotificationCount_ >= 1 ? unreadNotificationCount_ - 1 : countUnread(notifications_);
      changed = true;
      ++localChanges_;
      notify(StateArea::Inbox);
    }
    break;
  }
  // The identifier becomes one path segment; a slash in it would otherwise split the path.
  QCoro::Task<JsonObject> request = guard().post(
      QStringLiteral("/notifications/%1/read").arg(QString::fromLatin1(QUrl::toPercentEncoding(id))), QJsonObject{});
  // The failure comes back as a value because the recovery below has to await, which C++ does not
  // allow inside a catch block. If the reload throws too, its exception reaches the caller in
  // place of this one.
  const std::exception_ptr failure = co_await guard().attempt(std::move(request));
  if (!failure) co_return;
  if (changed) co_await refreshInbox();
  std::rethrow_exception(failure);
}

QCoro::Task<> InboxStore::markAllNotificationsRead() {
  bool changed = false;
  // Both are checked since they can disagree: the count may include entries that are not loaded.
  if (unreadNotificationCount_ != 0 || countUnread(notifications_) > 0) {
    const QString readAt = nowLocalIso();
    QList<AppNotification> next = notifications_;
    for (AppNotification &n : next)
      if (n.isUnread()) n = n.copyWith(readAt);
    notifications_ = std::move(next);
    unreadNotificationCount_ = 0;
    changed = true;
    ++localChanges_;
    notify(StateArea::Inbox);
  }
  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/notifications/read-all"), QJsonObject{});
  const std::exception_ptr failure = co_await guard().attempt(std::move(request));
  if (!failure) co_return;
  if (changed) co_await refreshInbox();
  std::rethrow_exception(failure);
}

QCoro::Task<> InboxStore::deleteAllNotifications() {
  const bool changed = !notifications_.isEmpty() || unreadNotificationCount_ != 0;
  // Raised even for an empty inbox, since a page already under way could otherwise bring the
  // deleted entries back.
  ++localChanges_;
  notifications_.clear();
  unreadNotificationCount_ = 0;
  if (changed) notify(StateArea::Inbox);
  QCoro::Task<JsonObject> request = guard().del(QStringLiteral("/notifications"));
  const std::exception_ptr failure = co_await guard().attempt(std::move(request));
  if (!failure) co_return;
  co_await refreshInbox();
  std::rethrow_exception(failure);
}

QSet<QString> InboxStore::markChatNotificationsRead(qint64 chatId, const QString &readAt) {
  const QString link = QStringLiteral("/chats/%1").arg(chatId);
  QSet<QString> marked;
  QList<AppNotification> next = notifications_;
  for (AppNotification &n : next) {
    // The link is compared whole, so chat 12 does not match "/chats/123".
    if (n.isUnread() && n.category == QLatin1String("message") && n.deepLink == link) {
      n = n.copyWith(readAt);
      marked.insert(n.id);
    }
  }
  if (marked.isEmpty()) return marked;
  notifications_ = std::move(next);
  // A recount can lower the number by more than the entries marked: 12 with 3 listed unread and 2
  // marked becomes 1. That is why the undo is given the amount cleared.
  unreadNotificationCount_ = countUnread(notifications_);
  return marked;
}

void InboxStore::undoChatNotificationsRead(const QSet<QString> &marked, const QString &readAt, int cleared) {
  QList<AppNotification> next = notifications_;
  // An entry whose read time differs from `readAt` was marked by something else and stays read.
  for (AppNotification &n : next)
    if (marked.contains(n.id) && n.readAt == readAt) n = n.copyWith(std::nullopt);
  notifications_ = std::move(next);
  // Added and not recounted, so arrivals since the marking stay counted: 2 cleared and 1 arrived
  // gives 3.
  unreadNotificationCount_ += cleared;
}

void InboxStore::handleCreatedEvent(const JsonObject &payload) {
  const JsonValue value = payload.value(L1("notification"));
  // The event came without its entry, so the inbox is fetched in the background.
  if (!value.isMap()) {
    playNotificationSound();
    runDetached(refreshInbox(), QStringLiteral("refresh notifications"));
    return;
  }
  const AppNotification notification = AppNotification::fromJson(value.toMap());
  if (notificationLooksLikeOwnMessage(notification)) return;
  addIncomingNotification(notification);
  playNotificationSound();
  notify(StateArea::Inbox);
  // A notification about the open chat is still listed and counted; only the banner is left out.
  if (!chats().notificationTargetsActiveChat(notification)) {
    // Delivered from the event loop, never inside the caller's own change.
    AppState *owner = &state();
    // With the owner as context, the timer does not fire once the owner is destroyed.
    QTimer::singleShot(0, owner, [owner, notification] { Q_EMIT owner->inAppNotifications(notification); });
  }
}

void InboxStore::playNotificationSound() {
  if (notificationHooks()) notificationHooks()->playNotification(preferences().notificationPreferences().soundEnabled);
}

// The arrival numbers and the reloads in flight carry on, because reloads still under way hold a
// mark and will each end once.
void InboxStore::reset() {
  notifications_.clear();
  recentArrivals_.clear();
  unreadNotificationCount_ = 0;
}
