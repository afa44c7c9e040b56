/*
 * Puts profile pictures into the shared attachment cache under keys made from their resolved
 * address. Each operation resolves the address first, so different spellings that resolve alike
 * share one entry. A blank address makes load throw, while peek finds nothing and store and evict
 * do nothing.
 */
#include "core/media/profile_picture_cache.h"

#include "core/argument_error.h"
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"

#include <QPointer>

namespace {

// Pictures are public files: a plain GET without the shared headers or the token.
QCoro::Task<QByteArray> downloadPicture(QPointer<ApiClient> api, QString url) {
  if (!api) throw AppError(QStringLiteral("Unable to download this file."));
  co_return co_await api->getPublicBytes(url);
}

}  // namespace

ProfilePictureCache::ProfilePictureCache(AttachmentCache &cache) : cache_(cache) {}

ProfilePictureCache &ProfilePictureCache::instance() {
  // Allocated and never deleted, so it stays usable during static destruction, like the cache it
  // refers to.
  static auto *cache = new ProfilePictureCache(AttachmentCache::instance());
  return *cache;
}

QString ProfilePictureCache::resolvedUrl(const ApiClient &client, const QString &url) {
  const QString trimmed = url.trimmed();
  if (trimmed.isEmpty()) return {};
  return client.resolveUri(trimmed).toString();
}

QString ProfilePictureCache::key(const ApiClient &client, const QString &url) {
  // The disk part recognises this prefix: it gives such files the ".profile.cache" ending and
  // exempts them from the age limit, though not from the size limit. Changing it here alone would
  // make pictures expire like other media.
  return QStringLiteral("company-profile-picture:") + resolvedUrl(client, url);
}

QCoro::Task<QByteArray> ProfilePictureCache::load(ApiClient &client, QString url) {
  const QString resolved = resolvedUrl(client, url);
  if (resolved.isEmpty()) {
    throw ArgumentError(QStringLiteral("imageUrl"), QStringLiteral("Profile picture URL is empty"), url);
  }
  const QPointer<ApiClient> api(&client);
  // Named, not temporary: see AttachmentCacheStore on lambdas inside co_await expressions.
  AttachmentCache::Fetch fetch = [api, resolved] { return downloadPicture(api, resolved); };
  // Must stay the same text as key() returns, or peek, store and evict would miss what load
  // cached.
  const QString pictureKey = QStringLiteral("company-profile-picture:") + resolved;
  QCoro::Task<QByteArray> loading = cache_.load(pictureKey, std::move(fetch));
  co_return co_await std::move(loading);
}

std::optional<QByteArray> ProfilePictureCache::peek(const ApiClient &client, const QString &url) const {
  if (resolvedUrl(client, url).isEmpty()) return std::nullopt;
  return cache_.peek(key(client, url));
}

QCoro::Task<> ProfilePictureCache::store(ApiClient &client, QString url, QByteArray bytes) {
  // Empty bytes are ignored, so they never replace a picture already cached.
  if (resolvedUrl(client, url).isEmpty() || bytes.isEmpty()) co_return;
  const QString pictureKey = key(client, url);
  co_await cache_.put(pictureKey, std::move(bytes));
}

QCoro::Task<> ProfilePictureCache::evict(ApiClient &client, std::optional<QString> url) {
  const QString given = url.value_or(QString());
  if (resolvedUrl(client, given).isEmpty()) co_return;
  const QString pictureKey = key(client, given);
  co_await cache_.evict(pictureKey);
}
