/*
 * Answers HTTPS requests on the loopback address from a table of prepared answers, one request per
 * connection. The constructor loads the certificate and key and starts listening; each connection
 * then collects its request head, logs the target in `requested`, looks up the answer, writes it
 * and closes.
 */
#include "support/https_test_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace {

QByteArray readTestFile(const QString &name) {
  QFile file(qEnvironmentVariable("VEMTOR_TEST_DATA") + QStringLiteral("/tls/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Extends the process-wide default configuration, so it must run before the client sockets that
// rely on it are created.
void HttpsTestServer::trustTestCertificate() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.addCaCertificates(QSslCertificate::fromData(readTestFile(QStringLiteral("localhost.crt"))));
  QSslConfiguration::setDefaultConfiguration(config);
}

HttpsTestServer::HttpsTestServer(QObject *parent) : QObject(parent), server_(new QSslServer(this)) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  config.setLocalCertificate(QSslCertificate(readTestFile(QStringLiteral("localhost.crt"))));
  config.setPrivateKey(QSslKey(readTestFile(QStringLiteral("localhost.key")), QSsl::Rsa));
  server_->setSslConfiguration(config);
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (auto *socket = qobject_cast<QSslSocket *>(server_->nextPendingConnection())) {
      connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        // Peeking leaves a partial head in the buffer, so the next readyRead sees it whole.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n")) return;
        socket->readAll();
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        requested.append(path);
        // The log keeps the query but the lookup drops it: "/a.png?s=2" is answered by the entry
        // for "/a.png", and an unknown path gets 404.
        const Answer answer = answers_.value(QUrl(path).path(), Answer{404, "text/plain", "missing"});
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        response += "Content-Type: " + answer.contentType + "\r\nConnection: close\r\n";
        // With -1 the body's own size is declared, while 0 or more is sent as given, even if it
        // contradicts the body. Undeclared, the body ends where the connection closes.
        if (answer.declareLength)
          response += "Content-Length: " +
                      QByteArray::number(answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size()) +
                      "\r\n";
        response += "\r\n" + answer.body;
        socket->write(response);
        // Closes only after the pending response bytes are written.
        socket->disconnectFromHost();
      });
    }
  });
  // No port is given, so the system picks a free one, which url() reads back.
  server_->listen(QHostAddress::LocalHost);
}

QUrl HttpsTestServer::url(const QString &pathAndQuery) const {
  return QUrl(QStringLiteral("https://localhost:%1%2").arg(server_->serverPort()).arg(pathAndQuery));
}
