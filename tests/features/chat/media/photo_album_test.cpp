// test-label: viewer
// The album item of the thread (grid, "+N", selection marks, the three-state checkbox, clicks and
// long presses) and the album gallery (scroll to the opened photo, header, select all / clear, the
// viewer over all photos), with photos from the stand-in.
#include "features/chat/media/photo_album.h"
#include "backend/sample_attachments.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/net/api_client.h"
#include "features/chat/media/chat_message_image.h"
#include "features/chat/media/photo_album_gallery.h"
#include "platform/memory_secure_store.h"
#include "shared/app_file_viewer.h"
#include "shared/page_stack.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Runs the album item and the gallery in a real window against a local server with sample photos.
// The server and the API client live for the whole run, while each test gets a new window and an
// empty selection. place puts an album item into an ItemHost in that window, and galleries open as
// pages on the window's PageStack. Both report taps through toggler, which logs the id in toggled_
// and flips it in selection_. An album item keeps the selection it was built with, so tests build
// another one to see a change.
const char *kPhotos[] = {"loading_dock.png", "pallets.jpg", "trailer.webp", "sunset_truck.heic", "curtainsider.jpg",
                         "route_map.png",    "pallets.jpg", "trailer.webp", "loading_dock.png"};

// Gives ids from 500 upwards, oldest first and 30 s apart: album(5) holds 500 to 504. Without
// names the URL still points to a sample file, so the photo loads although attachmentName is
// unset.
QList<ChatMessage> album(int n, bool withNames = true) {
  QList<ChatMessage> messages;
  // One hour back keeps the times in the past; the ninth photo is just 240 s after the first.
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
  for (int i = 0; i < n; ++i) {
    ChatMessage m;
    m.id = 500 + i;
    m.chatRoomId = 41;
    m.sender.id = 21;
    m.sender.name = QStringLiteral("Elira Hoxha");
    m.messageType = QStringLiteral("image");
    // The 9 has to match the number of entries in kPhotos; longer albums start again from the
    // first.
    const QString name = QString::fromLatin1(kPhotos[i % 9]);
    if (withNames) m.attachmentName = name;
    m.attachmentUrl = sample::attachmentPath(41, name);
    m.createdAt = start.addSecs(30 * i).toString(Qt::ISODate);
    messages << m;
  }
  return messages;
}

// Shows one thread item as the thread does: laid out for its width and painted at its origin.
class ItemHost : public QWidget, public ChatThreadItemHost {
 public:
  explicit ItemHost(QWidget *parent) : QWidget(parent) {}
  // Owned by the host. As a member it is destroyed before the QWidget base, so the host widget is
  // still there while the item goes.
  std::unique_ptr<ChatThreadItem> item;

  void itemChanged(const ChatThreadItem *) override { update(); }
  // Nothing to do, because place sets the height once from the item's layout.
  void itemResized(const ChatThreadItem *) override {}
  QWidget *hostWidget() const override { return const_cast<ItemHost *>(this); }
  // The item is painted at the host's origin, so adding the host's offset is enough: in a host at
  // (20, 20), a rectangle at (0, 0) lies at (20, 20) in the window.
  QRect windowRect(const ChatThreadItem *, const QRect &r) const override {
    return r.translated(mapTo(window(), QPoint()));
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    if (item) item->paint(p);
  }
};

}  // namespace

class PhotoAlbumTest : public QObject {
  Q_OBJECT

  StandinServer server_;
  // Declared before api_, which keeps a pointer to it, so that it is destroyed after the client.
  // window_ comes after api_ for the same reason.
  MemorySecureStore store_;
  std::unique_ptr<ApiClient> api_;
  std::unique_ptr<QWidget> window_;
  QSet<qint64> selection_;
  // Ids in the order they were reported, repeats included. Tests clear it between steps when they
  // want to see one action alone.
  QList<qint64> toggled_;

  // Flips one id per call, so whoever calls it must leave out photos that already have the wanted
  // state; reporting a selected photo again would deselect it.
  std::function<void(const ChatMessage &)> toggler() {
    return [this](const ChatMessage &m) {
      toggled_ << m.id;
      if (selection_.contains(m.id))
        selection_.remove(m.id);
      else
        selection_.insert(m.id);
    };
  }

  // The window owns the host and the host owns the item, so the returned pointer holds until
  // cleanup. Moving the unique_ptr into the host does not move the item itself.
  PhotoAlbumItem *place(PhotoAlbumItem::Options options, QPoint at) {
    auto *host = new ItemHost(window_.get());
    auto item = std::make_unique<PhotoAlbumItem>(host, std::move(options));
    PhotoAlbumItem *album = item.get();
    // layout has to run before the item is painted or hit, and it also returns the height for the
    // width of 420.
    host->setGeometry(QRect(at, QSize(420, album->layout(420))));
    host->item = std::move(item);
    // A child added to a window that is already visible stays hidden until it is shown.
    host->show();
    return album;
  }

  // Each call adds a further host and leaves earlier ones in the window, by default at the same
  // place. Use the newest pointer to see the current selection_.
  PhotoAlbumItem *bubble(int n, bool selectionMode = false, QPoint at = QPoint(20, 20)) {
    PhotoAlbumItem::Options options;
    options.api = api_.get();
    options.messages = album(n);
    options.selectedMessageIds = selection_;
    options.selectionMode = selectionMode;
    options.onSelect = toggler();
    return place(std::move(options), at);
  }

  QList<ChatPhoto *> allPhotos() const {
    QList<ChatPhoto *> photos;
    // The cast holds because place is what fills the hosts, and it creates nothing but
    // PhotoAlbumItem.
    for (ItemHost *host : window_->findChildren<ItemHost *>())
      photos += static_cast<PhotoAlbumItem *>(host->item.get())->photos();
    return photos;
  }

  // Null when there is no stack, when the stack is empty or when its top page holds no gallery, so
  // tests can check the result directly.
  PhotoAlbumGallery *gallery() const {
    PageStack *stack = PageStack::find(window_.get());
    return stack && stack->top() ? stack->top()->findChild<PhotoAlbumGallery *>() : nullptr;
  }

 private Q_SLOTS:
  void initTestCase() {
    installSampleData(server_);
    QVERIFY(server_.start());
    // The token has to be in the store before loadToken runs.
    store_.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    api_ = std::make_unique<ApiClient>(QUrl(server_.apiBaseUrl()), &store_);
    awaitTask(api_->loadToken());
  }

  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    window_->show();
    // Photos start to load when an album is painted, so the window must be on screen before a test
    // waits for them.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    selection_.clear();
    toggled_.clear();
  }
  void cleanup() { window_.reset(); }

  void lays_out_the_grid_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("halfRow");
    QTest::addColumn<int>("plus");
    QTest::newRow("2: one row") << 2 << 2 << 174 << false << 0;
    QTest::newRow("3: a full and a half row") << 3 << 3 << 276 << true << 0;
    QTest::newRow("4: two full rows") << 4 << 4 << 276 << false << 0;
    // Four tiles at most are shown. The mark on the fourth also counts the photo beneath it: three
    // clear photos and +2 make 5, as three and +6 make 9. With exactly four there is no mark.
    QTest::newRow("5: +2") << 5 << 4 << 276 << false << 2;
    QTest::newRow("9: four and +6") << 9 << 4 << 276 << false << 6;
  }
  void lays_out_the_grid() {
    QFETCH(int, n);
    QFETCH(int, tiles);
    QTEST(photo_album::gridHeight(n), "height");
    const QList<QRectF> rects = photo_album::tileRects(n, 304);
    QCOMPARE(rects.size(), tiles);
    const qreal half = (304 - photo_album::kGap) / 2.0;
    for (const QRectF &r : rects) QCOMPARE(r.width(), half);
    QCOMPARE(rects[1].left(), half + photo_album::kGap);
    // With two photos there is no third tile to look at.
    if (n > 2) QCOMPARE(rects[2].top(), rects[0].bottom() + photo_album::kGap);
    // Three photos leave the right half of the second row empty.
    QTEST(rects.size() % 2 == 1, "halfRow");
    // Index 3 is the fourth tile, the one that can carry the mark; for two or three photos the
    // answer must be 0.
    QTEST(photo_album::hiddenCount(n, 3), "plus");
    PhotoAlbumItem *b = bubble(n);
    QCOMPARE(b->tileCount(), tiles);
    QCOMPARE(b->key(), QStringLiteral("photo-album-500"));
    QVERIFY(b->footerText().startsWith(QStringLiteral("%1 photos").arg(n)));
  }

  void theCheckboxSelectsTheRest() {
    selection_ = {501, 503, 9999};  // 9999: a message of the chat outside the album
    PhotoAlbumItem *b = bubble(5, true);
    // 9999 is in the selection handed over but belongs to no photo here, so the count is 2 and not
    // 3.
    QCOMPARE(b->selectedCount(), 2);
    QCOMPARE(b->checkState(), Qt::PartiallyChecked);
    QVERIFY(b->footerText().contains(QStringLiteral("2 selected  ")));
    QCOMPARE(b->hitTest(b->checkboxRect().center()), QStringLiteral("checkbox"));
    QVERIFY(b->click(b->checkboxRect().center(), Qt::LeftButton));
    // From a partial state the checkbox reports just the missing photos; 501 and 503 would be
    // switched off if they were sent too.
    QCOMPARE(toggled_, (QList<qint64>{500, 502, 504}));
    // The thread makes the album again with the chat's new selection.
    b = bubble(5, true);
    QCOMPARE(b->checkState(), Qt::Checked);
    toggled_.clear();
    b->toggleCheckbox();
    // With everything selected the same control reports all five, which clears them.
    QCOMPARE(toggled_, (QList<qint64>{500, 501, 502, 503, 504}));
    b = bubble(5, true);
    QCOMPARE(b->checkState(), Qt::Unchecked);
    QVERIFY(selection_.contains(9999));
  }

  void tapsAndLongPresses() {
    PhotoAlbumItem *b = bubble(4);
    // The photos load once the album is painted.
    QTRY_COMPARE(b->photos().size(), 4);
    // A long press toggles without opening anything.
    QVERIFY(b->longPress(b->tileRect(1).center()));
    QCOMPARE(toggled_, QList<qint64>{501});
    // No page has been opened yet, so there may be no stack at all; both cases count as nothing
    // open.
    QVERIFY(!PageStack::find(window_.get()) || PageStack::find(window_.get())->depth() == 0);
    // While selecting, a click toggles.
    b = bubble(4, true);
    QVERIFY(b->click(b->tileRect(2).center(), Qt::LeftButton));
    // The log was not cleared, so 501 from the long press is still in front.
    QCOMPARE(toggled_, (QList<qint64>{501, 502}));
    // Otherwise a click opens the gallery at that photo; outside the photos it does nothing.
    selection_.clear();
    b = bubble(4);
    QVERIFY(!b->click(QPoint(2, b->bubbleRect().bottom() + 40), Qt::LeftButton));
    QVERIFY(b->click(b->tileRect(2).center(), Qt::LeftButton));
    QVERIFY(gallery());
  }

  void screenshotOfAlbums() {
    selection_ = {601};
    PhotoAlbumItem::Options options;
    options.api = api_.get();
    options.messages = album(9);
    // Moves the ids to 600 to 608, so the selected 601 belongs to this album and not to the two
    // smaller ones.
    for (ChatMessage &m : options.messages) m.id += 100;
    options.selectedMessageIds = selection_;
    options.selectionMode = true;
    options.onSelect = toggler();
    place(options, QPoint(20, 20));
    bubble(3, false, QPoint(460, 20));
    bubble(2, false, QPoint(460, 360));
    // The album of nine adds four photos, one per visible tile, not nine.
    QTRY_COMPARE(allPhotos().size(), 4 + 3 + 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          // The lambda is called again on each try. It waits just for loading to end, so a failed
          // photo passes here and is caught by the check for Ready below.
          for (ChatPhoto *p : allPhotos())
            if (p->state() == ChatPhoto::State::Loading) return false;
          return true;
        }(),
        10000);
    for (ChatPhoto *p : allPhotos()) QCOMPARE(p->state(), ChatPhoto::State::Ready);
    const QString path = QDir::temp().filePath(QStringLiteral("vemtor-album.png"));
    QVERIFY(window_->grab().save(path));
    qInfo().noquote() << "Screenshot:" << path;
  }

  void aFailedPhotoShowsTheBrokenMark() {
    ChatMessage broken = album(1).first();
    broken.attachmentUrl = sample::attachmentPath(41, QStringLiteral("damaged_scan.jpg"));
    // Stands alone without host or window, so this photo has to load without being painted.
    ChatPhoto photo(api_.get(), broken);
    QTRY_COMPARE(photo.state(), ChatPhoto::State::Failed);
  }

  void galleryOpensAtTheTappedPhoto() {
    const QList<ChatMessage> photos = album(5);
    PhotoAlbumGallery *g = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 502, {}, toggler());
    QVERIFY(g);
    QScrollBar *bar = g->list()->verticalScrollBar();
    // Waits until the scroll has begun; the fixed wait after it then covers the rest of the
    // animation.
    QTRY_VERIFY(bar->value() > 0);
    QTest::qWait(PhotoAlbumGallery::kScrollMs + 100);
    const int top = g->card(502)->mapTo(g->list()->viewport(), QPoint(0, 0)).y();
    // The card should come to rest 8% of the viewport height below its top, give or take 2 pixels:
    // at a height of 700 that is 54 to 58.
    QVERIFY2(qAbs(top - int(g->list()->viewport()->height() * 0.08)) <= 2, qPrintable(QString::number(top)));
    const QString path = QDir::temp().filePath(QStringLiteral("vemtor-album-gallery.png"));
    QVERIFY(window_->grab().save(path));

    // The first photo needs no scroll.
    PageStack::find(window_.get())->pop();
    PhotoAlbumGallery *first = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 500, {}, toggler());
    // Waits as long as a scroll would take, so that one starting late would still be noticed.
    QTest::qWait(PhotoAlbumGallery::kScrollMs + 100);
    QCOMPARE(first->list()->verticalScrollBar()->value(), 0);
  }

  void galleryHeaderAndSelection() {
    selection_ = {9999};
    const QList<ChatMessage> photos = album(5, false);
    PhotoAlbumGallery *g = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 500, selection_, toggler());
    QCOMPARE(g->titleText(), QStringLiteral("Elira Hoxha"));
    // The selection handed over is not empty, but its id is outside the album, so the header shows
    // the total instead of a selected count.
    QCOMPARE(g->subtitleText(), QStringLiteral("5 photos"));
    QCOMPARE(g->selectAllButton()->toolTip(), QStringLiteral("Select all"));
    QCOMPARE(g->selectButton(501)->toolTip(), QStringLiteral("Select photo"));
    QTest::mouseClick(g->selectButton(501), Qt::LeftButton);
    // Unlike the album item, the open gallery shows the change without being built again.
    QCOMPARE(g->subtitleText(), QStringLiteral("1 selected"));
    QCOMPARE(g->selectAllButton()->toolTip(), QStringLiteral("Select all"));
    QCOMPARE(g->selectButton(501)->toolTip(), QStringLiteral("Deselect photo"));
    QTest::mouseClick(g->selectButton(503), Qt::LeftButton);
    toggled_.clear();
    QTest::mouseClick(g->selectAllButton(), Qt::LeftButton);
    QCOMPARE(toggled_, (QList<qint64>{500, 502, 504}));
    QCOMPARE(g->subtitleText(), QStringLiteral("5 selected"));
    QCOMPARE(g->selectAllButton()->toolTip(), QStringLiteral("Clear selection"));
    toggled_.clear();
    QTest::mouseClick(g->selectAllButton(), Qt::LeftButton);
    QCOMPARE(toggled_, (QList<qint64>{500, 501, 502, 503, 504}));
    QCOMPARE(g->subtitleText(), QStringLiteral("5 photos"));
    // The chat's own selection outside the album stays.
    QVERIFY(selection_.contains(9999));
    // Each album id has been toggled an even number of times, which leaves 9999 alone.
    QCOMPARE(selection_.size(), 1);
  }

  void galleryLongPressTogglesAndTapOpensTheViewer() {
    const QList<ChatMessage> photos = album(3, false);
    PhotoAlbumGallery *g = openPhotoAlbumGallery(window_.get(), api_.get(), photos, 500, {}, toggler());
    QWidget *photo = g->card(501)->findChild<ChatMessageImage *>();
    QTest::mousePress(photo, Qt::LeftButton, {}, photo->rect().center());
    // Keeps the button down past the long-press time while events still run, so the press can be
    // recognised before the release.
    QTest::qWait(photo_album::kLongPressMs + 150);
    QTest::mouseRelease(photo, Qt::LeftButton, {}, photo->rect().center());
    QCOMPARE(toggled_, QList<qint64>{501});
    // Just the gallery is on the stack: the release after a long press must not count as a tap as
    // well.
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
    QCOMPARE(g->findChildren<QWidget *>(QStringLiteral("album-card-501")).size(), 1);
    // Opening the viewer changed no selection.
    QCOMPARE(toggled_, QList<qint64>{501});
  }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(PhotoAlbumTest)
#include "photo_album_test.moc"
