// The foreground chain of one chat push: dropped while its conversation is open or when its
// message was shown in the last 48 hours, else drawn by the host. Also the dock badge and the
// withdrawal of a conversation's notification.
#pragma once

#include "core/notifications/chat_notification_payload.h"
#include "core/notifications/notification_deduplicator.h"

#include <QCoro/QCoroTask>
#include <optional>

enum class NotificationDisplayResult { shown, suppressedActiveConversation, suppressedDuplicate };

// Draws through the desktop channel.
class NativePlatformNotificationRenderer {
 public:
  virtual ~NativePlatformNotificationRenderer() = default;
  virtual QCoro::Task<> initialize() { co_return; }
  virtual QCoro::Task<> showChatNotification(ChatNotificationPayload payload);
  virtual QCoro::Task<> updateUnreadBadge(int count);
  virtual QCoro::Task<> cancelConversationNotification(QString conversationId);
};

class NotificationCoordinator {
 public:
  NotificationCoordinator(std::unique_ptr<NativePlatformNotificationRenderer> renderer,
                          std::unique_ptr<NotificationDeduplicator> deduplicator);

  QCoro::Task<> initialize();
  QCoro::Task<NotificationDisplayResult> showForeground(ChatNotificationPayload payload);
  void setActiveConversationId(std::optional<QString> id);
  const std::optional<QString> &activeConversationId() const { return active_; }
  QCoro::Task<> updateUnreadBadge(int count);
  QCoro::Task<> cancelConversation(QString conversationId);
  QCoro::Task<> clearDeduplicationHistory();

 private:
  std::unique_ptr<NativePlatformNotificationRenderer> renderer_;
  std::unique_ptr<NotificationDeduplicator> deduplicator_;
  std::optional<QString> active_;
};

namespace NotificationBadgeService {
// Clamped to 0..9999 on its way to the host.
QCoro::Task<> update(NotificationCoordinator &coordinator, qint64 count);
}  // namespace NotificationBadgeService

namespace NotificationSoundService {
// The desktop's short alert sound, when the user's sound preference is on.
void playNotification(bool enabled);
}  // namespace NotificationSoundService
