// test-label: viewer
// The media modules: a start that shows the sign-in screen and the signed-in board maps no
// codec, audio or PDF library; each module is loaded the first time its media is shown.
#include "shared/media_modules.h"
#include "backend/sample_attachments.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "platform/memory_secure_store.h"
#include "shared/image_decoder.h"
#include "shared/pdf_first_page.h"
#include "support/test_support.h"
#include "vemtor_app.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The libraries that only media screens need.
const QRegularExpression kMediaLibrary(
    QStringLiteral("/lib(heif|de265|x265|dav1d|aom|pulse|sndfile|FLAC|vorbis|opus|mp3lame|av(codec|format)|"
                   "Qt6Multimedia|Qt6Pdf|vemtor_heif|vemtor_pdf|vemtor_video)[^/]*\\.so"));

QStringList mappedMediaLibraries() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  maps.open(QIODevice::ReadOnly);
  QStringList found;
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const QRegularExpressionMatch match = kMediaLibrary.match(QString::fromLocal8Bit(line));
    if (match.hasMatch() && !found.contains(match.captured(0))) found.append(match.captured(0));
  }
  return found;
}

bool mapped(const char *library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  maps.open(QIODevice::ReadOnly);
  return maps.readAll().contains(library);
}

// The program's own root view against the stand-in's sample data.
struct Start {
  StandinServer server;
  QTemporaryDir dir;
  QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
  MemorySecureStore store;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<RealtimeService> realtime;
  std::unique_ptr<VemtorApp> root;

  explicit Start(bool signedIn) {
    installSampleData(server);
    server.start();
    if (signedIn) store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    AppConfig config = AppConfig::fromEnvironment();
    config.apiBaseUrl = QUrl(server.apiBaseUrl());
    api = std::make_unique<ApiClient>(config.apiBaseUrl, &store);
    realtime = std::make_unique<RealtimeService>(api.get(), config);
    VemtorApp::Options options;
    options.settings = &settings;
    root = std::make_unique<VemtorApp>(api.get(), realtime.get(), options);
    root->resize(1200, 800);
    root->show();
  }
};

}  // namespace

class MediaModulesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs first: nothing before it has shown any media.
  void aStartWithoutMediaMapsNoMediaLibrary() {
    {
      Start start(false);
      QTRY_VERIFY(start.root->firstScreen() == FirstScreen::signIn);
      start.root->grab();
    }
    {
      Start start(true);
      QTRY_VERIFY(start.root->firstScreen() == FirstScreen::shell);
      // The board with its rows, and a while for anything started after the first frame.
      QTest::qWait(1500);
      start.root->grab();
    }
    QCOMPARE(mappedMediaLibraries(), QStringList());
  }

  void eachModuleLoadsWhenItsMediaIsFirstShown() {
    QVERIFY(!mapped("libvemtor_heif.so"));
    QVERIFY(!image_decoder::isHeif(sample::mediaFile(QStringLiteral("loading_clip.mp4"))));
    QVERIFY(!image_decoder::isHeif(sample::mediaFile(QStringLiteral("pallets.jpg"))));
    QVERIFY(!mapped("libvemtor_heif.so"));  // no HEIF brand: no module
    const QPixmap heic = awaitTask(image_decoder::load(sample::mediaFile(QStringLiteral("sunset_truck.heic"))));
    QVERIFY(!heic.isNull());
    QVERIFY(mapped("libvemtor_heif.so") && mapped("libheif"));

    QVERIFY(!mapped("libvemtor_pdf.so"));
    const QImage page =
        awaitTask(pdf_first_page::render(sample::mediaFile(QStringLiteral("rate_confirmation.pdf")), {200, 280}));
    QVERIFY(!page.isNull());
    QVERIFY(mapped("libvemtor_pdf.so") && mapped("libQt6Pdf"));

    QVERIFY(!mapped("libvemtor_video.so"));
    QVERIFY(media_modules::video());
    QVERIFY(mapped("libvemtor_video.so") && mapped("libQt6Multimedia"));
  }
};

QTEST_MAIN(MediaModulesTest)
#include "media_modules_test.moc"
