// Fetches the picture of a chat notification into a temporary file, within the limits a
// notification picture must keep: https only, a 2xx answer, an image media type and at most
// kMaxBytes read, whatever length the answer declares.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class NotificationImageFetch : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxBytes = 5'242'880;

  // Whether `url` may be fetched at all.
  static bool acceptsUrl(const QUrl &url);
  // The temporary file's name: "vemtor-notification-<uuid>.<extension of the URL's path or jpg>".
  static QString temporaryFilePath(const QUrl &url);

  // Starts the download; `done` gets the temporary file's path, or an empty text when the
  // picture is not to be shown. It is called exactly once, unless the fetch is destroyed first.
  NotificationImageFetch(QNetworkAccessManager *network, const QUrl &url, std::function<void(QString)> done,
                         QObject *parent = nullptr);
  ~NotificationImageFetch() override;

 private:
  void checkHeaders();
  void readSome();
  void finish();
  void abandon();

  QUrl url_;
  QPointer<QNetworkReply> reply_;
  QByteArray bytes_;
  std::function<void(QString)> done_;
  bool over_ = false;
};
