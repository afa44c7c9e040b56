#include "core/net/realtime_service.h"

#include <coroutine>

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/task_util.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>

namespace {

const QString kClosedBeforeReady = QStringLiteral("Realtime connection closed before it was ready");
const QString kNotReady = QStringLiteral("Realtime connection is not ready");
const QString kTimedOut = QStringLiteral("Realtime connection timed out");
const QString kEstablished = QStringLiteral("pusher:connection_established");
const QString kPing = QStringLiteral("pusher:ping");
const QString kProtocolPrefix = QStringLiteral("pusher:");
const QByteArray kPong = QByteArrayLiteral(R"({"event":"pusher:pong"})");

struct ReplyDeleter {
  void operator()(QNetworkReply *reply) const {
    if (reply) reply->deleteLater();
  }
};

// The "data" member of a frame, a text already read as JSON (parseJson with the member): an
// object, anything else empty.
JsonObject payloadOf(const JsonValue &data) { return data.isMap() ? data.toMap() : JsonObject(); }

// The server said no to a private channel (the user left the chat, say): that channel only.
class ChannelRefused : public AppError {
 public:
  using AppError::AppError;
};

// The authorisation of a private channel failed for another reason (a server error, no
// answer): the channel is still the user's.
class ChannelUnavailable : public AppError {
 public:
  using AppError::AppError;
};

QString textOf(const JsonValue &value) {
  if (value.isString()) return value.toString();
  if (value.isUndefined() || value.isNull()) return {};
  return value.toVariant().toString();
}

}  // namespace

// One connection attempt's "established" moment: completed by the server's greeting or
// failed when the socket goes away first. Several callers may wait for the same one.
class RealtimeService::ReadySignal : public QObject {
  Q_OBJECT
 public:
  bool done = false;
  std::optional<QString> error;

  void complete() {
    done = true;
    Q_EMIT finished();
  }
  void fail(const QString &message) {
    done = true;
    error = message;
    Q_EMIT finished();
  }

 Q_SIGNALS:
  void finished();
};

RealtimeService::RealtimeService(ApiClient *api, AppConfig config, QObject *parent)
    : QObject(parent), api_(api), config_(std::move(config)) {}

RealtimeService::~RealtimeService() {
  *alive_ = false;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
  }
}

QUrl RealtimeService::socketUrl() const {
  const QString setting = config_.realtimeScheme.toLower();
  QUrl url;
  url.setScheme(setting == QLatin1String("https") || setting == QLatin1String("wss") ? QStringLiteral("wss")
                                                                                     : QStringLiteral("ws"));
  url.setHost(config_.realtimeHost.isEmpty() ? api_->baseUrl().host() : config_.realtimeHost);
  url.setPort(config_.realtimePort);
  url.setPath(QStringLiteral("/app/") + config_.realtimeKey);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
  query.addQueryItem(QStringLiteral("client"), kClientName);
  query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.0.0"));
  query.addQueryItem(QStringLiteral("flash"), QStringLiteral("false"));
  url.setQuery(query);
  return url;
}

QUrl RealtimeService::authUrl() const {
  // The token goes only to the REST client's own origin, so the endpoint is built from it.
  const QUrl base = api_->baseUrl();
  QUrl url;
  url.setScheme(base.scheme());
  url.setHost(base.host());
  url.setPort(base.port());
  url.setPath(QStringLiteral("/broadcasting/auth"));
  return url;
}

QCoro::Task<> RealtimeService::connect(QString token, EventHandler onEvent, ReconnectHandler afterReconnect) {
  stopped_ = false;
  cancelReconnectTimer();
  token_ = std::move(token);
  onEvent_ = std::move(onEvent);
  afterReconnect_ = std::move(afterReconnect);
  if (!connected_) co_await openConnection();
}

void RealtimeService::prepare() {
  if (std::exchange(prepared_, true)) return;
#if QT_CONFIG(ssl)
  QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });
#endif
}

QCoro::Task<> RealtimeService::disconnect() {
  stopped_ = true;
  cancelReconnectTimer();
  desiredChannels_.clear();
  subscribedChannels_.clear();
  channelAttempts_.clear();
  co_await closeCurrentConnection();
}

QCoro::Task<> RealtimeService::subscribeUser(qint64 userId) {
  co_await subscribe(QStringLiteral("private-user.") + QString::number(userId), true);
}

QCoro::Task<> RealtimeService::subscribeChat(qint64 chatId) {
  co_await subscribe(QStringLiteral("private-chat.") + QString::number(chatId), true);
}

QCoro::Task<> RealtimeService::subscribeExchangeBoard() {
  co_await subscribe(QStringLiteral("public-exchange-board"), false);
}

QCoro::Task<> RealtimeService::subscribe(QString channel, bool isPrivate, bool remember) {
  if (remember) {
    auto it = std::find_if(desiredChannels_.begin(), desiredChannels_.end(),
                           [&](const auto &entry) { return entry.first == channel; });
    if (it == desiredChannels_.end()) {
      desiredChannels_.append({channel, isPrivate});
    } else {
      it->second = isPrivate;
    }
  }
  if (!connected_ || !socket_ || subscribedChannels_.contains(channel)) co_return;

  // Members are written in order: "channel" first, then the authorisation's.
  QByteArray data = "{\"channel\":" + toJsonText(JsonValue(channel));
  if (isPrivate) {
    if (!socketId_ || !token_) throw AppError(kNotReady);
    const quint64 generation = socketGeneration_;
    JsonObject auth;
    try {
      auth = co_await authorize(channel, *socketId_, *token_);
    } catch (const ChannelRefused &refusal) {
      // A refusal is not a broken connection: the channel is no longer wanted, the socket and
      // the other channels go on, and whoever lists the chats next asks for it again if needed.
      forgetChannel(channel);
      qDebug().noquote() << QStringLiteral("Unable to subscribe %1: %2").arg(channel, refusal.message());
      co_return;
    } catch (const ChannelUnavailable &failure) {
      // A server error or a broken exchange says nothing about the user's right to the channel:
      // it stays wanted, is asked for again after its own back-off and on every new socket.
      qDebug().noquote() << QStringLiteral("Unable to subscribe %1: %2").arg(channel, failure.message());
      retryChannelLater(channel, isPrivate, generation);
      co_return;
    }
    channelAttempts_.remove(channel);
    // The signature belongs to the socket it was asked for; a newer socket subscribes its
    // wanted channels itself.
    if (generation != socketGeneration_ || !connected_ || !socket_) co_return;
    for (auto it = auth.constBegin(); it != auth.constEnd(); ++it) {
      const QString key = it.key().toString();
      if (key == QLatin1String("channel")) continue;
      data += ',' + toJsonText(JsonValue(key)) + ':' + toJsonText(it.value());
    }
  }
  data += '}';
  send("{\"event\":\"pusher:subscribe\",\"data\":" + data + '}');
  subscribedChannels_.insert(channel);
}

QCoro::Task<JsonObject> RealtimeService::authorize(QString channel, QString socketId, QString token) {
  QNetworkRequest request(authUrl());
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  const QByteArray body =
      "socket_id=" + QUrl::toPercentEncoding(socketId) + "&channel_name=" + QUrl::toPercentEncoding(channel);
  std::unique_ptr<QNetworkReply, ReplyDeleter> reply(api_->network()->post(request, body));
  co_await reply.get();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Only the server's no (401, 403) drops the channel; anything else may pass.
  if (status == 401 || status == 403)
    throw ChannelRefused(QStringLiteral("Unable to authorize realtime channel ") + channel);
  if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
    throw ChannelUnavailable(reply->errorString());
  if (status < 200 || status > 299 || reply->error() != QNetworkReply::NoError)
    throw ChannelUnavailable(
        QStringLiteral("Unable to authorize realtime channel %1 (HTTP %2)").arg(channel).arg(status));
  co_return parseJsonObject(QString::fromUtf8(reply->readAll()));
}

QCoro::Task<> RealtimeService::openConnection() {
  if (connecting_) {
    co_await waitForReady(ready_);
    co_return;
  }
  connecting_ = true;
  auto ready = std::make_shared<ReadySignal>();
  ready_ = ready;
  const quint64 generation = ++socketGeneration_;

  auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  socket_ = socket;
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeService::receiveFrame);
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [this, socket](QAbstractSocket::SocketError) { handleDisconnect(socket->errorString()); });
  QObject::connect(socket, &QWebSocket::disconnected, this, [this] { handleDisconnect(kClosedBeforeReady); });
  socket->open(socketUrl());

  std::exception_ptr failure;
  try {
    co_await waitForReady(ready);
    connected_ = true;
    connecting_ = false;
    reconnectAttempts_ = 0;
    co_await resubscribeDesiredChannels();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;

  // Only the attempt that still owns the current socket cleans up and plans the next one;
  // a disconnect followed by a fresh connect has already moved on.
  if (generation == socketGeneration_) {
    connecting_ = false;
    connected_ = false;
    completeReadyError(errorText(failure));
    co_await closeCurrentConnection();
    scheduleReconnect();
  }
  std::rethrow_exception(failure);
}

QCoro::Task<> RealtimeService::waitForReady(std::shared_ptr<ReadySignal> ready) {
  if (!ready) throw AppError(kNotReady);
  if (!ready->done) {
    const std::shared_ptr<bool> alive = alive_;
    const auto finished = co_await qCoro(ready.get(), &ReadySignal::finished, connectTimeout_);
    // The service went away while waiting: the attempt and its callers belong to it, so they
    // are never resumed (their frames are left behind; this happens only at teardown).
    if (!*alive) {
      std::suspend_always never;
      co_await never;
    }
    if (!finished) throw AppError(kTimedOut);
  }
  if (ready->error) throw AppError(*ready->error);
}

QCoro::Task<> RealtimeService::resubscribeDesiredChannels() {
  const auto channels = desiredChannels_;
  const quint64 generation = socketGeneration_;
  subscribedChannels_.clear();
  for (const auto &[name, isPrivate] : channels) {
    // A socket that went away mid-way leaves the rest to its successor's own resubscription.
    if (generation != socketGeneration_ || !connected_) co_return;
    co_await subscribe(name, isPrivate, false);
  }
}

QCoro::Task<> RealtimeService::closeCurrentConnection() {
  QPointer<QWebSocket> socket = socket_;
  socket_ = nullptr;
  socketId_.reset();
  connected_ = false;
  connecting_ = false;
  subscribedChannels_.clear();
  // What the closed socket said and was not handled yet belongs to the session being left.
  frameBacklog_.clear();
  // Whoever still waits for this attempt learns now instead of at its time-out.
  completeReadyError(kClosedBeforeReady);
  if (!socket) co_return;
  // Detach first: closing on purpose is not a drop and plans no reconnection.
  socket->disconnect(this);
  if (socket->state() == QAbstractSocket::ConnectedState) {
    socket->close();
    // The closing handshake gets as long as an opening one.
    if (socket && socket->state() != QAbstractSocket::UnconnectedState)
      co_await qCoro(socket.get(), &QWebSocket::disconnected, connectTimeout_);
  }
  if (socket) {
    socket->abort();
    socket->deleteLater();
  }
}

QCoro::Task<> RealtimeService::reconnect() {
  if (stopped_ || connected_ || connecting_) co_return;
  bool failed = false;
  try {
    co_await openConnection();
    const ReconnectHandler afterReconnect = afterReconnect_;
    if (afterReconnect) co_await afterReconnect();
  } catch (...) {
    failed = true;
    logFailure(QStringLiteral("reconnect the realtime channel"), std::current_exception());
  }
  if (failed) scheduleReconnect();
}

void RealtimeService::receiveFrame(const QString &text) {
  // The socket reads a burst of frames in one go, and that reading is part of the turn.
  if (frameBacklog_.isEmpty()) turnClock_.start();
  frameBacklog_.enqueue(text);
  if (!drainTimer_) {
    // A timer, not a posted call: the loop's other timers and input get their turn between
    // two drains.
    drainTimer_ = new QTimer(this);
    drainTimer_->setSingleShot(true);
    drainTimer_->setInterval(0);
    QObject::connect(drainTimer_, &QTimer::timeout, this, &RealtimeService::drainFrames);
  }
  if (!drainTimer_->isActive()) drainTimer_->start();
}

void RealtimeService::drainFrames() {
  // Handling frames gets what the turn has left: since the last drain (or the burst's arrival)
  // the loop read more frames and took the answers to the requests they sent, all of it work of
  // this same turn. Time spent waiting for a core counts too, so a busy machine gets short turns.
  const qint64 spent = turnClock_.isValid() ? turnClock_.nsecsElapsed() : 0;
  const qint64 slice = std::max<qint64>(kLeastSlice.count(), kTurnBudget.count() - spent);
  QElapsedTimer clock;
  clock.start();
  while (!frameBacklog_.isEmpty() && clock.nsecsElapsed() < slice) handleMessage(frameBacklog_.dequeue());
  if (frameBacklog_.isEmpty()) return;
  turnClock_.start();
  drainTimer_->start();
}

void RealtimeService::handleMessage(const QString &text) {
  try {
    // A text that is not JSON, the frame's or its data's, throws, which drops the frame.
    const JsonValue frame = parseJson(QStringView(text), QLatin1StringView("data"));
    if (!frame.isMap()) return;
    const JsonObject message = frame.toMap();
    const JsonValue name = message.value(QStringLiteral("event"));
    const QString event = name.isString() ? name.toString() : QString();
    const JsonObject payload = payloadOf(message.value(QStringLiteral("data")));

    if (event == kEstablished) {
      socketId_ = textOf(payload.value(QStringLiteral("socket_id")));
      if (ready_ && !ready_->done) ready_->complete();
    } else if (event == kPing) {
      if (socket_) send(kPong);
    } else if (!event.startsWith(kProtocolPrefix)) {
      // A copy, so that a handler which replaces the handlers stays alive while it runs.
      const EventHandler handler = onEvent_;
      if (handler) handler(event, payload);
    }
  } catch (...) {
    logFailure(QStringLiteral("handle a realtime message"), std::current_exception());
  }
}

void RealtimeService::handleDisconnect(const QString &error) {
  completeReadyError(error);
  socketId_.reset();
  connected_ = false;
  connecting_ = false;
  subscribedChannels_.clear();
  // The dropped socket is finished with: the next attempt opens a new one.
  if (socket_) {
    socket_->disconnect(this);
    socket_->deleteLater();
    socket_ = nullptr;
  }
  if (!stopped_ && token_ && onEvent_) scheduleReconnect();
}

void RealtimeService::forgetChannel(const QString &channel) {
  desiredChannels_.removeIf([&](const auto &entry) { return entry.first == channel; });
  subscribedChannels_.remove(channel);
  channelAttempts_.remove(channel);
}

bool RealtimeService::isDesired(const QString &channel) const {
  return std::any_of(desiredChannels_.cbegin(), desiredChannels_.cend(),
                     [&](const auto &entry) { return entry.first == channel; });
}

std::chrono::milliseconds RealtimeService::backoffDelay(int attempts) const {
  const int exponent = std::min(attempts, 5);
  return backoffUnit_ * std::min(1 << exponent, 30);
}

void RealtimeService::retryChannelLater(const QString &channel, bool isPrivate, quint64 generation) {
  const auto delay = backoffDelay(channelAttempts_.value(channel));
  ++channelAttempts_[channel];
  QTimer::singleShot(delay, this, [this, channel, isPrivate, generation] {
    // A newer socket subscribes its wanted channels itself; one no longer wanted is left alone.
    if (generation != socketGeneration_ || !connected_ || !isDesired(channel)) return;
    runDetached(subscribe(channel, isPrivate, false), QStringLiteral("subscribe ") + channel);
  });
}

void RealtimeService::completeReadyError(const QString &error) {
  if (ready_ && !ready_->done) ready_->fail(error);
}

void RealtimeService::scheduleReconnect() {
  if (stopped_ || !token_ || !onEvent_) return;
  if (reconnectTimer_ && reconnectTimer_->isActive()) return;
  if (!reconnectTimer_) {
    reconnectTimer_ = new QTimer(this);
    reconnectTimer_->setSingleShot(true);
    QObject::connect(reconnectTimer_, &QTimer::timeout, this,
                     [this] { runDetached(reconnect(), QStringLiteral("reconnect the realtime channel")); });
  }
  const auto delay = backoffDelay(reconnectAttempts_);
  ++reconnectAttempts_;
  reconnectTimer_->start(delay);
  Q_EMIT reconnectScheduled(delay.count());
}

void RealtimeService::cancelReconnectTimer() {
  if (reconnectTimer_) reconnectTimer_->stop();
}

void RealtimeService::send(const QByteArray &text) {
  if (socket_) socket_->sendTextMessage(QString::fromUtf8(text));
}

#include "realtime_service.moc"
