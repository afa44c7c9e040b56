#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {

// A link is a line of text; anything longer than this is not one of ours.
constexpr qsizetype kMaxMessage = 16 * 1024;
const QByteArray kAccepted = "ok\n";

QPointer<SingleInstance> firstInstance;

}  // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), name_(std::move(name)) {
  if (!firstInstance) firstInstance = this;
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() {
  // The runtime folder belongs to the user alone; without one the socket goes to the
  // temporary folder under a per-user name, still opened only by its owner.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
  return QDir(folder).filePath(QStringLiteral("vemtor-%1.sock").arg(user));
}

SingleInstance *SingleInstance::current() { return firstInstance; }

bool SingleInstance::handOver(const QString &link, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message = link.trimmed().toUtf8();
  message.replace('\n', ' ');
  socket.write(message + '\n');
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The answer says the running program read the whole message.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.readLine() == kAccepted;
}

bool SingleInstance::listen() {
  if (isListening()) return true;
  auto *server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name_)) {
    // A socket left by a program that ended without cleaning up answers nobody: take it over.
    if (server->serverError() == QAbstractSocket::AddressInUseError && !handOver(QString(), 500)) {
      QLocalServer::removeServer(name_);
      if (server->listen(name_)) {
        server_ = server;
      }
    }
    if (!server_) {
      error_ = server->errorString();
      delete server;
      return false;
    }
  } else {
    server_ = server;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
  return true;
}

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

void SingleInstance::onNewConnection() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxMessage + 1);
      socket->write(kAccepted);
      socket->flush();
      socket->disconnectFromServer();
      const QString link = QString::fromUtf8(line).trimmed();
      Q_EMIT activationRequested();
      if (!link.isEmpty()) Q_EMIT linkReceived(link);
    });
  }
}
