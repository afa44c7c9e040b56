// test-label: thread
// The painted message thread inside the chat screen, against the stand-in's long (300 messages
// over ten days, photo runs) and short (pages of four) sample conversations: the first-page
// spinner, search, day pills in a given time zone, paging and the ring, the reader's place when
// older pages arrive, chat switches, own messages, the doodle layer and its repaints.
#include "features/chat/thread/message_thread.h"
#include "backend/sample_chats.h"
#include "backend/sample_thread.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/media/attachment_preview.h"
#include "features/chat/media/photo_album.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/chat_map_painters.h"
#include "features/chat/thread/chat_thread_items.h"
#include "features/chat/thread/chat_wallpaper.h"
#include "features/chat/thread/message_bubble.h"
#include "l10n/app_localizations_scope.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>

namespace {

using sample_thread::kLongRoom;
using sample_thread::kShortRoom;

void applyTheme(bool dark) {
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  applyThemeToApplication(theme, DesktopPreferenceTextScaler());
}

// Records what is drawn on it: circles with the pen and brush of the moment, lines, paths.
class RecordingEngine : public QPaintEngine {
 public:
  struct Circle {
    QRectF rect;
    QPen pen;
    QBrush brush;
  };
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  QList<Circle> circles;
  QList<QLineF> lines;
  int paths = 0;

  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState &state) override {
    if (state.state() & DirtyPen) pen_ = state.pen();
    if (state.state() & DirtyBrush) brush_ = state.brush();
  }
  void drawEllipse(const QRectF &rect) override { circles.append({rect, pen_, brush_}); }
  void drawLines(const QLineF *l, int n) override {
    for (int i = 0; i < n; ++i) lines.append(l[i]);
  }
  void drawPath(const QPainterPath &) override { ++paths; }
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
  void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
  Type type() const override { return QPaintEngine::User; }

 private:
  QPen pen_;
  QBrush brush_;
};

class RecordingDevice : public QPaintDevice {
 public:
  explicit RecordingDevice(QSize size) : size_(size) {}
  mutable RecordingEngine engine;
  QPaintEngine *paintEngine() const override { return &engine; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      case PdmDevicePixelRatio:
        return 1;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmWidthMM:
        return size_.width() * 254 / 960;
      case PdmHeightMM:
        return size_.height() * 254 / 960;
      default:
        return 96;
    }
  }

 private:
  QSize size_;
};

struct ThreadFixture {
  ThreadFixture() {
    installSampleChats(chats.server, false, true);
    awaitTask(chats.state->chats().refreshChats());
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1281, 860);
    screen = new ChatScreen({}, false, &root);
    screen->resize(root.size());
    root.show();
    QTest::qWaitForWindowExposed(&root);
  }
  Messages *thread() const { return screen->thread(); }
  // Opens the chat and waits until its pages stop coming.
  void open(qint64 id) {
    chats.state->chats().selectChat(id);
    settle(id);
  }
  void settle(qint64 id) {
    qsizetype seen = -1;
    QTest::qWaitFor(
        [&] {
          const qsizetype now = chats.to("GET", QStringLiteral("/chats/%1").arg(id)).size();
          const bool quiet = now == seen && !chats.state->chats().isLoadingInitialChatMessages(id) &&
                             !chats.state->chats().isLoadingOlderChatMessages(id);
          seen = now;
          QTest::qWait(60);
          return quiet;
        },
        10000);
  }
  QList<StandinRequest> olderPages(qint64 id) const {
    QList<StandinRequest> out;
    for (const StandinRequest &r : chats.to("GET", QStringLiteral("/chats/%1").arg(id)))
      if (r.query.hasQueryItem(QStringLiteral("before_message_id"))) out.append(r);
    return out;
  }
  // The first group that lies wholly inside the viewport.
  int firstVisibleGroup() const {
    for (int i = 0; i < thread()->itemCount(); ++i) {
      const QString key = thread()->itemKey(i);
      if (!key.startsWith(QLatin1String("message-")) && !key.startsWith(QLatin1String("photo-album-"))) continue;
      if (thread()->itemRect(i).top() >= 0) return i;
    }
    return -1;
  }
  int indexOfKey(const QString &key) const {
    for (int i = 0; i < thread()->itemCount(); ++i)
      if (thread()->itemKey(i) == key) return i;
    return -1;
  }
  QStringList pillKeys() const {
    QStringList keys;
    for (int i = 0; i < thread()->itemCount(); ++i)
      if (thread()->itemKey(i).startsWith(QLatin1String("chat-date-"))) keys.append(thread()->itemKey(i));
    return keys;
  }

  ChatFixture chats;
  QWidget root;
  ChatScreen *screen = nullptr;
};

ChatMessage textAt(qint64 id, qint64 sender, const QString &createdAt) {
  ChatMessage m;
  m.id = id;
  m.chatRoomId = 90;
  m.sender.id = sender;
  m.sender.name = QStringLiteral("Sender %1").arg(sender);
  m.body = QStringLiteral("Message %1").arg(id);
  m.createdAt = createdAt;
  return m;
}

ChatRoom roomOf(const QList<ChatMessage> &messages) {
  ChatRoom room;
  room.id = 90;
  room.messages = messages;
  return room;
}

}  // namespace

class MessageThreadTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyTheme(false); }

  void spinnerOnlyWhileAnUnloadedChatLoadsItsFirstPage() {
    ThreadFixture f;
    const ChatRoom listed = *f.chats.room(kShortRoom);
    // From the chat list: its last message only, not loaded.
    QVERIFY(!listed.messagesLoaded);
    QCOMPARE(listed.messages.size(), 1);
    f.chats.state->chats().selectChat(kShortRoom);
    deliverStateAnnouncements();
    QVERIFY(f.chats.state->chats().isLoadingInitialChatMessages(kShortRoom));
    QVERIFY(f.thread()->showsSpinner());
    QCOMPARE(f.thread()->itemCount(), 0);
    f.settle(kShortRoom);
    QVERIFY(!f.thread()->showsSpinner());
    QVERIFY(f.thread()->itemCount() > 0);

    // A loaded chat keeps its list while a page of it loads again.
    runDetached(f.chats.state->chats().loadInitialChatMessages(kLongRoom), QStringLiteral("test"));
    QVERIFY(f.chats.state->chats().isLoadingInitialChatMessages(kLongRoom));
    ChatRoom loaded = *f.chats.room(kLongRoom);
    loaded = loaded.copyWith({.messagesLoaded = true});
    f.thread()->setMessages(loaded, {}, {}, {}, {});
    QVERIFY(!f.thread()->showsSpinner());
    QVERIFY(f.thread()->itemCount() > 0);
    f.settle(kLongRoom);
  }

  void searchFiltersWithoutAlbumsAndNeverPages() {
    ThreadFixture f;
    f.open(kLongRoom);
    Messages *thread = f.thread();
    QVERIFY2(thread->groupCount() < thread->shownMessageCount(), "the first page holds an album");
    const qsizetype pagesBefore = f.olderPages(kLongRoom).size();

    f.screen->toggleMessageSearch();
    f.screen->messageSearchField()->setText(QStringLiteral("  BESNIK "));
    // Every message of the partner matches by name; photos among them stand alone.
    QVERIFY(thread->shownMessageCount() > 0);
    QCOMPARE(thread->groupCount(), thread->shownMessageCount());
    for (int i = 0; i < thread->itemCount(); ++i)
      QVERIFY(!thread->itemKey(i).startsWith(QLatin1String("photo-album-")));
    thread->setScrollOffset(thread->maxScrollOffset());
    QTest::qWait(200);
    QCOMPARE(f.olderPages(kLongRoom).size(), pagesBefore);

    f.screen->messageSearchField()->setText(QStringLiteral("no such words"));
    QCOMPARE(thread->noMatchText(), QStringLiteral("No messages match this search."));
    QCOMPARE(thread->itemCount(), 0);
    QTRY_VERIFY(f.thread()->findChild<QWidget *>(QStringLiteral("threadNoMatch"))->isVisible());

    // A loaded chat without messages and without a query: an empty list, no text.
    ChatRoom empty = roomOf({});
    thread->setMessages(empty, QString(), {}, {}, {});
    QCOMPARE(thread->itemCount(), 0);
    QCOMPARE(thread->noMatchText(), QString());
    QVERIFY(!thread->showsSpinner());
  }

  void dayPillsFollowTheLocalDay_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("keys");
    // Two hours east of UTC; "now" is 2026-12-14 12:00 there.
    QTest::newRow("one local day: one pill above the older")
        << QStringList{"2026-12-10T08:00:00Z", "2026-12-10T09:00:00Z"}
        << QStringList{"chat-date-2026-12-10", "message-1", "message-2"};
    QTest::newRow("either side of local midnight: two pills")
        << QStringList{"2026-12-10T21:59:00Z", "2026-12-10T22:01:00Z"}
        << QStringList{"chat-date-2026-12-10", "message-1", "chat-date-2026-12-11", "message-2"};
    QTest::newRow("a message without a time has no pill")
        << QStringList{"2026-12-14T09:00:00Z", "not a time"}
        << QStringList{"chat-date-2026-12-14", "message-1", "message-2"};
  }
  void dayPillsFollowTheLocalDay() {
    QFETCH(QStringList, times);
    QFETCH(QStringList, keys);
    QWidget root;
    new AppLocalizationsScope(&root);
    Messages thread({}, &root);
    thread.resize(600, 500);
    const QTimeZone zone(2 * 3600);
    thread.setClock(chat_display::ChatClock{QDateTime(QDate(2026, 12, 14), QTime(12, 0), zone), zone});
    QList<ChatMessage> messages;
    for (int i = 0; i < times.size(); ++i) messages.append(textAt(i + 1, 5, times[i]));
    thread.setMessages(roomOf(messages), {}, {}, {}, {});
    QStringList shown;
    for (int i = 0; i < thread.itemCount(); ++i) shown.append(thread.itemKey(i));
    QCOMPARE(shown, keys);
    if (keys.contains(QStringLiteral("chat-date-2026-12-14")))
      QCOMPARE(thread.item(0)->accessibleName(), QStringLiteral("Today"));
  }

  // A long chat's older items are made only when they come near; one made after pages arrived
  // above it, after its message changed, or after a search came and went shows its own message
  // as it is now, and the pills still part the days.
  void itemsMadeLaterShowTheirMessageAsItIsNow() {
    QWidget root;
    new AppLocalizationsScope(&root);
    Messages thread({}, &root);
    thread.resize(600, 500);
    QList<ChatMessage> messages;
    for (int i = 0; i < 400; ++i)
      messages.append(
          textAt(i + 1, i % 3 ? 5 : 6,
                 QDateTime(QDate(2026, 11, 1), QTime(8, 0), Qt::UTC).addSecs(i * 3600).toString(Qt::ISODate)));
    thread.setMessages(roomOf(messages.mid(100)), {}, {}, {}, {});
    const qint64 laidOut = thread.layoutCount();
    QVERIFY2(laidOut < 100, "only the newest end is laid out");
    // A page of older messages above, then an edit of one not made yet, then a search.
    thread.setMessages(roomOf(messages), {}, {}, {}, {});
    ChatMessage edited = messages[149];
    edited.body = QStringLiteral("Edited at the loading dock");
    messages[149] = edited;
    thread.setMessages(roomOf(messages), {}, {}, {}, {});
    thread.setMessages(roomOf(messages), QStringLiteral("message 3"), {}, {}, {});
    thread.setMessages(roomOf(messages), {}, {}, {}, {});

    QCOMPARE(thread.shownMessageCount(), 400);
    qint64 expected = 1;
    QDate day;
    for (int i = 0; i < thread.itemCount(); ++i) {
      const QString key = thread.itemKey(i);
      if (key.startsWith(QLatin1String("chat-date-"))) {
        day = QDate::fromString(key.mid(10), Qt::ISODate);
        continue;
      }
      const auto *bubble = dynamic_cast<const MessageBubble *>(thread.item(i));
      QVERIFY2(bubble, qPrintable(key));
      const ChatMessage &shown = bubble->message();
      QCOMPARE(shown.id, expected);
      QCOMPARE(shown.body, messages[expected - 1].body);
      QCOMPARE(day, chat_display::parseChatTimestamp(*shown.createdAt, chat_display::systemZone()).date());
      ++expected;
    }
    QCOMPARE(expected, 401);
  }

  // Scrolling a long chat from the newest to the oldest message and back keeps only the items
  // near the viewport with their layout, whatever the chat's length; what shows is painted from
  // laid-out items, and the reader's place at the newest end comes back to the pixel.
  void layoutCacheStaysNearTheViewportWhileScrolling() {
    QWidget root;
    new AppLocalizationsScope(&root);
    Messages thread({}, &root);
    thread.resize(600, 500);
    const QStringList bodies{QStringLiteral("OK."), QStringLiteral("Loading now at ramp 4."),
                             QStringLiteral("The customer asks for the ETA in Ljubljana; please call when you are past "
                                            "the border, and send a photo of the seal once the doors are closed.")};
    QList<ChatMessage> messages;
    for (int i = 0; i < 2000; ++i) {
      ChatMessage m =
          textAt(i + 1, i % 3 ? 5 : 6,
                 QDateTime(QDate(2026, 11, 1), QTime(8, 0), Qt::UTC).addSecs(i * 600).toString(Qt::ISODate));
      m.body = bodies[i % bodies.size()];
      messages.append(m);
    }
    thread.setMessages(roomOf(messages), {}, {}, {}, {});
    const int newestFirst = thread.itemCount() - 1;
    const int newestTop = thread.itemRect(newestFirst).top();
    QImage screen(thread.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int offset = 0;; offset += 400) {
      thread.setScrollOffset(offset);
      QPainter painter(&screen);
      thread.paintViewport(painter, screen.rect());
      most = std::max(most, thread.heldItemCount());
      QVERIFY2(thread.heldItemCount() <= 100,
               qPrintable(QStringLiteral("%1 items held at offset %2").arg(thread.heldItemCount()).arg(offset)));
      if (offset >= thread.maxScrollOffset()) break;
    }
    QVERIFY(thread.itemCount() > 1000);
    QVERIFY(most > 20);
    // Back at the newest in one jump: the items at the oldest end are let go.
    thread.setScrollOffset(0);
    QVERIFY(thread.heldItemCount() <= 100);
    QCOMPARE(thread.itemRect(newestFirst).top(), newestTop);
    QCOMPARE(thread.itemKey(newestFirst), MessageBubble::keyOf(2000));
  }

  void shortFirstPagePullsOlderPagesUntilTheViewScrolls() {
    ThreadFixture f;
    f.open(kShortRoom);
    const QList<StandinRequest> pages = f.olderPages(kShortRoom);
    QVERIFY(!pages.isEmpty());
    // Each page asks before the oldest message loaded so far, fifty at a time.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const StandinRequest &r : pages) {
      const qint64 before = r.query.queryItemValue(QStringLiteral("before_message_id")).toLongLong();
      QVERIFY(before < previous);
      previous = before;
      QCOMPARE(r.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("50"));
    }
    const ChatRoom room = *f.chats.room(kShortRoom);
    QVERIFY2(!room.hasOlderMessages || f.thread()->maxScrollOffset() > Messages::kPagingDistance,
             "pages stop only once the view can scroll or nothing older remains");
    QCOMPARE(f.thread()->scrollOffset(), 0);
  }

  void olderPageKeepsTheReaderInPlace() {
    ThreadFixture f;
    f.open(kLongRoom);
    Messages *thread = f.thread();
    QCOMPARE(thread->scrollOffset(), 0);
    QCOMPARE(f.olderPages(kLongRoom).size(), 0);
    const int loaded = int(f.chats.room(kLongRoom)->messages.size());

    // Near the oldest end, but not at it.
    const int near = thread->maxScrollOffset() - Messages::kPagingDistance - 50;
    thread->setScrollOffset(near);
    QTest::qWait(50);
    QCOMPARE(f.olderPages(kLongRoom).size(), 0);
    const int first = f.firstVisibleGroup();
    QVERIFY(first >= 0);
    const QString key = thread->itemKey(first);
    const int y = thread->itemRect(first).top();

    // The ring stands at the top while the page travels.
    const int nearer = thread->maxScrollOffset() - 100;
    thread->setScrollOffset(nearer);
    deliverStateAnnouncements();
    QVERIFY(f.chats.state->chats().isLoadingOlderChatMessages(kLongRoom));
    QCOMPARE(thread->itemKey(0), OlderPageRingItem::itemKey());
    const int moved = y + nearer - near;
    QCOMPARE(thread->itemRect(f.indexOfKey(key)).top(), moved);
    f.settle(kLongRoom);
    QVERIFY(f.chats.room(kLongRoom)->messages.size() > loaded);
    QVERIFY(thread->itemKey(0) != OlderPageRingItem::itemKey());
    // Exactly where it was before the page arrived.
    QCOMPARE(thread->itemRect(f.indexOfKey(key)).top(), moved);
    // One pill per day, moved up to each day's new oldest group.
    const QStringList pills = f.pillKeys();
    QCOMPARE(QSet<QString>(pills.cbegin(), pills.cend()).size(), pills.size());
    QVERIFY(thread->itemKey(0).startsWith(QLatin1String("chat-date-")));
  }

  void switchLandsAtTheNewestAndArrivalsKeepTheOffset() {
    ThreadFixture f;
    f.open(kLongRoom);
    Messages *thread = f.thread();
    thread->setScrollOffset(300);
    QCOMPARE(thread->scrollOffset(), 300);
    // A message arriving while scrolled up leaves the offset alone.
    runDetached(f.chats.state->chats().sendMessage(kLongRoom, QStringLiteral("On my way")), QStringLiteral("test"));
    QCOMPARE(thread->scrollOffset(), 300);
    QTRY_VERIFY(f.chats.to("POST", QStringLiteral("/chats/%1/messages").arg(kLongRoom)).size() == 1);
    f.settle(kLongRoom);
    QCOMPARE(thread->scrollOffset(), 300);

    f.open(41);
    QCOMPARE(thread->scrollOffset(), 0);
    thread->setScrollOffset(200);
    f.chats.state->chats().selectChat(kLongRoom);
    deliverStateAnnouncements();
    QCOMPARE(thread->scrollOffset(), 0);
    f.settle(kLongRoom);
  }

  void ownMessagesBySenderIdNoneSignedOut() {
    ThreadFixture f;
    f.open(kLongRoom);
    const auto sides = [](const Messages &thread) {
      int mine = 0, others = 0;
      for (int i = 0; i < thread.itemCount(); ++i) {
        const auto *bubble = dynamic_cast<const MessageBubble *>(thread.item(i));
        // Only the items near the newest end are laid out; the rest have no parts yet.
        if (!bubble || bubble->bubbleRect().isEmpty()) continue;
        const bool right = bubble->bubbleRect().right() >= thread.itemRect(i).width() - 1;
        // Right-aligned exactly when the sender is the signed-in user.
        if (right != (bubble->message().sender.id == 1)) return std::pair(-1, -1);
        (right ? mine : others)++;
      }
      return std::pair(mine, others);
    };
    const auto [mine, others] = sides(*f.thread());
    QVERIFY(mine > 0);
    QVERIFY(others > 0);
    // No state, no user: everything is another's.
    QWidget root;
    new AppLocalizationsScope(&root);
    Messages alone({}, &root);
    alone.resize(900, 700);
    alone.setMessages(*f.chats.room(kLongRoom), {}, {}, {}, {});
    for (int i = 0; i < alone.itemCount(); ++i)
      if (const auto *bubble = dynamic_cast<const MessageBubble *>(alone.item(i)))
        QCOMPARE(bubble->bubbleRect().left(), 0);
  }

  void anUploadStepChangesOnlyTheRingOfAPreviewDecodedSmall() {
    ThreadFixture f;
    f.open(kShortRoom);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(0x2E, 0x7D, 0x32));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 80);
    ChatMessage pending;
    pending.id = -1;
    pending.chatRoomId = kShortRoom;
    pending.sender = *f.chats.state->session().user();
    pending.messageType = QStringLiteral("image");
    pending.attachmentName = QStringLiteral("loading.jpg");
    pending.attachmentMime = QStringLiteral("image/jpeg");
    pending.attachmentSize = jpeg.size();
    pending.localBytes = jpeg;
    pending.status = QStringLiteral("pending");
    pending.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const ChatRoom room = *f.chats.room(kShortRoom);
    const auto show = [&](double progress) {
      ChatMessageList messages = room.messages;
      messages.append(pending.copyWith({.uploadProgress = progress}));
      f.thread()->setMessages(room.copyWith({.messages = messages}), QString(), {}, {}, {});
      const int index = f.indexOfKey(QStringLiteral("message--1"));
      return index < 0 ? nullptr : dynamic_cast<MessageBubble *>(f.thread()->item(index));
    };
    MessageBubble *bubble = show(0.1);
    QVERIFY(bubble && bubble->attachment());
    AttachmentPreview *preview = bubble->attachment();
    QTRY_COMPARE(preview->picture(), AttachmentPreview::Picture::Ready);
    // Decoded off the UI thread to what the preview shows, never the whole photo.
    const qreal dpr = qMax<qreal>(1.0, qApp->devicePixelRatio());
    QVERIFY(preview->decodedSize().width() <= qRound(310 * dpr));
    QVERIFY(preview->decodedSize().height() <= qRound(310 * dpr));
    // The steps of the upload keep the bubble and its picture; only the ring moves.
    for (const double progress : {0.2, 0.35, 0.5}) {
      QCOMPARE(show(progress), bubble);
      QCOMPARE(bubble->attachment(), preview);
    }
    QCOMPARE(preview->ringAccessibleName(), QStringLiteral("Uploading 50 percent"));
    QCOMPARE(preview->picture(), AttachmentPreview::Picture::Ready);
  }

  void doodleRowsAndColours() {
    RecordingDevice device(QSize(900, 600));
    {
      QPainter painter(&device);
      ChatWallpaperPainter(false).paint(painter, QSizeF(900, 600));
    }
    QMap<int, QList<int>> rows;  // y -> origins' x
    for (const RecordingEngine::Circle &c : device.engine.circles) {
      if (qFuzzyCompare(c.rect.width(), 24.0)) {
        rows[qRound(c.rect.center().y())].append(qRound(c.rect.center().x()));
        QCOMPARE(c.pen.widthF(), 1.1);
        QCOMPARE(c.pen.color().rgb(), QColor(0x09, 0x3D, 0x32).rgb());
        QVERIFY(qAbs(c.pen.color().alphaF() - 0.055) < 0.004);
      } else {
        QCOMPARE(c.rect.width(), 8.0);
        QVERIFY(qAbs(c.brush.color().alphaF() - 0.035) < 0.004);
      }
    }
    QCOMPARE(rows.keys(), (QList<int>{20, 112, 204, 296, 388, 480, 572, 664}));
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      const int shift = (it.key() / 92) % 2 == 1 ? 54 : 0;
      QList<int> expected;
      for (int x = 18; x < 980; x += 112) expected.append(x + shift);
      QCOMPARE(it.value(), expected);
    }
    QCOMPARE(device.engine.paths, 8 * 9);  // the rounded rectangles
    QCOMPARE(device.engine.lines.size(), 8 * 9);
    QCOMPARE(device.engine.lines.first(), QLineF(18 - 28, 20 + 22, 18 + 8, 20 + 46));

    RecordingDevice dark(QSize(200, 100));
    {
      QPainter painter(&dark);
      ChatWallpaperPainter(true).paint(painter, QSizeF(200, 100));
    }
    QCOMPARE(dark.engine.circles.first().pen.color().rgb(), QColor(Qt::white).rgb());
    QVERIFY(qAbs(dark.engine.circles.first().pen.color().alphaF() - 0.045) < 0.004);
    QVERIFY(ChatWallpaperPainter(true).shouldRepaint(ChatWallpaperPainter(false)));
    QVERIFY(!ChatWallpaperPainter(true).shouldRepaint(ChatWallpaperPainter(true)));
  }

  void mapPlaceholderInBothThemes() {
    for (const bool dark : {false, true}) {
      QImage image(200, 120, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      {
        QPainter painter(&image);
        MapPreviewFallback::paint(painter, QRectF(0, 0, 200, 120), dark, 1.0);
      }
      QCOMPARE(image.pixelColor(2, 2), dark ? QColor(0x24, 0x2A, 0x29) : QColor(0xE3, 0xE7, 0xE3));
      // The red pin in the middle (the icon's head sits above the centre).
      bool red = false;
      for (int y = 40; y < 70 && !red; ++y)
        red = image.pixelColor(100, y) == QColor::fromRgba(MapPreviewFallback::kPinColor);
      QVERIFY(red);
      QVERIFY(MapPreviewPainter(dark).shouldRepaint(MapPreviewPainter(!dark)));
    }
  }

  void brightnessChangeRedrawsTheDoodlesOnce() {
    applyTheme(false);
    ThreadFixture f;
    f.open(kShortRoom);
    Messages *thread = f.thread();
    thread->grab();
    const int before = thread->wallpaperPaints();
    QVERIFY(before > 0);
    applyTheme(true);
    QTRY_COMPARE(thread->wallpaperPaints(), before + 1);
    // Scrolling, new messages and the same brightness draw nothing new.
    applyTheme(true);
    thread->setScrollOffset(thread->maxScrollOffset());
    QTest::qWait(50);
    QCOMPARE(thread->wallpaperPaints(), before + 1);
    applyTheme(false);
    QTRY_COMPARE(thread->wallpaperPaints(), before + 2);
  }

  // The wallpaper colour is drawn into the doodle layer: a colour chosen in the settings shows
  // behind the doodles at once, for one drawing of the layer, and so does the ground of the other
  // brightness.
  void anotherWallpaperColourShowsBehindTheDoodles() {
    applyTheme(false);
    ThreadFixture f;
    f.open(kShortRoom);
    Messages *thread = f.thread();
    // The top right corner of the viewport: above the few messages of the short chat, off their
    // side. A doodle stroke there shifts the colour by a few units at most.
    const auto ground = [&] {
      const QImage shot = thread->viewport()->grab().toImage();
      return shot.pixelColor(shot.width() - 4, 4);
    };
    const auto near = [](const QColor &a, const QColor &b) {
      return qAbs(a.red() - b.red()) <= 14 && qAbs(a.green() - b.green()) <= 14 && qAbs(a.blue() - b.blue()) <= 14;
    };
    const QColor before = ground();
    QVERIFY(near(before, chat_wallpaper::wallpaperColor(QStringLiteral("default"), false)));
    const int paints = thread->wallpaperPaints();
    AppPreferences next = f.chats.state->preferences().current();
    next.chatWallpaperKey = QStringLiteral("teal");
    awaitTask(f.chats.state->preferences().updatePreferences(next));
    deliverStateAnnouncements();
    const QColor teal = chat_wallpaper::wallpaperColor(QStringLiteral("teal"), false);
    QVERIFY(!near(teal, before));
    QVERIFY2(near(ground(), teal), qPrintable(ground().name() + QStringLiteral(" for ") + teal.name()));
    QCOMPARE(thread->wallpaperPaints(), paints + 1);
    applyTheme(true);
    QTRY_VERIFY(near(ground(), chat_wallpaper::wallpaperColor(QStringLiteral("teal"), true)));
    applyTheme(false);
  }

  void screenshotsLightAndDark() {
    for (const bool dark : {false, true}) {
      applyTheme(dark);
      ThreadFixture f;
      f.open(kLongRoom);
      // A day's first messages in the middle, with their pill.
      const QStringList pills = f.pillKeys();
      QVERIFY(pills.size() >= 2);
      Messages *thread = f.thread();
      const int pill = f.indexOfKey(pills.last());
      thread->setScrollOffset(thread->scrollOffset() + thread->viewport()->height() / 2 - thread->itemRect(pill).top());
      QVERIFY(thread->itemRect(pill).top() > 0);
      const QString path =
          QDir::temp().filePath(dark ? QStringLiteral("vemtor-thread-dark.png") : QStringLiteral("vemtor-thread.png"));
      QVERIFY(f.root.grab().save(path));
      qInfo().noquote() << "Screenshot:" << path;
    }
    applyTheme(false);
  }
};

QTEST_MAIN(MessageThreadTest)
#include "message_thread_test.moc"
