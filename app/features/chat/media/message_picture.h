// A picture of a message (its photo, a link or map preview): drawn at once from the bytes the
// attachment cache already holds, else loaded once and decoded off the UI thread, and announced
// when it arrives or fails.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>

class ApiClient;

class MessagePicture : public QObject {
  Q_OBJECT
 public:
  enum class State { Loading, Ready, Failed };
  // Loads the picture's bytes; empty bytes keep it loading.
  using Fetch = std::function<QCoro::Task<QByteArray>(ApiClient &api)>;

  // `cacheKey` names the bytes in the attachment cache; `what` ends the log line of a failed
  // load ("Unable to load <what>:").
  MessagePicture(ApiClient *api, const QString &cacheKey, Fetch fetch, QString what, QObject *parent = nullptr);

  State state() const { return state_; }
  const QPixmap &pixmap() const { return pixmap_; }

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> load(QPointer<ApiClient> api, Fetch fetch);

  QString what_;
  State state_ = State::Loading;
  QPixmap pixmap_;
};
