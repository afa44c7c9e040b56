/*
 * Decides whether an incoming chat message becomes a desktop notification, and passes badge
 * counts, withdrawals and the alert sound on to the host. A message is dropped when its
 * conversation is the active one, then when the deduplicator reports its identifier as already
 * seen; otherwise the renderer shows it. The coordinator owns both helpers and holds the active
 * conversation, which `setActiveConversationId` must keep current for the first test to work.
 */
#include "core/notifications/notification_coordinator.h"

#include "core/desktop/desktop_integration_service.h"
#include "core/desktop/host_call.h"
#include "core/notifications/native_notification_channel.h"
#include "core/task_util.h"

#include <QDebug>
#include <algorithm>

QCoro::Task<> NativePlatformNotificationRenderer::showChatNotification(ChatNotificationPayload payload) {
  // Images are tested again here, and absence is expressed differently for each: an empty string
  // for the avatar, no value for the preview.
  co_await DesktopIntegrationService::showMessageNotification(
      payload.senderName, payload.messageText, payload.conversationId, payload.deepLink,
      payload.hasSenderAvatar() ? payload.senderAvatarUrl : QString(), payload.messageId, payload.replyAllowed,
      payload.hasMediaPreview() ? std::optional<QString>(payload.mediaPreviewUrl) : std::nullopt);
}

QCoro::Task<> NativePlatformNotificationRenderer::updateUnreadBadge(int count) {
  co_await DesktopIntegrationService::setUnreadBadge(count);
}

QCoro::Task<> NativePlatformNotificationRenderer::cancelConversationNotification(QString conversationId) {
  // Withdrawal is best effort: a standard exception ends here, so callers can await this without
  // handling a host failure.
  try {
    co_await callNativeNotificationChannel(QStringLiteral("cancelConversationNotification"), conversationId);
  } catch (const HostMethodMissing &) {
    // Nothing native serves this channel here.
  } catch (const std::exception &error) {
    qDebug().noquote() << "Unable to call native notification renderer: " + errorText(error);
  }
}

NotificationCoordinator::NotificationCoordinator(std::unique_ptr<NativePlatformNotificationRenderer> renderer,
                                                 std::unique_ptr<NotificationDeduplicator> deduplicator)
    : renderer_(std::move(renderer)), deduplicator_(std::move(deduplicator)) {}

QCoro::Task<> NotificationCoordinator::initialize() { co_await renderer_->initialize(); }

namespace {

// A free coroutine working on raw pointers to the coordinator's helpers, so the coordinator must
// outlive the returned task. The payload is taken by value and lives in the coroutine frame across
// the waits.
QCoro::Task<NotificationDisplayResult> showUnlessSeen(NotificationDeduplicator *deduplicator,
                                                      NativePlatformNotificationRenderer *renderer, bool open,
                                                      ChatNotificationPayload payload) {
  // Tested before `reserve`, so a message suppressed for the open conversation does not reserve
  // its identifier.
  if (open) co_return NotificationDisplayResult::suppressedActiveConversation;
  const bool fresh = co_await deduplicator->reserve(payload.messageId);
  if (!fresh) co_return NotificationDisplayResult::suppressedDuplicate;
  co_await renderer->showChatNotification(std::move(payload));
  co_return NotificationDisplayResult::shown;
}

}  // namespace

QCoro::Task<NotificationDisplayResult> NotificationCoordinator::showForeground(ChatNotificationPayload payload) {
  // Decided now, before anything waits: the open conversation may change meanwhile.
  const bool open = active_ && *active_ == payload.conversationId;
  return showUnlessSeen(deduplicator_.get(), renderer_.get(), open, std::move(payload));
}

void NotificationCoordinator::setActiveConversationId(std::optional<QString> id) {
  // Blank text means no conversation is open. Trimming matches the parser, which trims its
  // identifiers too, so " 42 " still equals a payload's "42".
  const QString text = id.value_or(QString()).trimmed();
  active_ = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QCoro::Task<> NotificationCoordinator::updateUnreadBadge(int count) { co_await renderer_->updateUnreadBadge(count); }

QCoro::Task<> NotificationCoordinator::cancelConversation(QString conversationId) {
  co_await renderer_->cancelConversationNotification(std::move(conversationId));
}

QCoro::Task<> NotificationCoordinator::clearDeduplicationHistory() { co_await deduplicator_->clear(); }

QCoro::Task<> NotificationBadgeService::update(NotificationCoordinator &coordinator, qint64 count) {
  // Clamped while still 64 bits wide, so the cast to `int` cannot lose digits: 12000 becomes 9999
  // and -3 becomes 0.
  co_await coordinator.updateUnreadBadge(int(std::clamp<qint64>(count, 0, 9999)));
}

void NotificationSoundService::playNotification(bool enabled) {
  // The sound is the desktop's: the host plays it, as it draws the notifications.
  if (enabled) runDetached(DesktopIntegrationService::playAlertSound(), QStringLiteral("play the notification sound"));
}
