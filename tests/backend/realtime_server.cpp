/*
 * Accepts WebSocket clients and speaks enough of the channels protocol for them to connect,
 * subscribe and receive events. A socket that passes the checks of onNewConnection gets an id and
 * stands in both sockets_ and clients_ until forget takes it out of both. Its frames go through
 * onMessage, which answers pings and changes the channel sets that trigger looks at. For a private
 * channel the client first fetches a signature from the HTTP route of installRealtimeAuth;
 * handleSubscribe computes it again and compares, so key and secret must stay the same between the
 * two steps.
 */
#include "backend/realtime_server.h"

#include "backend/standin_server.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

const QString kPrivatePrefix = QStringLiteral("private-");

QString compact(const QJsonObject &object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The protocol's error message; the real server sends its data as an object.
QJsonObject protocolError(const QJsonValue &code, const QString &message) {
  // The code is a number where onNewConnection refuses a socket and closes it, and null for a
  // refused subscription, after which the socket stays open.
  return QJsonObject{
      {QStringLiteral("event"), QStringLiteral("pusher:error")},
      {QStringLiteral("data"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}};
}

}  // namespace

// Text that is not a JSON object gives an empty object, so callers need no check of their own.
QJsonObject RealtimeStandin::Frame::json() const { return QJsonDocument::fromJson(text.toUtf8()).object(); }

RealtimeStandin::RealtimeStandin(QObject *parent)
    : QObject(parent),
      server_(new QWebSocketServer(QStringLiteral("vemtor-standin-realtime"), QWebSocketServer::NonSecureMode, this)) {
  connect(server_, &QWebSocketServer::newConnection, this, &RealtimeStandin::onNewConnection);
}

RealtimeStandin::~RealtimeStandin() {
  for (QWebSocket *socket : std::as_const(sockets_)) {
    // Disconnected first, so that abort() cannot lead back into forget, which would change
    // sockets_ during this loop and emit a signal from an object being destroyed.
    socket->disconnect(this);
    socket->abort();
  }
}

bool RealtimeStandin::start(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }

quint16 RealtimeStandin::port() const { return server_->serverPort(); }

QString RealtimeStandin::signature(const QString &socketId, const QString &channel) const {
  // The digest covers the socket id as well as the channel, so a signature made for one connection
  // is refused on another.
  const QByteArray digest = QMessageAuthenticationCode::hash((socketId + u':' + channel).toUtf8(), secret_.toUtf8(),
                                                             QCryptographicHash::Sha256);
  return key_ + u':' + QString::fromLatin1(digest.toHex());
}

bool RealtimeStandin::mayAuthorize(const QString &token, const QString &channel) const {
  // An empty token is refused before the policy is asked; without a policy any other token will
  // do.
  if (token.isEmpty()) return false;
  return !authPolicy_ || authPolicy_(token, channel);
}

QString RealtimeStandin::idOf(QWebSocket *socket) const { return socket->property("socketId").toString(); }

void RealtimeStandin::onNewConnection() {
  // One signal may stand for several waiting connections, so the queue is emptied until it gives
  // null.
  while (QWebSocket *socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    // A refused socket is told the reason and closed before it gets an id: it enters neither list,
    // is not counted in accepted_ and emits no socketOpened.
    if (url.path() != QStringLiteral("/app/") + key_) {
      sendTo(socket, protocolError(4001, QStringLiteral("App key not in this cluster")));
      socket->close(QWebSocketProtocol::CloseCode(4001));
      socket->deleteLater();
      continue;
    }
    if (query.queryItemValue(QStringLiteral("protocol")) != QLatin1String("7")) {
      sendTo(socket, protocolError(4007, QStringLiteral("Unsupported protocol version")));
      socket->close(QWebSocketProtocol::CloseCode(4007));
      socket->deleteLater();
      continue;
    }
    // The counter makes the id unique for this server, the random part gives it the usual
    // "number.number" form, such as "1.4821093".
    const QString id =
        QString::number(nextId_++) + u'.' + QString::number(QRandomGenerator::global()->bounded(1000000, 9999999));
    socket->setProperty("socketId", id);
    clients_.insert(id, Client{socket, {}});
    sockets_.append(socket);
    ++accepted_;
    peakOpenSockets_ = std::max(peakOpenSockets_, int(sockets_.size()));
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { onMessage(socket, text); });
    // The usual way out for a socket, whether the client or closeAll ended the connection.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
      forget(socket);
      socket->deleteLater();
    });
    // Emitted before the greeting, and also with the greeting off.
    Q_EMIT socketOpened(id);
    if (greeting_) {
      const QJsonObject data{{QStringLiteral("socket_id"), id}, {QStringLiteral("activity_timeout"), 120}};
      sendTo(socket, QJsonObject{{QStringLiteral("event"), QStringLiteral("pusher:connection_established")},
                                 {QStringLiteral("data"), compact(data)}});
    }
  }
}

void RealtimeStandin::onMessage(QWebSocket *socket, const QString &text) {
  const QString id = idOf(socket);
  // Recorded before it is parsed, so malformed frames can be looked up too.
  frames_.append(Frame{id, text});
  Q_EMIT frameReceived(id, text);
  const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString event = message.value(QStringLiteral("event")).toString();
  QJsonObject data = message.value(QStringLiteral("data")).toObject();
  // Clients may send the data as an object or as JSON text holding one. toObject gives an empty
  // object for text, so that form is parsed a second time.
  if (message.value(QStringLiteral("data")).isString())
    data = QJsonDocument::fromJson(message.value(QStringLiteral("data")).toString().toUtf8()).object();

  if (event == QLatin1String("pusher:ping")) {
    sendTo(socket, QJsonObject{{QStringLiteral("event"), QStringLiteral("pusher:pong")},
                               {QStringLiteral("data"), QStringLiteral("{}")}});
  } else if (event == QLatin1String("pusher:subscribe")) {
    handleSubscribe(id, data);
  } else if (event == QLatin1String("pusher:unsubscribe")) {
    auto it = clients_.find(id);
    if (it != clients_.end()) it->channels.remove(data.value(QStringLiteral("channel")).toString());
  }
}

void RealtimeStandin::handleSubscribe(const QString &socketId, const QJsonObject &data) {
  auto it = clients_.find(socketId);
  if (it == clients_.end()) return;
  const QString channel = data.value(QStringLiteral("channel")).toString();
  if (channel.isEmpty()) return;
  // Channels without the prefix are joined with no signature. A wrong one leaves the channel set
  // as it was.
  if (channel.startsWith(kPrivatePrefix) &&
      data.value(QStringLiteral("auth")).toString() != signature(socketId, channel)) {
    sendTo(it->socket, protocolError(QJsonValue::Null, QStringLiteral("Invalid signature for channel ") + channel));
    Q_EMIT subscriptionRefused(socketId, channel);
    return;
  }
  // A set, so subscribing twice confirms twice but does not deliver events twice.
  it->channels.insert(channel);
  sendTo(it->socket, QJsonObject{{QStringLiteral("event"), QStringLiteral("pusher_internal:subscription_succeeded")},
                                 {QStringLiteral("channel"), channel},
                                 {QStringLiteral("data"), QStringLiteral("{}")}});
  Q_EMIT subscribed(socketId, channel);
}

int RealtimeStandin::trigger(const QString &channel, const QString &event, const QJsonObject &data) {
  // The filter runs once per event, not once per socket, and its result goes into the frame as a
  // string.
  const QJsonObject message{{QStringLiteral("event"), event},
                            {QStringLiteral("channel"), channel},
                            {QStringLiteral("data"), compact(dataFilter_ ? dataFilter_(data) : data)}};
  int sent = 0;
  for (const Client &client : std::as_const(clients_)) {
    if (!client.channels.contains(channel)) continue;
    sendTo(client.socket, message);
    ++sent;
  }
  return sent;
}

void RealtimeStandin::sendRaw(const QString &text) {
  for (QWebSocket *socket : std::as_const(sockets_)) socket->sendTextMessage(text);
}

void RealtimeStandin::ping() {
  for (QWebSocket *socket : std::as_const(sockets_))
    sendTo(socket, QJsonObject{{QStringLiteral("event"), QStringLiteral("pusher:ping")},
                               {QStringLiteral("data"), QStringLiteral("{}")}});
}

void RealtimeStandin::dropAll() {
  // forget removes from sockets_, so the loop runs over a copy.
  const QList<QWebSocket *> sockets = sockets_;
  for (QWebSocket *socket : sockets) {
    // With the handlers gone, forget and deleteLater are not run a second time when abort() ends
    // the connection.
    socket->disconnect(this);
    forget(socket);
    socket->abort();
    socket->deleteLater();
  }
}

void RealtimeStandin::closeAll() {
  // A copy again, as a socket that closes may leave sockets_ through its disconnected handler.
  const QList<QWebSocket *> sockets = sockets_;
  for (QWebSocket *socket : sockets) socket->close();
}

QStringList RealtimeStandin::socketIds() const {
  QStringList ids;
  for (QWebSocket *socket : sockets_) ids.append(idOf(socket));
  return ids;
}

QSet<QString> RealtimeStandin::subscriptions(const QString &socketId) const {
  // An unknown or closed id gives an empty set.
  return clients_.value(socketId).channels;
}

QList<RealtimeStandin::Frame> RealtimeStandin::framesOf(const QString &event) const {
  QList<Frame> out;
  for (const Frame &frame : frames_)
    if (frame.json().value(QStringLiteral("event")).toString() == event) out.append(frame);
  return out;
}

void RealtimeStandin::forget(QWebSocket *socket) {
  // Only the first call for a socket gets past this line, so socketClosed is emitted once per
  // socket.
  if (!sockets_.removeOne(socket)) return;
  const QString id = idOf(socket);
  clients_.remove(id);
  Q_EMIT socketClosed(id);
}

void RealtimeStandin::sendTo(QWebSocket *socket, const QJsonObject &message) {
  socket->sendTextMessage(compact(message));
}

void installRealtimeAuth(StandinServer &server, RealtimeStandin &realtime) {
  QObject::connect(&server, &StandinServer::realtimeEvent, &realtime,
                   [&realtime](const QString &channel, const QString &event, const QJsonObject &data) {
                     realtime.trigger(channel, event, data);
                   });
  // The handler keeps a plain reference, so `realtime` must live as long as `server` answers
  // requests.
  server.route("POST", QStringLiteral("/broadcasting/auth"), [&realtime](const StandinRequest &request) {
    const QByteArray authorization = request.header("authorization");
    // 7 is the length of "Bearer "; another scheme leaves the token empty, which mayAuthorize
    // refuses.
    const QString token = authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
    const QUrlQuery form = request.form();
    // Fully decoded, since the signature is made over the plain id and channel and not over their
    // percent-encoded form.
    const QString socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
    const QString channel = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
    StandinResponse response =
        socketId.isEmpty() || channel.isEmpty() || !realtime.mayAuthorize(token, channel)
            ? StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Forbidden")}}, 403)
            : StandinResponse::json(QJsonObject{{QStringLiteral("auth"), realtime.signature(socketId, channel)}});
    // Refusals are delayed as well as signatures.
    response.delayMs = realtime.authDelay();
    return response;
  });
}
