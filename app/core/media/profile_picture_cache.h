// Company profile pictures through the attachment cache, under keys made from the picture's
// absolute address. Pictures are public files, downloaded without credentials.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class ApiClient;
class AttachmentCache;

class ProfilePictureCache {
 public:
  explicit ProfilePictureCache(AttachmentCache &cache);
  // The process-wide front of AttachmentCache::instance(), created at first use.
  static ProfilePictureCache &instance();

  // Fails with an ArgumentError for an empty address.
  QCoro::Task<QByteArray> load(ApiClient &client, QString url);
  std::optional<QByteArray> peek(const ApiClient &client, const QString &url) const;
  // Keeps freshly uploaded bytes, so that the new picture shows without a download.
  QCoro::Task<> store(ApiClient &client, QString url, QByteArray bytes);
  QCoro::Task<> evict(ApiClient &client, std::optional<QString> url);

  // The trimmed address made absolute; empty when there is none.
  static QString resolvedUrl(const ApiClient &client, const QString &url);
  // "company-profile-picture:" followed by the resolved address.
  static QString key(const ApiClient &client, const QString &url);

 private:
  AttachmentCache &cache_;
};
