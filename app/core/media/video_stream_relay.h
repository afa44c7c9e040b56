// A relay on 127.0.0.1 that lets the media player stream an address which needs request
// headers (the player cannot send any): the player asks the relay's one unguessable address,
// and the relay asks the real address with the headers, passing every byte range through, so
// seeking and replay work. One relay serves one video page and closes with it.
#pragma once

#include "core/net/api_client.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

class VideoStreamRelay : public QObject {
  Q_OBJECT
 public:
  // `headers` go with every request to `upstream`; redirects are followed only within its
  // origin, so the headers never travel to another one.
  VideoStreamRelay(QUrl upstream, HttpHeaders headers, QObject *parent = nullptr);
  ~VideoStreamRelay() override;

  // Starts listening on a port the system chooses; false when it cannot.
  bool start();
  // The address the player opens: the relay's port and a path made of 32 random bytes.
  QUrl localUrl() const;
  // How many requests of the player reached the real address (a seam for tests).
  int relayedRequests() const { return relayed_; }

 private:
  struct Exchange;
  void onConnection();
  void onReadable(QTcpSocket *socket);
  void relay(QTcpSocket *socket, const QByteArray &method, const QByteArray &range);

  QUrl upstream_;
  HttpHeaders headers_;
  QByteArray path_;
  QTcpServer *server_;
  QNetworkAccessManager *network_;
  int relayed_ = 0;
};
