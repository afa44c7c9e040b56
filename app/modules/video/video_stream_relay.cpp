/*
 * Serves one upstream address to a local player over HTTP/1.1, one request per connection.
 * VideoStreamRelay stays on its owner's thread, builds the random path and starts thread_; Worker
 * creates and uses the server, sockets and network manager on thread_. A request goes from
 * onConnection to onReadable, which gathers and checks its head, then to relay, which copies the
 * reply to the socket in bounded pieces. start() has to succeed before localUrl() names a port
 * that answers.
 */
#include "video_stream_relay.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// How much of a reply may wait in the player's socket before the relay stops reading upstream.
constexpr qint64 kHighWater = 512 * 1024;
constexpr qint64 kMaxRequestHead = 16 * 1024;

QByteArray reasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

void answer(QTcpSocket *socket, int status) {
  socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  socket->disconnectFromHost();
}

}  // namespace

// The relay's own thread: the listening socket, the player's connections and the requests to
// the real address.
class VideoStreamRelay::Worker : public QObject {
 public:
  Worker(QUrl upstream, HttpHeaders headers, QByteArray path, std::shared_ptr<std::atomic<int>> relayed)
      : upstream_(std::move(upstream)),
        headers_(std::move(headers)),
        path_(std::move(path)),
        relayed_(std::move(relayed)) {}

  // Runs on the relay's thread, through start(): the server and the manager belong to the thread
  // that creates them, so the constructor leaves them null. Port 0 lets the system choose; a
  // returned 0 means listening failed.
  quint16 listen() {
    server_ = new QTcpServer(this);
    network_ = new QNetworkAccessManager(this);
    network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    connect(server_, &QTcpServer::newConnection, this, &Worker::onConnection);
    return server_->listen(QHostAddress::LocalHost, 0) ? server_->serverPort() : 0;
  }

 private:
  void onConnection();
  void onReadable(QTcpSocket *socket);
  void relay(QTcpSocket *socket, const QByteArray &method, const QByteArray &range);

  QUrl upstream_;
  HttpHeaders headers_;
  QByteArray path_;
  std::shared_ptr<std::atomic<int>> relayed_;
  QTcpServer *server_ = nullptr;
  QNetworkAccessManager *network_ = nullptr;
};

VideoStreamRelay::VideoStreamRelay(QUrl upstream, HttpHeaders headers, QObject *parent)
    : QObject(parent), relayed_(std::make_shared<std::atomic<int>>(0)) {
  // Filled as eight 32-bit words, then written as 64 hex digits. The file name must be read before
  // upstream is moved into the worker.
  QByteArray secret(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
  QString name = upstream.fileName();
  if (name.isEmpty()) name = QStringLiteral("video");
  path_ = '/' + secret.toHex() + '/' + QUrl::toPercentEncoding(name);
  worker_ = new Worker(std::move(upstream), std::move(headers), path_, relayed_);
  // An object with a parent cannot change threads, so the worker has none and is deleted when the
  // thread finishes.
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.setObjectName(QStringLiteral("video relay"));
  thread_.start();
}

VideoStreamRelay::~VideoStreamRelay() {
  thread_.quit();
  thread_.wait();
}

bool VideoStreamRelay::start() {
  quint16 port = 0;
  // The caller blocks until listen() returns, so the lambda may write to a local variable. From
  // the relay's own thread this call would deadlock.
  QMetaObject::invokeMethod(
      worker_, [this, &port] { port = worker_->listen(); }, Qt::BlockingQueuedConnection);
  port_ = port;
  return port_ != 0;
}

QUrl VideoStreamRelay::localUrl() const {
  // The path goes in last: it can hold escapes such as %20, which a later arg() would take for a
  // place marker.
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromLatin1(path_)));
}

void VideoStreamRelay::Worker::onConnection() {
  while (QTcpSocket *socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
  }
}

void VideoStreamRelay::Worker::onReadable(QTcpSocket *socket) {
  if (socket->property("relaying").toBool()) {
    socket->readAll();  // one request per connection; the player opens another for the next
    return;
  }
  QByteArray head = socket->property("head").toByteArray() + socket->readAll();
  const qsizetype end = head.indexOf("\r\n\r\n");
  if (end < 0) {
    if (head.size() > kMaxRequestHead) return answer(socket, 400);
    socket->setProperty("head", head);
    return;
  }
  socket->setProperty("relaying", true);
  // Splitting at the line feed leaves a carriage return, which trimmed() removes. value() gives an
  // empty string for a missing part, so a malformed request line fails the path check.
  const QList<QByteArray> lines = head.left(end).split('\n');
  const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
  const QByteArray method = request.value(0);
  const QByteArray target = request.value(1);
  if (target != path_) return answer(socket, 404);
  if (method != "GET" && method != "HEAD") return answer(socket, 405);
  QByteArray range;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "range") range = line.mid(colon + 1).trimmed();
  }
  // Only plain byte ranges are passed on; anything else asks for the whole file.
  if (!range.startsWith("bytes=")) range.clear();
  relay(socket, method, range);
}

void VideoStreamRelay::Worker::relay(QTcpSocket *socket, const QByteArray &method, const QByteArray &range) {
  ++*relayed_;
  QNetworkRequest request(upstream_);
  for (const auto &[name, value] : headers_) request.setRawHeader(name, value);
  // The bytes go through unchanged, so lengths and ranges stay true.
  request.setRawHeader("Accept-Encoding", "identity");
  if (!range.isEmpty()) request.setRawHeader("Range", range);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QNetworkReply *reply = method == "HEAD" ? network_->head(request) : network_->get(request);
  reply->setReadBufferSize(kHighWater);
  QPointer<QTcpSocket> player(socket);
  // Shared, because each lambda below holds its own copy of the captures and all must see that the
  // head has gone out.
  auto headSent = std::make_shared<bool>(false);

  const auto sendHead = [reply, player, headSent] {
    if (*headSent || !player) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    *headSent = true;
    const int code = status.toInt();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonFor(code) + "\r\n";
    // Transfer-Encoding is not copied, as Qt has already undone the chunking; a body without
    // Content-Length ends where the connection closes.
    for (const char *name : {"Content-Type", "Content-Length", "Content-Range", "Accept-Ranges", "Last-Modified"})
      if (reply->hasRawHeader(name)) out += QByteArray(name) + ": " + reply->rawHeader(name) + "\r\n";
    out += "Connection: close\r\n\r\n";
    player->write(out);
  };
  // Moves pieces of up to 64 KiB while less than 512 KiB waits in the socket: at 500 KiB one more
  // full piece makes 564 and the loop stops. The rest stays in the reply, whose limited read
  // buffer then holds back the upstream.
  const auto pump = [reply, player, sendHead] {
    sendHead();
    if (!player) return;
    while (reply->bytesAvailable() > 0 && player->bytesToWrite() < kHighWater) player->write(reply->read(64 * 1024));
  };
  connect(reply, &QNetworkReply::metaDataChanged, socket, sendHead);
  connect(reply, &QNetworkReply::readyRead, socket, pump);
  // Refills the socket as it drains. Without this a transfer stopped at the high-water mark could
  // stall, since readyRead needs new upstream data.
  connect(socket, &QTcpSocket::bytesWritten, reply, pump);
  connect(reply, &QNetworkReply::finished, socket, [reply, player, headSent, pump] {
    pump();
    if (player) {
      if (!*headSent)
        answer(player, 502);
      else if (reply->bytesAvailable() == 0)
        player->disconnectFromHost();
    }
    if (!player || reply->bytesAvailable() == 0) reply->deleteLater();
  });
  // The rest of a finished reply drains as the player reads; then the connection closes.
  connect(socket, &QTcpSocket::bytesWritten, reply, [reply, player] {
    // pump was connected to bytesWritten earlier and so runs first; this check sees what is left
    // after it.
    if (reply->isFinished() && reply->bytesAvailable() == 0 && player && player->bytesToWrite() == 0) {
      player->disconnectFromHost();
      reply->deleteLater();
    }
  });
  // A player that hangs up (a seek) ends the upstream request too.
  connect(socket, &QTcpSocket::disconnected, reply, [reply] {
    if (!reply->isFinished()) reply->abort();
    reply->deleteLater();
  });
}
