// Opening a session: sign-in by password, passkey or one-time code, the code requests and the
// risk challenge, registration, the password change that ends a forced reset, and the
// install's device identifier.
#include "core/auth/passkey_options.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/state/notification_hooks.h"
#include "platform/passkey_authenticator.h"

#include <QRandomGenerator>
#include <QSettings>

namespace {

// How a sign-in names this client to the server.
void addClientIdentification(QJsonObject &body) {
  body.insert(QStringLiteral("device_name"), SessionStore::kDeviceName);
  body.insert(QStringLiteral("platform"), QStringLiteral("macos"));
  body.insert(QStringLiteral("client_type"), QStringLiteral("native"));
}

QString tokenOf(const JsonObject &answer) { return json_read::textForm(answer.value(QLatin1StringView("token"))); }

}  // namespace

QString SessionStore::ensureDeviceId() {
  if (deviceId_) return *deviceId_;
  QString id = settings()->value(kDeviceIdKey).toString();
  if (id.isEmpty()) {
    QByteArray bytes(18, Qt::Uninitialized);
    for (char &byte : bytes) byte = char(QRandomGenerator::system()->bounded(256));
    id = QStringLiteral("vtx_") +
         QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    settings()->setValue(kDeviceIdKey, id);
    settings()->sync();
  }
  deviceId_ = id;
  return id;
}

QCoro::Task<> SessionStore::openSession(QString token, JsonValue user) {
  // Nothing of a session before this one stays: its work under way and its lists go.
  startNewSession();
  QCoro::Task<> saving = guard().bind(api()->saveToken(std::move(token)));
  co_await std::move(saving);
  if (!user.isMap()) throw JsonFormatException(QStringLiteral("The sign-in answer did not include the user."));
  user_ = UserProfile::fromJson(user.toMap());
  // Another user: everything shown belongs to the new session.
  notify(StateChanges::everything());
  co_await preferences().loadLocalPreferences(user_->id);
}

QCoro::Task<> SessionStore::startSessionServices(bool registerPush) {
  const quint64 session = guard().generation();
  if (realtime()) realtime()->prepare();
  std::exception_ptr failure;
  try {
    QCoro::Task<> refreshing = state().refreshAll();
    co_await std::move(refreshing);
  } catch (const SessionEnded &) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!isCurrentSession(session)) co_return;
  // A failed refresh still leaves a working session: its events arrive, and the next refresh
  // fills in the lists. The failure reaches the caller once the channel is open.
  co_await connectRealtime();
  if (failure) std::rethrow_exception(failure);
  if (!isCurrentSession(session)) co_return;
  if (registerPush && notificationHooks()) co_await notificationHooks()->registerDevice(api());
}

// The sign-in actions are built into named locals before they are awaited: GCC 12 destroys the
// captures of a lambda made inside a co_await expression twice.

QCoro::Task<> SessionStore::loginWithPassword(QString identifier, QString password) {
  std::function<QCoro::Task<>()> action = [this, identifier, password] {
    return loginWithPasswordNow(identifier, password);
  };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::loginWithPasswordNow(QString identifier, QString password) {
  const QString trimmed = identifier.trimmed();
  QJsonObject body;
  body.insert(trimmed.contains(QLatin1Char('@')) ? QStringLiteral("email") : QStringLiteral("phone"), trimmed);
  body.insert(QStringLiteral("password"), password);
  addClientIdentification(body);
  const JsonObject answer = co_await guard().post(QStringLiteral("/auth/login"), body);
  co_await openSession(tokenOf(answer), answer.value(QLatin1StringView("user")));
  if (user_->mustResetPassword) co_return;
  co_await startSessionServices(true);
}

QCoro::Task<> SessionStore::loginWithPasskey() {
  std::function<QCoro::Task<>()> action = [this] { return loginWithPasskeyNow(); };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::loginWithPasskeyNow() {
  const JsonObject offer = co_await guard().post(QStringLiteral("/auth/passkeys/options"));
  const JsonObject options = normalizePasskeyAuthenticationOptions(jsonMap(offer.value(QLatin1StringView("options"))));
  // A computer without a platform authenticator has no passkeys.
  if (!passkeys_) throw PasskeyUnavailableError();
  const QJsonObject credential = co_await passkeys_->authenticate(toQJsonObject(options));

  QJsonObject body;
  body.insert(QStringLiteral("challenge_id"), offer.value(QLatin1StringView("challenge_id")).toJsonValue());
  body.insert(QStringLiteral("credential"), credential);
  addClientIdentification(body);
  const JsonObject answer = co_await guard().post(QStringLiteral("/auth/passkeys/verify"), body);
  co_await openSession(tokenOf(answer), answer.value(QLatin1StringView("user")));
  if (user_->mustResetPassword) co_return;
  co_await startSessionServices(true);
}

QCoro::Task<> SessionStore::requestOtp(QString phone) {
  QJsonObject body{{QStringLiteral("phone"), phone}};
  std::function<QCoro::Task<>()> action = [this, body] { return requestOtpNow(body); };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::requestRegistrationOtp(QString phone) {
  QJsonObject body{{QStringLiteral("phone"), phone}, {QStringLiteral("purpose"), QStringLiteral("registration")}};
  std::function<QCoro::Task<>()> action = [this, body] { return requestOtpNow(body); };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::requestOtpWithRiskChallenge(QString phone, QString purpose, QString riskChallengeId) {
  QJsonObject body{{QStringLiteral("phone"), phone},
                   {QStringLiteral("purpose"), purpose},
                   {QStringLiteral("risk_challenge_id"), riskChallengeId}};
  std::function<QCoro::Task<>()> action = [this, body] { return requestOtpNow(body); };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::requestOtpNow(QJsonObject body) {
  body.insert(QStringLiteral("device_id"), ensureDeviceId());
  const JsonObject answer = co_await guard().post(QStringLiteral("/auth/otp/request"), body);
  const json_read::Reader read(answer);
  otpChallengeId_ = read.textOrNone(QLatin1StringView("challenge_id"));
  otpDebugCode_ = read.textOrNone(QLatin1StringView("debug_code"));
  otpRequestState_ = OtpRequestState::fromJson(answer);
}

QCoro::Task<OtpRiskChallengeState> SessionStore::getOtpRiskChallenge(QString riskChallengeId) {
  // The identifier comes from an earlier answer: it stays one path segment, dots included.
  const QString path =
      QStringLiteral("/auth/otp/risk-challenges/") +
      QString::fromLatin1(QUrl::toPercentEncoding(riskChallengeId, QByteArray(), QByteArrayLiteral(".")));
  const JsonObject answer = co_await guard().get(path);
  co_return OtpRiskChallengeState::fromJson(answer);
}

QCoro::Task<> SessionStore::verifyOtp(QString code, QString twoFactorCode) {
  if (!otpChallengeId_) throw ApiException(QStringLiteral("Request a verification code first."));
  const QString challengeId = *otpChallengeId_;
  std::function<QCoro::Task<>()> action = [this, challengeId, code, twoFactorCode] {
    return verifyOtpNow(challengeId, code, twoFactorCode);
  };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::verifyOtpNow(QString challengeId, QString code, QString twoFactorCode) {
  QJsonObject body{{QStringLiteral("challenge_id"), challengeId}, {QStringLiteral("code"), code}};
  addClientIdentification(body);
  body.insert(QStringLiteral("device_id"), ensureDeviceId());
  const QString secondFactor = twoFactorCode.trimmed();
  if (!secondFactor.isEmpty()) body.insert(QStringLiteral("two_factor_code"), secondFactor);
  const JsonObject answer = co_await guard().post(QStringLiteral("/auth/otp/verify"), body);
  co_await openSession(tokenOf(answer), answer.value(QLatin1StringView("user")));
  if (!user_->mustResetPassword) co_await startSessionServices(true);
  clearOtpState();
}

QCoro::Task<> SessionStore::registerAccount(QJsonObject fields) {
  std::function<QCoro::Task<>()> action = [this, fields] { return registerAccountNow(fields); };
  co_await runBusy(std::move(action));
}

QCoro::Task<> SessionStore::registerAccountNow(QJsonObject fields) {
  fields.insert(QStringLiteral("client_type"), QStringLiteral("native"));
  fields.insert(QStringLiteral("platform"), QStringLiteral("macos"));
  fields.insert(QStringLiteral("device_id"), ensureDeviceId());
  const JsonObject answer = co_await guard().post(QStringLiteral("/auth/register"), fields);
  co_await openSession(tokenOf(answer), answer.value(QLatin1StringView("user")));
  // A new account has no forced reset; its push token is registered at the next start.
  co_await startSessionServices(false);
  clearOtpState();
}

void SessionStore::clearOtpState() {
  otpChallengeId_.reset();
  otpRequestState_.reset();
  otpDebugCode_.reset();
}

QCoro::Task<> SessionStore::updatePassword(QString currentPassword, QString newPassword) {
  const quint64 session = guard().generation();
  const bool wasForcedReset = user_ && user_->mustResetPassword;
  const QJsonObject body{{QStringLiteral("current_password"), currentPassword},
                         {QStringLiteral("password"), newPassword},
                         {QStringLiteral("password_confirmation"), newPassword}};
  co_await guard().put(QStringLiteral("/account/password"), body);
  const JsonObject me = co_await guard().get(QStringLiteral("/me"));
  // Signed out meanwhile: the profile must not come back.
  if (!isCurrentSession(session)) co_return;
  user_ = UserProfile::fromJson(recordObject(me));
  if (wasForcedReset) {
    std::exception_ptr failure;
    try {
      co_await startSessionServices(true);
    } catch (...) {
      failure = std::current_exception();
    }
    // The new password is saved either way: the root must leave the reset screen.
    if (failure) {
      notify(StateArea::Session);
      std::rethrow_exception(failure);
    }
  }
  notify(StateArea::Session);
}
