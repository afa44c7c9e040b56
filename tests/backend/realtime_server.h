// The stand-in realtime server: the server side of the channels protocol (version 7) over
// plain WebSocket on loopback, with private-channel signatures checked, events sent on
// demand and sockets dropped or closed on demand. Every frame a client sends is recorded.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QWebSocket;
class QWebSocketServer;
class StandinServer;
struct StandinRequest;

class RealtimeStandin : public QObject {
  Q_OBJECT
 public:
  static inline const QString kDefaultKey = QStringLiteral("tulip-swamp-bead");
  static inline const QString kDefaultSecret = QStringLiteral("standin-realtime-secret");

  // One frame received from a client.
  struct Frame {
    QString socketId;
    QString text;
    QJsonObject json() const;
  };

  explicit RealtimeStandin(QObject *parent = nullptr);
  ~RealtimeStandin() override;

  // Listens on 127.0.0.1; port 0 lets the system choose.
  bool start(quint16 port = 0);
  quint16 port() const;

  const QString &key() const { return key_; }
  void setKey(QString key) { key_ = std::move(key); }
  // The secret the private-channel signatures are made with.
  void setSecret(QString secret) { secret_ = std::move(secret); }
  // "<key>:" followed by the hex HMAC-SHA256 of "<socket id>:<channel>".
  QString signature(const QString &socketId, const QString &channel) const;

  // Whether /broadcasting/auth signs for this bearer token and channel. By default every
  // request with a bearer token is signed.
  using AuthPolicy = std::function<bool(const QString &token, const QString &channel)>;
  void setAuthPolicy(AuthPolicy policy) { authPolicy_ = std::move(policy); }
  bool mayAuthorize(const QString &token, const QString &channel) const;
  // How long /broadcasting/auth takes to answer.
  void setAuthDelay(int ms) { authDelayMs_ = ms; }
  int authDelay() const { return authDelayMs_; }

  // With greeting off, new sockets get no connection-established message (a hanging server).
  void setGreeting(bool on) { greeting_ = on; }

  // Rewrites the data of every application event before it goes out (the markup switch).
  using DataFilter = std::function<QJsonObject(const QJsonObject &)>;
  void setDataFilter(DataFilter filter) { dataFilter_ = std::move(filter); }
  const DataFilter &dataFilter() const { return dataFilter_; }

  // Sends an application event to every socket subscribed to `channel`; the data goes as
  // JSON text, as the real server sends it. Returns how many sockets got it.
  int trigger(const QString &channel, const QString &event, const QJsonObject &data = {});
  // Sends a frame as it is to every open socket.
  void sendRaw(const QString &text);
  // Sends the server's ping to every open socket.
  void ping();
  // Drops every socket without a closing handshake, as a lost network would.
  void dropAll();
  // Closes every socket with the closing handshake.
  void closeAll();

  int openSockets() const { return int(sockets_.size()); }
  // The most sockets that were ever open at the same time.
  int peakOpenSockets() const { return peakOpenSockets_; }
  int connectionsAccepted() const { return accepted_; }
  QStringList socketIds() const;
  QSet<QString> subscriptions(const QString &socketId) const;
  const QList<Frame> &frames() const { return frames_; }
  // The frames with this "event" name.
  QList<Frame> framesOf(const QString &event) const;
  void clearFrames() { frames_.clear(); }

 Q_SIGNALS:
  void socketOpened(const QString &socketId);
  void socketClosed(const QString &socketId);
  void frameReceived(const QString &socketId, const QString &text);
  void subscribed(const QString &socketId, const QString &channel);
  void subscriptionRefused(const QString &socketId, const QString &channel);

 private:
  DataFilter dataFilter_;
  struct Client {
    QWebSocket *socket = nullptr;
    QSet<QString> channels;
  };

  void onNewConnection();
  void onMessage(QWebSocket *socket, const QString &text);
  void handleSubscribe(const QString &socketId, const QJsonObject &data);
  void forget(QWebSocket *socket);
  void sendTo(QWebSocket *socket, const QJsonObject &message);
  QString idOf(QWebSocket *socket) const;

  QWebSocketServer *server_;
  QString key_ = kDefaultKey;
  QString secret_ = kDefaultSecret;
  AuthPolicy authPolicy_;
  bool greeting_ = true;
  int authDelayMs_ = 0;
  QHash<QString, Client> clients_;  // by socket id
  QList<QWebSocket *> sockets_;
  int peakOpenSockets_ = 0;
  int accepted_ = 0;
  quint32 nextId_ = 1;
  QList<Frame> frames_;
};

// Routes POST "/broadcasting/auth" on `server` (same origin as the API) to `realtime`: it
// answers {"auth": signature} for a form with "socket_id" and "channel_name", 403 otherwise.
// The sample routes' realtime events go out through `realtime` from then on.
void installRealtimeAuth(StandinServer &server, RealtimeStandin &realtime);
