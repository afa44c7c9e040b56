// Start-up (the guest preferences, the saved token and the restore of a saved session),
// sign-out, acting as another user and the session generation.
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/task_util.h"

QCoro::Task<> AppState::bootstrap() {
  bool failed = false;
  try {
    co_await loadLocalPreferences(std::nullopt);
    // Started before the token is read, so this request never carries one.
    runDetached(refreshPublicPlatformSettings(), QStringLiteral("refresh public platform settings"));
    co_await api_->loadToken();
    initialized_ = true;
    if (!api_->token()) {
      notify(StateChanges::everything());
      co_return;
    }
    restoringSession_ = true;
    notify(StateChanges::everything());
    runDetached(restoreSavedSession(), QStringLiteral("restore saved session"));
  } catch (...) {
    failed = true;
  }
  if (!failed) co_return;
  // Start-up never shows an error: whatever went wrong ends signed out with the token gone.
  co_await endStartupSignedOut();
}

QCoro::Task<> AppState::endStartupSignedOut() {
  initialized_ = true;
  restoringSession_ = false;
  user_.reset();
  try {
    co_await api_->clearToken();
  } catch (...) {
    logFailure(QStringLiteral("delete the saved session"), std::current_exception());
  }
  notify(StateChanges::everything());
}

QCoro::Task<> AppState::restoreSavedSession() {
  const quint64 session = session_.generation();
  std::exception_ptr failure;
  try {
    const JsonObject answer = co_await session_.get(QStringLiteral("/me"));
    if (!isCurrentSession(session)) co_return;
    user_ = UserProfile::fromJson(recordObject(answer));
    co_await loadLocalPreferences(user_->id);
    restoringSession_ = false;
    notify(StateChanges::everything());
    // The forced password reset shows; the rest of start-up follows the successful change.
    if (user_->mustResetPassword) co_return;
    runDetached(finishAuthenticatedStartup(), QStringLiteral("finish authenticated startup"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !isCurrentSession(session)) co_return;
  // A refused token, a network failure and a malformed profile all end on the sign-in screens.
  logFailure(QStringLiteral("restore saved session"), failure);
  co_await endStartupSignedOut();
}

QCoro::Task<> AppState::finishAuthenticatedStartup() {
  const quint64 session = session_.generation();
  try {
    co_await refreshAll();
    if (!isCurrentSession(session)) co_return;
    co_await connectRealtime();
    if (!isCurrentSession(session)) co_return;
    if (notificationHooks_)
      runDetached(notificationHooks_->registerDevice(api_), QStringLiteral("register for notifications"));
  } catch (...) {
    // The user stays signed in with whatever arrived; later refreshes fill in the rest.
    logFailure(QStringLiteral("finish authenticated startup"), std::current_exception());
    notify(StateChanges::everything());
  }
}

QCoro::Task<> AppState::refreshPublicPlatformSettings() {
  try {
    const JsonObject answer = co_await api_->get(QStringLiteral("/platform/settings/public"));
    // The same answer carries the public content, the download links and the access rules;
    // only the review account is kept here.
    reviewAccount_ = jsonMap(dataOrWhole(answer).value(QLatin1StringView("review_account")));
  } catch (...) {
    reviewAccount_ = {};
  }
  notify(StateArea::Session);
}

void AppState::startSessionGeneration() {
  session_.advance();
  // A sweep of the previous session may still wait for its answers; they will change nothing,
  // and the new session's first refresh must not queue behind it.
  refreshing_ = false;
  refreshQueued_ = false;
}

QCoro::Task<> AppState::logout() {
  // First of all: whatever the previous session still has under way lands on nothing.
  startSessionGeneration();
  resetRealtimeState();
  if (realtime_) co_await realtime_->disconnect();
  if (api_->token()) {
    if (notificationHooks_) co_await notificationHooks_->unregister(api_);
    try {
      co_await session_.post(QStringLiteral("/auth/logout"));
    } catch (...) {
      // The local sign-out goes on whatever the server says.
    }
  }
  // A store or cache that fails must not keep the user half signed in: the reset always runs.
  try {
    co_await api_->clearToken();
  } catch (...) {
    logFailure(QStringLiteral("delete the saved session"), std::current_exception());
  }
  try {
    QCoro::Task<> clearing = AttachmentCache::instance().clear();
    co_await std::move(clearing);
  } catch (...) {
    logFailure(QStringLiteral("clear the attachment cache"), std::current_exception());
  }
  // And once more: work begun while the sign-out waited (a refresh after an accepted post, a
  // subscription) belongs to the user who left as well.
  startSessionGeneration();
  resetRealtimeState();
  resetSharedData();
  syncUnreadBadge();
  notify(StateChanges::everything());
}

void AppState::resetSharedData() {
  restoringSession_ = false;
  user_.reset();
  impersonation_.reset();

  exchangeLoads_ = {};
  exchangeVehicles_ = {};
  myLoads_ = {};
  myVehicles_ = {};
  savedLoadFilters_.clear();
  blockedUsers_.clear();
  chats_.clear();
  bannerAds_.clear();
  sessions_.clear();
  activity_.clear();
  boardUpdateCount_ = 0;
  boardHasUpdates_ = false;
  exchangeBoardLoaded_ = false;
  loadBoardFilters_ = QueryMap();
  vehicleBoardFilters_ = QueryMap();
  myLoadsQuery_ = QueryMap();
  myVehiclesQuery_ = QueryMap();
  myPostsSearch_.clear();
  myLoadsStatus_.clear();
  myVehiclesStatus_.clear();
  myPostsScope_ = QStringLiteral("mine");
  notifications_.clear();
  recentInboxArrivals_.clear();
  unreadNotificationCount_ = 0;
  chatSearch_.clear();
  showArchivedChats_ = false;
  // Thread pages still under way end with the session and never clear these themselves.
  loadingInitialMessages_.clear();
  loadingOlderMessages_.clear();
  uploads_.clear();

  // Board and own-posts pages still under way belong to the user who left.
  ++boardGeneration_;
  ++myPostsGeneration_;
  // Saves still under way belong to the user who left.
  ++preferenceGeneration_;
  preferences_ = AppPreferences{};
  notificationPreferences_ = NotificationPreferences{};
  themeMode_ = ThemeMode::System;
}

QCoro::Task<> AppState::beginImpersonation(JsonObject answer) {
  const QString token = json_read::textForm(answer.value(QLatin1StringView("token")));
  if (token.isEmpty()) throw ApiException(QStringLiteral("The impersonation token was not returned."));
  if (realtime_) co_await realtime_->disconnect();
  startSessionGeneration();
  co_await api_->beginImpersonation(token);
  impersonation_ = jsonMap(answer.value(QLatin1StringView("impersonation")));
  user_ = UserProfile::fromJson(jsonMap(answer.value(QLatin1StringView("user"))));
  co_await loadLocalPreferences(user_->id);
  co_await refreshAll();
  co_await connectRealtime();
  notify(StateChanges::everything());
}

QCoro::Task<> AppState::endImpersonation() {
  if (realtime_) co_await realtime_->disconnect();
  co_await session_.post(QStringLiteral("/auth/impersonation/end"));
  startSessionGeneration();
  // Awaited into a local: GCC 12 resumes a broken frame after a co_await inside an if condition.
  const bool restored = co_await api_->endImpersonation();
  if (!restored) throw ApiException(QStringLiteral("The original administrator session is unavailable."));
  impersonation_.reset();
  // The refresh brings the administrator's profile and server-side preferences back.
  co_await refreshAll();
  co_await connectRealtime();
  notify(StateChanges::everything());
}
