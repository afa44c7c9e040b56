/*
 * Carries the push token from the messaging client to the server, and opened pushes back into
 * application paths. registerDevice sets up the client, the host handler and the subscriptions,
 * then runs registerCurrentToken, storeTokenWithRetry and storeToken; the outcome arms the retry
 * or the refresh timer, and both lead back to registerCurrentToken. The token coroutines capture
 * registrationEpoch_ and compare it after awaiting, to notice a sign-out. unregister raises that
 * epoch, waits until storesInFlight_ is zero and then deletes the token last stored. Links from
 * messages and from the host meet in emitDeepLink.
 */
#include "core/notifications/notification_service.h"

#include <QCoro/QCoroSignal>

#include "core/desktop/desktop_integration_service.h"
#include "core/desktop/host_call.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/notifications/native_notification_channel.h"
#include "core/notifications/notification_deep_link_router.h"
#include "core/task_util.h"
#include "engine/method_channel.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLocale>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimeZone>
#include <QUrl>

const QString NotificationService::kPermissionDenied =
    QStringLiteral("Notification permission is denied in system settings.");
// More than a text for the user: enableForCurrentDevice compares lastError_ with it to decide
// whether further passes make sense.
const QString NotificationService::kNotAvailableHere =
    QStringLiteral("Push notifications are not available on this computer.");
const QString NotificationService::kNoTokenYet = QStringLiteral("Firebase did not return a notification token yet.");

namespace {

// The messaging project's identifiers. Its API key is not built in: the client of this
// computer takes no configuration, and a key belongs in a build setting once one does.
const PushConfiguration kPushConfiguration{
    QString(), QString(), QString(), QStringLiteral("vemtor-app"), QString(), QStringLiteral("app.vemtor.desktop")};

// Builds a random version 4 UUID: 16 random bytes, of which byte 6 carries the version in its high
// half and byte 8 the variant in its top two bits. A byte 6 of 0xAB becomes 0x4B, and a byte 8 of
// 0xFF becomes 0xBF.
QString uuidV4() {
  quint8 bytes[16];
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes), 4);
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 16).toHex());
  return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20, 12);
}

void logWithError(const QString &line, std::exception_ptr error) { qDebug().noquote() << line + errorText(error); }

QString encoded(const QString &segment) { return QString::fromLatin1(QUrl::toPercentEncoding(segment)); }

QCoro::Task<> backgroundHandler(PushMessage) {
  try {
    co_await NotificationService::ensureFirebaseInitialized();
  } catch (...) {
  }
}

}  // namespace

NotificationService *NotificationService::of(const QObject *state) {
  return state ? state->findChild<NotificationService *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The members are initialised in the order the class declares them, so settings_ is already set
// when the deduplicator inside coordinator_ receives it. A settings object made here is a child of
// the service and goes with it; one passed in stays with the caller.
NotificationService::NotificationService(QSettings *settings, PushMessaging *messaging, Timings timings,
                                         std::unique_ptr<NativePlatformNotificationRenderer> renderer,
                                         std::function<QDateTime()> now, QObject *parent)
    : QObject(parent),
      settings_(settings ? settings : new QSettings(this)),
      messaging_(messaging ? messaging : platformMessaging()),
      timings_(std::move(timings)),
      coordinator_(renderer ? std::move(renderer) : std::make_unique<NativePlatformNotificationRenderer>(),
                   now ? std::make_unique<NotificationDeduplicator>(settings_, std::move(now))
                       : std::make_unique<NotificationDeduplicator>(settings_)) {
  // Both timers fire once per arming. The next run is planned by the outcome of the registration
  // they start, so a timer never fires again while its request is still waiting.
  retryTimer_.setSingleShot(true);
  refreshTimer_.setSingleShot(true);
}

// The connections are cut here because the members are destroyed before the QObject base would cut
// them; a signal arriving in between would reach a half-destroyed service.
NotificationService::~NotificationService() {
  disconnect(refreshSubscription_);
  disconnect(refreshErrorSubscription_);
  disconnect(foregroundSubscription_);
  disconnect(openedSubscription_);
  disconnect(lifecycleSubscription_);
}

PushMessaging *NotificationService::platformMessaging() {
  // One client for the whole process, made at the first call and never deleted, so that services
  // and static callers can keep the pointer.
  static auto *messaging = new UnsupportedPushMessaging;
  return messaging;
}

QCoro::Task<> NotificationService::configureBackgroundHandling(PushMessaging *messaging) {
  try {
    PushMessaging *client = messaging ? messaging : platformMessaging();
    co_await client->setBackgroundHandler(backgroundHandler);
  } catch (...) {
  }
}

QCoro::Task<> NotificationService::ensureFirebaseInitialized(PushMessaging *messaging) {
  PushMessaging *client = messaging ? messaging : platformMessaging();
  if (client->hasInitializedApp()) co_return;
  // A coroutine may not await inside a catch block, so the handler only sets a flag and the second
  // attempt, without a configuration, runs after it. Other exceptions go on to the caller.
  bool unsupported = false;
  try {
    co_await client->initializeApp(kPushConfiguration);
  } catch (const PushUnsupportedOperation &) {
    unsupported = true;
  }
  if (unsupported) co_await client->initializeApp(std::nullopt);
}

bool NotificationService::signedIn(ApiClient *client) const {
  // The comparison with client_ comes before the token is read. client_ is a QPointer and turns
  // null when its object is destroyed, so a stale pointer fails the comparison and is not
  // dereferenced.
  return client && client == client_ && client->token().has_value();
}

QCoro::Task<> NotificationService::checkPushSupport() {
  if (pushSupported_) co_return;
  QPointer<NotificationService> self(this);
  const bool supported = co_await messaging_->isSupported();
  // The service may be destroyed during the await, so self is tested before a member is touched.
  // The second look at pushSupported_ lets only the first of two overlapping calls store its
  // answer and emit.
  if (!self || pushSupported_) co_return;
  pushSupported_ = supported;
  Q_EMIT pushSupportKnown(supported);
}

QCoro::Task<> NotificationService::registerDevice(ApiClient *client) {
  QPointer<ApiClient> guarded(client);
  try {
    // Set before the first await, because signedIn, and with it the retry and refresh planning,
    // accepts only the client stored here.
    client_ = client;
    installNativeHandler();
    co_await ensureFirebaseInitialized(messaging_);
    co_await coordinator_.initialize();
    co_await checkPushSupport();
    if (!pushSupported_.value_or(false)) {
      // Nothing to retry: this computer has no push service for the program.
      lastError_ = kNotAvailableHere;
      co_return;
    }
    // registerDevice can run again, for instance through enableForCurrentDevice. The flag keeps a
    // second connection from starting two token registrations at each return to the foreground;
    // unregister clears it.
    if (!observingLifecycle_) {
      observingLifecycle_ = true;
      lifecycleSubscription_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                       &NotificationService::didChangeAppLifecycleState);
    }
    co_await messaging_->setAutoInitEnabled(true);
    const auto authorization = co_await messaging_->requestPermission(true, true, true);
    // A refusal plans no retry. The lifecycle connection is already in place, though, so the next
    // return to the foreground asks for a token again.
    if (authorization == PushMessaging::Authorization::denied) {
      lastError_ = kPermissionDenied;
      co_return;
    }
    // Foreground pushes are drawn by our own chain only.
    const PushMessaging::PresentationOptions quiet{false, false, false};
    co_await messaging_->setForegroundPresentationOptions(quiet);
    co_await requestNativeRegistration();
    // A connection object tests false when it is empty, so repeated registrations connect once.
    // unregister assigns empty connections, which lets the next sign-in connect anew.
    if (!openedSubscription_)
      openedSubscription_ =
          connect(messaging_, &PushMessaging::messageOpened, this, &NotificationService::emitDeepLinkFromMessage);
    if (!initialMessageRead_) {
      // Raised before the await, so that an overlapping registration does not deliver the launch
      // message twice. It also stays raised when the read fails, which is then not repeated.
      initialMessageRead_ = true;
      // Handled in its own block: without it, a failed read would end in the outer catch and the
      // token would not be registered in this pass.
      try {
        const std::optional<PushMessage> message = co_await messaging_->initialMessage();
        if (message) emitDeepLinkFromMessage(*message);
      } catch (...) {
        logWithError(QStringLiteral("Unable to read the initial notification: "), std::current_exception());
      }
    }
    if (!foregroundSubscription_)
      foregroundSubscription_ =
          connect(messaging_, &PushMessaging::foregroundMessage, this, [this](const PushMessage &m) {
            qDebug().noquote() << "Foreground push received: " + m.messageId;
            runDetached(handleForegroundMessage(m), QStringLiteral("show foreground notification"));
          });
    // Unlike the subscriptions above, these two are replaced in each pass, because their lambdas
    // hold the client of the pass that made them. Keeping the old ones would store a refreshed
    // token through a former client.
    disconnect(refreshSubscription_);
    disconnect(refreshErrorSubscription_);
    refreshSubscription_ = connect(messaging_, &PushMessaging::tokenRefreshed, this, [this, guarded](const QString &t) {
      runDetached(storeTokenWithRetry(guarded, t), QStringLiteral("store refreshed notification token"));
    });
    refreshErrorSubscription_ =
        connect(messaging_, &PushMessaging::tokenRefreshFailed, this, [this, guarded](const QString &error) {
          qDebug().noquote() << "Notification token refresh failed: " + error;
          scheduleRetry(guarded);
        });
    co_await registerCurrentToken(guarded);
  } catch (...) {
    lastError_ = errorText(std::current_exception());
    logWithError(QStringLiteral("Notification registration failed: "), std::current_exception());
  }
}

// An extra step that never stops the registration: a host without this method is passed over
// silently, and other failures are only logged.
QCoro::Task<> NotificationService::requestNativeRegistration() {
  try {
    const QVariantMap answer = co_await DesktopIntegrationService::registerForRemoteNotifications();
    qDebug().noquote() << "macOS APNs registration requested: " << answer;
  } catch (const HostMethodMissing &) {
  } catch (...) {
    logWithError(QStringLiteral("Unable to request native macOS APNs registration: "), std::current_exception());
  }
}

QCoro::Task<> NotificationService::registerCurrentToken(QPointer<ApiClient> client) {
  // Taken before the first await. If unregister raises the epoch while a token is being fetched,
  // the comparisons below end the work before it stores or plans anything.
  const quint64 epoch = registrationEpoch_;
  try {
    // The platform's own token is asked for first; without it the messaging token is not
    // requested, and the retry starts again from this step.
    const std::optional<QString> platformToken = co_await messaging_->platformToken();
    if (epoch != registrationEpoch_) co_return;
    if (!platformToken || platformToken->trimmed().isEmpty()) {
      lastError_ = kNotAvailableHere;
      scheduleRetry(client);
      co_return;
    }
    const std::optional<QString> token = co_await messaging_->token();
    if (epoch != registrationEpoch_) co_return;
    if (!token || token->trimmed().isEmpty()) {
      lastError_ = kNoTokenYet;
      scheduleRetry(client);
      co_return;
    }
    co_await storeTokenWithRetry(client, *token);
  } catch (...) {
    lastError_ = errorText(std::current_exception());
    logWithError(QStringLiteral("Unable to obtain the notification token yet: "), std::current_exception());
    scheduleRetry(client);
  }
}

QCoro::Task<> NotificationService::storeTokenWithRetry(QPointer<ApiClient> client, QString token) {
  const quint64 epoch = registrationEpoch_;
  try {
    const bool sent = co_await storeToken(client.data(), token);
    // Unregistered meanwhile: that removed what this store registered; nothing is planned.
    if (epoch != registrationEpoch_) co_return;
    // storeToken answers false when the client is gone, has no session token or the push token is
    // blank. Only the blank token sets an error text, and scheduleRetry does nothing once the
    // client is signed out.
    if (!sent) {
      // Nothing went to the server, so this device is not registered.
      registered_ = false;
      if (token.trimmed().isEmpty()) lastError_ = kNoTokenYet;
      scheduleRetry(client);
      co_return;
    }
    registered_ = true;
    lastError_.reset();
    // A retry planned by an earlier failure is no longer needed. With attempt_ back at 0, the next
    // failure waits for the first delay again instead of continuing up the list.
    retryTimer_.stop();
    attempt_ = 0;
    scheduleRefresh(client);
  } catch (...) {
    if (epoch != registrationEpoch_) co_return;
    registered_ = false;
    lastError_ = errorText(std::current_exception());
    logWithError(QStringLiteral("Unable to register notification token: "), std::current_exception());
    scheduleRetry(client);
  }
}

QCoro::Task<bool> NotificationService::storeToken(ApiClient *client, QString token) {
  if (!client || !client->token() || token.trimmed().isEmpty()) co_return false;
  QString endpoint = settings_->value(QLatin1String(kEndpointKey)).toString().trimmed();
  // The id is made once and kept in the preferences, so later registrations from this computer
  // carry the same one even when the push token changes.
  if (endpoint.isEmpty()) {
    endpoint = uuidV4();
    settings_->setValue(QLatin1String(kEndpointKey), endpoint);
    settings_->sync();
  }
  const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0.0")
                                                                           : QCoreApplication::applicationVersion();
  // The stored id serves as both endpoint and device id. The locale is sent with a hyphen: "pt_BR"
  // becomes "pt-BR".
  const QJsonObject body{{QStringLiteral("platform"), QStringLiteral("macos")},
                         {QStringLiteral("provider"), QStringLiteral("firebase")},
                         {QStringLiteral("token"), token},
                         {QStringLiteral("endpoint_id"), endpoint},
                         {QStringLiteral("device_id"), endpoint},
                         {QStringLiteral("app_version"), QString(version + QStringLiteral("+1"))},
                         {QStringLiteral("locale"), QLocale::system().name().replace(u'_', u'-')},
                         {QStringLiteral("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())},
                         {QStringLiteral("enabled"), true}};
  // Counted from just before the request until its end, whether it succeeds or fails. The
  // exception is held back until the count is lowered and rethrown afterwards; letting it escape
  // at once would leave the count up and unregister waiting without end.
  ++storesInFlight_;
  std::exception_ptr failure;
  try {
    co_await client->post(QStringLiteral("/device-tokens"), body);
    // Remembered only after the server has accepted it, since unregister deletes exactly this
    // token.
    registeredToken_ = token;
  } catch (...) {
    failure = std::current_exception();
  }
  if (--storesInFlight_ == 0) Q_EMIT tokenStoresEnded();
  if (failure) std::rethrow_exception(failure);
  co_return true;
}

// Plans the next registration with a growing delay. attempt_ picks the entry and the last one
// repeats: with the default list attempt 0 waits 2 seconds, attempt 2 waits 15, and attempt 6 and
// later wait 300. An empty list turns retries off.
void NotificationService::scheduleRetry(ApiClient *client) {
  if (!signedIn(client) || timings_.retry.isEmpty()) return;
  retryTimer_.stop();
  // Removes the lambda of the previous arming; otherwise the connections would add up and one
  // timeout would start several registrations.
  retryTimer_.disconnect(this);
  retryTimer_.setInterval(timings_.retry.at(std::min<qsizetype>(attempt_, timings_.retry.size() - 1)));
  ++attempt_;
  QPointer<ApiClient> guarded(client);
  connect(&retryTimer_, &QTimer::timeout, this, [this, guarded] {
    runDetached(registerCurrentToken(guarded), QStringLiteral("register notification token"));
  });
  retryTimer_.start();
}

void NotificationService::scheduleRefresh(ApiClient *client) {
  // Stopped before the sign-in test, so that a call for a signed-out client still ends a refresh
  // planned earlier.
  refreshTimer_.stop();
  refreshTimer_.disconnect(this);
  if (!signedIn(client)) return;
  QPointer<ApiClient> guarded(client);
  refreshTimer_.setInterval(timings_.refresh);
  connect(&refreshTimer_, &QTimer::timeout, this, [this, guarded] {
    runDetached(registerCurrentToken(guarded), QStringLiteral("refresh notification token"));
  });
  refreshTimer_.start();
}

std::optional<std::chrono::milliseconds> NotificationService::nextRetryDelay() const {
  if (!retryTimer_.isActive()) return std::nullopt;
  // This is the full delay the timer was armed with, not the time left.
  return retryTimer_.intervalAsDuration();
}

std::optional<std::chrono::milliseconds> NotificationService::nextRefreshDelay() const {
  if (!refreshTimer_.isActive()) return std::nullopt;
  return refreshTimer_.intervalAsDuration();
}

void NotificationService::didChangeAppLifecycleState(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive || !client_ || !client_->token()) return;
  runDetached(registerCurrentToken(client_), QStringLiteral("register notification token"));
}

// Runs a full registration and then up to four further token passes, for a token that is not ready
// at once. The default waits are 0.5, 1, 2 and 3 seconds, 6.5 in total, and the loop ends early on
// success or sign-out.
QCoro::Task<bool> NotificationService::enableForCurrentDevice(ApiClient *client) {
  registered_ = false;
  lastError_.reset();
  co_await registerDevice(client);
  if (lastError_ == kNotAvailableHere) co_return false;  // no pass can change that here
  for (const auto wait : std::as_const(timings_.enablePasses)) {
    if (registered_) break;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
    // The user may have signed out, or the client may be gone, during the wait; signedIn covers
    // both before the client is used again.
    if (!signedIn(client)) break;
    co_await registerCurrentToken(client);
  }
  co_return registered_;
}

// Must run while the client still holds its session token, because the server request at the end
// is skipped without one.
QCoro::Task<> NotificationService::unregister(ApiClient *client) {
  // Raised before the first await, so that token work resuming during this sign-out already sees
  // the new epoch.
  ++registrationEpoch_;
  retryTimer_.stop();
  refreshTimer_.stop();
  attempt_ = 0;
  disconnect(lifecycleSubscription_);
  observingLifecycle_ = false;
  disconnect(refreshSubscription_);
  disconnect(refreshErrorSubscription_);
  disconnect(foregroundSubscription_);
  disconnect(openedSubscription_);
  refreshSubscription_ = refreshErrorSubscription_ = foregroundSubscription_ = openedSubscription_ = {};
  co_await coordinator_.clearDeduplicationHistory();
  // A store still under way ends first, so that the token it registers is removed as well.
  while (storesInFlight_ > 0) co_await qCoro(this, &NotificationService::tokenStoresEnded);
  // Taken only after the wait above, since a store that was under way sets registeredToken_ when
  // it ends. The exchange also empties the member, so a second call finds no token to delete.
  const std::optional<QString> token = std::exchange(registeredToken_, std::nullopt);
  client_ = nullptr;
  if (!token || !client || !client->token()) co_return;
  // A failed delete is swallowed: the local sign-out is complete by now and should not depend on
  // the server's answer.
  try {
    co_await client->del(QStringLiteral("/device-tokens/") + encoded(*token));
  } catch (...) {
  }
}

QCoro::Task<> NotificationService::handleForegroundMessage(PushMessage message) {
  const std::optional<ChatNotificationPayload> payload = NotificationPayloadParser::parseChat(message.data);
  if (!payload) co_return;  // not shown while the program runs
  const NotificationDisplayResult result = co_await coordinator_.showForeground(*payload);
  Q_UNUSED(result);
}

// A chat payload supplies its own link; other messages fall back to their "deep_link" entry. A
// missing or null entry becomes no link, and emitDeepLink then does nothing.
void NotificationService::emitDeepLinkFromMessage(const PushMessage &message) {
  if (const auto payload = NotificationPayloadParser::parseChat(message.data)) {
    emitDeepLink(payload->deepLink);
    return;
  }
  const QVariant link = message.data.value(QStringLiteral("deep_link"));
  emitDeepLink(link.isValid() && !link.isNull() ? std::optional<QString>(link.toString()) : std::nullopt);
}

void NotificationService::emitDeepLink(const std::optional<QString> &link) {
  const std::optional<QString> path = NotificationDeepLinkRouter::normalize(link);
  if (!path) return;
  // Only one path is kept, so a later link replaces an earlier one that was not consumed. The
  // queued call below holds its own copy of the path and is dropped if the service is destroyed
  // first.
  if (!isSignalConnected(QMetaMethod::fromSignal(&NotificationService::deepLinks))) pendingDeepLink_ = path;
  // As a stream delivers: on a later turn.
  QMetaObject::invokeMethod(
      this, [this, p = *path] { emit deepLinks(p); }, Qt::QueuedConnection);
}

std::optional<QString> NotificationService::consumePendingDeepLink() {
  return std::exchange(pendingDeepLink_, std::nullopt);
}

QCoro::Task<> NotificationService::setActiveConversationId(std::optional<qint64> id) {
  // Plain named values only: GCC 12 mishandles temporaries of a conditional inside an awaited
  // expression.
  QVariant argument;
  if (id) argument = QString::number(*id);
  // Set before the host is told, so that the program's own suppression holds even when the host
  // lacks the method or the call fails. Without an id both sides are cleared.
  coordinator_.setActiveConversationId(id ? std::optional<QString>(QString::number(*id)) : std::nullopt);
  try {
    co_await callNativeNotificationChannel(QStringLiteral("setActiveConversationId"), argument);
  } catch (const HostMethodMissing &) {
  } catch (...) {
    logWithError(QStringLiteral("Unable to sync active notification conversation: "), std::current_exception());
  }
}

void NotificationService::updateUnreadBadge(int count) {
  runDetached(NotificationBadgeService::update(coordinator_, count), QStringLiteral("update unread badge"));
}

void NotificationService::playNotification(bool enabled) { NotificationSoundService::playNotification(enabled); }

QCoro::Task<> NotificationService::cancelConversationNotification(QString conversationId) {
  co_await coordinator_.cancelConversation(std::move(conversationId));
}

void NotificationService::installNativeHandler() {
  engine::Messenger *messenger = DesktopIntegrationService::messenger();
  if (!messenger) return;
  // The handler stays with the channel and may be called after the service is gone, so it holds a
  // QPointer. It replies in that case too, so that the caller is not left waiting.
  QPointer<NotificationService> self(this);
  engine::MethodChannel(messenger, QString::fromLatin1(kNativeNotificationChannel), engine::Side::App)
      .setMethodCallHandler([self](const engine::MethodCall &call, const engine::Reply &reply) {
        if (!self) return reply(engine::MethodResponse::success());
        if (call.method == QLatin1String("notificationDeepLink")) {
          const QVariant link = call.arguments;
          self->emitDeepLink(link.isNull() ? std::nullopt : std::optional<QString>(link.toString()));
          return reply(engine::MethodResponse::success(true));
        }
        if (call.method == QLatin1String("notificationAction") && call.arguments.typeId() == QMetaType::QVariantMap) {
          // The task and the reply are parameters rather than captures. Parameters are moved into
          // the coroutine's frame, while captures would vanish with this local lambda as soon as
          // the handler returns.
          auto answer = [](QCoro::Task<bool> task, engine::Reply reply) -> QCoro::Task<> {
            const bool applied = co_await std::move(task);
            reply(engine::MethodResponse::success(applied));
          };
          answer(self->applyNativeAction(call.arguments.toMap()), reply);
          return;
        }
        reply(engine::MethodResponse::success());
      });
}

// Answers true only when the server has accepted the reply or the read mark. A missing client, a
// blank conversation, an unknown action, a reply without text or a failed request gives false.
QCoro::Task<bool> NotificationService::applyNativeAction(QVariantMap arguments) {
  const QString action = arguments.value(QStringLiteral("action")).toString();
  const QString conversation = arguments.value(QStringLiteral("conversation_id")).toString().trimmed();
  const QString reply = arguments.value(QStringLiteral("reply_text")).toString().trimmed();
  QPointer<ApiClient> client = client_;
  if (!client || conversation.isEmpty()) co_return false;
  try {
    // Encoded so that the id stays a single path segment: "a/b" becomes "a%2Fb".
    const QString chat = QStringLiteral("/chats/") + encoded(conversation);
    if (action == QLatin1String("CHAT_REPLY") && !reply.isEmpty()) {
      QJsonObject body;
      body.insert(QStringLiteral("body"), reply);
      body.insert(QStringLiteral("message_type"), QStringLiteral("text"));
      co_await client->post(chat + QStringLiteral("/messages"), body);
    } else if (action == QLatin1String("CHAT_MARK_READ")) {
      co_await client->post(chat + QStringLiteral("/read"), QJsonObject());
    } else {
      co_return false;
    }
    // Reached only after the request succeeded, so a failed reply leaves the notification in
    // place. A missing link reads as empty text, which the router turns into no path, and nothing
    // is opened.
    co_await cancelConversationNotification(conversation);
    emitDeepLink(arguments.value(QStringLiteral("deep_link")).toString());
    co_return true;
  } catch (...) {
    qDebug().noquote() << "Unable to apply notification action: " + errorText(std::current_exception());
    co_return false;
  }
}
