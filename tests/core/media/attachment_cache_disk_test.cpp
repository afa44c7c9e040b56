// test-label: cache
#include "core/media/attachment_cache_disk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Sizes and ages are qint64, so products such as 400 * kDayMs (34,560,000,000) do not overflow a
// 32-bit int.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
// A fixed moment instead of the real clock: file times are set relative to it, so an age of
// exactly 14 days is still exactly 14 days when the disk checks it.
const qint64 kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

// A disk in a fresh folder ("cache" inside a temporary folder) with a fixed clock.
struct Fixture {
  // The member order matters. dir is built from root.path(), and disk calls back into dir, so root
  // comes first; in reverse order on destruction, disk goes before the folder is deleted.
  QTemporaryDir root;
  // Neither "nested" nor "cache" exists yet, so a first write has to create two levels.
  QString dir = root.path() + QStringLiteral("/nested/cache");
  // The callback captures this, so a Fixture must stay where it was constructed.
  AttachmentCacheDisk disk{[this] { return dir; }, AttachmentCacheDiskOptions{.nowMs = [] { return kNow; }}};

  QString pathOf(const QString &key) const { return dir + u'/' + AttachmentCacheDisk::fileNameFor(key); }

  // Puts a file of `size` bytes (sparse, so large sizes cost nothing) with a given age.
  void placeFile(const QString &name, qint64 size, qint64 ageMs) {
    QDir().mkpath(dir);
    QFile file(dir + u'/' + name);
    // QVERIFY returns only from this helper: the failure is recorded, but the calling test carries
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    // The time is set last because resizing the file would update its modification time again.
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(kNow - ageMs, Qt::UTC), QFileDevice::FileModificationTime));
  }

  void setAge(const QString &key, qint64 ageMs) {
    QFile file(pathOf(key));
    // ReadWrite keeps the content; WriteOnly alone would truncate the entry whose age is being
    // changed.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(kNow - ageMs, Qt::UTC), QFileDevice::FileModificationTime));
  }

  // Lists folders as well as files, sorted by name, so tests can compare the whole folder with one
  // list. A missing folder gives an empty list.
  QStringList names() const { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
};

}  // namespace

// Each private slot is one test with its own temporary folder, so no test depends on what another
// left behind. A slot ending in _data supplies the rows for the slot of the same name, which runs
// once per row.
class AttachmentCacheDiskTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each row gives a key, the bytes that should be hashed for it and the expected ending. Keys
  // starting with "company-profile-picture:" get a separate ending, which lets expiry tell
  // pictures apart by file name alone.
  void fileNamesAreTheKeysDigest_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("digestInput");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("attachment") << QStringLiteral("chat-attachment:5:a.pdf:10:/f/a.pdf?#")
                                << QByteArray("chat-attachment:5:a.pdf:10:/f/a.pdf?#") << QStringLiteral(".cache");
    QTest::newRow("profile picture") << QStringLiteral("company-profile-picture:https://x/p.jpg")
                                     << QByteArray("company-profile-picture:https://x/p.jpg")
                                     << QStringLiteral(".profile.cache");
    // One byte per UTF-16 unit, its low eight bits.
    QTest::newRow("beyond ASCII") << QString::fromUtf8("a\u00e9\u0101") << QByteArray("a\xe9\x01", 3)
                                  << QStringLiteral(".cache");
    // The name is made of hex digits and a fixed ending, so slashes and dots in a key cannot lead
    // out of the cache folder.
    QTest::newRow("path-like key") << QStringLiteral("../../etc/passwd") << QByteArray("../../etc/passwd")
                                   << QStringLiteral(".cache");
  }
  void fileNamesAreTheKeysDigest() {
    QFETCH(QString, key);
    QFETCH(QByteArray, digestInput);
    QFETCH(QString, suffix);
    // The expected name is 64 lowercase hex digits plus the ending. For the "beyond ASCII" row the
    // units 0061, 00E9 and 0101 are hashed as the three bytes 61, E9, 01.
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(digestInput, QCryptographicHash::Sha256).toHex()) + suffix;
    QCOMPARE(AttachmentCacheDisk::fileNameFor(key), expected);
  }

  void writeThenReadAndPrivateFolder() {
    Fixture f;
    QVERIFY(f.disk.write(QStringLiteral("k"), QByteArray("hello")));
    QCOMPARE(f.disk.read(QStringLiteral("k")), std::optional<QByteArray>(QByteArray("hello")));
    // A key that was never written gives nullopt, which callers can tell from a stored empty
    // value.
    QCOMPARE(f.disk.read(QStringLiteral("other")), std::nullopt);
    // An empty buffer is a value like any other.
    QVERIFY(f.disk.write(QStringLiteral("empty"), QByteArray()));
    QCOMPARE(f.disk.read(QStringLiteral("empty")), std::optional<QByteArray>(QByteArray()));
    // Every level the cache created is private to the user, and no temporary file stays.
    const auto privateOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Qt reports the current user's rights in separate User flags next to the Owner ones. They are
    // masked out so that any group or other bit left over makes the comparison fail.
    QCOMPARE(QFileInfo(f.dir).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), privateOnly);
    QCOMPARE(
        QFileInfo(f.root.path() + "/nested").permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        privateOnly);
    QCOMPARE(f.names().filter(".tmp").size(), 0);
  }

  void existingFolderIsMadePrivate() {
    Fixture f;
    QVERIFY(QDir().mkpath(f.dir));
    // The folder starts out readable and enterable by others, so the write has to tighten a folder
    // it did not create.
    QVERIFY(QFile::setPermissions(
        f.dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(f.disk.write(QStringLiteral("k"), QByteArray("x")));
    QVERIFY(!(QFileInfo(f.dir).permissions() & (QFile::ReadOther | QFile::ExeOther)));
  }

  void readExpiresEntriesOlderThanFourteenDays_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("kept");
    // The limit is inclusive: an age of 1,209,600,000 ms is kept, and 1,209,600,001 ms is expired.
    QTest::newRow("written exactly 14 days ago") << QStringLiteral("a") << 14 * kDayMs << true;
    QTest::newRow("a moment older") << QStringLiteral("a") << 14 * kDayMs + 1 << false;
    QTest::newRow("profile picture never expires")
        << QStringLiteral("company-profile-picture:https://x/p.jpg") << 400 * kDayMs << true;
  }
  void readExpiresEntriesOlderThanFourteenDays() {
    QFETCH(QString, key);
    QFETCH(qint64, ageMs);
    QFETCH(bool, kept);
    Fixture f;
    QVERIFY(f.disk.write(key, QByteArray("payload")));
    // The age is set after the write, since writing leaves a fresh time on the file.
    f.setAge(key, ageMs);
    QCOMPARE(f.disk.read(key).has_value(), kept);
    // An expired entry is not just reported as a miss: the read also deletes its file.
    QCOMPARE(QFileInfo::exists(f.pathOf(key)), kept);
    if (kept) {
      // Reading does not renew the entry.
      QCOMPARE(QFileInfo(f.pathOf(key)).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(), kNow - ageMs);
    }
  }

  void damagedEntryIsAMissAndIsRewritten_data() {
    // The string selects a branch in the test below. A new row needs its own branch, or the entry
    // stays intact and the expected miss fails.
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << QStringLiteral("truncated");
    QTest::newRow("grown") << QStringLiteral("grown");
    QTest::newRow("foreign content") << QStringLiteral("foreign");
    QTest::newRow("unreadable") << QStringLiteral("unreadable");
    QTest::newRow("folder in its place") << QStringLiteral("folder");
    QTest::newRow("link to a file elsewhere") << QStringLiteral("link");
  }
  void damagedEntryIsAMissAndIsRewritten() {
    QFETCH(QString, damage);
    Fixture f;
    const QString key = QStringLiteral("chat-attachment:1");
    QVERIFY(f.disk.write(key, QByteArray(1000, 'a')));
    const QString path = f.pathOf(key);
    // A neighbour of the cache folder, created for every row; its content must be the same at the
    // end whatever was done to the entry.
    const QString outside = f.root.path() + QStringLiteral("/outside.txt");
    {
      QFile file(outside);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("precious");
    }
    if (damage == "truncated") {
      // The first 500 bytes stay as written, so the entry still begins correctly and only its
      // length is wrong.
      QVERIFY(QFile(path).resize(500));
    } else if (damage == "grown") {
      QFile file(path);
      QVERIFY(file.open(QIODevice::Append));
      // All original bytes remain in place; the four extra ones alone must turn the entry into a
      // miss.
      file.write("more");
    } else if (damage == "foreign") {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(QByteArray(2000, 'z'));
    } else if (damage == "unreadable") {
      if (::geteuid() == 0) QSKIP("the superuser reads every file");
      // The file stays but cannot be opened for reading, and the later write must still replace
      // it.
      QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    } else if (damage == "folder") {
      QVERIFY(QFile::remove(path));
      // The folder is not empty, so the write has to clear a whole tree before a file can take its
      // place.
      QVERIFY(QDir().mkpath(path + "/inner"));
      QFile inner(path + "/inner/x");
      QVERIFY(inner.open(QIODevice::WriteOnly));
    } else if (damage == "link") {
      QVERIFY(QFile::remove(path));
      // Following this link on a read would return foreign content, and following it on a write
      // would overwrite the outside file.
      QVERIFY(QFile::link(outside, path));
    }

    QCOMPARE(f.disk.read(key), std::nullopt);
    QVERIFY(f.disk.write(key, QByteArray("fresh")));
    QCOMPARE(f.disk.read(key), std::optional<QByteArray>(QByteArray("fresh")));
    // isFile() follows links and would accept one to a regular file, hence the separate
    // isSymLink() check.
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    // Nothing outside the cache folder is touched.
    QFile kept(outside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("precious"));
  }

  void staleTemporaryFileOrLinkDoesNotRedirectAWrite() {
    Fixture f;
    const QString key = QStringLiteral("k");
    // Nothing has been written yet, so the folder must be made before a link can be placed in it.
    QDir().mkpath(f.dir);
    const QString outside = f.root.path() + QStringLiteral("/outside.txt");
    {
      QFile file(outside);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("precious");
    }
    // The link sits at the entry's name plus ".tmp". A write that opened this name and followed
    // the link would replace "precious" with "bytes".
    QVERIFY(QFile::link(outside, f.pathOf(key) + ".tmp"));
    QVERIFY(f.disk.write(key, QByteArray("bytes")));
    QCOMPARE(f.disk.read(key), std::optional<QByteArray>(QByteArray("bytes")));
    QFile kept(outside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("precious"));
  }

  // Files from newest to oldest; the prune keeps the newest that fit in 150 MiB.
  void pruneKeepsTheNewestWithinTheLimit_data() {
    QTest::addColumn<QList<qint64>>("sizesNewestFirst");
    QTest::addColumn<QList<bool>>("kept");
    // Sizes add up from the newest: 100 + 40 = 140 fits, and another 20 makes 160, so the third
    // file goes.
    QTest::newRow("100, 40, 20 MiB") << QList<qint64>{100 * kMiB, 40 * kMiB, 20 * kMiB}
                                     << QList<bool>{true, true, false};
    // 100 + 60 = 160 is over. The 1 MiB file would fit beside the first (101), yet it goes too,
    // because nothing older than the first file that does not fit is kept.
    QTest::newRow("100, 60, 1 MiB: once over, every older file goes")
        << QList<qint64>{100 * kMiB, 60 * kMiB, 1 * kMiB} << QList<bool>{true, false, false};
    QTest::newRow("exactly the limit") << QList<qint64>{100 * kMiB, 50 * kMiB} << QList<bool>{true, true};
    QTest::newRow("one byte over") << QList<qint64>{100 * kMiB, 50 * kMiB + 1} << QList<bool>{true, false};
    // The newest file has no exemption: 151 is over 150 on its own, so the folder ends up empty.
    QTest::newRow("a single file above the limit") << QList<qint64>{151 * kMiB} << QList<bool>{false};
  }
  void pruneKeepsTheNewestWithinTheLimit() {
    QFETCH(QList<qint64>, sizesNewestFirst);
    QFETCH(QList<bool>, kept);
    Fixture f;
    QStringList names;
    for (int i = 0; i < sizesNewestFirst.size(); ++i) {
      // The profile picture in the middle shows that the size limit covers pictures too.
      names << QStringLiteral("%1.%2").arg(i).arg(i == 1 ? "profile.cache" : "cache");
      // File i is i + 1 minutes old, which makes the list order the age order and keeps every file
      // far from the 14-day expiry.
      f.placeFile(names.last(), sizesNewestFirst[i], (i + 1) * 60'000);
    }
    f.disk.prune();
    for (int i = 0; i < names.size(); ++i) QCOMPARE(QFileInfo::exists(f.dir + u'/' + names[i]), kept[i]);
  }

  // The files total 50 bytes, so only age can remove one. Just old.cache goes: 14 days is still
  // allowed, pictures do not expire, and prune leaves temporary and unrelated files alone at any
  // age.
  void pruneDropsExpiredEntriesButNotProfilePictures() {
    Fixture f;
    f.placeFile("old.cache", 10, 15 * kDayMs);
    f.placeFile("edge.cache", 10, 14 * kDayMs);
    f.placeFile("old.profile.cache", 10, 400 * kDayMs);
    f.placeFile("old.cache.tmp", 10, 400 * kDayMs);
    f.placeFile("notes.txt", 10, 400 * kDayMs);
    f.disk.prune();
    QCOMPARE(f.names(), (QStringList{"edge.cache", "notes.txt", "old.cache.tmp", "old.profile.cache"}));
  }

  // After the first prune the disk keeps a running total; later writes must still be held to
  // the limit, newest kept, and the total must follow rewrites and removals.
  void writesStayWithinTheLimitOverTime() {
    Fixture f;
    // A second disk over the fixture's folder with a 1000-byte limit. It has no fixed clock, since
    // its files carry their real writing times.
    AttachmentCacheDisk small([&] { return f.dir; }, AttachmentCacheDiskOptions{.maxBytes = 1000, .nowMs = {}});
    // Forty entries of 100 bytes pass through a limit of 1000, so k30 to k39 are left after the
    // loop.
    for (int i = 0; i < 40; ++i) {
      QVERIFY(small.write(QStringLiteral("k%1").arg(i), QByteArray(88, 'x')));  // 100 bytes with the header
      small.prune();
    }
    QVERIFY(small.write(QStringLiteral("k39"), QByteArray(188, 'y')));  // rewritten larger: 200 bytes
    // The total goes from 1000 to 1100 with the larger k39, then back to 1000 without k38, so the
    // prune that follows has nothing to evict.
    small.remove(QStringLiteral("k38"));
    small.prune();
    // 200 + 8 * 100 is exactly the limit, which is allowed.
    QStringList present;
    for (int i = 0; i < 40; ++i) {
      if (QFileInfo::exists(f.pathOf(QStringLiteral("k%1").arg(i)))) present << QString::number(i);
    }
    QCOMPARE(present, (QStringList{"30", "31", "32", "33", "34", "35", "36", "37", "39"}));
    QCOMPARE(small.stats(), (AttachmentCacheInfo{9, 1000}));
  }

  // Another running instance writes into the same folder, or something removes a file from
  // outside: the running total follows the folder, so the limit holds for the folder as a
  // whole and no entry that fits is evicted.
  void twoInstancesOverOneFolderStayWithinTheLimit() {
    Fixture f;
    const AttachmentCacheDiskOptions options{.maxBytes = 1000, .nowMs = {}};
    AttachmentCacheDisk first([&] { return f.dir; }, options);
    AttachmentCacheDisk second([&] { return f.dir; }, options);
    // Measured from the folder itself, independently of either disk's running total. The pattern
    // matches pictures too, but not names ending in ".cache.tmp".
    const auto folderBytes = [&] {
      qint64 total = 0;
      for (const QFileInfo &info : QDir(f.dir).entryInfoList({QStringLiteral("*.cache")}, QDir::Files))
        total += info.size();
      return total;
    };
    for (int i = 0; i < 30; ++i) {
      // Even writes go through first, odd ones through second. If each counted only its own files,
      // each could keep 1000 bytes and the folder could reach 2000.
      AttachmentCacheDisk &disk = i % 2 ? second : first;
      QVERIFY(disk.write(QStringLiteral("k%1").arg(i), QByteArray(88, 'x')));  // 100 bytes with the header
      disk.prune();
      QVERIFY2(folderBytes() <= 1000, qPrintable(QStringLiteral("%1 bytes after write %2").arg(folderBytes()).arg(i)));
    }
    // Equality, not just an upper bound, so evicting more than necessary also fails.
    QCOMPARE(folderBytes(), 1000);

    // Deleted behind both disks' backs, leaving 900 bytes. If first still counted k29, writing k30
    // would seem to reach 1100 and cost the oldest entry, k20.
    QVERIFY(QFile::remove(f.pathOf(QStringLiteral("k29"))));
    QVERIFY(first.write(QStringLiteral("k30"), QByteArray(88, 'x')));
    first.prune();
    QCOMPARE(folderBytes(), 1000);  // the removed file's room was used; nothing else went
    QCOMPARE(first.stats(), (AttachmentCacheInfo{10, 1000}));
  }

  void statsCountCacheFilesOnly() {
    Fixture f;
    // The folder does not exist yet, which counts as empty.
    QCOMPARE(f.disk.stats(), (AttachmentCacheInfo{0, 0}));
    f.placeFile("a.cache", 100, 0);
    f.placeFile("b.profile.cache", 20, 0);
    f.placeFile("old.cache", 5, 30 * kDayMs);  // not pruned yet, still counted
    f.placeFile("c.cache.tmp", 1000, 0);
    f.placeFile("other.bin", 1000, 0);
    QVERIFY(QDir().mkpath(f.dir + "/folder.cache"));
    // 100 + 20 + 5 = 125 bytes in three files. The temporary file, the unrelated file and the
    // folder with a cache name are left out.
    QCOMPARE(f.disk.stats(), (AttachmentCacheInfo{3, 125}));
  }

  void removeDeletesTheEntryAndItsTemporaryFile() {
    Fixture f;
    QVERIFY(f.disk.write(QStringLiteral("k"), QByteArray("x")));
    // Stands in for a leftover of an interrupted write; the empty listing below shows that both
    // files went.
    f.placeFile(AttachmentCacheDisk::fileNameFor(QStringLiteral("k")) + ".tmp", 3, 0);
    f.disk.remove(QStringLiteral("k"));
    QCOMPARE(f.names(), QStringList());
  }

  void clearRemovesCacheFilesAndNothingElse() {
    Fixture f;
    f.placeFile("a.cache", 1, 0);
    f.placeFile("b.profile.cache", 1, 0);
    f.placeFile("c.cache.tmp", 1, 0);
    f.placeFile("keep.txt", 1, 0);
    // Ending in ".tmp" is not enough to be cleared; the name must end in ".cache.tmp".
    f.placeFile("keep.tmp", 1, 0);
    // A folder under a cache name goes with its content, but a link inside it is not followed.
    const QString outside = f.root.path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    QFile precious(outside + "/precious");
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.close();
    QVERIFY(QDir().mkpath(f.dir + "/d.cache"));
    QVERIFY(QFile::link(outside, f.dir + "/d.cache/link"));
    // Here the entry itself is a link to a folder: the link must go while its target stays.
    QVERIFY(QFile::link(outside, f.dir + "/e.cache"));
    f.disk.clear();
    QCOMPARE(f.names(), (QStringList{"keep.tmp", "keep.txt"}));
    QVERIFY(QFileInfo::exists(outside + "/precious"));
  }

  void unusableFolderFailsQuietly() {
    QTemporaryDir root;
    const QString blocker = root.path() + QStringLiteral("/file");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent of this path is a regular file, so the folder cannot be created by any user, the
    // superuser included. The explicit return type gives a QString even where concatenation yields
    // a builder object.
    AttachmentCacheDisk disk([&]() -> QString { return blocker + QStringLiteral("/cache"); });
    QVERIFY(!disk.write(QStringLiteral("k"), QByteArray("x")));
    QCOMPARE(disk.read(QStringLiteral("k")), std::nullopt);
    QCOMPARE(disk.stats(), (AttachmentCacheInfo{0, 0}));
    // These calls return nothing to check; they only have to come back without crashing.
    disk.prune();
    disk.clear();
    disk.remove(QStringLiteral("k"));
  }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(AttachmentCacheDiskTest)
#include "attachment_cache_disk_test.moc"
