// The disk part of the attachment cache: the file work of AttachmentCacheDisk, run off the UI
// thread one step at a time, with at most one prune after writes.
#pragma once

#include "core/media/attachment_cache_disk.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <memory>
#include <optional>

class AttachmentCacheStore {
 public:
  explicit AttachmentCacheStore(std::unique_ptr<AttachmentCacheDisk> disk);
  ~AttachmentCacheStore();

  // None of these fail: a disk error is a miss, a lost write or a file left behind.
  QCoro::Task<std::optional<QByteArray>> read(QString key);
  QCoro::Task<> write(QString key, QByteArray bytes);
  QCoro::Task<> remove(QString key);
  QCoro::Task<AttachmentCacheInfo> stats();
  QCoro::Task<> clear();
  // The cache folder, created when missing; empty when it cannot be made.
  QCoro::Task<QString> cacheDirectory();

 private:
  void startPrune();

  std::unique_ptr<AttachmentCacheDisk> disk_;
  // One worker keeps the file steps in the order they were asked for and lets the disk's
  // index go without a lock. Declared after disk_ so that it finishes its work first.
  QThreadPool worker_;
  QFuture<void> runningPrune_;
};

// The store of the process-wide cache: "chat_attachments" in the user's own cache folder.
std::unique_ptr<AttachmentCacheStore> createAttachmentCacheStore();
