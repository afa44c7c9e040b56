// The file work of the attachment cache's disk part: one folder of "<sha-256>.cache" and
// "<sha-256>.profile.cache" files, bounded by age and total size. Synchronous and not
// thread-safe: AttachmentCacheStore runs it on a single worker thread.
#pragma once

#include "core/media/attachment_cache_info.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

// The limits of the folder, and a clock that tests may replace.
struct AttachmentCacheDiskOptions {
  qint64 maxBytes = 157'286'400;    // 150 MiB for the whole folder
  qint64 maxAgeMs = 1'209'600'000;  // 14 days, except for profile pictures
  std::function<qint64()> nowMs;    // milliseconds since the epoch; the system clock when empty
};

class AttachmentCacheDisk {
 public:
  using Options = AttachmentCacheDiskOptions;

  // `resolveDirectory` names the folder; it is created (mode 0700) at first use.
  explicit AttachmentCacheDisk(std::function<QString()> resolveDirectory, Options options = {});

  // The key's bytes, or none for a missing, expired, damaged or unreadable entry.
  std::optional<QByteArray> read(const QString &key);
  // Writes through a temporary file and a rename; false when nothing was stored.
  bool write(const QString &key, const QByteArray &bytes);
  void remove(const QString &key);
  AttachmentCacheInfo stats();
  void clear();
  // Deletes expired entries, then the oldest ones until the folder is within its size limit.
  void prune();

  // The folder, created when missing; empty when it cannot be made.
  QString directory();

  static QString fileNameFor(const QString &key);
  static bool isProfilePictureKey(const QString &key);

 private:
  struct Entry {
    QString name;
    qint64 size = 0;
    bool profile = false;
  };
  using AgeKey = std::pair<qint64, quint64>;  // modification time, then order of arrival

  // The folder's identity and modification time to the nanosecond: every file created,
  // renamed or removed in it moves the time on.
  using FolderStamp = std::tuple<quint64, qint64, qint64>;
  static std::optional<FolderStamp> stampOf(const QString &dir);
  // Runs one change of our own to the folder. A folder that changed since our last own change
  // (another instance wrote, something removed a file) first voids the index; after the change
  // the new stamp is what the next check expects.
  template <typename Change>
  void changeFolder(const QString &dir, Change change);
  void checkIndexCurrent(const QString &dir);

  qint64 now() const;
  bool expired(qint64 modifiedMs, qint64 nowMs) const;
  void rebuildIndex(const QString &dir);
  void pruneIndexed(const QString &dir);
  void indexFile(const QString &dir, const QString &name);
  void forget(const QString &name);
  void deleteFile(const QString &dir, const QString &name);

  std::function<QString()> resolveDirectory_;
  Options options_;
  QString directory_;

  // Every ".cache" file of the folder by age, with the running total of their sizes, so that
  // a prune after a write costs only the entries it deletes, not a listing of the folder.
  // Built from one listing at the first prune or statistics of a run, and again whenever the
  // folder's stamp shows a change that was not ours.
  bool indexed_ = false;
  std::optional<FolderStamp> stamp_;
  std::map<AgeKey, Entry> byAge_;
  QHash<QString, AgeKey> byName_;
  qint64 indexedBytes_ = 0;
  quint64 arrivals_ = 0;
};
