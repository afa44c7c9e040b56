// The session area of the application state: start-up with a saved token, the sign-ins (password,
// passkey, one-time code), the code requests, registration, the password change, sign-out and
// acting as another user, with the signed-in user and the busy flag of the sign-in screens.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"
#include "core/records/session_records.h"
#include "core/state/area_store.h"
#include "core/state/refreshed_data.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class PasskeyAuthenticator;

class SessionStore : public AreaStore {
 public:
  explicit SessionStore(AppState &state) : AreaStore(state) {}

  bool busy() const { return busy_; }
  // True while a switch of session runs (acting as another user, the way back, a sign-out): the
  // screens of the session shown take no input until it has ended.
  bool switching() const { return switches_ > 0; }
  bool initialized() const { return initialized_; }
  bool restoringSession() const { return restoringSession_; }
  const std::optional<UserProfile> &user() const { return user_; }
  const std::optional<JsonObject> &impersonation() const { return impersonation_; }
  const std::optional<QString> &otpChallengeId() const { return otpChallengeId_; }
  const std::optional<QString> &otpDebugCode() const { return otpDebugCode_; }
  const std::optional<OtpRequestState> &otpRequestState() const { return otpRequestState_; }
  // The "review_account" public platform setting, read by the sign-in screens.
  const JsonObject &reviewAccount() const { return reviewAccount_; }

  // Start-up: applies the guest preferences, reads the saved token and restores the session.
  // Never fails; started without waiting by the root view.
  QCoro::Task<> bootstrap();
  // Reloads the review-account setting; falls back to an empty one on any error.
  QCoro::Task<> refreshPublicPlatformSettings();

  // The sign-ins, the code requests and the registration run with `busy` set. Every failure
  // reaches the caller as it came; steps done before it stay done (a sign-in whose refresh fails
  // stays signed in).
  // The name every sign-in gives this client ("device_name").
  static inline const QString kDeviceName = QStringLiteral("Vemtor Desktop");
  static inline const QString kDeviceIdKey = QStringLiteral("vemtor_device_id");
  // The identifier is trimmed and goes as "email" when it contains "@", else as "phone".
  QCoro::Task<> loginWithPassword(QString identifier, QString password);
  // Fails with the authenticator's error when the user cancels or the computer has none.
  QCoro::Task<> loginWithPasskey();
  QCoro::Task<> requestOtp(QString phone);
  QCoro::Task<> requestRegistrationOtp(QString phone);
  // `purpose` is "login" or "registration".
  QCoro::Task<> requestOtpWithRiskChallenge(QString phone, QString purpose, QString riskChallengeId);
  QCoro::Task<OtpRiskChallengeState> getOtpRiskChallenge(QString riskChallengeId);
  // Fails at once with "Request a verification code first." without a code request.
  QCoro::Task<> verifyOtp(QString code, QString twoFactorCode);
  // The registration form's members; the push token follows at the next start.
  QCoro::Task<> registerAccount(QJsonObject fields);
  // After a forced reset (empty current password) the rest of the sign-in follows.
  QCoro::Task<> updatePassword(QString currentPassword, QString newPassword);
  // Never fails through the server; ends signed out with the shared data reset.
  QCoro::Task<> logout();
  // The console's "Log in as user": asks the server at `path` with `body` (with the
  // administrator's token), then acts as the user it answers with. One switch at a time: while
  // one runs, this sends nothing.
  QCoro::Task<> impersonate(QString path, QJsonObject body);
  // `answer` is the server's answer to the console's request to act as a user. The user's data
  // is fetched with the user's token while the administrator's screens still send theirs with
  // the administrator's; the token, the user and the lists then change in one step. A failure
  // leaves the administrator's session as it was. Nothing while another switch runs.
  QCoro::Task<> beginImpersonation(JsonObject answer);
  // The way back, in the same manner; nothing while another switch runs.
  QCoro::Task<> endImpersonation();
  // The platform's authenticator of the passkey sign-in; none: passkeys are unavailable. Not owned.
  // The signed-in user's profile as the full refresh read it; marks the session only when it
  // changed.
  void takeRefreshedProfile(const UserProfile &user);
  // The signed-in user with another company (the account store's saves).
  void replaceCompany(const Company &company);
  // Sign-out: the user and the impersonation go.
  void reset();
  void setPasskeyAuthenticator(PasskeyAuthenticator *authenticator) { passkeys_ = authenticator; }
  PasskeyAuthenticator *passkeyAuthenticator() const { return passkeys_; }

 private:
  // Runs a sign-in action with the busy flag set; the flag clears however it ends.
  QCoro::Task<> runBusy(std::function<QCoro::Task<>()> action);
  // Runs a switch of session with `switching` set; it clears however the switch ends.
  QCoro::Task<> runSwitch(std::function<QCoro::Task<>()> action);
  QCoro::Task<> logoutNow();
  QCoro::Task<> impersonateNow(QString path, QJsonObject body);
  QCoro::Task<> switchToUser(JsonObject answer);
  QCoro::Task<> returnToAdministrator();
  QCoro::Task<> restoreSavedSession();
  // Ends start-up on the sign-in screens with both saved tokens deleted.
  QCoro::Task<> endStartupSignedOut();
  // A restored session's services, as a sign-in starts them; a failure is logged and the user
  // stays signed in with whatever arrived.
  QCoro::Task<> finishAuthenticatedStartup();
  QString ensureDeviceId();
  // Saves the token, sets the user and applies the user's cached preferences.
  QCoro::Task<> openSession(QString token, JsonValue user);
  // The rest of a sign-in: full refresh, realtime, and the push token when asked. Stops when
  // another session began meanwhile.
  QCoro::Task<> startSessionServices(bool registerPush);
  QCoro::Task<> loginWithPasswordNow(QString identifier, QString password);
  QCoro::Task<> loginWithPasskeyNow();
  QCoro::Task<> requestOtpNow(QJsonObject body);
  QCoro::Task<> verifyOtpNow(QString challengeId, QString code, QString twoFactorCode);
  QCoro::Task<> registerAccountNow(QJsonObject fields);
  void clearOtpState();
  // After an undone switch: the old session's realtime channel again, unless it ended meanwhile.
  QCoro::Task<> reconnectAfterUndo(quint64 session);

  bool busy_ = false;
  int switches_ = 0;
  bool initialized_ = false;
  bool restoringSession_ = false;
  std::optional<UserProfile> user_;
  std::optional<JsonObject> impersonation_;
  std::optional<QString> otpChallengeId_;
  std::optional<QString> otpDebugCode_;
  std::optional<OtpRequestState> otpRequestState_;
  std::optional<QString> deviceId_;
  PasskeyAuthenticator *passkeys_ = nullptr;
  JsonObject reviewAccount_;
};
