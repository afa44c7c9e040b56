// A small HTTPS server on 127.0.0.1 for picture downloads, with the test certificate of
// tests/data/tls, which trustTestCertificate() makes the process accept. Each path is answered
// from a table: status, media type, body, and whether a length is declared.
#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

class QSslServer;

class HttpsTestServer : public QObject {
  Q_OBJECT
 public:
  struct Answer {
    int status = 200;
    QByteArray contentType = "image/png";
    QByteArray body;
    bool declareLength = true;
    qint64 declaredLength = -1;  // a declared length other than the body's, when >= 0
  };

  explicit HttpsTestServer(QObject *parent = nullptr);
  static void trustTestCertificate();

  void serve(const QString &path, Answer answer) { answers_.insert(path, std::move(answer)); }
  QUrl url(const QString &pathAndQuery) const;
  QStringList requested;

 private:
  QSslServer *server_;
  QHash<QString, Answer> answers_;
};
