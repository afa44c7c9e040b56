// test-label: viewer
// A media module that cannot be loaded: the viewer shows its own failure for the file, the chat
// preview has no picture, one line is logged for each module and nothing crashes.
#include "backend/sample_attachments.h"
#include "shared/app_file_viewer.h"
#include "shared/file_viewer_parts.h"
#include "shared/file_viewer_video.h"
#include "shared/image_decoder.h"
#include "shared/media_modules.h"
#include "shared/page_stack.h"
#include "shared/pdf_first_page.h"
#include "shared/swipe_page_view.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace file_viewer;

namespace {

// The lines collect over the whole run rather than per test, so the last test can count what the
// earlier ones caused.
QStringList &logged() {
  static QStringList lines;
  return lines;
}

// Holds what qInstallMessageHandler returned. keepModuleLines passes each message on to it, and
// cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;

// Only texts with this prefix are kept for counting, but every message is forwarded, so the normal
// test output loses nothing.
void keepModuleLines(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (text.startsWith(QLatin1String("Unable to load the "))) logged().append(text);
  previousHandler(type, context, text);
}

}  // namespace

// Qt Test runs the slots in the order they are declared. The first three provoke the load failures
// and the last counts their log lines, so a new test that touches a module belongs before the last
// one.
class MissingMediaModulesTest : public QObject {
  Q_OBJECT

  QTemporaryDir emptyFolder_;
  std::unique_ptr<QWidget> window_;

  // Shows a viewer with a single item over the test's window and returns its only page, or null
  // when the page on top of the stack is not a file viewer. The bytes are captured by value
  // because the viewer may ask for them after this call has returned.
  FilePage *openOne(const QString &name, const QString &mime, const QByteArray &bytes, bool video = false) {
    AppFileViewerItem it;
    it.name = name;
    it.mimeType = mime;
    it.size = bytes.size();
    if (video) it.videoUrl = QStringLiteral("http://127.0.0.1:9/api/chat-media/41/") + name;
    it.loadBytes = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
    showAppFileViewer(window_.get(), {it}, QStringLiteral("Elira Hoxha"), {}, 0);
    auto *viewer = qobject_cast<AppFileViewer *>(PageStack::find(window_.get())->top());
    return viewer ? qobject_cast<FilePage *>(viewer->pages()->page(0)) : nullptr;
  }

 private Q_SLOTS:
  void initTestCase() {
    // The modules are looked for in an empty folder.
    media_modules::setFolder(emptyFolder_.path());
    // Installed before the first test function, so the first failure of each module is already
    // recorded.
    previousHandler = qInstallMessageHandler(keepModuleLines);
  }
  void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 700);
    window_->show();
  }
  void cleanup() { window_.reset(); }

  // The name serves twice: as the item's name and as the sample file whose real bytes are opened.
  // The file itself is sound, so the failure comes from the module.
  void theViewerShowsItsOwnFailure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::newRow("PDF: the unsupported page") << "rate_confirmation.pdf"
                                               << "application/pdf";
    QTest::newRow("HEIC photo: the unsupported page") << "sunset_truck.heic"
                                                      << "image/heic";
  }
  void theViewerShowsItsOwnFailure() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    // Asked twice: the module is tried once.
    for (int i = 0; i < 2; ++i) {
      // The second round puts another viewer on the same window and needs the same module again. A
      // repeated attempt would show up as a second line in eachMissingModuleIsLoggedOnce.
      FilePage *page = openOne(name, mime, sample::mediaFile(name));
      QVERIFY(page);
      QTRY_COMPARE(page->shows(), FilePage::Shows::Unsupported);
      QVERIFY(page->findChild<UnsupportedFilePanel *>());
    }
  }

  void aVideoCannotBePlayed() {
    FilePage *page = openOne(QStringLiteral("loading_clip.mp4"), QStringLiteral("video/mp4"), {}, true);
    QVERIFY(page);
    QCOMPARE(page->shows(), FilePage::Shows::Video);
    auto *video = page->findChild<VideoPage *>();
    QVERIFY(video);
    // Compared without waiting: the state has to be Failed by the time the page has been built.
    QCOMPARE(video->state(), VideoPage::State::Failed);
    QVERIFY(!video->playback());
    auto *error = video->findChild<LoadErrorPanel *>();
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("This video could not be played."));
    // Try again fails the same way.
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QCOMPARE(video->state(), VideoPage::State::Failed);
  }

  void aPdfPreviewHasNoPicture() {
    QVERIFY(awaitTask(pdf_first_page::render(sample::mediaFile(QStringLiteral("rate_confirmation.pdf")), {200, 280}))
                .isNull());
    // Without its module isHeif answers false even for a real HEIC file, so false does not prove
    // that the bytes are something else.
    QVERIFY(!image_decoder::isHeif(sample::mediaFile(QStringLiteral("sunset_truck.heic"))));
    // Pictures that Qt reads need no module.
    QVERIFY(!awaitTask(image_decoder::load(sample::mediaFile(QStringLiteral("pallets.jpg")))).isNull());
  }

  // Depends on the tests above and finds no lines when run alone. The total of 3 rules out further
  // lines, and the filter rules out two lines for one module with none for another.
  void eachMissingModuleIsLoggedOnce() {
    QCOMPARE(logged().size(), 3);
    for (const char *what : {"HEIF decoder", "PDF renderer", "video player"})
      QCOMPARE(logged().filter(QLatin1String(what)).size(), 1);
  }
};

QTEST_MAIN(MissingMediaModulesTest)
#include "missing_media_modules_test.moc"
