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
  std::function<QCoro::Task<>()> action = [this] { return logoutNow(); };
  QCoro::Task<> running = runSwitch(std::move(action));
  co_await std::move(running);
}

QCoro::Task<> SessionStore::logoutNow() {
  // First of all: whatever the previous session still has under way lands on nothing.
  startSessionGeneration();
  state().resetRealtimeState();
  // Whatever fails on the way, the local sign-out below always runs.
  try {
    if (realtime()) co_await realtime()->disconnect();
  } catch (...) {
    logFailure(QStringLiteral("close the realtime connection"), std::current_exception());
  }
  if (api()->token()) {
    try {
      if (notificationHooks()) co_await notificationHooks()->unregister(api());
    } catch (...) {
      logFailure(QStringLiteral("unregister push notifications"), std::current_exception());
    }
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
  startSessionGeneration();
  state().resetRealtimeState();
  resetSharedData();
  chats().syncUnreadBadge();
  notify(StateChanges::everything());
}

// A switch of user either completes or leaves everything as it was: the new session's data is
// fetched first, with its own token, while the state still shows the old session and the shared
// client still sends the old session's token for its screens; only once every answer has arrived
// and been read, and the tokens are saved, do the token in use, the user, the lists and the
// announcement change, in one step. A failure reconnects the old session's realtime channel and
// reaches the caller.

QCoro::Task<> SessionStore::runSwitch(std::function<QCoro::Task<>()> action) {
  ++switches_;
  notify(StateArea::Switching);
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  --switches_;
  notify(StateArea::Switching);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SessionStore::reconnectAfterUndo(quint64 session) {
  if (!isCurrentSession(session)) co_return;
  QCoro::Task<> connecting = connectRealtime();
  co_await std::move(connecting);
}

QCoro::Task<> SessionStore::impersonate(QString path, QJsonObject body) {
  // A second "Log in as user" while one runs would leave an impersonation open on the server.
  if (switching()) co_return;
  std::function<QCoro::Task<>()> action = [this, path, body] { return impersonateNow(path, body); };
  QCoro::Task<> running = runSwitch(std::move(action));
  co_await std::move(running);
  // The switch has just loaded every list of the new session.
  QCoro::Task<> connecting = connectRealtime(true);
  co_await std::move(connecting);
}

QCoro::Task<> SessionStore::impersonateNow(QString path, QJsonObject body) {
  QCoro::Task<JsonObject> asking = guard().post(std::move(path), std::move(body));
  JsonObject answer = co_await std::move(asking);
  QCoro::Task<> switching = switchToUser(std::move(answer));
  co_await std::move(switching);
}

QCoro::Task<> SessionStore::beginImpersonation(JsonObject answer) {
  if (switching()) co_return;
  std::function<QCoro::Task<>()> action = [this, answer] { return switchToUser(answer); };
  QCoro::Task<> running = runSwitch(std::move(action));
  co_await std::move(running);
  // The switch has just loaded every list of the new session.
  QCoro::Task<> connecting = connectRealtime(true);
  co_await std::move(connecting);
}

QCoro::Task<> SessionStore::switchToUser(JsonObject answer) {
  const QString token = json_read::textForm(answer.value(QLatin1StringView("token")));
  if (token.isEmpty()) throw ApiException(QStringLiteral("The impersonation token was not returned."));
  // Read before anything changes: an answer that cannot be read changes nothing.
  const UserProfile user = UserProfile::fromJson(jsonMap(answer.value(QLatin1StringView("user"))));
  const JsonObject details = jsonMap(answer.value(QLatin1StringView("impersonation")));
  const quint64 session = guard().generation();
  // No refresh or realtime event of the administrator's may land while the session changes.
  state().resetRealtimeState();
  if (realtime()) co_await realtime()->disconnect();
  std::exception_ptr failure;
  std::optional<RefreshedData> data;
  try {
    QCoro::Task<RefreshedData> fetching = fetchNewSessionData(token);
    RefreshedData fetched = co_await std::move(fetching);
    data.emplace(std::move(fetched));
    // The user's token becomes the one in use as this step ends, right before the switch below.
    QCoro::Task<> saving = guard().bind(api()->beginImpersonation(token));
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Signed out meanwhile: there is no session to go back to.
    if (!isCurrentSession(session)) std::rethrow_exception(failure);
    try {
      // The server's impersonation ends as well, so none stays open behind the console.
      const std::unique_ptr<ApiClient> asUser = api()->withToken(token);
      QCoro::Task<JsonObject> ending = guard().bind(asUser->post(QStringLiteral("/auth/impersonation/end")));
      co_await std::move(ending);
    } catch (...) {
      logFailure(QStringLiteral("end the impersonation"), std::current_exception());
    }
    co_await reconnectAfterUndo(session);
    std::rethrow_exception(failure);
  }
  startNewSession();
  user_ = user;
  impersonation_ = details;
  co_await preferences().loadLocalPreferences(user_->id);
  applyNewSessionRefresh(*data);
}

QCoro::Task<> SessionStore::endImpersonation() {
  if (switching()) co_return;
  std::function<QCoro::Task<>()> action = [this] { return returnToAdministrator(); };
  QCoro::Task<> running = runSwitch(std::move(action));
  co_await std::move(running);
  // The switch has just loaded every list of the new session.
  QCoro::Task<> connecting = connectRealtime(true);
  co_await std::move(connecting);
}

QCoro::Task<> SessionStore::returnToAdministrator() {
  const quint64 session = guard().generation();
  const std::optional<QString> userToken = api()->token();
  if (!userToken) throw ApiException(QStringLiteral("No impersonation is active for this session."));
  QCoro::Task<std::optional<QString>> reading = guard().bind(api()->keptAdminToken());
  const std::optional<QString> adminToken = co_await std::move(reading);
  if (!adminToken) throw ApiException(QStringLiteral("The original administrator session is unavailable."));
  state().resetRealtimeState();
  if (realtime()) co_await realtime()->disconnect();
  std::exception_ptr failure;
  std::optional<RefreshedData> data;
  try {
    // The administrator's data first, while the server still keeps the impersonation, so that a
    // failure can go back to it.
    QCoro::Task<RefreshedData> fetching = fetchNewSessionData(*adminToken);
    RefreshedData fetched = co_await std::move(fetching);
    data.emplace(std::move(fetched));
    // Then the server ends it, asked with the user's token.
    const std::unique_ptr<ApiClient> asUser = api()->withToken(*userToken);
    QCoro::Task<JsonObject> ending = guard().bind(asUser->post(QStringLiteral("/auth/impersonation/end")));
    co_await std::move(ending);
    // The administrator's token becomes the one in use as this step ends, right before the
    // switch below.
    QCoro::Task<bool> restoring = guard().bind(api()->endImpersonation());
    const bool restored = co_await std::move(restoring);
    if (!restored) throw ApiException(QStringLiteral("The original administrator session is unavailable."));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!isCurrentSession(session)) std::rethrow_exception(failure);
    co_await reconnectAfterUndo(session);
    std::rethrow_exception(failure);
  }
  startNewSession();
  user_ = data->user;
  impersonation_.reset();
  // The administrator's cached preferences are not read back: the server's arrive with the data.
  applyNewSessionRefresh(*data);
}

void SessionStore::replaceCompany(const Company &company) {
  if (!user_) return;
  user_ = user_->withCompany(company);
}

void SessionStore::takeRefreshedProfile(const UserProfile &user) {
  if (user_ == user) return;
  user_ = user;
  notify(StateArea::Session);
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
