// test-label: cache
#include "core/media/attachment_cache.h"
#include "backend/standin_server.h"
#include "core/argument_error.h"
#include "core/media/decoded_images.h"
#include "core/media/profile_picture_cache.h"
#include "core/net/api_client.h"
#include "platform/memory_secure_store.h"
#include "support/test_support.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPixmapCache>
#include <QPromise>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A cache over a fresh folder, with a REST client of the stand-in back end for downloads.
struct Fixture {
  // Members are destroyed in reverse order, so the folder, declared first, is removed only after
  // the cache, the client and the server are gone.
  QTemporaryDir root;
  // This subfolder does not exist at the start. Listing a missing folder gives an empty list, so
  // files() also works before the first write.
  QString dir = root.path() + QStringLiteral("/cache");
  StandinServer server;
  MemorySecureStore secrets;
  // Null until the constructor body runs, because the client needs the address of a server that
  // has already started.
  std::unique_ptr<ApiClient> api;
  // This initializer runs before the constructor body, so makeCache() may use only members
  // declared above it. It needs `dir` alone, and reads that only when the folder is asked for.
  std::unique_ptr<AttachmentCache> cache = makeCache();

  Fixture() {
    server.start();
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &secrets);
  }

  // Each call gives a cache with nothing in memory over the same folder, which is how the tests
  // imitate a new run of the application. The lambda keeps `this`, so no cache made here may
  // outlive the fixture.
  std::unique_ptr<AttachmentCache> makeCache() {
    return std::make_unique<AttachmentCache>(
        std::make_unique<AttachmentCacheStore>(std::make_unique<AttachmentCacheDisk>([this] { return dir; })));
  }

  // Serves `bytes` at /api/files/<name> after `delayMs`.
  void serve(const QString &name, const QByteArray &bytes, int delayMs = 0, int status = 200) {
    StandinResponse response = StandinResponse::raw(status, bytes, "application/octet-stream");
    response.delayMs = delayMs;
    server.route("GET", QStringLiteral("/api/files/") + name, response);
  }
  int downloads(const QString &name) const {
    return server.requestsTo("GET", QStringLiteral("/api/files/") + name).size();
  }

  // Builds the download function without calling it. The request starts only if the cache calls
  // the function, so a load answered from memory or disk leaves downloads() unchanged.
  AttachmentCache::Fetch download(const QString &name) {
    ApiClient *client = api.get();
    return [client, name] { return client->getBytes(QStringLiteral("/files/") + name); };
  }

  QStringList files() const { return QDir(dir).entryList(QDir::Files); }
};

// The co_return is never reached, but it makes this function a coroutine. The exception is then
// stored in the task and reaches whoever awaits it, instead of escaping from the call itself.
QCoro::Task<QByteArray> failingFetch() {
  throw AppError(QStringLiteral("no download expected"));
  co_return {};
}

// A download that answers when the test gives the answer, and never before.
QCoro::Task<QByteArray> answerWhenGiven(QFuture<QByteArray> answer) { co_return co_await answer; }

// The key comes from the bytes, not from the cache key, so the same content is found under
// whichever key it was stored. QPixmapCache is shared by the whole process and is not reset by a
// new Fixture, so tests use distinct contents.
bool hasDecodedImage(const QByteArray &bytes) {
  QPixmap found;
  return QPixmapCache::find(decodedImageKey(bytes), &found);
}

// Puts a small picture where a decoded image of these bytes would be. Its look is irrelevant,
// since the tests only ask whether the entry is still there.
void decode(const QByteArray &bytes) {
  QPixmap pixmap(4, 4);
  pixmap.fill(Qt::red);
  QPixmapCache::insert(decodedImageKey(bytes), pixmap);
}

}  // namespace

// Most tests build their own Fixture, so the folder, server and request log start empty each time.
// Failing fetch functions mark the places where the bytes must come from memory or disk, and a
// further cache over the same folder tells the two apart.
class AttachmentCacheTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Test mode moves the standard locations away from the user's real ones. Without it, the test of
  // the process-wide cache would work in the real cache folder.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void concurrentLoadsShareOneDownload() {
    Fixture f;
    // The delay keeps the first download under way while the second load is asked for.
    f.serve("a.pdf", "PDF-BYTES", 150);
    auto first = f.cache->load("k", f.download("a.pdf"));
    auto second = f.cache->load("k", [] { return failingFetch(); });  // never called: the first load is shared
    const QByteArray a = awaitTask(std::move(first));
    const QByteArray b = awaitTask(std::move(second));
    QCOMPARE(a, QByteArray("PDF-BYTES"));
    QCOMPARE(b, a);
    QCOMPARE(f.downloads("a.pdf"), 1);
    // Callers and memory hold one and the same buffer.
    QVERIFY(b.constData() == a.constData());
    // Comparing constData() compares addresses. QByteArray shares its buffer between copies and
    // constData() does not detach it, so equal pointers mean that no bytes were copied.
    QVERIFY(f.cache->peek("k")->constData() == a.constData());

    // A later load is a memory hit, and a new run finds the bytes on disk.
    QCOMPARE(awaitTask(f.cache->load("k", [] { return failingFetch(); })), a);
    auto nextRun = f.makeCache();
    // peek() looks in memory only, so the new cache reports nothing although the file is on disk.
    // The load that follows reads that file.
    QCOMPARE(nextRun->peek("k"), std::nullopt);
    QCOMPARE(awaitTask(nextRun->load("k", [] { return failingFetch(); })), a);
    QCOMPARE(f.downloads("a.pdf"), 1);
  }

  void failedDownloadReachesEveryCallerAndIsRetried() {
    Fixture f;
    f.serve("b.png", "nope", 100, 404);
    auto first = f.cache->load("k", f.download("b.png"));
    auto second = f.cache->load("k", f.download("b.png"));
    // Both tasks must fail with the same message, although only the first one's download function
    // was called.
    for (auto *task : {&first, &second}) {
      try {
        awaitTask(std::move(*task));
        QFAIL("the load should fail");
      } catch (const ApiException &error) {
        QCOMPARE(error.message(), QStringLiteral("Unable to download this file."));
      }
    }
    QCOMPARE(f.downloads("b.png"), 1);
    QCOMPARE(f.cache->peek("k"), std::nullopt);
    QCOMPARE(f.files(), QStringList());

    f.serve("b.png", "PNG");
    QCOMPARE(awaitTask(f.cache->load("k", f.download("b.png"))), QByteArray("PNG"));
    // The count includes the failed request: one shared failure plus one retry. A remembered
    // failure would have left it at 1.
    QCOMPARE(f.downloads("b.png"), 2);
  }

  void damagedDiskEntryIsDownloadedAgain() {
    Fixture f;
    awaitTask(f.cache->put("k", QByteArray(100, 'a')));
    // Fifty bytes cannot hold the 100 bytes that were stored, so the entry is certainly
    // incomplete.
    QVERIFY(QFile(f.dir + u'/' + AttachmentCacheDisk::fileNameFor("k")).resize(50));
    f.serve("c", "fresh");
    // A new cache is needed here, because f.cache still has the full 100 bytes in memory and would
    // not look at the damaged file.
    auto nextRun = f.makeCache();
    QCOMPARE(awaitTask(nextRun->load("k", f.download("c"))), QByteArray("fresh"));
    // One more cache with empty memory shows that the fresh download also replaced the damaged
    // file.
    auto third = f.makeCache();
    QCOMPARE(awaitTask(third->load("k", [] { return failingFetch(); })), QByteArray("fresh"));
  }

  void evictWaitsForTheLoadInFlight() {
    Fixture f;
    // The delay makes sure that the eviction is asked for before the answer has arrived.
    f.serve("d", "DATA", 150);
    auto load = f.cache->load("k", f.download("d"));
    awaitTask(f.cache->evict("k"));
    // The load finished before the eviction removed what it stored.
    QCOMPARE(awaitTask(std::move(load)), QByteArray("DATA"));
    QCOMPARE(f.cache->peek("k"), std::nullopt);
    QCOMPARE(f.files(), QStringList());
  }

  void putReplacesAndEvictDropsDecodedImages() {
    Fixture f;
    const QByteArray old("old-bytes");
    awaitTask(f.cache->put("k", old));
    decode(old);
    const QByteArray replacement("new-bytes");
    awaitTask(f.cache->put("k", replacement));
    QVERIFY(!hasDecodedImage(old));
    QVERIFY(f.cache->peek("k")->constData() == replacement.constData());
    // Loading through another cache shows that the replacement reached the disk too, not just
    // memory.
    QCOMPARE(awaitTask(f.makeCache()->load("k", [] { return failingFetch(); })), replacement);

    const QByteArray local("local-upload");
    decode(replacement);
    decode(local);
    // Two images must go: the one of the bytes held under the key, and the one of the bytes passed
    // along, which the cache never stored.
    awaitTask(f.cache->evict("k", local));
    QVERIFY(!hasDecodedImage(replacement));
    QVERIFY(!hasDecodedImage(local));
    QCOMPARE(f.cache->peek("k"), std::nullopt);
    QCOMPARE(f.files(), QStringList());
  }

  void evictAllRemovesEveryKeyAndLocalImage() {
    Fixture f;
    awaitTask(f.cache->put("a", "1"));
    awaitTask(f.cache->put("b", "2"));
    awaitTask(f.cache->put("c", "3"));
    const QByteArray local("uploading");
    decode(local);
    // The list holds "a" twice and a key that was never stored. Neither may make the call fail,
    // and "c", which is not listed, must keep both its memory entry and its file.
    awaitTask(f.cache->evictAll({"a", "b", "a", "missing"}, {local}));
    QCOMPARE(f.cache->peek("a"), std::nullopt);
    QCOMPARE(f.cache->peek("b"), std::nullopt);
    QVERIFY(f.cache->peek("c").has_value());
    QCOMPARE(f.files(), QStringList{AttachmentCacheDisk::fileNameFor("c")});
    QVERIFY(!hasDecodedImage(local));
  }

  void infoReportsDiskOrElseMemory() {
    Fixture f;
    awaitTask(f.cache->put("a", QByteArray(10, 'a')));
    awaitTask(f.cache->put("b", QByteArray(20, 'b')));
    const AttachmentCacheInfo disk = awaitTask(f.cache->info());
    QCOMPARE(disk.fileCount, 2);
    // The payloads add up to 10 + 20 = 30 bytes. The files may take more than that, so only a
    // lower bound is checked, while the memory figures below must be exact.
    QVERIFY(disk.totalBytes >= 30);
    // With the folder emptied behind the cache's back, the memory figures stand in.
    for (const QString &name : f.files()) QVERIFY(QFile::remove(f.dir + u'/' + name));
    QCOMPARE(awaitTask(f.cache->info()), (AttachmentCacheInfo{2, 30}));
  }

  void clearEmptiesMemoryDiskAndDecodedImages() {
    Fixture f;
    f.serve("e", "LATE", 150);
    awaitTask(f.cache->put("a", "1"));
    // A key with the profile picture prefix gets its own kind of file name, so the empty folder
    // below shows that clear() removes both kinds.
    awaitTask(f.cache->put("company-profile-picture:https://x/p.jpg", "2"));
    const QByteArray shown("shown");
    decode(shown);
    auto load = f.cache->load("late", f.download("e"));
    awaitTask(f.cache->clear());
    // The caller that was already waiting still gets its bytes, but they are not kept under "late"
    // in memory or on disk.
    QCOMPARE(awaitTask(std::move(load)), QByteArray("LATE"));
    QCOMPARE(f.cache->peek("a"), std::nullopt);
    QCOMPARE(f.cache->peek("late"), std::nullopt);
    QCOMPARE(f.files(), QStringList());
    QVERIFY(!hasDecodedImage(shown));
    QCOMPARE(awaitTask(f.cache->info()), (AttachmentCacheInfo{0, 0}));
  }

  void clearDoesNotWaitForALoadUnderWay() {
    // A sign-out clears the cache: a download that takes long, or never ends once its client has
    // gone, does not hold it up, and what it brings later stays out of the emptied cache.
    Fixture f;
    QPromise<QByteArray> download;
    download.start();
    // The coroutine takes the future by value, so its frame owns a copy and does not depend on how
    // long the cache keeps this lambda.
    auto pending = f.cache->load("k", [answer = download.future()] { return answerWhenGiven(answer); });
    // The promise is finished only further down, so a clear that waited for the load could not
    // complete here.
    awaitTask(f.cache->clear(), std::chrono::seconds(2));
    // A load of the key after the clear is a load of its own.
    f.serve("f", "FRESH");
    QCOMPARE(awaitTask(f.cache->load("k", f.download("f"))), QByteArray("FRESH"));
    // The old download answers after the new one was stored. Its bytes go to its own caller only,
    // and must overwrite "FRESH" neither in memory nor on disk.
    download.addResult(QByteArray("LATE"));
    download.finish();
    QCOMPARE(awaitTask(std::move(pending)), QByteArray("LATE"));
    QCOMPARE(f.cache->peek("k"), QByteArray("FRESH"));
    QCOMPARE(awaitTask(f.makeCache()->load("k", [] { return failingFetch(); })), QByteArray("FRESH"));
  }

  void processWideCacheLivesInThePrivateUserCacheFolder() {
    const QString dir = awaitTask(AttachmentCache::instance().store().cacheDirectory());
    QCOMPARE(dir, QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/chat_attachments");
    // The mask keeps only the group and other bits, and none of them may be set. The owner's
    // permissions are not checked.
    QCOMPARE(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                             QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(&ProfilePictureCache::instance(), &ProfilePictureCache::instance());
  }

  void profilePicturesArePublicDownloadsUnderTheirAbsoluteAddress() {
    Fixture f;
    // With a token saved, the missing authorization header below means that it was left out on
    // purpose and not merely absent.
    awaitTask(f.api->saveToken("secret-token"));
    f.server.route("GET", "/api/storage/p.jpg", StandinResponse::raw(200, "JPEG", "image/jpeg"));
    ProfilePictureCache pictures(*f.cache);
    // The spaces are trimmed and the path is joined to the API base, so this text and the absolute
    // address used with peek() below lead to one key.
    const QString url = QStringLiteral("  /storage/p.jpg ");
    QCOMPARE(ProfilePictureCache::key(*f.api, url),
             QStringLiteral("company-profile-picture:") + f.server.apiBaseUrl() + "/storage/p.jpg");
    QCOMPARE(awaitTask(pictures.load(*f.api, url)), QByteArray("JPEG"));
    const auto requests = f.server.requestsTo("GET", "/api/storage/p.jpg");
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0].header("authorization").isEmpty());
    QVERIFY(requests[0].header("x-vemtor-platform").isEmpty());
    QCOMPARE(pictures.peek(*f.api, f.server.apiBaseUrl() + "/storage/p.jpg"), std::optional<QByteArray>("JPEG"));
    QCOMPARE(f.files().filter(".profile.cache").size(), 1);
  }

  void profilePictureStoreEvictAndEmptyAddresses() {
    Fixture f;
    ProfilePictureCache pictures(*f.cache);
    awaitTask(pictures.store(*f.api, "https://cdn.example/new.jpg", "UPLOADED"));
    QCOMPARE(pictures.peek(*f.api, "https://cdn.example/new.jpg"), std::optional<QByteArray>("UPLOADED"));
    // A blank address or empty bytes make store() finish without keeping anything and without an
    // error. Only load() treats a blank address as a caller's mistake.
    awaitTask(pictures.store(*f.api, " ", "IGNORED"));
    awaitTask(pictures.store(*f.api, "https://cdn.example/empty.jpg", QByteArray()));
    QCOMPARE(pictures.peek(*f.api, "https://cdn.example/empty.jpg"), std::nullopt);
    QCOMPARE(pictures.peek(*f.api, ""), std::nullopt);

    awaitTask(pictures.evict(*f.api, std::nullopt));
    QVERIFY(pictures.peek(*f.api, "https://cdn.example/new.jpg").has_value());
    awaitTask(pictures.evict(*f.api, QStringLiteral("https://cdn.example/new.jpg")));
    QCOMPARE(pictures.peek(*f.api, "https://cdn.example/new.jpg"), std::nullopt);
    QCOMPARE(f.files(), QStringList());

    try {
      awaitTask(pictures.load(*f.api, "  "));
      QFAIL("an empty address must fail");
    } catch (const ArgumentError &error) {
      QCOMPARE(error.argument(), QStringLiteral("imageUrl"));
      // The error carries the text as it was passed, before trimming.
      QCOMPARE(error.rejectedValue(), QStringLiteral("  "));
      QVERIFY(error.message().contains(QStringLiteral("Profile picture URL is empty")));
    }
    QCOMPARE(f.server.requests().size(), 0);
  }
};

// QPixmap needs a GUI application object, which this macro creates when the test is built with Qt
// GUI. The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AttachmentCacheTest)
#include "attachment_cache_test.moc"
