#include "features/auth/qr_login_session.h"

#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/auth/sign_in_failure.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QUrlQuery>

namespace {

// How this client names itself to the server when it asks for a session.
QJsonObject clientIdentification() {
  return {{QStringLiteral("device_name"), QStringLiteral("Vemtor Desktop")},
          {QStringLiteral("platform"), QStringLiteral("macos")},
          {QStringLiteral("client_type"), QStringLiteral("native")}};
}

QString statusOf(const JsonObject &answer) {
  return json_read::Reader(answer).text(QLatin1StringView("status"), QStringLiteral("pending"));
}

bool isFinished(const QString &status) { return status == u"denied" || status == u"expired" || status == u"consumed"; }

QString sessionPath(const QString &id) {
  return QStringLiteral("/auth/qr-sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace

std::chrono::milliseconds QrLoginSession::pollInterval{2000};

QrLoginSession::QrLoginSession(AppState *state, QObject *parent)
    : QObject(parent), state_(state), timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &QrLoginSession::pollOnce);
}

bool QrLoginSession::polling() const { return timer_->isActive(); }

void QrLoginSession::setRememberDevice(bool remember) {
  if (remember == rememberDevice_) return;
  rememberDevice_ = remember;
  Q_EMIT changed();
}

void QrLoginSession::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active) {
    stopPolling();
    Q_EMIT changed();
    return;
  }
  if (payload_ && status_ == u"pending") {
    startPolling();
    pollOnce();
  } else if (status_ == u"expired" || status_ == u"denied" || status_ == u"consumed") {
    start(true);
  } else {
    ensureStarted();
  }
  Q_EMIT changed();
}

void QrLoginSession::ensureStarted() {
  if (!active_ || payload_ || creating_ || startQueued_) return;
  startQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    startQueued_ = false;
    if (active_ && !payload_ && !creating_) start(false);
  });
}

void QrLoginSession::start(bool force) {
  if (!active_ || creating_) return;
  if (!force && payload_ && status_ == u"pending") return;
  runDetached(create(force), QStringLiteral("create a QR sign-in session"));
}

void QrLoginSession::stopPolling() { timer_->stop(); }

void QrLoginSession::startPolling() {
  timer_->stop();
  timer_->start(pollInterval);
}

void QrLoginSession::pollOnce() { runDetached(poll(), QStringLiteral("poll the QR sign-in session")); }

QCoro::Task<> QrLoginSession::create(bool force) {
  stopPolling();
  creating_ = true;
  redeeming_ = false;
  error_.reset();
  status_ = QStringLiteral("pending");
  if (force) payload_.reset();
  sessionId_.reset();
  pollToken_.reset();
  expiry_.reset();
  Q_EMIT changed();

  QPointer<QrLoginSession> self(this);
  std::optional<QString> failure;
  try {
    if (!state_) co_return;
    const QJsonObject body = clientIdentification();
    const JsonObject answer = co_await state_->api()->post(QStringLiteral("/auth/qr-sessions"), body);
    if (!self) co_return;
    const json_read::Reader read(answer);
    sessionId_ = read.text(QLatin1StringView("session_id"));
    pollToken_ = read.text(QLatin1StringView("poll_token"));
    payload_ = read.text(QLatin1StringView("qr_payload"));
    expiry_.reset();
    if (const std::optional<QString> at = read.textOrNone(QLatin1StringView("expires_at"))) {
      const QDateTime parsed = QDateTime::fromString(*at, Qt::ISODateWithMs);
      if (parsed.isValid()) expiry_ = parsed;
    }
    status_ = statusOf(answer);
    creating_ = false;
    Q_EMIT changed();
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  if (!self) co_return;
  if (failure) {
    creating_ = false;
    error_ = failure;
    Q_EMIT changed();
    co_return;
  }
  startPolling();
  pollOnce();
}

QCoro::Task<> QrLoginSession::poll() {
  if (!sessionId_ || !pollToken_ || redeeming_ || !state_) co_return;
  QPointer<QrLoginSession> self(this);
  // The redemption outlives the screen: these stay valid while the state does.
  QPointer<AppState> state = state_;
  ApiClient *api = state_->api();
  const QString id = *sessionId_;
  const QString pollToken = *pollToken_;
  std::optional<QString> failure;
  bool redeemedHere = false;
  try {
    // Built before the awaits: GCC 12 mishandles temporaries inside a co_await expression.
    const QString path = sessionPath(id);
    const QString redeemPath = path + QStringLiteral("/redeem");
    QueryMap query;
    query.insert(QStringLiteral("poll_token"), pollToken);
    const JsonObject answer = co_await api->get(path, query);
    // Polls overlap: another answer may have started the redemption while this one was on its
    // way. A session redeems once, and its status is the redemption's from then on. An answer
    // about a session that a refresh has replaced says nothing about the new one.
    if (!self || redeeming_ || sessionId_ != id) co_return;
    status_ = statusOf(answer);
    error_.reset();
    Q_EMIT changed();
    if (status_ == QLatin1StringView("approved")) {
      stopPolling();
      redeeming_ = true;
      redeemedHere = true;
      Q_EMIT changed();
      QJsonObject body = clientIdentification();
      body.insert(QStringLiteral("poll_token"), pollToken);
      body.insert(QStringLiteral("remember_device"), rememberDevice_);
      const JsonObject redeemed = co_await api->post(redeemPath, body);
      const QString token = json_read::Reader(redeemed).text(QLatin1StringView("token"));
      co_await api->saveToken(token);
      if (state) runDetached(state->session().bootstrap(), QStringLiteral("restore the session after QR sign-in"));
    } else if (isFinished(status_)) {
      stopPolling();
    }
  } catch (...) {
    // A session that went with its screen has no one to tell.
    if (self) failure = signInFailureText(std::current_exception(), this);
  }
  if (!self || !failure) co_return;
  // A poll that fails while another one redeems has nothing more to say.
  if ((redeeming_ && !redeemedHere) || (!redeemedHere && sessionId_ != id)) co_return;
  // A failed redemption is over: the refresh starts again with a new code.
  if (redeemedHere) redeeming_ = false;
  error_ = failure;
  Q_EMIT changed();
}
