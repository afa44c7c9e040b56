/*
 * Downloads one picture into memory, writes it to a fresh temporary file and hands the path, or an
 * empty text, to a callback. The constructor starts the request, and the reply's signals then
 * drive the header checks, the bounded reads and the final write. Both endings, abandon() and
 * finish(), set over_ before they call done_, so a late signal finds nothing left to do.
 */
#include "host/notification_image.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUuid>

bool NotificationImageFetch::acceptsUrl(const QUrl &url) {
  return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
         !url.host().isEmpty();
}

QString NotificationImageFetch::temporaryFilePath(const QUrl &url) {
  QString extension = QFileInfo(url.path()).suffix();
  // Only a plain extension goes into our file name.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
  // "/a/photo.PNG" keeps PNG, while "/avatar" has an empty suffix, fails the pattern and becomes
  // jpg.
  if (!plain.match(extension).hasMatch()) extension = QStringLiteral("jpg");
  const QString name =
      QStringLiteral("vemtor-notification-%1.%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces), extension);
  return QDir(QDir::tempPath()).filePath(name);
}

NotificationImageFetch::NotificationImageFetch(QNetworkAccessManager *network, const QUrl &url,
                                               std::function<void(QString)> done, QObject *parent)
    : QObject(parent), url_(url), done_(std::move(done)) {
  QNetworkRequest request(url);
  // A redirect may not leave https.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // Without an argument this is Qt's default of 30 seconds without progress; the reply then
  // finishes with an error and done_ gets an empty text.
  request.setTransferTimeout();
  reply_ = network->get(request);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &NotificationImageFetch::checkHeaders);
  connect(reply_, &QNetworkReply::readyRead, this, &NotificationImageFetch::readSome);
  connect(reply_, &QNetworkReply::finished, this, &NotificationImageFetch::finish);
}

// Destroying a running fetch drops the callback uncalled. Disconnecting comes first because
// abort() can emit finished() at once, which would run finish() during destruction.
NotificationImageFetch::~NotificationImageFetch() {
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
}

void NotificationImageFetch::checkHeaders() {
  if (over_ || !reply_) return;
  if (reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) return;  // followed
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString type = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  if (status == 0) return;  // not an HTTP answer yet
  // An answer without a length passes here and is left to the count in readSome(); a declared
  // 5,242,881 is refused before its body is collected.
  if (status < 200 || status > 299 || !type.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) ||
      (length.isValid() && length.toLongLong() > kMaxBytes))
    abandon();
}

void NotificationImageFetch::readSome() {
  if (over_ || !reply_) return;
  checkHeaders();
  if (over_) return;
  // Asks for one byte beyond the limit so that an oversized body shows: with 5,242,000 bytes held
  // it reads at most 881, and a total of 5,242,881 abandons the fetch.
  bytes_ += reply_->read(kMaxBytes + 1 - bytes_.size());
  // Past the limit the picture is never shown, not even cut short.
  if (bytes_.size() > kMaxBytes) abandon();
}

void NotificationImageFetch::abandon() {
  if (over_) return;
  over_ = true;
  bytes_.clear();
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
  // Moved to a local first, so the callback stays alive even if it deletes this object.
  auto done = std::move(done_);
  done(QString());
}

void NotificationImageFetch::finish() {
  if (over_ || !reply_) return;
  // Takes what is still buffered in the reply, which may also push the total over the limit and
  // end the fetch here.
  readSome();
  if (over_) return;
  const bool failed = reply_->error() != QNetworkReply::NoError;
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (failed || status < 200 || status > 299) {
    abandon();
    return;
  }
  over_ = true;
  reply_->deleteLater();
  QString path = temporaryFilePath(url_);
  // Still open when done runs below, so the flush() is what lets the receiver read the whole
  // picture by its path.
  QFile file(path);
  // A fresh name that nobody else may have placed there first.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(bytes_) != bytes_.size() || !file.flush()) {
    qWarning().noquote() << "Unable to attach notification image:" << file.errorString();
    file.remove();
    path.clear();
  }
  bytes_.clear();
  auto done = std::move(done_);
  done(path);
}
