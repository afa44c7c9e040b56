/*
 * Finds the bytes of a chat attachment or preview image. Both loaders answer a blank address with
 * an empty buffer; otherwise they build the cache key and pass it to loadThroughCache, which gives
 * the cache a fetch built on download. The cache runs that fetch when it has no bytes for the key.
 */
#include "core/media/chat_media_loader.h"

#include "core/media/attachment_cache.h"
#include "core/media/media_cache_keys.h"
#include "core/net/api_client.h"
#include "core/records/chat_records.h"

#include <QPointer>

namespace {

QCoro::Task<QByteArray> download(QPointer<ApiClient> api, QString url) {
  if (!api) throw AppError(QStringLiteral("Unable to download this file."));
  co_return co_await api->getBytes(url);
}

// Named locals only around co_await: see AttachmentCacheStore on GCC 12 and lambda temporaries.
QCoro::Task<QByteArray> loadThroughCache(AttachmentCache &cache, ApiClient &client, QString key, QString url) {
  // The fetch holds a QPointer instead of a reference because the client may be destroyed before
  // the fetch runs; the pointer then reads null and download throws.
  const QPointer<ApiClient> api(&client);
  AttachmentCache::Fetch fetch = [api, url] { return download(api, url); };
  QCoro::Task<QByteArray> loading = cache.load(key, std::move(fetch));
  co_return co_await std::move(loading);
}

}  // namespace

QCoro::Task<QByteArray> loadChatAttachmentBytes(ApiClient &client, ChatMessage message, AttachmentCache *cache) {
  // An empty local buffer counts as none, so such a message falls through to its attachment
  // address.
  if (message.localBytes && !message.localBytes->isEmpty()) co_return *message.localBytes;
  const QString url = message.attachmentUrl.value_or(QString()).trimmed();
  if (url.isEmpty()) co_return QByteArray();
  AttachmentCache &target = cache ? *cache : AttachmentCache::instance();
  const QString key = chatAttachmentCacheKey(message);
  QCoro::Task<QByteArray> loading = loadThroughCache(target, client, key, url);
  co_return co_await std::move(loading);
}

QCoro::Task<QByteArray> loadChatPreviewBytes(ApiClient &client, QString kind, qint64 messageId, QString url,
                                             AttachmentCache *cache) {
  const QString trimmed = url.trimmed();
  if (trimmed.isEmpty()) co_return QByteArray();
  AttachmentCache &target = cache ? *cache : AttachmentCache::instance();
  const QString key = chatPreviewCacheKey(kind, messageId, url);
  QCoro::Task<QByteArray> loading = loadThroughCache(target, client, key, trimmed);
  co_return co_await std::move(loading);
}
