// A relay on 127.0.0.1 that lets the media player stream an address which needs request
// headers (the player cannot send any): the player asks the relay's one unguessable address,
// and the relay asks the real address with the headers, passing every byte range through, so
// seeking and replay work. One relay serves one video page and closes with it. It runs on a
// thread of its own: Qt's FFmpeg player opens its source on the UI thread and waits there for
// the first bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <QThread>
#include <atomic>
#include <memory>

class VideoStreamRelay : public QObject {
  Q_OBJECT
 public:
  using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
  // `headers` go with every request to `upstream`; redirects are followed only within its
  // origin, so the headers never travel to another one.
  VideoStreamRelay(QUrl upstream, HttpHeaders headers, QObject *parent = nullptr);
  ~VideoStreamRelay() override;

  // Starts listening on a port the system chooses; false when it cannot.
  bool start();
  // The address the player opens: the relay's port and a path made of 32 random bytes.
  QUrl localUrl() const;
  // How many requests of the player went on to the real address (a seam for tests).
  int relayedRequests() const { return relayed_->load(); }

  class Worker;

 private:
  QThread thread_;
  Worker *worker_;
  QByteArray path_;
  quint16 port_ = 0;
  std::shared_ptr<std::atomic<int>> relayed_;
};
