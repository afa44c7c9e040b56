/*
 * Keeps one program per user by means of a named local socket. A starting program first tries
 * handOver(), which sends its arguments to whoever listens on the name; only when that returns
 * false should it call listen(), which turns later hand-overs into activated().
 */
#include "host/single_instance.h"

#include <unistd.h>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// Applied separately to connecting and to writing, so a hand-over can block for about two seconds.
constexpr int kTimeoutMs = 1000;
}

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), name_(std::move(name)) {}

QString SingleInstance::defaultName() {
  // Per user; inside the user's own runtime folder where there is one.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // For user 1000 with runtime folder /run/user/1000 this gives "/run/user/1000/vemtor-1000",
  // otherwise just "vemtor-1000".
  const QString base = QStringLiteral("vemtor-%1").arg(getuid());
  return runtime.isEmpty() ? base : runtime + u'/' + base;
}

bool SingleInstance::handOver(const QStringList &arguments) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  QDataStream out(&socket);
  out << arguments;
  socket.flush();
  socket.waitForBytesWritten(kTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A file left behind by a program that ended without cleaning up.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        QDataStream in(socket);
        // The list may arrive in pieces. An incomplete read is rolled back by commitTransaction(),
        // and the next readyRead starts again from the first byte.
        in.startTransaction();
        QStringList arguments;
        in >> arguments;
        if (!in.commitTransaction()) return;
        emit activated(arguments);
      });
    }
  });
  return true;
}
