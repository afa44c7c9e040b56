// The byte cache of chat attachments, link and map previews and profile pictures: every entry
// in memory for the run, and on disk across runs. Loads of one key share one download.
#pragma once

#include "core/media/attachment_cache_info.h"
#include "core/media/attachment_cache_store.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AttachmentCache {
 public:
  using Fetch = std::function<QCoro::Task<QByteArray>()>;

  explicit AttachmentCache(std::unique_ptr<AttachmentCacheStore> store);
  // The process-wide cache, created at first use and never destroyed.
  static AttachmentCache &instance();

  // The key's bytes from memory, else from disk, else from `fetch`. A failed fetch reaches
  // every caller waiting for the key and stores nothing.
  QCoro::Task<QByteArray> load(QString key, Fetch fetch);
  // The memory entry of the key; never touches the disk.
  std::optional<QByteArray> peek(const QString &key) const;
  QCoro::Task<> put(QString key, QByteArray bytes);
  // Removes the key from memory and disk, together with the decoded images of its bytes and
  // of `localBytes`.
  QCoro::Task<> evict(QString key, std::optional<QByteArray> localBytes = std::nullopt);
  QCoro::Task<> evictAll(QList<QString> keys, QList<QByteArray> localBytes = {});
  QCoro::Task<AttachmentCacheInfo> info();
  // Empties memory and disk at once; loads under way answer their callers but store nothing.
  QCoro::Task<> clear();

  AttachmentCacheStore &store() { return *store_; }

 private:
  QCoro::Task<> runLoad(QString key, Fetch fetch, std::shared_ptr<QPromise<QByteArray>> promise);

  std::unique_ptr<AttachmentCacheStore> store_;
  QHash<QString, QByteArray> memory_;
  QHash<QString, QFuture<QByteArray>> inFlight_;
  // Counts the clears: a load begun before the latest one stores nothing.
  quint64 generation_ = 0;
};
