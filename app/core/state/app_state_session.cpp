// Start-up: the guest preferences, the saved token and the restore of a saved session.
#include "core/net/api_client.h"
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
      notify();
      co_return;
    }
    restoringSession_ = true;
    notify();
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
  notify();
}

QCoro::Task<> AppState::restoreSavedSession() {
  std::exception_ptr failure;
  try {
    const JsonObject answer = co_await api_->get(QStringLiteral("/me"));
    user_ = UserProfile::fromJson(recordObject(answer));
    co_await loadLocalPreferences(user_->id);
    restoringSession_ = false;
    notify();
    // The forced password reset shows; the rest of start-up follows the successful change.
    if (user_->mustResetPassword) co_return;
    runDetached(finishAuthenticatedStartup(), QStringLiteral("finish authenticated startup"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // A refused token, a network failure and a malformed profile all end on the sign-in screens.
  logFailure(QStringLiteral("restore saved session"), failure);
  co_await endStartupSignedOut();
}

QCoro::Task<> AppState::finishAuthenticatedStartup() {
  try {
    co_await refreshAll();
    co_await connectRealtime();
    if (notificationHooks_)
      runDetached(notificationHooks_->registerDevice(api_), QStringLiteral("register for notifications"));
  } catch (...) {
    // The user stays signed in with whatever arrived; later refreshes fill in the rest.
    logFailure(QStringLiteral("finish authenticated startup"), std::current_exception());
    notify();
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
  notify();
}
