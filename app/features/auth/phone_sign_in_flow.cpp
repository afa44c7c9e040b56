/*
 * Runs the code step as a set of flags and optional values, and tells the card of changes through
 * changed(). signIn and createAccount both branch on codeRequested_: while it is false they call
 * requestCode, afterwards they hand the code or the form to the session. A refused request goes to
 * applyRefusal, which may store a risk check; openSecurityCheck then opens its page and starts a
 * poll, and a passed check leads back into requestCode with its id. The object can be destroyed
 * while a coroutine is suspended, so a QPointer to it is tested before members are touched again.
 */
#include "features/auth/phone_sign_in_flow.h"

#include "core/errors.h"
#include "core/net/json.h"
#include "core/records/json_read.h"
#include "core/records/session_records.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"
#include "features/auth/sign_in_failure.h"
#include "l10n/app_localizations.h"
#include "platform/url_launcher.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>
#include <algorithm>

using namespace std::chrono_literals;

// Sets only how often the labels refresh. The time left is computed from the clock on each call,
// so a late tick does not lengthen the wait.
std::chrono::milliseconds PhoneSignInFlow::cooldownTick = 1s;
std::chrono::milliseconds PhoneSignInFlow::riskPollInterval = 2s;
std::function<QDateTime()> PhoneSignInFlow::clock = [] { return QDateTime::currentDateTime(); };

namespace {

const QString kSecurityCheckRequired = QStringLiteral("Security check required before sending another code.");

// What a refused verification says when the account also wants its authenticator code.
constexpr QLatin1StringView kTwoFactorRequired("Two-factor code required");

// The risk check's page comes from the server's answer: only a web page over TLS is handed to
// the browser, never a local file, a custom scheme or a plain-text page.
bool isSafeRiskPage(const QUrl &url) {
  // The host test also drops an address such as https:/page, which has the right scheme but names
  // no server.
  return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

std::optional<QString> deliveryNoticeFor(const std::optional<OtpRequestState> &request) {
  // Both the failed channel and the one used must be known. WhatsApp replaced by SMS, in any
  // letter case, is the one pair that gives a notice.
  if (!request || !request->failedChannel || !request->channelUsed) return std::nullopt;
  if (request->failedChannel->toLower() == u"whatsapp" && request->channelUsed->toLower() == u"sms")
    return QStringLiteral("We couldn't deliver via WhatsApp. We've sent your code by SMS instead.");
  return std::nullopt;
}

}  // namespace

// The card is also the QObject parent, so the flow and its timers go with it. The risk timer gets
// its slot in startRiskPolling, because that slot carries the id of the check.
PhoneSignInFlow::PhoneSignInFlow(AppState *state, QWidget *context)
    : QObject(context),
      state_(state),
      context_(context),
      cooldownTimer_(new QTimer(this)),
      riskTimer_(new QTimer(this)) {
  connect(cooldownTimer_, &QTimer::timeout, this, [this] {
    // Stopped before the signal, so listeners already find cooldownRunning() false on the last
    // tick.
    if (cooldownSeconds() <= 0) cooldownTimer_->stop();
    // The last tick shows the enabled labels again.
    Q_EMIT changed();
  });
}

PhoneSignInFlow::~PhoneSignInFlow() = default;

int PhoneSignInFlow::cooldownSeconds() const {
  if (!resendTime_) return 0;
  // Whole seconds, cut towards zero.
  const qint64 seconds = clock().msecsTo(*resendTime_) / 1000;
  // With 1999 ms left the result is 1, with 999 ms it is 0, which already counts as no wait. A
  // time in the past gives a negative number that becomes 0, and the upper bound keeps the
  // conversion to int in range.
  return int(std::clamp<qint64>(seconds, 0, kMaxCooldownSeconds));
}

bool PhoneSignInFlow::riskCheckVisible() const {
  // openSecurityCheck dereferences both values on the strength of this test, so it has to cover
  // the id as well as the address.
  return riskChallengeId_ && !riskChallengeId_->isEmpty() && riskPageUrl_ && !riskPageUrl_->isEmpty();
}

bool PhoneSignInFlow::busy() const { return state_ && state_->session().busy(); }

bool PhoneSignInFlow::mainActionEnabled() const {
  // The waiting time holds back only asking for a code. Once one was requested, it can be verified
  // while the wait still runs.
  return !busy() && !securityCheckOpened_ && (codeRequested_ || cooldownSeconds() == 0);
}

bool PhoneSignInFlow::cooldownRunning() const { return cooldownTimer_->isActive(); }
bool PhoneSignInFlow::riskPolling() const { return riskTimer_->isActive(); }

QString PhoneSignInFlow::currentPhone() const { return phone_ ? phone_() : QString(); }

void PhoneSignInFlow::setMessage(std::optional<QString> message) {
  // Flags set just before this call, such as twoFactorRequired_, reach the listeners with the same
  // signal.
  message_ = std::move(message);
  Q_EMIT changed();
}

void PhoneSignInFlow::setRegistration(bool registration) {
  registration_ = registration;
  resetOtpStep();
}

// Clearing the check's id and stopping its timer also makes pollRiskChallenge drop an answer that
// is still on its way.
void PhoneSignInFlow::resetOtpStep() {
  codeRequested_ = false;
  twoFactorRequired_ = false;
  resendTime_.reset();
  riskChallengeId_.reset();
  riskPageUrl_.reset();
  deliveryNotice_.reset();
  securityCheckOpened_ = false;
  cooldownTimer_->stop();
  riskTimer_->stop();
  message_.reset();
  Q_EMIT changed();
}

void PhoneSignInFlow::useDifferentNumber() {
  // The main button goes back to asking for a code, so a wait that did not hold it back before now
  // does.
  codeRequested_ = false;
  Q_EMIT changed();
}

QCoro::Task<> PhoneSignInFlow::signIn(QString code, QString twoFactorCode) {
  QPointer<PhoneSignInFlow> self(this);
  setMessage(std::nullopt);
  if (!state_) co_return;
  // Kept from before the await, because requestCode changes codeRequested_ and the handler must
  // know which of the two steps failed.
  const bool verifying = codeRequested_;
  try {
    if (!verifying)
      co_await requestCode();
    else
      co_await state_->session().verifyOtp(code, twoFactorCode);
  } catch (...) {
    // A success replaced the screen; a failure shows on it while it is there.
    if (!self) co_return;
    const std::exception_ptr error = std::current_exception();
    const QString text = signInFailureText(error, context_);
    // The need for an authenticator code is recognised by this phrase in the failure text, so
    // rewording it on either side breaks the step. The flag then stays set until resetOtpStep.
    if (verifying && text.contains(kTwoFactorRequired)) {
      twoFactorRequired_ = true;
      setMessage(AppLocalizations::of(context_).enterAuthenticatorCode());
    } else if (verifying && refusesSpentCode(error)) {
      // A code the server took already (a sign-in whose session could not be kept) or one that
      // ran out: only a new one helps, and the resend stays where it was.
      setMessage(AppLocalizations::of(context_).requestNewCode());
    } else {
      setMessage(text);
    }
  }
}

QCoro::Task<> PhoneSignInFlow::createAccount(QJsonObject fields) {
  QPointer<PhoneSignInFlow> self(this);
  setMessage(std::nullopt);
  if (!state_) co_return;
  try {
    if (!codeRequested_)
      co_await requestCode();
    else
      co_await state_->session().registerAccount(std::move(fields));
  } catch (...) {
    if (self) setMessage(signInFailureText(std::current_exception(), context_));
  }
}

QCoro::Task<> PhoneSignInFlow::resendCode() {
  // A failure the server explains shows as the refusal; any other one only reaches the log.
  try {
    co_await requestCode();
  } catch (...) {
    logFailure(QStringLiteral("request a verification code"), std::current_exception());
  }
}

// A refusal by the server does not throw to the caller: it becomes state through applyRefusal.
// Other exceptions pass through, and the caller shows or logs them.
QCoro::Task<> PhoneSignInFlow::requestCode(std::optional<QString> riskChallengeId) {
  QPointer<PhoneSignInFlow> self(this);
  if (!state_) co_return;
  AppState *state = state_;
  const QString phone = currentPhone();
  const QString purpose = registration_ ? QStringLiteral("registration") : QStringLiteral("login");
  std::optional<ApiException> refusal;
  try {
    if (riskChallengeId)
      co_await state->session().requestOtpWithRiskChallenge(phone, purpose, *riskChallengeId);
    else if (registration_)
      co_await state->session().requestRegistrationOtp(phone);
    else
      co_await state->session().requestOtp(phone);
  } catch (const ApiException &error) {
    // Copied out of the handler so that one test of self and state_ guards both the refused and
    // the successful path.
    refusal = error;
  }
  if (!self || !state_) co_return;
  if (refusal) {
    applyRefusal(*refusal);
    co_return;
  }

  const std::optional<OtpRequestState> &request = state->session().otpRequestState();
  // The server's absolute time wins; otherwise a retry of 30 seconds means the clock plus 30. With
  // neither, an earlier wait is dropped, whereas applyRefusal keeps it.
  resendTime_ = request ? request->resendAvailableAt : std::nullopt;
  if (!resendTime_ && request && request->retryAfterSeconds.value_or(0) > 0)
    resendTime_ = clock().addSecs(*request->retryAfterSeconds);
  startCooldownTimer();

  codeRequested_ = true;
  // A sent code ends the risk check. Without the id, late poll answers no longer match and are
  // ignored.
  riskChallengeId_.reset();
  riskPageUrl_.reset();
  securityCheckOpened_ = false;
  deliveryNotice_ = deliveryNoticeFor(request);
  riskTimer_->stop();
  const std::optional<QString> &debugCode = state->session().otpDebugCode();
  if (debugCode && !debugCode->isEmpty()) {
    Q_EMIT codeFilled(*debugCode);
    // Assigned directly instead of through setMessage, so that the one signal below covers the
    // whole new state.
    message_ = AppLocalizations::of(context_).localTestCode(*debugCode);
  }
  Q_EMIT changed();
}

void PhoneSignInFlow::applyRefusal(const ApiException &error) {
  const QCborMap &data = error.data();
  const JsonObject antiSpam = jsonMap(data.value(QLatin1StringView("anti_spam")));
  const QString action = json_read::textForm(antiSpam.value(QLatin1StringView("action")));
  const std::optional<qint64> retry = OtpRequestState::integer(data.value(QLatin1StringView("retry_after_seconds")));
  const std::optional<QDateTime> at = OtpRequestState::dateTime(data.value(QLatin1StringView("resend_available_at")));

  // Set first, because a required risk check replaces the server's text further down.
  message_ = error.message();
  if (at)
    resendTime_ = at;
  else if (retry.value_or(0) > 0)
    resendTime_ = clock().addSecs(*retry);
  if (action == u"turnstile_required") {
    riskChallengeId_ = json_read::textForm(antiSpam.value(QLatin1StringView("risk_challenge_id")));
    riskPageUrl_ = json_read::textForm(antiSpam.value(QLatin1StringView("risk_challenge_page_url")));
    message_ = kSecurityCheckRequired;
  }
  // Listeners already see the new wait although the timer starts afterwards, since
  // cooldownSeconds() reads resendTime_ and not the timer.
  Q_EMIT changed();
  startCooldownTimer();
}

void PhoneSignInFlow::startCooldownTimer() {
  cooldownTimer_->stop();
  // Less than one whole second left counts as no wait and starts no ticks.
  if (cooldownSeconds() > 0) cooldownTimer_->start(cooldownTick);
}

QCoro::Task<> PhoneSignInFlow::openSecurityCheck() {
  QPointer<PhoneSignInFlow> self(this);
  if (!riskCheckVisible() || busy()) co_return;
  // Strict mode makes a malformed address invalid instead of repairing it, so the test below
  // refuses it.
  const QUrl page(*riskPageUrl_, QUrl::StrictMode);
  if (!isSafeRiskPage(page)) {
    // Nothing is opened and nothing waits: the user may ask for a code again.
    setMessage(kSecurityCheckRequired);
    co_return;
  }
  // Copied because a reset during the await below may clear the member.
  const QString id = *riskChallengeId_;
  // Set before the browser is asked, so the main button is already disabled during that await.
  securityCheckOpened_ = true;
  setMessage(QStringLiteral("Complete the security check, then return to Vemtor."));
  UrlLauncher &launcher = launcher_ ? *launcher_ : platformUrlLauncher();
  bool opened = false;
  try {
    opened = co_await launcher.openExternal(page);
  } catch (...) {
    logFailure(QStringLiteral("open the security check"), std::current_exception());
  }
  if (!self) co_return;
  // The user may still open the page by other means, so the poll runs either way.
  if (!opened) qDebug() << "Unable to open the security check: the desktop did not take the page";
  startRiskPolling(id);
}

void PhoneSignInFlow::startRiskPolling(QString id) {
  riskTimer_->stop();
  // Drops the slot of an earlier start. Otherwise opening the page twice would send two questions
  // on each tick, one of them perhaps for an old id.
  riskTimer_->disconnect(this);
  connect(riskTimer_, &QTimer::timeout, this,
          [this, id] { runDetached(pollRiskChallenge(id), QStringLiteral("check the security check")); });
  // The first question goes out after one full interval, not at once.
  riskTimer_->start(riskPollInterval);
}

QCoro::Task<> PhoneSignInFlow::pollRiskChallenge(QString id) {
  QPointer<PhoneSignInFlow> self(this);
  if (!state_) co_return;
  OtpRiskChallengeState answer;
  try {
    answer = co_await state_->session().getOtpRiskChallenge(id);
  } catch (...) {
    // The next tick asks again.
    co_return;
  }
  // Ticks overlap: only the first answer after which the poll still runs for this check counts.
  if (!self || !riskTimer_->isActive() || riskChallengeId_ != id) co_return;
  if (answer.challengeStatus == u"passed") {
    // Stopped before the request, so a second "passed" answer from an overlapping tick fails the
    // test above and does not ask for another code. A status other than passed or expired leaves
    // the timer running.
    riskTimer_->stop();
    try {
      co_await requestCode(id);
    } catch (...) {
      logFailure(QStringLiteral("request a verification code"), std::current_exception());
    }
  } else if (answer.challengeStatus == u"expired") {
    riskTimer_->stop();
    securityCheckOpened_ = false;
    setMessage(QStringLiteral("Security check expired. Please request a new code."));
  }
}

QCoro::Task<> PhoneSignInFlow::signInWithReviewAccount(QString identifier, QString password) {
  QPointer<PhoneSignInFlow> self(this);
  if (!state_ || busy()) co_return;
  // Trimming serves only this test; the values are sent as typed.
  if (identifier.trimmed().isEmpty() || password.trimmed().isEmpty()) {
    setMessage(QStringLiteral("Enter the review account password."));
    co_return;
  }
  setMessage(std::nullopt);
  try {
    co_await state_->session().loginWithPassword(identifier, password);
  } catch (...) {
    if (self) setMessage(signInFailureText(std::current_exception(), context_));
  }
}

QCoro::Task<> PhoneSignInFlow::signInWithPasskey() {
  QPointer<PhoneSignInFlow> self(this);
  // A press while the session is busy returns before the message is cleared, so the text on show
  // stays.
  if (!state_ || busy()) co_return;
  setMessage(std::nullopt);
  try {
    co_await state_->session().loginWithPasskey();
  } catch (...) {
    if (self) setMessage(signInFailureText(std::current_exception(), context_));
  }
}
