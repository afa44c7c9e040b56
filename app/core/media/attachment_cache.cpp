#include "core/media/attachment_cache.h"

#include "core/media/decoded_images.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <vector>

namespace {

bool sameBuffer(const QByteArray &a, const QByteArray &b) {
  return a.constData() == b.constData() && a.size() == b.size();
}

QCoro::Task<> settle(QFuture<QByteArray> load) {
  try {
    co_await load;
  } catch (...) {
    // The load's own callers hear of its failure; whoever merely waits for it does not.
  }
}

}  // namespace

AttachmentCache::AttachmentCache(std::unique_ptr<AttachmentCacheStore> store) : store_(std::move(store)) {}

AttachmentCache &AttachmentCache::instance() {
  static auto *cache = new AttachmentCache(createAttachmentCacheStore());
  return *cache;
}

QCoro::Task<QByteArray> AttachmentCache::load(QString key, Fetch fetch) {
  if (const auto held = memory_.constFind(key); held != memory_.cend()) co_return *held;
  if (inFlight_.contains(key)) {
    QFuture<QByteArray> shared = inFlight_.value(key);
    co_return co_await shared;
  }
  auto promise = std::make_shared<QPromise<QByteArray>>();
  QFuture<QByteArray> future = promise->future();
  promise->start();
  inFlight_.insert(key, future);
  // The load runs on its own, so that it ends (and leaves the in-flight map) whatever
  // becomes of this caller.
  runLoad(key, std::move(fetch), promise);
  co_return co_await future;
}

QCoro::Task<> AttachmentCache::runLoad(QString key, Fetch fetch, std::shared_ptr<QPromise<QByteArray>> promise) {
  // Only this load is registered for the key until it ends, unless a clear came first: then a
  // later load of the key may hold the place, and what this one brings stays out of the cache.
  const quint64 generation = generation_;
  const auto current = [this, generation] { return generation == generation_; };
  auto leave = [&] {
    if (current()) inFlight_.remove(key);
  };
  try {
    QByteArray bytes;
    const std::optional<QByteArray> stored = co_await store_->read(key);
    if (stored) {
      bytes = *stored;
      if (current()) memory_.insert(key, bytes);
    } else {
      bytes = co_await fetch();
      if (current()) {
        memory_.insert(key, bytes);
        co_await store_->write(key, bytes);
      }
    }
    leave();
    promise->addResult(bytes);
  } catch (...) {
    leave();
    promise->setException(std::current_exception());
  }
  promise->finish();
}

std::optional<QByteArray> AttachmentCache::peek(const QString &key) const {
  if (const auto held = memory_.constFind(key); held != memory_.cend()) return *held;
  return std::nullopt;
}

QCoro::Task<> AttachmentCache::put(QString key, QByteArray bytes) {
  if (const auto held = memory_.constFind(key); held != memory_.cend() && !sameBuffer(*held, bytes)) {
    evictDecodedImage(*held);
  }
  memory_.insert(key, bytes);
  co_await store_->write(key, bytes);
}

QCoro::Task<> AttachmentCache::evict(QString key, std::optional<QByteArray> localBytes) {
  // Waiting first keeps a load that is under way from putting the bytes back afterwards.
  if (inFlight_.contains(key)) {
    QFuture<QByteArray> pending = inFlight_.value(key);
    co_await settle(pending);
  }
  const std::optional<QByteArray> removed =
      memory_.contains(key) ? std::optional<QByteArray>(memory_.take(key)) : std::nullopt;
  if (removed) evictDecodedImage(*removed);
  if (localBytes && !(removed && sameBuffer(*removed, *localBytes))) evictDecodedImage(*localBytes);
  co_await store_->remove(key);
}

QCoro::Task<> AttachmentCache::evictAll(QList<QString> keys, QList<QByteArray> localBytes) {
  keys.removeDuplicates();
  std::vector<QCoro::Task<>> evictions;
  evictions.reserve(keys.size());
  for (const QString &key : std::as_const(keys)) evictions.push_back(evict(key));
  for (auto &eviction : evictions) co_await std::move(eviction);
  for (const QByteArray &bytes : std::as_const(localBytes)) evictDecodedImage(bytes);
}

QCoro::Task<AttachmentCacheInfo> AttachmentCache::info() {
  const AttachmentCacheInfo disk = co_await store_->stats();
  if (disk.fileCount > 0 || disk.totalBytes > 0) co_return disk;
  // An empty or unreadable folder: what the memory holds is the better answer.
  AttachmentCacheInfo memory{qint64(memory_.size()), 0};
  for (const QByteArray &bytes : std::as_const(memory_)) memory.totalBytes += bytes.size();
  co_return memory;
}

QCoro::Task<> AttachmentCache::clear() {
  // The loads under way are not waited for: a download may take long or, its client gone, never
  // end, and a sign-out must not wait on it. They still answer whoever waits for them, but what
  // they bring stays out of the emptied cache.
  ++generation_;
  inFlight_.clear();
  const QHash<QString, QByteArray> taken = std::exchange(memory_, {});
  for (const QByteArray &bytes : taken) evictDecodedImage(bytes);
  co_await store_->clear();
  clearDecodedImages();
}
