// test-label: viewer
// The album in the thread (grid, "+N", selection marks, the three-state checkbox, taps and long
// presses) and the album gallery (scroll to the opened photo, header, select all / clear, the
// viewer over all photos), with photos from the stand-in.
#include "features/chat/photo_album.h"
#include "backend/sample_attachments.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/net/api_client.h"
#include "features/chat/chat_message_image.h"
#include "features/chat/photo_album_gallery.h"
#include "platform/memory_secure_store.h"
#include "shared/app_file_viewer.h"
#include "shared/page_stack.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Nine entries, matching the modulo in album(), but only six different files. Pallets, trailer and
// loading dock come twice, so messages with different ids can share one attachment address.
const char *kPhotos[] = {"loading_dock.png", "pallets.jpg", "trailer.webp", "sunset_truck.heic", "curtainsider.jpg",
                         "route_map.png",    "pallets.jpg", "trailer.webp", "loading_dock.png"};

// Builds n photo messages from one sender in one room, with ids counting up from 500 and times 30
// seconds apart. album(5) therefore has the ids 500 to 504, which the tests below rely on. Without
// names only attachmentName stays unset; the address still leads to the file.
QList<ChatMessage> album(int n, bool withNames = true) {
  QList<ChatMessage> messages;
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
  for (int i = 0; i < n; ++i) {
    ChatMessage m;
    m.id = 500 + i;
    m.chatRoomId = 41;
    m.sender.id = 21;
    m.sender.name = QStringLiteral("Elira Hoxha");
    m.messageType = QStringLiteral("image");
    const QString name = QString::fromLatin1(kPhotos[i % 9]);
    if (withNames) m.attachmentName = name;
    m.attachmentUrl = sample::attachmentPath(41, name);
    m.createdAt = start.addSecs(30 * i).toString(Qt::ISODate);
    messages << m;
  }
  return messages;
}

}  // namespace

// The test object plays the part of the chat: it owns the selection, and the widgets report
// toggles through onSelect. A bubble learns of the result only when the test hands it back with
// setSelection.
class PhotoAlbumTest : public QObject {
  Q_OBJECT

  StandinServer server_;
  MemorySecureStore store_;
  std::unique_ptr<ApiClient> api_;
  std::unique_ptr<QWidget> window_;
  QSet<qint64> selection_;
  // The ids in the order they were reported, so a test can check both which photos were toggled
  // and in what sequence.
  QList<qint64> toggled_;

  // The callback flips one id in selection_ and records it. It captures this test object and
  // copies nothing, so later changes to selection_ are seen by the next call.
  std::function<void(const ChatMessage &)> toggler() {
    return [this](const ChatMessage &m) {
      toggled_ << m.id;
      if (selection_.contains(m.id))
        selection_.remove(m.id);
      else
        selection_.insert(m.id);
    };
  }

  // Builds a bubble from the current selection_, so a test must fill that set first. The window is
  // its parent and deletes it in cleanup. The height is asked for the same width of 420 that the
  // bubble is given.
  PhotoAlbumBubble *bubble(int n, bool selectionMode = false) {
    PhotoAlbumBubble::Options options;
    options.api = api_.get();
    options.messages = album(n);
    options.selectedMessageIds = selection_;
    options.selectionMode = selectionMode;
    options.onSelect = toggler();
    auto *b = new PhotoAlbumBubble(options, window_.get());
    b->setGeometry(20, 20, 420, b->heightForWidth(420));
    b->show();
    return b;
  }

  // Gives null when the window has no page stack, when the stack is empty, or when its top page
  // holds no gallery.
  PhotoAlbumGallery *gallery() const {
    PageStack *stack = PageStack::find(window_.get());
    return stack && stack->top() ? stack->top()->findChild<PhotoAlbumGallery *>() : nullptr;
  }

 private Q_SLOTS:
  void initTestCase() {
    installSampleData(server_);
    // The server has to run before its address is handed to the client below.
    QVERIFY(server_.start());
    store_.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    api_ = std::make_unique<ApiClient>(QUrl(server_.apiBaseUrl()), &store_);
    // The token is put in the store first, and this call has finished before any test asks for a
    // photo.
    awaitTask(api_->loadToken());
  }

  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    window_->show();
    // The tests send mouse events and grab the window, so it has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    selection_.clear();
    toggled_.clear();
  }
  void cleanup() { window_.reset(); }

  // The fourth tile's own photo counts as hidden once there are more than four: 5 - 3 gives +2 and
  // 9 - 3 gives +6. Exactly four photos need no mark. Three and four photos have the same height,
  // as both take two rows.
  void lays_out_the_grid_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("halfRow");
    QTest::addColumn<int>("plus");
    QTest::newRow("2: one row") << 2 << 2 << 174 << false << 0;
    QTest::newRow("3: a full and a half row") << 3 << 3 << 276 << true << 0;
    QTest::newRow("4: two full rows") << 4 << 4 << 276 << false << 0;
    QTest::newRow("5: +2") << 5 << 4 << 276 << false << 2;
    QTest::newRow("9: four and +6") << 9 << 4 << 276 << false << 6;
  }
  void lays_out_the_grid() {
    QFETCH(int, n);
    QFETCH(int, tiles);
    QTEST(photo_album::gridHeight(n), "height");
    const QList<QRectF> rects = photo_album::tileRects(n, 304);
    QCOMPARE(rects.size(), tiles);
    // Two columns share the width of 304 after one gap is taken off. Each tile keeps that half
    // width, also the single one in the second row of three.
    const qreal half = (304 - photo_album::kGap) / 2.0;
    for (const QRectF &r : rects) QCOMPARE(r.width(), half);
    QCOMPARE(rects[1].left(), half + photo_album::kGap);
    // Two photos have no second row, so there is no third rectangle to look at.
    if (n > 2) QCOMPARE(rects[2].top(), rects[0].bottom() + photo_album::kGap);
    // Three photos leave the right half of the second row empty.
    QTEST(rects.size() % 2 == 1, "halfRow");
    // The index 3 is the fourth tile, the one that carries the mark. It is asked for albums of two
    // and three as well, where the answer has to be 0.
    QTEST(photo_album::hiddenCount(n, 3), "plus");
    PhotoAlbumBubble *b = bubble(n);
    QCOMPARE(b->tileCount(), tiles);
    // The key comes from the album's first message, whose id is 500 for every n.
    QCOMPARE(b->identityKey(), QStringLiteral("photo-album-500"));
    QVERIFY(b->footerText().startsWith(QStringLiteral("%1 photos").arg(n)));
  }

  void theCheckboxSelectsTheRest() {
    selection_ = {501, 503, 9999};  // 9999: a message of the chat outside the album
    PhotoAlbumBubble *b = bubble(5, true);
    // Only 501 and 503 count. The id from outside the album must not raise the number or change
    // the checkbox state.
    QCOMPARE(b->selectedCount(), 2);
    QCOMPARE(b->checkState(), Qt::PartiallyChecked);
    QVERIFY(b->footerText().contains(QStringLiteral("2 selected  ")));
    QTest::mouseClick(b, Qt::LeftButton, {}, b->checkboxRect().center());
    // From the partial state a click reports only the photos that are still missing. Reporting all
    // five would make the toggler take 501 and 503 out again.
    QCOMPARE(toggled_, (QList<qint64>{500, 502, 504}));
    // The click changed the test's set and not the bubble's, so the new selection is handed back
    // before the state is read.
    b->setSelection(selection_, true);
    QCOMPARE(b->checkState(), Qt::Checked);
    toggled_.clear();
    b->toggleCheckbox();
    // From the full state every photo is reported, and the toggler removes each of them.
    QCOMPARE(toggled_, (QList<qint64>{500, 501, 502, 503, 504}));
    b->setSelection(selection_, true);
    QCOMPARE(b->checkState(), Qt::Unchecked);
    QVERIFY(selection_.contains(9999));
  }

  void tapsAndLongPresses() {
    PhotoAlbumBubble *b = bubble(4);
    // The photo widgets may appear after the bubble itself, so the presses wait until all four
    // exist.
    QTRY_VERIFY(b->findChildren<ChatPhoto *>().size() == 4);
    // A long press toggles without opening anything.
    const QPoint second = b->tileRect(1).center();
    QTest::mousePress(b, Qt::LeftButton, {}, second);
    // Keeps the button down past the long-press time, with 150 ms to spare, while events go on
    // being handled so that the timer can fire.
    QTest::qWait(photo_album::kLongPressMs + 150);
    QTest::mouseRelease(b, Qt::LeftButton, {}, second);
    // One entry shows that the release did not count as a second toggle.
    QCOMPARE(toggled_, QList<qint64>{501});
    // A window may have no stack until a page is first opened, so a missing stack and an empty one
    // both mean that nothing was opened.
    QVERIFY(!PageStack::find(window_.get()) || PageStack::find(window_.get())->depth() == 0);
    // While selecting, a tap toggles.
    b->setSelection(selection_, true);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->tileRect(2).center());
    QCOMPARE(toggled_, (QList<qint64>{501, 502}));
    // Otherwise a tap opens the gallery at that photo.
    selection_.clear();
    b->setSelection(selection_, false);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->tileRect(2).center());
    QVERIFY(gallery());
  }

  void screenshotOfAlbums() {
    selection_ = {601};
    PhotoAlbumBubble::Options options;
    options.api = api_.get();
    options.messages = album(9);
    // Moves the ids to 600 to 608, so that the selected 601 marks one photo here and none in the
    // other two albums, whose ids start at 500.
    for (ChatMessage &m : options.messages) m.id += 100;
    options.selectedMessageIds = selection_;
    options.selectionMode = true;
    options.onSelect = toggler();
    auto *mine = new PhotoAlbumBubble(options, window_.get());
    mine->setGeometry(20, 20, 420, mine->heightForWidth(420));
    mine->show();
    auto *three = bubble(3);
    // Replaces the place that bubble() gave it, where it would cover the first album.
    three->setGeometry(460, 20, 420, three->heightForWidth(420));
    PhotoAlbumBubble *two = bubble(2);
    two->setGeometry(460, 360, 420, two->heightForWidth(420));
    // Photos load one by one from the server, so the picture is taken only when none is loading.
    // The limit is raised to ten seconds because three albums load at once.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (ChatPhoto *p : window_->findChildren<ChatPhoto *>())
            if (p->state() == ChatPhoto::State::Loading) return false;
          return true;
        }(),
        10000);
    // A failed photo ends the wait above too, so this separates loaded from merely finished.
    for (ChatPhoto *p : window_->findChildren<ChatPhoto *>()) QCOMPARE(p->state(), ChatPhoto::State::Ready);
    const QString path = QDir::temp().filePath(QStringLiteral("vemtor-album.png"));
    QVERIFY(window_->grab().save(path));
    qInfo().noquote() << "Screenshot:" << path;
  }

  void aFailedPhotoShowsTheBrokenMark() {
    ChatMessage broken = album(1).first();
    broken.attachmentUrl = sample::attachmentPath(41, QStringLiteral("damaged_scan.jpg"));
    ChatPhoto photo(api_.get(), broken);
    QTRY_COMPARE(photo.state(), ChatPhoto::State::Failed);
  }

  void galleryOpensAtTheTappedPhoto() {
    const QList<ChatMessage> photos = album(5);
    PhotoAlbumGallery *g = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 502, {}, toggler());
    QVERIFY(g);
    QScrollBar *bar = g->list()->verticalScrollBar();
    // First waits for the scrolling to begin; the fixed wait that follows lets the animation reach
    // its end before positions are measured.
    QTRY_VERIFY(bar->value() > 0);
    QTest::qWait(PhotoAlbumGallery::kScrollMs + 100);
    const int top = g->card(502)->mapTo(g->list()->viewport(), QPoint(0, 0)).y();
    // The opened card should rest 8% of the viewport's height below its top, so 48 pixels in a
    // viewport 600 high. Two pixels of tolerance cover rounding.
    QVERIFY2(qAbs(top - int(g->list()->viewport()->height() * 0.08)) <= 2, qPrintable(QString::number(top)));
    const QString path = QDir::temp().filePath(QStringLiteral("vemtor-album-gallery.png"));
    QVERIFY(window_->grab().save(path));

    // The first photo needs no scroll.
    PageStack::find(window_.get())->pop();
    PhotoAlbumGallery *first = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 500, {}, toggler());
    QTest::qWait(PhotoAlbumGallery::kScrollMs + 100);
    QCOMPARE(first->list()->verticalScrollBar()->value(), 0);
  }

  void galleryHeaderAndSelection() {
    selection_ = {9999};
    const QList<ChatMessage> photos = album(5, false);
    PhotoAlbumGallery *g = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 500, selection_, toggler());
    QCOMPARE(g->titleText(), QStringLiteral("Elira Hoxha"));
    // The selection passed in holds only 9999, which is not in this album, so the subtitle gives
    // the number of photos and not "1 selected".
    QCOMPARE(g->subtitleText(), QStringLiteral("5 photos"));
    QCOMPARE(g->selectAllButton()->toolTip(), QStringLiteral("Select all"));
    QCOMPARE(g->selectButton(501)->toolTip(), QStringLiteral("Select photo"));
    QTest::mouseClick(g->selectButton(501), Qt::LeftButton);
    // The gallery follows its own clicks at once; unlike the bubble, it is not handed the
    // selection again.
    QCOMPARE(g->subtitleText(), QStringLiteral("1 selected"));
    QCOMPARE(g->selectAllButton()->toolTip(), QStringLiteral("Select all"));
    QCOMPARE(g->selectButton(501)->toolTip(), QStringLiteral("Deselect photo"));
    QTest::mouseClick(g->selectButton(503), Qt::LeftButton);
    toggled_.clear();
    QTest::mouseClick(g->selectAllButton(), Qt::LeftButton);
    // 501 and 503 were already chosen, so only the other three are reported.
    QCOMPARE(toggled_, (QList<qint64>{500, 502, 504}));
    QCOMPARE(g->subtitleText(), QStringLiteral("5 selected"));
    QCOMPARE(g->selectAllButton()->toolTip(), QStringLiteral("Clear selection"));
    toggled_.clear();
    QTest::mouseClick(g->selectAllButton(), Qt::LeftButton);
    QCOMPARE(toggled_, (QList<qint64>{500, 501, 502, 503, 504}));
    QCOMPARE(g->subtitleText(), QStringLiteral("5 photos"));
    // The chat's own selection outside the album stays.
    QVERIFY(selection_.contains(9999));
    // Every id that was added has been removed again, which leaves 9999 alone.
    QCOMPARE(selection_.size(), 1);
  }

  void galleryLongPressTogglesAndTapOpensTheViewer() {
    const QList<ChatMessage> photos = album(3, false);
    PhotoAlbumGallery *g = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 500, {}, toggler());
    QWidget *photo = g->card(501)->findChild<ChatMessageImage *>();
    QTest::mousePress(photo, Qt::LeftButton, {}, photo->rect().center());
    QTest::qWait(photo_album::kLongPressMs + 150);
    QTest::mouseRelease(photo, Qt::LeftButton, {}, photo->rect().center());
    QCOMPARE(toggled_, QList<qint64>{501});
    // Only the gallery is on the stack: the release after the long press opened no viewer. The
    // click that follows is short and has to add one page.
    QCOMPARE(PageStack::find(window_.get())->depth(), 1);
    QTest::mouseClick(photo, Qt::LeftButton, {}, photo->rect().center());
    QCOMPARE(PageStack::find(window_.get())->depth(), 2);
    auto *viewer = qobject_cast<AppFileViewer *>(PageStack::find(window_.get())->top());
    QVERIFY(viewer);
    // The index counts from 0 and the header from 1, so photo 501 is index 1 and "2 / 3".
    QCOMPARE(viewer->currentIndex(), 1);
    QCOMPARE(viewer->count(), 3);
    QCOMPARE(viewer->title(), QStringLiteral("Elira Hoxha"));
    QVERIFY(viewer->headerSubtitle().endsWith(QStringLiteral("2 / 3")));
    // A photo without a name goes to the viewer as "photo-<id>.jpg" of type image/jpeg.
    QCOMPARE(viewer->item(1).name, QStringLiteral("photo-501.jpg"));
    QCOMPARE(viewer->item(1).mimeType, QStringLiteral("image/jpeg"));
    QCOMPARE(viewer->item(1).shareText, QStringLiteral("Vemtor photo from Elira Hoxha"));
    // The gallery stays alive below the viewer with one card for this photo.
    QCOMPARE(g->findChildren<QWidget *>(QStringLiteral("album-card-501")).size(), 1);
    // Opening the viewer changed no selection.
    QCOMPARE(toggled_, QList<qint64>{501});
  }
};

QTEST_MAIN(PhotoAlbumTest)
#include "photo_album_test.moc"
