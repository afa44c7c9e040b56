// The push notification service, one per AppState: registers this device's push token with the
// back end (retrying on a schedule, again every six hours and on return to the foreground),
// removes it at sign-out, shows chat pushes that arrive while the program runs, turns opened
// pushes into deep links for the shell, and carries the open conversation, the unread badge
// and the notification sound.
#pragma once

#include "core/notifications/notification_coordinator.h"
#include "core/state/notification_hooks.h"
#include "platform/push_messaging.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

class ApiClient;
class QSettings;

// The waits of the notification service, shortened by tests.
struct NotificationTimings {
  QList<std::chrono::milliseconds> retry{std::chrono::seconds(2),  std::chrono::seconds(5),  std::chrono::seconds(15),
                                         std::chrono::seconds(30), std::chrono::seconds(60), std::chrono::seconds(120),
                                         std::chrono::seconds(300)};
  std::chrono::milliseconds refresh = std::chrono::hours(6);
  QList<std::chrono::milliseconds> enablePasses{std::chrono::milliseconds(500), std::chrono::seconds(1),
                                                std::chrono::seconds(2), std::chrono::seconds(3)};
};

class NotificationService : public QObject, public NotificationHooks {
  Q_OBJECT
 public:
  using Timings = NotificationTimings;

  static constexpr const char *kEndpointKey = "notifications:endpoint_id:v1";
  static const QString kPermissionDenied;
  static const QString kNotAvailableHere;
  static const QString kNoTokenYet;

  // The push service that lives with `state` (made as its child by the program's start-up), if any.
  static NotificationService *of(const QObject *state);

  // `messaging` and `settings` are not owned; the process's own client when `messaging` is null,
  // the program's preferences store when `settings` is.
  NotificationService(QSettings *settings, PushMessaging *messaging = nullptr, Timings timings = {},
                      std::unique_ptr<NativePlatformNotificationRenderer> renderer = {},
                      std::function<QDateTime()> now = {}, QObject *parent = nullptr);
  ~NotificationService() override;

  // The program's push client, for main and the root.
  static PushMessaging *platformMessaging();
  static QCoro::Task<> configureBackgroundHandling(PushMessaging *messaging = nullptr);
  static QCoro::Task<> ensureFirebaseInitialized(PushMessaging *messaging = nullptr);

  QCoro::Task<> registerDevice(ApiClient *client) override;
  QCoro::Task<> unregister(ApiClient *client) override;
  QCoro::Task<bool> enableForCurrentDevice(ApiClient *client);
  void didChangeAppLifecycleState(Qt::ApplicationState state);

  std::optional<QString> consumePendingDeepLink();
  QCoro::Task<> setActiveConversationId(std::optional<qint64> id) override;
  void updateUnreadBadge(int count) override;
  void playNotification(bool enabled) override;
  QCoro::Task<> cancelConversationNotification(QString conversationId);

  // Whether push can work on this computer at all: none until the push client has answered,
  // false where no push service serves the program (nothing the user does changes that).
  std::optional<bool> pushSupported() const { return pushSupported_; }
  // Asks the push client once and keeps its answer; pushSupportKnown tells it.
  QCoro::Task<> checkPushSupport();

  bool isRegistered() const { return registered_; }
  const std::optional<QString> &lastError() const { return lastError_; }
  NotificationCoordinator &coordinator() { return coordinator_; }
  // The waits of the pending retry and refresh; none when no such timer runs.
  std::optional<std::chrono::milliseconds> nextRetryDelay() const;
  std::optional<std::chrono::milliseconds> nextRefreshDelay() const;

 Q_SIGNALS:
  // Application paths from opened pushes; when nobody listens, the last is also kept pending.
  void deepLinks(const QString &path);
  // Every token store under way has ended (for the sign-out, which waits for them).
  void tokenStoresEnded();
  void pushSupportKnown(bool supported);

 private:
  QCoro::Task<> registerCurrentToken(QPointer<ApiClient> client);
  QCoro::Task<> storeTokenWithRetry(QPointer<ApiClient> client, QString token);
  // False when nothing was sent.
  QCoro::Task<bool> storeToken(ApiClient *client, QString token);
  void scheduleRetry(ApiClient *client);
  void scheduleRefresh(ApiClient *client);
  QCoro::Task<> requestNativeRegistration();
  QCoro::Task<> handleForegroundMessage(PushMessage message);
  void emitDeepLinkFromMessage(const PushMessage &message);
  void emitDeepLink(const std::optional<QString> &link);
  void installNativeHandler();
  QCoro::Task<bool> applyNativeAction(QVariantMap arguments);
  bool signedIn(ApiClient *client) const;

  QSettings *settings_;
  PushMessaging *messaging_;
  Timings timings_;
  NotificationCoordinator coordinator_;
  QPointer<ApiClient> client_;
  std::optional<QString> registeredToken_;
  std::optional<QString> pendingDeepLink_;
  bool initialMessageRead_ = false;
  bool registered_ = false;
  std::optional<QString> lastError_;
  std::optional<bool> pushSupported_;
  bool observingLifecycle_ = false;
  int attempt_ = 0;
  // Raised by every sign-out: registration work begun before it plans nothing after it.
  quint64 registrationEpoch_ = 0;
  int storesInFlight_ = 0;
  QTimer retryTimer_;
  QTimer refreshTimer_;
  QMetaObject::Connection refreshSubscription_, refreshErrorSubscription_, foregroundSubscription_, openedSubscription_,
      lifecycleSubscription_;
};
