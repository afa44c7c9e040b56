// test-label: frame
// Profile pictures through the media cache under the root view, company avatars built on them,
// and company covers, whose address the root's client resolves too.
#include "shared/cached_profile_picture.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/records/account_records.h"
#include "platform/memory_secure_store.h"
#include "platform/system_appearance.h"
#include "shared/brand_views.h"
#include "support/test_support.h"
#include "vemtor_app.h"

#include <QBuffer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Encodes a single-colour picture in memory. The default size is twice as wide as high, so that a
// square view has to crop it, which the first test checks.
QByteArray png(QColor colour, QSize size = QSize(40, 20)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A signed-out root view against the stand-in, whose client the pictures below it use.
struct Fixture {
  // Members are destroyed in reverse order, so the root goes first, then the services, and the
  // store and server last. Keep anything the root or the client points to above them. The settings
  // also need the folder declared before them, as their path is built from it.
  StandinServer server;
  QTemporaryDir dir;
  QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
  MemorySecureStore store;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<RealtimeService> realtime;
  FakeSystemAppearance appearance;
  std::unique_ptr<VemtorApp> root;

  // The server starts before its address is read. Nothing is put in the store, which leaves the
  // client without a token.
  Fixture() {
    server.start();
    AppConfig config = AppConfig::fromEnvironment();
    config.apiBaseUrl = QUrl(server.apiBaseUrl());
    api = std::make_unique<ApiClient>(config.apiBaseUrl, &store);
    realtime = std::make_unique<RealtimeService>(api.get(), config);
    VemtorApp::Options options;
    options.appearance = &appearance;
    options.settings = &settings;
    root = std::make_unique<VemtorApp>(api.get(), realtime.get(), options);
    root->resize(900, 640);
    root->show();
  }

  // Served after `delayMs`, so that the loading state can be seen.
  void serve(const QString &path, const QByteArray &bytes, int delayMs = 0) {
    StandinResponse response = StandinResponse::raw(200, bytes, "image/png");
    response.delayMs = delayMs;
    server.route("GET", path, response);
  }
  // Counts the requests that reached the server, which is how the tests tell a cached picture from
  // a new download.
  int downloads(const QString &path) const { return server.requestsTo("GET", path).size(); }
  // The view is a child of the root, whose client resolves its address. Without a fallback
  // argument the view still has one, as changedAddressLoadsAgain reads it.
  CachedProfilePicture *picture(const QString &url, QWidget *fallback = nullptr) {
    auto *view = new CachedProfilePicture(url, fallback, QSize(40, 40), root.get());
    view->show();
    return view;
  }
};

// The id is the same for every company, so two of them differ only in name and picture.
Company company(const QString &name, const std::optional<QString> &picture) {
  Company c;
  c.id = 3;
  c.companyName = name;
  c.profilePictureUrl = picture;
  return c;
}

}  // namespace

// The cache is one instance for the whole process and is cleared only once, while each test has
// its own server and root. Every test therefore uses file names of its own; a reused name could be
// answered from the cache and upset the download counts.
class CachedProfilePictureTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    // Comes before the cache is first used, so that standard paths asked for from here on are the
    // test ones and not the user's.
    QStandardPaths::setTestModeEnabled(true);
    awaitTask(AttachmentCache::instance().clear());
  }
  void fallbackWhileLoadingThenPicture();
  void failedDownloadKeepsFallback();
  void blankAddressStartsNoLoad();
  void sameAddressDownloadsOnce();
  void undecodableBytesShowFallback();
  void changedAddressLoadsAgain();
  void avatarOfCompany_data();
  void avatarOfCompany();
  void avatarShowsRoundPicture();
  void coverResolvesThroughTheClient();
};

void CachedProfilePictureTest::fallbackWhileLoadingThenPicture() {
  Fixture f;
  // The delay of 300 ms leaves time to check the loading state before the answer comes.
  f.serve(QStringLiteral("/api/media/slow.png"), png(Qt::red), 300);
  auto *fallback = new QWidget;
  // A relative reference is resolved against the API's address.
  CachedProfilePicture *view = f.picture(QStringLiteral("  /media/slow.png "), fallback);
  // The blanks around the address are dropped and the rest is placed below the API's path, so
  // "/media/slow.png" becomes "/api/media/slow.png" on the server.
  QCOMPARE(view->resolvedUrl(), f.server.origin() + QStringLiteral("/api/media/slow.png"));
  QVERIFY(view->isLoading());
  QVERIFY(!view->showsPicture());
  QVERIFY(fallback->isVisible());
  QTRY_VERIFY(view->showsPicture());
  QVERIFY(!fallback->isVisible());
  // Covered, not letter-boxed: the 2:1 picture fills the square box to its corners.
  const QImage shown = view->grab().toImage();
  QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::red));
  // Fitted whole into the 40 by 40 box, the 40 by 20 picture would cover only rows 10 to 29. Red
  // in rows 1 and 38 shows that it was scaled up to fill the height.
  QCOMPARE(shown.pixelColor(20, 38), QColor(Qt::red));
  QCOMPARE(f.downloads(QStringLiteral("/api/media/slow.png")), 1);
  // The picture is public: no credentials go with it.
  QVERIFY(f.server.requestsTo("GET", QStringLiteral("/api/media/slow.png")).first().header("authorization").isEmpty());
}

void CachedProfilePictureTest::failedDownloadKeepsFallback() {
  Fixture f;
  f.server.route("GET", QStringLiteral("/api/media/missing.png"), StandinResponse::raw(404, {}, "text/plain"));
  auto *fallback = new QWidget;
  CachedProfilePicture *view = f.picture(QStringLiteral("/api/media/missing.png"), fallback);
  QTRY_VERIFY(!view->isLoading());
  QVERIFY(!view->showsPicture());
  QVERIFY(fallback->isVisible());
  // Not retried for the same address, however often the view is shown or configured.
  view->hide();
  view->show();
  view->setUrl(QStringLiteral("/api/media/missing.png"));
  // Gives a wrongly started second request time to reach the server before the count.
  QTest::qWait(50);
  QCOMPARE(f.downloads(QStringLiteral("/api/media/missing.png")), 1);
  QVERIFY(!view->isLoading());
}

void CachedProfilePictureTest::blankAddressStartsNoLoad() {
  Fixture f;
  auto *fallback = new QWidget;
  CachedProfilePicture *view = f.picture(QStringLiteral(" \t "), fallback);
  QVERIFY(!view->isLoading());
  // Spaces and a tab count as no address at all, so nothing is left to resolve.
  QVERIFY(view->resolvedUrl().isEmpty());
  QVERIFY(fallback->isVisible());
  QTest::qWait(30);
  // The root may send requests of its own, so only the media paths are checked and not the total.
  for (const StandinRequest &request : f.server.requests())
    QVERIFY(!request.path.startsWith(QStringLiteral("/api/media")));
}

void CachedProfilePictureTest::sameAddressDownloadsOnce() {
  Fixture f;
  // The delay keeps the first download open while the second avatar is built, so the second has to
  // join it and cannot find finished bytes.
  f.serve(QStringLiteral("/api/media/shared.png"), png(Qt::blue), 150);
  const QString url = f.server.origin() + QStringLiteral("/api/media/shared.png");
  // Avatars on the stack must be declared after the fixture. They are then destroyed before the
  // root, which is their parent and would otherwise delete them itself.
  CompanyAvatar first(company(QStringLiteral("Acme"), url), 20, f.root.get());
  CompanyAvatar second(company(QStringLiteral("Acme"), url), 20, f.root.get());
  QVERIFY(first.picture()->isLoading());
  QVERIFY(second.picture()->isLoading());
  QTRY_VERIFY(first.picture()->showsPicture() && second.picture()->showsPicture());
  QCOMPARE(f.downloads(QStringLiteral("/api/media/shared.png")), 1);

  // Bytes already in memory show in the first frame, without a load.
  CompanyAvatar third(company(QStringLiteral("Acme"), url), 20, f.root.get());
  QVERIFY(!third.picture()->isLoading());
  // No events are handled between building the avatar and this check, so the picture has to be in
  // place when the constructor returns.
  QVERIFY(third.picture()->showsPicture());
  // This avatar is never shown, so isVisible would be false in either case. isHidden tells whether
  // the box itself was hidden.
  QVERIFY(third.initialsBox()->isHidden());
  QCOMPARE(f.downloads(QStringLiteral("/api/media/shared.png")), 1);
}

void CachedProfilePictureTest::undecodableBytesShowFallback() {
  Fixture f;
  // The server answers 200, so the download succeeds and only the decoding fails. The view has to
  // end in the same state as after a 404.
  f.serve(QStringLiteral("/api/media/garbage.png"), QByteArray("not a picture"));
  auto *fallback = new QWidget;
  CachedProfilePicture *view = f.picture(QStringLiteral("/api/media/garbage.png"), fallback);
  QTRY_VERIFY(!view->isLoading());
  QVERIFY(!view->showsPicture());
  QVERIFY(fallback->isVisible());
}

void CachedProfilePictureTest::changedAddressLoadsAgain() {
  Fixture f;
  f.serve(QStringLiteral("/api/media/old.png"), png(Qt::red));
  // The new picture is slow on purpose, so that the moment between the two can be observed.
  f.serve(QStringLiteral("/api/media/new.png"), png(Qt::green), 300);
  CachedProfilePicture *view = f.picture(QStringLiteral("/api/media/old.png"));
  QTRY_VERIFY(view->showsPicture());
  view->setUrl(QStringLiteral("/api/media/new.png"));
  QVERIFY(view->isLoading());
  QVERIFY(!view->showsPicture());  // the old address's picture does not stand in for the new one
  QTRY_VERIFY(view->showsPicture());
  QCOMPARE(view->grab().toImage().pixelColor(20, 20), QColor(Qt::green));
  // A late answer for an address no longer shown changes nothing.
  f.serve(QStringLiteral("/api/media/late.png"), png(Qt::yellow), 200);
  view->setUrl(QStringLiteral("/api/media/late.png"));
  view->setUrl(std::nullopt);
  // Waits until the request has reached the server. Without this the test could pass because
  // nothing was ever asked for.
  QTRY_COMPARE(f.downloads(QStringLiteral("/api/media/late.png")), 1);
  // Longer than the 200 ms delay, so the late answer has come in before the view is checked.
  QTest::qWait(250);
  QVERIFY(!view->showsPicture());
  QVERIFY(view->fallback()->isVisible());
}

// No company and a company with an empty name are different cases, with the initials "V" and "VT"
// and different colours. Both colours are written out as numbers, while the last row takes its
// colour from seedColor and so checks only that the avatar uses that function.
void CachedProfilePictureTest::avatarOfCompany_data() {
  QTest::addColumn<bool>("hasCompany");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("initials");
  QTest::addColumn<uint>("seed");
  // "Vemtor" sums to 637, the third seed colour.
  QTest::newRow("no company") << false << QString() << QStringLiteral("V") << 0xFF8B6A23u;
  QTest::newRow("empty name") << true << QString() << QStringLiteral("VT") << 0xFF0F5F4Cu;
  QTest::newRow("two words") << true << QStringLiteral("balkan cargo") << QStringLiteral("BC")
                             << brand_detail::seedColor(QStringLiteral("balkan cargo")).rgba();
}

void CachedProfilePictureTest::avatarOfCompany() {
  QFETCH(bool, hasCompany);
  QFETCH(QString, name);
  QFETCH(QString, initials);
  QFETCH(uint, seed);
  Fixture f;
  // The company has no picture address, so no load may start and the initials are the final state.
  CompanyAvatar avatar(hasCompany ? std::optional<Company>(company(name, std::nullopt)) : std::nullopt, 22,
                       f.root.get());
  avatar.show();
  // The number given to the avatar is a radius: 22 makes a box of 44 by 44.
  QCOMPARE(avatar.size(), QSize(44, 44));
  QCOMPARE(avatar.initialsBox()->initials(), initials);
  QCOMPARE(avatar.initialsBox()->seedColor().rgba(), seed);
  QVERIFY(avatar.initialsBox()->isVisible());
  QVERIFY(!avatar.picture()->isLoading());
}

void CachedProfilePictureTest::avatarShowsRoundPicture() {
  Fixture f;
  f.serve(QStringLiteral("/api/media/round.png"), png(Qt::red, QSize(64, 64)));
  CompanyAvatar avatar(company(QStringLiteral("Acme"), QStringLiteral("/api/media/round.png")), 24, f.root.get());
  avatar.show();
  QTRY_VERIFY(avatar.picture()->showsPicture());
  const QImage shown = avatar.grab().toImage();
  // With a radius of 24 this is the middle of the 48 by 48 box. The corner pixel checked next lies
  // about 32 pixels away from it, well outside the circle.
  QCOMPARE(shown.pixelColor(24, 24), QColor(Qt::red));
  // Outside the inscribed circle the root's page shows through.
  QVERIFY(shown.pixelColor(1, 1) != QColor(Qt::red));
  // A failed picture for another company falls back to that company's initials.
  f.server.route("GET", QStringLiteral("/api/media/gone.png"), StandinResponse::raw(500, {}, "text/plain"));
  // The same avatar is given another company, so both the old round picture and the old initials
  // have to go.
  avatar.setCompany(company(QStringLiteral("Northern Lines"), QStringLiteral("/api/media/gone.png")));
  QTRY_VERIFY(!avatar.picture()->isLoading());
  QVERIFY(avatar.initialsBox()->isVisible());
  QCOMPARE(avatar.initialsBox()->initials(), QStringLiteral("NL"));
}

void CachedProfilePictureTest::coverResolvesThroughTheClient() {
  Fixture f;
  f.serve(QStringLiteral("/api/media/cover.png"), png(Qt::green, QSize(80, 40)));
  auto *cover = new GeneratedCover(QStringLiteral("Acme"), QStringLiteral("/api/media/cover.png"));
  // The cover is built without a parent and reaches the root's client only from here on. Changing
  // the parent also hides a widget, so show() has to come after it.
  cover->setParent(f.root.get());
  cover->resize(200, 100);
  cover->show();
  // The address already begins with "/api" and only gets the server's origin in front; the prefix
  // is not added twice.
  QCOMPARE(cover->pictureUrl(), QUrl(f.server.origin() + QStringLiteral("/api/media/cover.png")));
  QTRY_VERIFY(cover->showsPicture());
  // The picture and the cover are both twice as wide as high, so the centre is green however the
  // picture is fitted.
  QCOMPARE(cover->grab().toImage().pixelColor(100, 50), QColor(Qt::green));
  QCOMPARE(f.downloads(QStringLiteral("/api/media/cover.png")), 1);
}

QTEST_MAIN(CachedProfilePictureTest)
#include "cached_profile_picture_test.moc"
