#include "core/media/attachment_cache_disk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace {

const QString kProfilePrefix = QStringLiteral("company-profile-picture:");
const QString kCacheSuffix = QStringLiteral(".cache");
const QString kProfileSuffix = QStringLiteral(".profile.cache");
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kCacheTempSuffix = QStringLiteral(".cache.tmp");

// Every file starts with a magic word and the length of what follows, so that a file cut
// short (a full disk, a crash, another program) reads as a miss instead of a broken image.
constexpr char kMagic[4] = {'V', 'M', 'C', '1'};
constexpr qsizetype kHeaderSize = 12;

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QByteArray header(qint64 length) {
  QByteArray out(kMagic, 4);
  out.resize(kHeaderSize);
  qToBigEndian<quint64>(quint64(length), out.data() + 4);
  return out;
}

std::optional<QByteArray> payloadOf(const QByteArray &content) {
  if (content.size() < kHeaderSize || !content.startsWith(QByteArrayView(kMagic, 4))) return std::nullopt;
  const quint64 length = qFromBigEndian<quint64>(content.constData() + 4);
  if (length != quint64(content.size() - kHeaderSize)) return std::nullopt;
  return content.sliced(kHeaderSize);
}

// A regular file of the folder, not a folder or a link that merely carries the name.
bool isPlainFile(const QFileInfo &info) { return info.isFile() && !info.isSymLink(); }

qint64 modifiedMs(const QFileInfo &info) {
  return info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

// Removes whatever carries this name inside the cache folder. A link is removed itself and
// never followed, so nothing outside the folder is ever touched.
void removePath(const QString &path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return;
  if (info.isDir() && !info.isSymLink()) {
    QDir(path).removeRecursively();
  } else {
    QFile::remove(path);
  }
}

// Creates each missing level of `path` with owner-only access.
bool makePrivateFolder(const QString &path) {
  QStringList missing;
  QString level = path;
  while (!QFileInfo::exists(level)) {
    missing.prepend(level);
    const QString parent = QFileInfo(level).path();
    if (parent == level) break;
    level = parent;
  }
  for (const QString &folder : std::as_const(missing)) {
    if (!QDir().mkdir(folder, kPrivateFolder) && !QFileInfo(folder).isDir()) return false;
  }
  return QFileInfo(path).isDir();
}

}  // namespace

AttachmentCacheDisk::AttachmentCacheDisk(std::function<QString()> resolveDirectory, Options options)
    : resolveDirectory_(std::move(resolveDirectory)), options_(std::move(options)) {}

QString AttachmentCacheDisk::fileNameFor(const QString &key) {
  // The digest covers the low byte of each UTF-16 unit, which for ASCII keys is the ASCII text.
  QByteArray input(key.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < key.size(); ++i) input[i] = char(key.at(i).unicode() & 0xFF);
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
  return digest + (isProfilePictureKey(key) ? kProfileSuffix : kCacheSuffix);
}

bool AttachmentCacheDisk::isProfilePictureKey(const QString &key) { return key.startsWith(kProfilePrefix); }

QString AttachmentCacheDisk::directory() {
  if (!directory_.isEmpty() && QFileInfo(directory_).isDir()) return directory_;
  const QString wanted = resolveDirectory_ ? resolveDirectory_() : QString();
  if (wanted.isEmpty()) return {};
  const QString path = QDir::cleanPath(wanted);
  if (QFileInfo(path).isDir()) {
    // Cached media of a signed-in user is nobody else's business.
    QFile::setPermissions(path, kPrivateFolder);
  } else if (!makePrivateFolder(path)) {
    return {};
  }
  directory_ = path;
  return directory_;
}

std::optional<AttachmentCacheDisk::FolderStamp> AttachmentCacheDisk::stampOf(const QString &dir) {
  struct stat status {};
  if (::stat(QFile::encodeName(dir).constData(), &status) != 0) return std::nullopt;
  return FolderStamp{quint64(status.st_ino), qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec)};
}

void AttachmentCacheDisk::checkIndexCurrent(const QString &dir) {
  if (indexed_ && (!stamp_ || stampOf(dir) != stamp_)) indexed_ = false;
}

template <typename Change>
void AttachmentCacheDisk::changeFolder(const QString &dir, Change change) {
  // Another process may still slip a change into the moment between the check and our own
  // change; that is microseconds, never the length of a write to the disk.
  checkIndexCurrent(dir);
  change();
  if (indexed_) stamp_ = stampOf(dir);
}

qint64 AttachmentCacheDisk::now() const {
  return options_.nowMs ? options_.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

bool AttachmentCacheDisk::expired(qint64 modified, qint64 nowMs) const { return nowMs - modified > options_.maxAgeMs; }

std::optional<QByteArray> AttachmentCacheDisk::read(const QString &key) {
  const QString dir = directory();
  if (dir.isEmpty()) return std::nullopt;
  const QString name = fileNameFor(key);
  const QString path = dir + u'/' + name;
  const QFileInfo info(path);
  if (!isPlainFile(info)) return std::nullopt;
  // Reading leaves the modification time alone: an entry's age counts from its last write.
  if (!isProfilePictureKey(key) && expired(modifiedMs(info), now())) {
    changeFolder(dir, [&] { deleteFile(dir, name); });
    return std::nullopt;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return payloadOf(content);
}

bool AttachmentCacheDisk::write(const QString &key, const QByteArray &bytes) {
  const QString dir = directory();
  if (dir.isEmpty()) return false;
  const QString name = fileNameFor(key);
  const QString path = dir + u'/' + name;
  const QString temp = path + kTempSuffix;

  // A fresh temporary file every time: whatever held the name before (a stale file, a
  // folder, a link) is removed, and NewOnly refuses to open through a link.
  QFile file(temp);
  bool opened = false;
  changeFolder(dir, [&] {
    removePath(temp);
    opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
  });
  if (!opened) return false;
  bool ok = file.write(header(bytes.size())) == kHeaderSize && file.write(bytes) == bytes.size() && file.flush();
  ok = ok && ::fdatasync(file.handle()) == 0;
  file.close();
  bool stored = false;
  changeFolder(dir, [&] {
    if (!ok || file.error() != QFileDevice::NoError) {
      QFile::remove(temp);
      return;
    }
    // rename() replaces a plain file in one step; anything else under the name goes first.
    if (const QFileInfo existing(path); (existing.exists() || existing.isSymLink()) && !isPlainFile(existing)) {
      removePath(path);
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
      QFile::remove(temp);
      return;
    }
    stored = true;
    if (indexed_) indexFile(dir, name);
  });
  return stored;
}

void AttachmentCacheDisk::remove(const QString &key) {
  const QString dir = directory();
  if (dir.isEmpty()) return;
  const QString name = fileNameFor(key);
  changeFolder(dir, [&] {
    deleteFile(dir, name);
    removePath(dir + u'/' + name + kTempSuffix);
  });
}

AttachmentCacheInfo AttachmentCacheDisk::stats() {
  const QString dir = directory();
  if (dir.isEmpty()) return {};
  rebuildIndex(dir);
  return {qint64(byAge_.size()), indexedBytes_};
}

void AttachmentCacheDisk::clear() {
  const QString dir = directory();
  if (dir.isEmpty()) return;
  const QStringList names =
      QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QString &name : names) {
    if (name.endsWith(kCacheSuffix) || name.endsWith(kCacheTempSuffix)) removePath(dir + u'/' + name);
  }
  indexed_ = false;
  byAge_.clear();
  byName_.clear();
  indexedBytes_ = 0;
}

void AttachmentCacheDisk::prune() {
  const QString dir = directory();
  if (dir.isEmpty()) return;
  checkIndexCurrent(dir);
  if (!indexed_) rebuildIndex(dir);
  changeFolder(dir, [&] { pruneIndexed(dir); });
}

void AttachmentCacheDisk::pruneIndexed(const QString &dir) {
  const qint64 nowMs = now();
  for (auto it = byAge_.begin(); it != byAge_.end() && expired(it->first.first, nowMs);) {
    if (it->second.profile) {
      ++it;  // profile pictures have no age limit
      continue;
    }
    const QString name = it->second.name;
    ++it;
    deleteFile(dir, name);
  }
  // Keeping the newest files whose sizes add up to the limit means dropping the oldest until
  // the rest fits; a file that cannot be deleted still counts as gone.
  while (indexedBytes_ > options_.maxBytes && !byAge_.empty()) deleteFile(dir, byAge_.begin()->second.name);
}

void AttachmentCacheDisk::rebuildIndex(const QString &dir) {
  // Stamped before the listing: a change made while it runs shows at the next check.
  stamp_ = stampOf(dir);
  byAge_.clear();
  byName_.clear();
  indexedBytes_ = 0;
  const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
  for (const QString &name : names) {
    if (name.endsWith(kCacheSuffix)) indexFile(dir, name);
  }
  indexed_ = true;
}

void AttachmentCacheDisk::indexFile(const QString &dir, const QString &name) {
  forget(name);
  const QFileInfo info(dir + u'/' + name);
  if (!isPlainFile(info)) return;
  const AgeKey age{modifiedMs(info), ++arrivals_};
  const qint64 size = info.size();
  byAge_.emplace(age, Entry{name, size, name.endsWith(kProfileSuffix)});
  byName_.insert(name, age);
  indexedBytes_ += size;
}

void AttachmentCacheDisk::forget(const QString &name) {
  const auto found = byName_.constFind(name);
  if (found == byName_.cend()) return;
  if (const auto entry = byAge_.find(*found); entry != byAge_.end()) {
    indexedBytes_ -= entry->second.size;
    byAge_.erase(entry);
  }
  byName_.erase(found);
}

void AttachmentCacheDisk::deleteFile(const QString &dir, const QString &name) {
  removePath(dir + u'/' + name);
  forget(name);
}
