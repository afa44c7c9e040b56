// test-label: viewer
// The file viewer: opening, paging, the kinds of files, the byte loads, Share and Download,
// the caller's actions, videos through the header relay, and the HEIC decoder.
#include "shared/app_file_viewer.h"
#include "backend/sample_attachments.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/platform/vemtor_share_service.h"
#include "features/chat/media/attachment_preview.h"
#include "platform/file_panels.h"
#include "platform/memory_secure_store.h"
#include "shared/escape_to_close.h"
#include "shared/file_viewer_parts.h"
#include "shared/file_viewer_video.h"
#include "shared/image_decoder.h"
#include "shared/page_stack.h"
#include "shared/swipe_page_view.h"
#include "support/test_support.h"

#include <libheif/heif.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using namespace file_viewer;

namespace {

// An item whose loads are counted; `fail` makes the first load fail.
AppFileViewerItem item(const QString &name, const QString &mime, QByteArray bytes, std::shared_ptr<int> loads = {},
                       bool failFirst = false) {
  AppFileViewerItem it;
  it.name = name;
  // An empty MIME string leaves mimeType unset, so the rows with "" cover an item whose type is
  // unknown and not one with an empty type.
  if (!mime.isEmpty()) it.mimeType = mime;
  it.size = bytes.size();
  it.shareText = QStringLiteral("Vemtor attachment from Elira Hoxha");
  // The loader below dereferences the counter without a check, so a caller that passes none still
  // gets one.
  if (!loads) loads = std::make_shared<int>(0);
  // The captures live in the closure and not in the coroutine frame. The body has no co_await and
  // QCoro tasks start at once, so it has read them before the call returns.
  it.loadBytes = [bytes, loads, failFirst]() -> QCoro::Task<QByteArray> {
    ++*loads;
    // The count goes up before the throw, so a failed load is counted too: the first call makes it
    // 1 and throws, the retry makes it 2 and returns the bytes.
    if (failFirst && *loads == 1) throw AppError(QStringLiteral("The file server did not answer."));
    co_return bytes;
  };
  return it;
}

// A share sheet that holds every share open until released.
class HeldShareSheet : public QObject, public ShareSheet {
  Q_OBJECT
 public:
  // Passes the timer on as the object's own signal, which is what share() waits for.
  HeldShareSheet() { connect(&release, &QTimer::timeout, this, &HeldShareSheet::released); }
  QCoro::Task<ShareResult> share(ShareRequest request) override {
    // Recorded before the wait, so a test can see that the sheet was reached while the share is
    // still pending.
    requests.append(request);
    // Awaited through a signal of our own: QCoro hands the tag of Qt's private signals (as
    // QTimer::timeout's) on as a null reference, which UndefinedBehaviorSanitizer stops.
    co_await qCoro(this, &HeldShareSheet::released);
    co_return ShareResult::Shared;
  }
  QList<ShareRequest> requests;
  // Nothing in this class starts the timer. A share stays pending until the test calls start(),
  // and it is only released if it is already waiting when the timer fires.
  QTimer release;

 signals:
  void released();
};

// The stand-in on a thread of its own: the video player opens its source on the UI thread and
// waits there for the first bytes, which a stand-in on that thread could never send.
struct ThreadedStandin {
  QThread thread;
  // Created without a parent, because moveToThread() refuses an object that has one.
  StandinServer *server = new StandinServer;
  QString apiBaseUrl;

  ThreadedStandin() {
    // Done before the move, while the server still belongs to the constructing thread.
    installSampleData(*server);
    server->moveToThread(&thread);
    // The server is deleted through its own thread as that thread ends, so the destructor below
    // has no delete of its own.
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();
    // start() runs on the server's thread, where its events are handled. The blocking call means
    // apiBaseUrl is set when the constructor returns; an empty address tells the test that the
    // server did not start. Made from the server's own thread, this call would deadlock.
    QMetaObject::invokeMethod(
        server, [this] { apiBaseUrl = server->start() ? server->apiBaseUrl() : QString(); },
        Qt::BlockingQueuedConnection);
  }
  ~ThreadedStandin() {
    thread.quit();
    // quit() only asks the event loop to end. Destroying a QThread that is still running aborts
    // the program, so the join has to come before the member is destroyed.
    thread.wait();
  }
  // Reads the request log on the server's thread, so it can't race with a request being recorded.
  // Capturing by reference is fine because the call blocks until `out` is filled.
  QList<StandinRequest> requestsTo(const QString &path) {
    QList<StandinRequest> out;
    QMetaObject::invokeMethod(
        server, [&] { out = server->requestsTo("GET", path); }, Qt::BlockingQueuedConnection);
    return out;
  }
};

// The sample clip as a video item that streams from the stand-in with `api`'s headers.
AppFileViewerItem streamedClip(const ApiClient &api) {
  const QUrl url = api.resolveUri(QStringLiteral("/api/chat-media/41/loading_clip.mp4"));
  // No bytes here: the picture can only come from the stream address set below.
  AppFileViewerItem clip = item("loading_clip.mp4", "video/mp4", {});
  clip.videoUrl = url.toString();
  clip.headers = api.mediaHeadersFor(url);
  return clip;
}

}  // namespace

// Each test gets a window of its own from init(), opens the viewer over it and reaches it again
// through the window's PageStack. A slot whose name ends in _data fills the rows for the test of
// the same name.
class AppFileViewerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> window_;

  // Returns null when the window has no stack, when the stack is empty, or when the top page is
  // something other than the viewer.
  AppFileViewer *viewer() const {
    PageStack *stack = PageStack::find(window_.get());
    if (!stack || !stack->top()) return nullptr;
    return qobject_cast<AppFileViewer *>(stack->top());
  }
  // The returned task is dropped on purpose of the helper's signature: a QCoro task starts at once
  // and goes on when its handle is destroyed, so the viewer is already on the stack when viewer()
  // looks for it. Tests that check the end of the wait call showAppFileViewer() themselves.
  AppFileViewer *open(QList<AppFileViewerItem> items, int index = 0, QList<AppFileViewerAction> actions = {}) {
    showAppFileViewer(window_.get(), std::move(items), QStringLiteral("Elira Hoxha"), std::move(actions), index);
    return viewer();
  }
  FilePage *page(AppFileViewer *v, int index) const { return qobject_cast<FilePage *>(v->pages()->page(index)); }

 private Q_SLOTS:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 700);
    window_->show();
    // Focus, mouse and grab checks need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // Runs after a failed test as well, so no page stack carries over into the next one.
  void cleanup() { window_.reset(); }

  void noItemsCompletesAtOnce() {
    QCoro::Task<> shown = showAppFileViewer(window_.get(), {}, QStringLiteral("Nothing"));
    // Checked without running the event loop: with no items the task must be finished on return,
    // and the check after it shows that not even a stack was made.
    QVERIFY(shown.isReady());
    QVERIFY(!PageStack::find(window_.get()));
  }

  void clampsTheStartAndNumbersThePages_data() {
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("expected");
    // Three items are opened, so the valid range is 0 to 2: -3 is raised to 0 and 3 is lowered to
    // 2.
    QTest::newRow("below the first") << -3 << 0;
    QTest::newRow("one past the end") << 3 << 2;
    QTest::newRow("inside") << 1 << 1;
  }
  void clampsTheStartAndNumbersThePages() {
    QFETCH(int, initial);
    QFETCH(int, expected);
    const QByteArray png = sample::mediaFile(QStringLiteral("route_map.png"));
    QList<AppFileViewerItem> items{item("a.png", "image/png", png), item("b.png", "image/png", png),
                                   item("c.png", "image/png", png)};
    // Only the expected item has a subtitle, so the header matches only if the right page was
    // chosen. The spaces around it must be trimmed.
    items[expected].subtitle = QStringLiteral(" 09:05 ");
    AppFileViewer *v = open(items, initial);
    QVERIFY(v);
    QCOMPARE(v->currentIndex(), expected);
    QVERIFY(v->hasThumbnailStrip());
    // The position counts from one: for expected = 2 the header reads "09:05  •  3 / 3".
    QCOMPARE(v->headerSubtitle(), QStringLiteral("09:05  •  %1 / 3").arg(expected + 1));
  }

  void oneItemHasNoStripAndNoPosition() {
    AppFileViewerItem only =
        item("scan.pdf", "application/pdf", sample::mediaFile(QStringLiteral("rate_confirmation.pdf")));
    // A subtitle of spaces counts as none. With a single item there is no position either, so the
    // whole header line is empty.
    only.subtitle = QStringLiteral("   ");
    AppFileViewer *v = open({only});
    QVERIFY(!v->hasThumbnailStrip());
    QCOMPARE(v->headerSubtitle(), QString());
  }

  void recognisesKinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("image");
    QTest::newRow("type in capitals") << "photo"
                                      << "IMAGE/PNG" << false << false << true;
    QTest::newRow("extension in capitals") << "SCAN.PDF"
                                           << "" << false << true << false;
    QTest::newRow("PDF type") << "contract"
                              << "Application/PDF" << false << true << false;
    QTest::newRow("image by name without a type") << "photo.png"
                                                  << "" << false << false << true;
    // The generic type says nothing about the content, so the extension decides, whatever its
    // case.
    QTest::newRow("image by name with the generic type") << "photo.JPG"
                                                         << "application/octet-stream" << false << false << true;
    // A specific type wins over the extension: this .png is not an image because it is typed as a
    // zip.
    QTest::newRow("a named type before the name") << "photo.png"
                                                  << "application/zip" << false << false << false;
    QTest::newRow("video by name") << "clip.MOV"
                                   << "" << true << false << false;
    QTest::newRow("video by type") << "clip"
                                   << "video/webm" << true << false << false;
    // The kinds are not exclusive: the name makes it a PDF and the type makes it an image.
    // showsEachKindOfPage checks that the PDF page is the one shown.
    QTest::newRow("pdf named, image typed") << "scan.pdf"
                                            << "image/png" << false << true << true;
  }
  void recognisesKinds() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    AppFileViewerItem it = item(name, mime, {});
    QTEST(it.isVideo(), "video");
    QTEST(it.isPdf(), "pdf");
    QTEST(it.isImage(), "image");
  }

  void formatsFileSizes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB";
    QTest::newRow("17928") << qint64(17928) << "17.5 KB";
    // The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999, which
    // rounds to 1024.0 but stays in KB. One byte more moves on to MB.
    QTest::newRow("1 MiB - 1") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("1 GiB - 1") << qint64(1073741823) << "1024.0 MB";
    QTest::newRow("1 GiB") << qint64(1073741824) << "1.0 GB";
  }
  void formatsFileSizes() {
    QFETCH(qint64, bytes);
    QTEST(formatFileSize(bytes), "text");
  }

  void showsEachKindOfPage() {
    const QByteArray clip = sample::mediaFile(QStringLiteral("loading_clip.mp4"));
    AppFileViewerItem noStream = item("loading_clip.mp4", "video/mp4", clip);
    AppFileViewerItem other = item("rates.xlsx", "", QByteArray(3000, 'x'));
    // An image by type whose bytes don't decode. The load itself succeeds, so the page ends on the
    // unsupported panel and not on the error panel with its retry button.
    AppFileViewerItem broken = item("broken.png", "image/png", QByteArray("not a picture"));
    AppFileViewerItem pdfAndImage =
        item("scan.pdf", "image/png", sample::mediaFile(QStringLiteral("rate_confirmation.pdf")));
    AppFileViewer *v = open({noStream, other, broken, pdfAndImage});
    // A video without a stream address is loaded as bytes and named on the unsupported panel.
    QTRY_COMPARE(page(v, 0)->shows(), FilePage::Shows::Unsupported);
    auto *panel = qobject_cast<UnsupportedFilePanel *>(page(v, 0)->content());
    QCOMPARE(panel->title(), QStringLiteral("loading_clip.mp4"));
    QCOMPARE(panel->subtitle(), QStringLiteral("video/mp4\n17.5 KB\nPreview is not available for this file type."));
    QTRY_COMPARE(page(v, 1)->shows(), FilePage::Shows::Unsupported);
    // 3000 / 1024 is 2.93, shown as 2.9 KB. The item has no MIME type, so the line for it is left
    // out instead of staying blank.
    QCOMPARE(qobject_cast<UnsupportedFilePanel *>(page(v, 1)->content())->subtitle(),
             QStringLiteral("2.9 KB\nPreview is not available for this file type."));
    v->pages()->setPosition(2);
    QTRY_COMPARE(page(v, 2)->shows(), FilePage::Shows::Unsupported);
    v->pages()->setPosition(3);
    // Both isPdf() and isImage() hold for this item, and the PDF page takes precedence.
    QTRY_COMPARE(page(v, 3)->shows(), FilePage::Shows::Pdf);
    QCOMPARE(v->currentIndex(), 3);
    QCOMPARE(v->headerSubtitle(), QStringLiteral("4 / 4"));
  }

  void loadsEachItemOnceAndRetriesAFailure() {
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    const QByteArray png = sample::mediaFile(QStringLiteral("route_map.png"));
    AppFileViewer *v =
        open({item("route.png", "image/png", png, first, true), item("b.png", "image/png", png, second)});
    QTRY_COMPARE(page(v, 0)->shows(), FilePage::Shows::Error);
    auto *error = qobject_cast<LoadErrorPanel *>(page(v, 0)->content());
    // The text of the AppError thrown by the loader reaches the panel unchanged.
    QCOMPARE(error->text(), QStringLiteral("The file server did not answer."));
    // The strip asked for the second picture at once; paging there and back loads nothing more.
    QTRY_COMPARE(*second, 1);
    v->pages()->setPosition(1);
    QTRY_COMPARE(page(v, 1)->shows(), FilePage::Shows::Image);
    v->pages()->setPosition(0);
    // Still 1 after paging back: a failed load is kept as a failure and is repeated only through
    // the retry button.
    QCOMPARE(*first, 1);
    QCOMPARE(*second, 1);
    QTest::mouseClick(qobject_cast<LoadErrorPanel *>(page(v, 0)->content())->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(page(v, 0)->shows(), FilePage::Shows::Image);
    // One failed load and one retry.
    QCOMPARE(*first, 2);
  }

  void downloadWhileSharingDoesNothing() {
    HeldShareSheet sheet;
    // One start() gives one release, so a later share is held again until the test starts the
    // timer once more.
    sheet.release.setSingleShot(true);
    VemtorShareService::setSheet(&sheet);
    FakeFilePanels panels;
    panels.savePath = QDir::temp().filePath(QStringLiteral("vemtor-viewer-download.png"));
    FilePanels::setInstance(&panels);
    // Declared after the sheet and the panels, so it runs before they are destroyed and the global
    // pointers don't outlive them. It also runs when a failed check returns early.
    const auto restore = qScopeGuard([] {
      FilePanels::setInstance(nullptr);
      VemtorShareService::setSheet(nullptr);
    });
    auto loads = std::make_shared<int>(0);
    const QByteArray png = sample::mediaFile(QStringLiteral("route_map.png"));
    AppFileViewer *v = open({item("route.png", "image/png", png, loads)});
    QTest::mouseClick(v->shareButton(), Qt::LeftButton);
    // The bytes are loaded before the sheet is asked, so the request has to be waited for.
    QTRY_COMPARE(sheet.requests.size(), 1);
    QVERIFY(v->busy());
    QVERIFY(!v->shareButton()->isEnabled());
    QVERIFY(!v->downloadButton()->isEnabled());
    // Called directly because the disabled button would swallow a click. The task must finish
    // while the share is still held, without asking for a place to save.
    awaitTask(v->downloadCurrent());
    QVERIFY(panels.asked.isEmpty());
    sheet.release.start(0);
    QTRY_VERIFY(!v->busy());
    QVERIFY(v->downloadButton()->isEnabled());
    QCOMPARE(sheet.requests.first().file->bytes, png);
    QCOMPARE(sheet.requests.first().file->name, QStringLiteral("route.png"));
    // Now Download runs, with the bytes already loaded.
    awaitTask(v->downloadCurrent());
    QCOMPARE(panels.asked.size(), 1);
    QCOMPARE(*loads, 1);
    QFile saved(*panels.savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), png);
    // Removed so that a later run can't pass on a file left by this one.
    saved.remove();
    // Share and Download again each use the one load.
    sheet.release.start(0);
    // The timer is started first because awaitTask() returns only when the share has ended, which
    // leaves no later point to release it.
    awaitTask(v->shareCurrent());
    QCOMPARE(sheet.requests.last().file->bytes, png);
    QCOMPARE(*loads, 1);
  }

  void callerActionClosesThePageFirst() {
    // -1 means that the callback did not run, 0 that it ran with no page open.
    int depthSeen = -1;
    AppFileViewerAction approve{QStringLiteral("check_circle"), QStringLiteral("Approve"), [&] {
                                  PageStack *stack = PageStack::find(window_.get());
                                  depthSeen = stack ? stack->depth() : 0;
                                }};
    AppFileViewer *v = open(
        {item("a.pdf", "application/pdf", sample::mediaFile(QStringLiteral("rate_confirmation.pdf")))}, 0, {approve});
    QCOMPARE(v->actionButtons().size(), 1);
    QCOMPARE(v->actionButtons().first()->toolTip(), QStringLiteral("Approve"));
    QTest::mouseClick(v->actionButtons().first(), Qt::LeftButton);
    // Compared right after the click without waiting, so closing the page and calling the action
    // both have to happen within the click.
    QCOMPARE(depthSeen, 0);
  }

  void escapeCloses() {
    QCoro::Task<> shown = showAppFileViewer(
        window_.get(), {item("a.png", "image/png", sample::mediaFile(QStringLiteral("route_map.png")))},
        QStringLiteral("A"));
    AppFileViewer *v = viewer();
    // Becomes null when the viewer is deleted, which makes the closing visible without touching a
    // dead pointer.
    QPointer<AppFileViewer> alive(v);
    auto *wrapper = v->findChild<EscapeToClose *>();
    QVERIFY(wrapper);
    // Closing by key depends on this widget having the focus, which may arrive only after some
    // events.
    QTRY_VERIFY(wrapper->hasFocus());
    // Escape with a modifier must not close the viewer; only the plain key below does.
    QTest::keyClick(wrapper, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(alive);
    QTest::keyClick(wrapper, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    // The caller's wait ends with the viewer.
    QTRY_VERIFY(shown.isReady());
  }

  void dragsAndThumbnailsChangePages() {
    const QByteArray png = sample::mediaFile(QStringLiteral("route_map.png"));
    AppFileViewer *v =
        open({item("a.png", "image/png", png), item("b.png", "image/png", png), item("c.png", "image/png", png)});
    QTRY_VERIFY(v->pages()->page(0));
    SwipePageView *surface = v->pages();
    // Starting at three quarters leaves room to drag left by half the width: on a surface 1000
    // wide the pointer goes from 750 to 250.
    const QPoint from(surface->width() * 3 / 4, surface->height() / 2);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    for (int dx = 20; dx <= surface->width() / 2; dx += 40) {
      // Built by hand to look like a drag: no button changes with a move, but the left one is
      // reported as held.
      QMouseEvent move(QEvent::MouseMove, from - QPoint(dx, 0), surface->mapToGlobal(from - QPoint(dx, 0)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(surface, &move);
      // Holds from the first move of 20 pixels on, so the pages must follow the pointer at once
      // and not jump when it is released.
      QVERIFY(surface->position() > 0 && surface->position() < 1);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from - QPoint(surface->width() / 2, 0));
    QTRY_COMPARE(v->currentIndex(), 1);
    // The position glides to a whole page after the release, so it is waited for separately from
    // the index.
    QTRY_COMPARE(surface->position(), 1.0);
    QTest::mouseClick(v->thumbnail(2), Qt::LeftButton);
    QTRY_COMPARE(v->currentIndex(), 2);
    QTRY_COMPARE(v->pages()->position(), 2.0);
  }

  void screenshotOfAPdfWithThumbnails() {
    QList<AppFileViewerItem> items{
        item("rate_confirmation.pdf", "application/pdf", sample::mediaFile(QStringLiteral("rate_confirmation.pdf"))),
        item("loading_dock.png", "image/png", sample::mediaFile(QStringLiteral("loading_dock.png"))),
        item("trailer.webp", "image/webp", sample::mediaFile(QStringLiteral("trailer.webp"))),
        item("sunset_truck.heic", "image/heic", sample::mediaFile(QStringLiteral("sunset_truck.heic"))),
        item("loading_clip.mp4", "video/mp4", sample::mediaFile(QStringLiteral("loading_clip.mp4"))),
        item("rates.xlsx", "", QByteArray(3000, 'x'))};
    items[0].subtitle = QStringLiteral("Rate confirmation · 14 Dec");
    AppFileViewer *v = open(items);
    QTRY_COMPARE(page(v, 0)->shows(), FilePage::Shows::Pdf);
    QCOMPARE(page(v, 0)->content()->property("pageCount").toInt(), 3);
    // A fixed pause so that the page and the thumbnails can finish drawing; no state is polled for
    // that here. Only the saving of the picture is checked, not what it looks like.
    QTest::qWait(400);
    const QString path = QDir::temp().filePath(QStringLiteral("vemtor-viewer-pdf.png"));
    QVERIFY(window_->grab().save(path));
    qInfo().noquote() << "Screenshot:" << path;
  }

  void decodesHeicWithLibheif() {
    // A 64 x 48 picture in one colour, encoded here as HEIC.
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    // Needs a libheif with an HEVC encoder; without one the test fails here.
    QCOMPARE(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image *image = nullptr;
    heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 64, 48, 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        // Rows may be padded, so a row starts at y * stride and not at y * 192. Within a row each
        // pixel takes three bytes: pixel (32, 24) starts at 24 * stride + 96.
        plane[y * stride + x * 3] = 200;
        plane[y * stride + x * 3 + 1] = 40;
        plane[y * stride + x * 3 + 2] = 60;
      }
    QCOMPARE(heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code, heif_error_Ok);
    QByteArray bytes;
    // The 1 is the version of the writer struct. The lambda captures nothing, so it converts to
    // the C callback libheif expects, and the byte array reaches it as the user pointer given to
    // heif_context_write().
    heif_writer writer{1, [](heif_context *, const void *data, size_t size, void *target) {
                         static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
                         return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(ctx, &writer, &bytes);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(ctx);

    QVERIFY(image_decoder::isHeif(bytes));
    const QPixmap decoded = awaitTask(image_decoder::load(bytes));
    QCOMPARE(decoded.size(), QSize(64, 48));
    const QColor centre = decoded.toImage().pixelColor(32, 24);
    // The encoding is lossy, so each channel may be off by up to 11: red passes from 189 to 211.
    QVERIFY2(qAbs(centre.red() - 200) < 12 && qAbs(centre.green() - 40) < 12 && qAbs(centre.blue() - 60) < 12,
             qPrintable(centre.name()));
    // The decoded picture is kept for exactly these bytes.
    QVERIFY(image_decoder::cached(bytes).has_value());
    QVERIFY(!image_decoder::isHeif(sample::mediaFile(QStringLiteral("pallets.jpg"))));
  }

  void decodesWebp() {
    const QPixmap decoded = awaitTask(image_decoder::load(sample::mediaFile(QStringLiteral("trailer.webp"))));
    QCOMPARE(decoded.size(), QSize(640, 360));
  }

  void videoStreamsThroughTheRelayWithTheHeaders() {
    ThreadedStandin server;
    QVERIFY(!server.apiBaseUrl.isEmpty());
    MemorySecureStore store;
    // The order matters: the token has to be in the store before loadToken() reads it, and loaded
    // before mediaHeadersFor() builds the headers from it.
    store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    ApiClient api(QUrl(server.apiBaseUrl), &store);
    awaitTask(api.loadToken());
    const QString path = QStringLiteral("/api/chat-media/41/loading_clip.mp4");
    const QUrl url = api.resolveUri(path);
    AppFileViewerItem clip = item("loading_clip.mp4", "video/mp4", {});
    clip.videoUrl = url.toString();
    clip.headers = api.mediaHeadersFor(url);
    AppFileViewer *v = open({clip});
    auto *video = page(v, 0)->findChild<VideoPage *>();
    QVERIFY(video);
    QTRY_COMPARE_WITH_TIMEOUT(video->state(), VideoPage::State::Ready, 10000);
    // Ready means loaded, not started: the video waits with its play badge fully visible until it
    // is clicked.
    QVERIFY(!video->playback()->isPlaying());
    QCOMPARE(video->playback()->badgeOpacity(), 1.0);
    // A click on the picture plays; the first frame arrives through the relay.
    QTest::mouseClick(video->surface(), Qt::LeftButton, {}, video->surface()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(video->playback()->hasFrame(), 10000);
    QTRY_COMPARE(video->playback()->badgeOpacity(), 0.0);
    const QList<StandinRequest> streamed = server.requestsTo(path);
    QVERIFY(!streamed.isEmpty());
    // The player may fetch the clip in several requests, and the token has to be on every one of
    // them, not just on the first.
    for (const StandinRequest &r : streamed)
      QCOMPARE(r.header("authorization"), QByteArray("Bearer ") + sample::kToken);
    // The relay's own count equals what the server saw, so no request went around it.
    QCOMPARE(video->playback()->relayedRequests(), streamed.size());

    // The relay answers only its own unguessable path.
    QNetworkAccessManager network;
    // Same host and port as the relay, but with the path replaced by the plain file name.
    QUrl guessed = video->playback()->localUrl();
    guessed.setPath(QStringLiteral("/loading_clip.mp4"));
    QNetworkReply *reply = network.get(QNetworkRequest(guessed));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    reply->deleteLater();
  }

  void aChatVideoWithoutAVideoTypeOpensTheVideoPage() {
    // Sent as application/octet-stream without an extension: the message type makes it a video,
    // for the bubble and the viewer alike.
    MemorySecureStore store;
    // The test needs no server behind this address: it looks only at which page is built, not at
    // whether the clip plays.
    ApiClient api(QUrl(QStringLiteral("http://127.0.0.1:9/api")), &store);
    ChatMessage message;
    message.id = 9201;
    message.messageType = QStringLiteral("video");
    message.attachmentName = QStringLiteral("clip");
    message.attachmentMime = QStringLiteral("application/octet-stream");
    message.attachmentUrl = QStringLiteral("/api/chat-uploads/9201");
    AttachmentPreview preview(&api, message);
    QVERIFY(attachment_preview::isVideo(message));
    const AppFileViewerItem clip = preview.viewerItem();
    QVERIFY(clip.isVideo());
    AppFileViewer *v = open({clip});
    QVERIFY(page(v, 0)->findChild<VideoPage *>());
    QCOMPARE(page(v, 0)->shows(), FilePage::Shows::Video);
  }

  void aVideoPagedAwayStopsPlaying() {
    ThreadedStandin server;
    QVERIFY(!server.apiBaseUrl.isEmpty());
    MemorySecureStore store;
    store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    ApiClient api(QUrl(server.apiBaseUrl), &store);
    awaitTask(api.loadToken());
    // The second item gives the viewer a page to move to; without it the video could not be left.
    AppFileViewer *v = open({streamedClip(api), item("rates.xlsx", "", QByteArray(3000, 'x'))});
    auto *video = page(v, 0)->findChild<VideoPage *>();
    QVERIFY(video);
    QTRY_COMPARE_WITH_TIMEOUT(video->state(), VideoPage::State::Ready, 10000);
    video->playback()->play();
    QTRY_VERIFY(video->playback()->isPlaying());
    v->pages()->setPosition(1);
    QTRY_VERIFY(!video->playback()->isPlaying());
  }

  void aVideoThatCannotPlayOffersTryAgain() {
    ThreadedStandin server;
    AppFileViewerItem clip = item("damaged.mp4", "video/mp4", {});
    // No token: the stand-in refuses the stream.
    clip.videoUrl = server.apiBaseUrl + QStringLiteral("/chat-media/41/loading_clip.mp4");
    AppFileViewer *v = open({clip});
    auto *video = page(v, 0)->findChild<VideoPage *>();
    QTRY_COMPARE_WITH_TIMEOUT(video->state(), VideoPage::State::Failed, 10000);
    auto *error = video->findChild<LoadErrorPanel *>();
    QVERIFY(error);
    // Only the first line is fixed. What follows the line break is left open, as it depends on the
    // failure.
    QVERIFY(error->text().startsWith(QStringLiteral("This video could not be played.\n")));
    const QString path = QStringLiteral("/api/chat-media/41/loading_clip.mp4");
    // Taken before the retry and compared with "greater than", because one attempt may send more
    // than one request.
    const qsizetype before = server.requestsTo(path).size();
    QVERIFY(before > 0);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(server.requestsTo(path).size() > before, 10000);
  }
};

// Creates the QApplication and runs the private slots as tests. The .moc file has to be included
// after it because the classes with Q_OBJECT are defined in this .cpp and not in a header.
QTEST_MAIN(AppFileViewerTest)
#include "app_file_viewer_test.moc"
