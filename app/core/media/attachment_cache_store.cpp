#include "core/media/attachment_cache_store.h"

#include <QCoro/QCoroFuture>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

AttachmentCacheStore::AttachmentCacheStore(std::unique_ptr<AttachmentCacheDisk> disk) : disk_(std::move(disk)) {
  worker_.setMaxThreadCount(1);
}

AttachmentCacheStore::~AttachmentCacheStore() { worker_.waitForDone(); }

// Each job is started into a named future before it is awaited: GCC 12 destroys the captures
// of a lambda temporary twice when the lambda appears inside a co_await expression.

QCoro::Task<std::optional<QByteArray>> AttachmentCacheStore::read(QString key) {
  AttachmentCacheDisk *disk = disk_.get();
  QFuture<std::optional<QByteArray>> job = QtConcurrent::run(&worker_, [disk, key] { return disk->read(key); });
  co_return co_await job;
}

QCoro::Task<> AttachmentCacheStore::write(QString key, QByteArray bytes) {
  AttachmentCacheDisk *disk = disk_.get();
  QFuture<bool> job = QtConcurrent::run(&worker_, [disk, key, bytes] { return disk->write(key, bytes); });
  const bool stored = co_await job;
  if (stored) startPrune();
}

void AttachmentCacheStore::startPrune() {
  // A write that ends while a prune is queued or running leaves it to that prune.
  if (runningPrune_.isValid() && !runningPrune_.isFinished()) return;
  AttachmentCacheDisk *disk = disk_.get();
  runningPrune_ = QtConcurrent::run(&worker_, [disk] { disk->prune(); });
}

QCoro::Task<> AttachmentCacheStore::remove(QString key) {
  AttachmentCacheDisk *disk = disk_.get();
  QFuture<void> job = QtConcurrent::run(&worker_, [disk, key] { disk->remove(key); });
  co_await job;
}

QCoro::Task<AttachmentCacheInfo> AttachmentCacheStore::stats() {
  AttachmentCacheDisk *disk = disk_.get();
  QFuture<AttachmentCacheInfo> job = QtConcurrent::run(&worker_, [disk] { return disk->stats(); });
  co_return co_await job;
}

QCoro::Task<> AttachmentCacheStore::clear() {
  if (runningPrune_.isValid() && !runningPrune_.isFinished()) {
    QFuture<void> prune = runningPrune_;
    co_await prune;
  }
  AttachmentCacheDisk *disk = disk_.get();
  QFuture<void> job = QtConcurrent::run(&worker_, [disk] { disk->clear(); });
  co_await job;
}

QCoro::Task<QString> AttachmentCacheStore::cacheDirectory() {
  AttachmentCacheDisk *disk = disk_.get();
  QFuture<QString> job = QtConcurrent::run(&worker_, [disk] { return disk->directory(); });
  co_return co_await job;
}

std::unique_ptr<AttachmentCacheStore> createAttachmentCacheStore() {
  // The per-user cache folder rather than the shared temporary one: /tmp is shared between
  // the users of the machine, with names anyone can predict.
  auto resolve = [] {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/chat_attachments");
  };
  return std::make_unique<AttachmentCacheStore>(std::make_unique<AttachmentCacheDisk>(resolve));
}
