// Start-up (the guest preferences, the saved token and the restore of a saved session), the
// review-account setting, sign-out and acting as another user.
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "core/task_util.h"

QCoro::Task<> SessionStore::bootstrap() {
  bool failed = false;
  try {
    co_await preferences().loadLocalPreferences(std::nullopt);
    // Started before the token is read, so this request never carries one.
    runDetached(refreshPublicPlatformSettings(), QStringLiteral("refresh public platform settings"));
    co_await api()->loadToken();
    initialized_ = true;
    if (!api()->token()) {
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

QCoro::Task<> SessionStore::endStartupSignedOut() {
  initialized_ = true;
  restoringSession_ = false;
  user_.reset();
  try {
    co_await api()->clearToken();
  } catch (...) {
    logFailure(QStringLiteral("delete the saved session"), std::current_exception());
  }
  notify(StateChanges::everything());
}

QCoro::Task<> SessionStore::restoreSavedSession() {
  const quint64 session = guard().generation();
  // The signed-in screens open the realtime connection right after their first data.
  if (realtime()) realtime()->prepare();
  std::exception_ptr failure;
  try {
    const JsonObject answer = co_await guard().get(QStringLiteral("/me"));
    if (!isCurrentSession(session)) co_return;
    user_ = UserProfile::fromJson(recordObject(answer));
    co_await preferences().loadLocalPreferences(user_->id);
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

QCoro::Task<> SessionStore::finishAuthenticatedStartup() {
  try {
    co_await startSessionServices(true);
  } catch (...) {
    // The user stays signed in with whatever arrived; later refreshes fill in the rest.
    logFailure(QStringLiteral("finish authenticated startup"), std::current_exception());
    notify(StateChanges::everything());
  }
}

QCoro::Task<> SessionStore::refreshPublicPlatformSettings() {
  try {
    const JsonObject answer = co_await api()->get(QStringLiteral("/platform/settings/public"));
    // The same answer carries the public content, the download links and the access rules;
    // only the review account is kept here.
    reviewAccount_ = jsonMap(dataOrWhole(answer).value(QLatin1StringView("review_account")));
  } catch (...) {
    reviewAccount_ = {};
  }
  notify(StateArea::Session);
}

QCoro::Task<> SessionStore::logout() {
  // First of all: whatever the previous session still has under way lands on nothing.
  state().startSessionGeneration();
  state().resetRealtimeState();
  if (realtime()) co_await realtime()->disconnect();
  if (api()->token()) {
    if (notificationHooks()) co_await notificationHooks()->unregister(api());
    try {
      co_await guard().post(QStringLiteral("/auth/logout"));
    } catch (...) {
      // The local sign-out goes on whatever the server says.
    }
  }
  // A store or cache that fails must not keep the user half signed in: the reset always runs.
  try {
    co_await api()->clearToken();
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
  state().startSessionGeneration();
  state().resetRealtimeState();
  state().resetSharedData();
  chats().syncUnreadBadge();
  notify(StateChanges::everything());
}

QCoro::Task<> SessionStore::beginImpersonation(JsonObject answer) {
  const QString token = json_read::textForm(answer.value(QLatin1StringView("token")));
  if (token.isEmpty()) throw ApiException(QStringLiteral("The impersonation token was not returned."));
  if (realtime()) co_await realtime()->disconnect();
  state().startSessionGeneration();
  co_await api()->beginImpersonation(token);
  impersonation_ = jsonMap(answer.value(QLatin1StringView("impersonation")));
  user_ = UserProfile::fromJson(jsonMap(answer.value(QLatin1StringView("user"))));
  co_await preferences().loadLocalPreferences(user_->id);
  co_await state().refreshAll();
  co_await state().connectRealtime();
  notify(StateChanges::everything());
}

QCoro::Task<> SessionStore::endImpersonation() {
  if (realtime()) co_await realtime()->disconnect();
  co_await guard().post(QStringLiteral("/auth/impersonation/end"));
  state().startSessionGeneration();
  // Awaited into a local: GCC 12 resumes a broken frame after a co_await inside an if condition.
  const bool restored = co_await api()->endImpersonation();
  if (!restored) throw ApiException(QStringLiteral("The original administrator session is unavailable."));
  impersonation_.reset();
  // The refresh brings the administrator's profile and server-side preferences back.
  co_await state().refreshAll();
  co_await state().connectRealtime();
  notify(StateChanges::everything());
}

void SessionStore::reset() {
  restoringSession_ = false;
  user_.reset();
  impersonation_.reset();
}

QCoro::Task<> SessionStore::runBusy(std::function<QCoro::Task<>()> action) {
  busy_ = true;
  notify(StateArea::Session);
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  // Overlapping actions are not prevented; the first to end clears the flag.
  busy_ = false;
  notify(StateArea::Session);
  if (failure) std::rethrow_exception(failure);
}
