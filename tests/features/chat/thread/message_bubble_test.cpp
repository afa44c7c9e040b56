// test-label: bubble
// The message bubble painted in a small thread: where its time goes, the delivery marks, the
// reaction chips, the link and location cards, the attachment preview with its upload ring
// and its opening in the file viewer, the selection checkbox, the react menu and a look at a
// thread of every kind of bubble, all against the stand-in's conversation of bubbles.
#include "features/chat/thread/message_bubble.h"

#include "backend/sample_attachments.h"
#include "backend/sample_bubbles.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"
#include "core/net/json.h"
#include "features/chat/media/attachment_preview.h"
#include "features/chat/thread/bubble_test_host.h"
#include "features/chat/thread/chat_map_painters.h"
#include "features/chat/thread/message_bubble_cards.h"
#include "l10n/app_localizations_scope.h"
#include "platform/fake_url_launcher.h"
#include "platform/memory_secure_store.h"
#include "shared/app_file_viewer.h"
#include "shared/message_bar.h"
#include "shared/page_stack.h"
#include "shared/pdf_first_page.h"
#include "shared/reaction_picker.h"
#include "support/test_support.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QMenu>
#include <QPixmapCache>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using attachment_preview::formatBytes;
using bubble_rules::DeliveryMark;
using bubble_rules::MetaPlacement;

// Shows message bubbles in a BubbleTestHost inside a real window and checks them through the
// rectangles of their named parts, hit tests, clicks and long presses. The conversation is read
// once, from sample data, and the tests show its messages or changed copies of them. The handlers
// given to a bubble write into calls_ and anchors_, which init() empties together with building a
// new window for each test. The server and the client live for the whole run, and pictures, menus
// and the viewer arrive through the event loop, so the tests wait for them with QTRY macros
// instead of reading them at once.
Q_DECLARE_METATYPE(MetaPlacement)
Q_DECLARE_METATYPE(DeliveryMark)

namespace {

// The id of the signed-in person. initTestCase() puts it into the sample conversation and
// optionsFor() compares senders with it, so both must use the same number for own messages to
// count as own.
constexpr qint64 kMe = 1;
constexpr qint64 kFirst = 9400;  // the conversation's messages are kFirst + index

// Sets the theme for the whole application, not for one window, so a test that turns it dark has
// to turn it light again for the tests after it.
void applyTheme(bool dark) {
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  applyThemeToApplication(theme, DesktopPreferenceTextScaler());
}

// Encodes a picture of one colour in memory, so that a test can serve or upload real PNG data
// without a file. The buffer writes straight into the returned bytes and must be open before the
// image is saved to it.
QByteArray pngBytes(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

}  // namespace

class MessageBubbleTest : public QObject {
  Q_OBJECT

  StandinServer server_;
  MemorySecureStore store_;
  // Declared after store_, whose address it is given, so it is destroyed before the store.
  std::unique_ptr<ApiClient> api_;
  // Filled once and shared by all tests. message() hands out copies, so a test can change a
  // message without touching the others.
  QList<ChatMessage> conversation_;
  std::unique_ptr<QWidget> window_;
  // Owned by window_ through its layout; usable from init() to cleanup().
  BubbleTestHost *host_ = nullptr;
  // Every bubble gets its address in place of a launcher that would open a real browser. A test
  // sets whether it succeeds and reads which addresses it was asked to open.
  FakeUrlLauncher launcher_;
  // What the handlers were called with.
  QStringList calls_;
  QList<QPoint> anchors_;

  // Finds a message by id and returns a copy. An id that is not in the conversation is a mistake
  // in the test and ends the program through qFatal(), which is why nothing is returned after it.
  ChatMessage message(qint64 id) const {
    for (const ChatMessage &m : conversation_)
      if (m.id == id) return m;
    qFatal("no sample message %lld", id);
  }

  // The options of an ordinary bubble, with handlers that only note that they were called. A
  // choice of a heart becomes the entry "react ❤️", so comparing the whole list also shows calls
  // that came twice or should not have come.
  MessageBubbleOptions optionsFor(const ChatMessage &m) {
    MessageBubbleOptions o;
    o.api = api_.get();
    o.message = m;
    o.isMine = m.sender.id == kMe;
    o.launcher = &launcher_;
    o.onReact = [this](const QString &emoji) { calls_ << QStringLiteral("react ") + emoji; };
    o.onRetry = [this] { calls_ << QStringLiteral("retry"); };
    o.onSelect = [this] { calls_ << QStringLiteral("select"); };
    // Keeps the anchor in a list of its own, in the order of the clicks; the rectangle passed with
    // it is not recorded.
    o.onOpenActions = [this](QPoint anchor, QRect) {
      calls_ << QStringLiteral("actions");
      anchors_ << anchor;
    };
    return o;
  }

  // The host takes ownership and lays the bubble out at once, so its part rectangles can be read
  // straight after this call. The returned pointer is good until the host is cleared or the window
  // goes. Bubbles shown one after the other stack downwards.
  MessageBubble *show(MessageBubbleOptions options) {
    return host_->add(std::make_unique<MessageBubble>(host_, std::move(options)));
  }
  MessageBubble *show(const ChatMessage &m) { return show(optionsFor(m)); }

  // Null while there is no page stack or its top page is something else, so a test can wait on it
  // until the viewer opens, or check that it stayed closed.
  AppFileViewer *viewer() const {
    PageStack *stack = PageStack::find(window_.get());
    return stack ? qobject_cast<AppFileViewer *>(stack->top()) : nullptr;
  }

  // Counts requests at a server that outlives the single test. Where other tests load the same
  // file too, compare with a count taken beforehand rather than with a fixed number.
  int downloadsOf(const QString &name) const {
    return int(server_.requestsTo("GET", sample::bubbleMediaPath(name)).size());
  }

 private Q_SLOTS:
  void initTestCase() {
    applyTheme(false);
    installSampleData(server_, true);
    QVERIFY(server_.start());
    // The token has to be in the store before loadToken() reads it; the client itself takes its
    // address from the server started above.
    store_.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    api_ = std::make_unique<ApiClient>(QUrl(server_.apiBaseUrl()), &store_);
    awaitTask(api_->loadToken());
    QJsonObject me{{QStringLiteral("id"), kMe}, {QStringLiteral("name"), QStringLiteral("Arben Krasniqi")}};
    const sample::BubbleConversation c = sample::bubbleConversation(me, QDateTime::currentDateTimeUtc().addSecs(-60));
    for (const QJsonObject &m : c.messages) conversation_ << ChatMessage::fromJson(toJsonObject(m));
  }

  // Every test starts with an empty window of its own, so bubbles, message bars and open pages of
  // one test do not reach the next.
  void init() {
    window_ = std::make_unique<QWidget>();
    // Belongs to the window, where followsTheLanguage() finds it again to switch the language.
    new AppLocalizationsScope(window_.get());
    window_->resize(720, 900);
    auto *layout = new QVBoxLayout(window_.get());
    // Without margins the host is as wide as the window, 720, which the checks near its left and
    // right edges count on.
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = new BubbleTestHost;
    layout->addWidget(host_);
    window_->show();
    // Only a shown window has its layout applied. Without the wait the first bubble could be laid
    // out at a width the host does not keep.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    calls_.clear();
    anchors_.clear();
    launcher_.opened.clear();
    launcher_.succeeds = true;
  }
  // Deleting the window deletes the host and its bubbles, so the plain pointer is dropped first.
  void cleanup() {
    host_ = nullptr;
    window_.reset();
  }

  // ---- Where the time goes, and what a deleted message keeps.

  void placesTheMeta_data() {
    QTest::addColumn<qint64>("id");
    // A column can hold this enum because of the metatype declarations at the top.
    QTest::addColumn<MetaPlacement>("placement");
    // Part names as partRect() takes them. A part named in neither list is not checked, so a row
    // lists just what its case is about.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("text alone: after the text")
        << kFirst + 0 << MetaPlacement::AfterText << QStringList{"text", "meta"} << QStringList{"attachment"};
    QTest::newRow("photo without text: beside the picture")
        << kFirst + 13 << MetaPlacement::InAttachment << QStringList{"attachment", "meta"} << QStringList{"text"};
    QTest::newRow("text and link card: a row of its own")
        << kFirst + 5 << MetaPlacement::OwnRow << QStringList{"text", "link", "meta"} << QStringList{};
    QTest::newRow("photo with text: a row of its own")
        << kFirst + 14 << MetaPlacement::OwnRow << QStringList{"text", "attachment", "meta"} << QStringList{};
    // Unlike a photo, a location without text does not take the time beside its picture.
    QTest::newRow("location without text: a row of its own")
        << kFirst + 7 << MetaPlacement::OwnRow << QStringList{"location", "meta"} << QStringList{"text"};
    // The quote and the reactions survive the deletion, while the text, the time and also the
    // forwarded label go.
    QTest::newRow("deleted for everyone: none, quote and reactions stay")
        << kFirst + 3 << MetaPlacement::None << QStringList{"deleted", "quote", "reactions"}
        << QStringList{"meta", "forwarded", "text"};
    QTest::newRow("unknown type without text: the raw type")
        << kFirst + 15 << MetaPlacement::OwnRow << QStringList{"raw-type", "meta"} << QStringList{"text"};
    QTest::newRow("forwarded: the label on top")
        << kFirst + 2 << MetaPlacement::AfterText << QStringList{"forwarded", "text"} << QStringList{};
  }
  void placesTheMeta() {
    QFETCH(qint64, id);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    MessageBubble *b = show(message(id));
    // QTEST fetches the column "placement" itself, which is why it is missing from the fetches
    // above.
    QTEST(b->metaPlacement(), "placement");
    for (const QString &part : present) QVERIFY2(!b->partRect(part).isEmpty(), qPrintable(part));
    for (const QString &part : absent) QVERIFY2(b->partRect(part).isEmpty(), qPrintable(part));
    const QRect bubble = b->partRect(QStringLiteral("bubble"));
    const QRect meta = b->partRect(QStringLiteral("meta"));
    // A deleted message has no time and so an empty rectangle, which would not count as contained.
    if (!meta.isEmpty()) QVERIFY(bubble.contains(meta));
    switch (b->metaPlacement()) {
      case MetaPlacement::AfterText:
        // On the text's last line, after it.
        QVERIFY(meta.bottom() <= b->partRect(QStringLiteral("text")).bottom() + 3);
        break;
      case MetaPlacement::InAttachment: {
        // The tight margin, and the time beside the picture at its bottom.
        const QRect preview = b->partRect(QStringLiteral("attachment"));
        QCOMPARE(preview.left() - bubble.left(), 3);
        // QRect's right() is the last pixel inside, hence the 1 before the gap of 5: a picture
        // from 100 with a width of 200 ends at 299, and the time starts at 305.
        QCOMPARE(meta.left(), preview.right() + 1 + 5);
        QVERIFY(qAbs(meta.bottom() - (preview.bottom() - 2)) <= 1);
        break;
      }
      case MetaPlacement::OwnRow: {
        // Starts as a null rectangle, and uniting with a null one changes nothing, so the result
        // covers just the parts this message has.
        QRect above;
        for (const char *part : {"text", "link", "location", "attachment", "raw-type"})
          above = above.united(b->partRect(QString::fromLatin1(part)));
        QVERIFY(meta.top() > above.bottom());
        // The row ends 13 before the bubble's right edge, however narrow the content above it is.
        QCOMPARE(meta.right(), bubble.right() - 13);
        break;
      }
      case MetaPlacement::None:
        QVERIFY(b->timeText().size() > 0);  // it has a time, which a deleted message does not show
        break;
    }
  }

  // ---- Delivery marks and the buttons beside the bubble.

  void marksDelivery_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("readAt");
    QTest::addColumn<QString>("deliveredAt");
    // Whether read receipts are on. With them off, a message that was read must not show it.
    QTest::addColumn<bool>("receipts");
    QTest::addColumn<DeliveryMark>("mark");
    QTest::addColumn<bool>("buttons");
    const QString at = QStringLiteral("2026-12-14T08:00:00Z");
    QTest::newRow("failed: Retry") << "failed"
                                   << ""
                                   << "" << true << DeliveryMark::Retry << false;
    QTest::newRow("pending: the clock") << "pending"
                                        << ""
                                        << "" << true << DeliveryMark::Clock << false;
    // The read time alone is enough here: the status still says "sent".
    QTest::newRow("read_at with receipts: blue") << "sent" << at << "" << true << DeliveryMark::ReadTick << true;
    QTest::newRow("read with receipts: blue") << "read"
                                              << ""
                                              << "" << true << DeliveryMark::ReadTick << true;
    QTest::newRow("read_at without receipts, delivered: grey double")
        << "delivered" << at << "" << false << DeliveryMark::DoubleTick << true;
    // Being read does not stand in for being delivered once receipts are off, so this falls back
    // to one tick and not to two.
    QTest::newRow("read without receipts or delivery: single")
        << "read" << at << "" << false << DeliveryMark::SingleTick << true;
    // Again the time decides over the status, this time for delivery.
    QTest::newRow("delivered_at: grey double") << "sent"
                                               << "" << at << true << DeliveryMark::DoubleTick << true;
    QTest::newRow("sent: single") << "sent"
                                  << ""
                                  << "" << true << DeliveryMark::SingleTick << true;
  }
  void marksDelivery() {
    QFETCH(QString, status);
    QFETCH(QString, readAt);
    QFETCH(QString, deliveredAt);
    QFETCH(bool, receipts);
    QFETCH(bool, buttons);
    ChatMessage m = message(kFirst + 16);
    m.status = status;
    // An empty cell stands for a time that is absent, not for an empty timestamp.
    m.readAt = readAt.isEmpty() ? std::nullopt : std::optional<QString>(readAt);
    m.deliveredAt = deliveredAt.isEmpty() ? std::nullopt : std::optional<QString>(deliveredAt);
    MessageBubbleOptions o = optionsFor(m);
    o.readReceiptsEnabled = receipts;
    MessageBubble *b = show(o);
    QTEST(b->deliveryMark(), "mark");
    QCOMPARE(!b->partRect(QStringLiteral("react")).isEmpty(), buttons);
    QCOMPARE(!b->partRect(QStringLiteral("actions")).isEmpty(), buttons);
    // No overlay either for a message the server does not have yet.
    QCOMPARE(b->longPress(b->partRect(QStringLiteral("bubble")).center()), buttons);
    // Only a failed message has the pill. Hit test, tooltip and click are asked at the same point,
    // so the name, the hint and the action must agree on one rectangle.
    if (status == QLatin1String("failed")) {
      const QRect retry = b->partRect(QStringLiteral("retry"));
      QCOMPARE(b->hitTest(retry.center()), QStringLiteral("retry"));
      QCOMPARE(b->toolTipAt(retry.center()), QStringLiteral("Retry sending"));
      QVERIFY(b->click(retry.center(), Qt::LeftButton));
      // One entry in all: the long press above was refused and must not have opened the actions.
      QCOMPARE(calls_, QStringList{"retry"});
    }
  }

  void buttonsStandBesideTheColumn() {
    // Both bubbles stand in the same host, the other person's below the own one, so their
    // rectangles in the window differ in height as well as in side.
    MessageBubble *mine = show(message(kFirst + 1));
    MessageBubble *theirs = show(message(kFirst + 0));
    const QRect column = mine->partRect(QStringLiteral("column"));
    // Own: actions, then react, before the column, 5 lower than its top, 1 apart.
    QVERIFY(mine->partRect(QStringLiteral("react")).right() < column.left());
    // With right() as the last pixel inside, a difference of 2 leaves one pixel free: actions
    // ending at 630 puts react at 632, with 631 between them.
    QCOMPARE(mine->partRect(QStringLiteral("actions")).right() + 2, mine->partRect(QStringLiteral("react")).left());
    QCOMPARE(mine->partRect(QStringLiteral("react")).top(), column.top() + 5);
    QVERIFY(column.right() > host_->width() - 20);  // on the right
    const QRect other = theirs->partRect(QStringLiteral("column"));
    QVERIFY(theirs->partRect(QStringLiteral("react")).left() > other.right());
    QCOMPARE(theirs->partRect(QStringLiteral("react")).right() + 2, theirs->partRect(QStringLiteral("actions")).left());
    QVERIFY(other.left() < 20);  // on the left
    QCOMPARE(mine->toolTipAt(mine->partRect(QStringLiteral("react")).center()), QStringLiteral("React"));
    QCOMPARE(mine->toolTipAt(mine->partRect(QStringLiteral("actions")).center()), QStringLiteral("Message actions"));

    // The actions button opens the overlay at the column's outer bottom corner, in the window.
    QVERIFY(mine->click(mine->partRect(QStringLiteral("actions")).center(), Qt::LeftButton));
    QVERIFY(theirs->click(theirs->partRect(QStringLiteral("actions")).center(), Qt::LeftButton));
    // One anchor for each click, in click order, so the own bubble's comes first.
    QCOMPARE(anchors_.size(), 2);
    // windowRect() adds the item's offset in the thread. A bubble that passed its own coordinates
    // could still pass for the first one if that stood at the top, but not for the second, which
    // lies lower.
    QCOMPARE(anchors_[0], host_->windowRect(mine, column).bottomRight());
    QCOMPARE(anchors_[1], host_->windowRect(theirs, other).bottomLeft());
  }

  void theReactMenuOffersTheQuickReactions() {
    MessageBubble *b = show(message(kFirst + 0));
    QVERIFY(b->click(b->partRect(QStringLiteral("react")).center(), Qt::LeftButton));
    // The menu pointer is null until the menu exists, so the wait checks it before asking whether
    // it is visible.
    QTRY_VERIFY(b->reactMenu() && b->reactMenu()->isVisible());
    QVERIFY(b->reactMenu()->width() >= 310);
    QStringList names;
    for (QToolButton *button : b->reactMenu()->findChildren<QToolButton *>()) names << button->accessibleName();
    // Compares names and order together; the clicks below pick the second button and the last one
    // by their place in this list.
    QCOMPARE(names, (QStringList{"👍", "❤️", "😂", "😮", "😢", "🙏", "🥰", "More reactions"}));
    b->reactMenu()->findChildren<QToolButton *>().at(1)->click();
    QCOMPARE(calls_, QStringList{"react ❤️"});
    // The menu has to be gone before the button is clicked again, or the next wait would be met by
    // the old one.
    QTRY_VERIFY(!b->reactMenu());

    // "+" opens the full picker; its choice reacts too.
    QVERIFY(b->click(b->partRect(QStringLiteral("react")).center(), Qt::LeftButton));
    QTRY_VERIFY(b->reactMenu());
    b->reactMenu()->findChildren<QToolButton *>().last()->click();
    ReactionPickerSurface *picker = nullptr;
    // The assignment is part of the waited condition: each try searches the window again and keeps
    // what it found, hence the second pair of parentheses.
    QTRY_VERIFY((picker = window_->findChild<ReactionPickerSurface *>()));
    const QList<EmojiCell *> cells = picker->findChildren<EmojiCell *>();
    QVERIFY(!cells.isEmpty());
    cells.first()->click();
    QTRY_COMPARE(calls_.size(), 2);
    // Which emoji the picker puts first is left open; what counts is that the choice arrives
    // through the same handler as a quick reaction.
    QVERIFY2(calls_.last().startsWith(QStringLiteral("react ")), qPrintable(calls_.last()));
  }

  // Another's long message puts its react button near the window's right edge: the quick
  // reactions open inside the window all the same, drawn from the colour emoji font.
  void theReactMenuStaysInsideTheWindowAtTheRightEdge() {
    ChatMessage m = message(kFirst + 0);
    // An id outside the conversation, with a sender other than kMe, so that the bubble stands on
    // the left and its buttons to the right of the long text.
    m.id = 77200;
    m.sender.id = 21;
    m.sender.name = QStringLiteral("Elira Hoxha");
    m.body = QStringLiteral(
        "The pallets on the left side are not strapped well; the warehouse promised to fix it "
        "before we leave, but I would like a photo of it for the file.");
    MessageBubble *b = show(m);
    const QRect react = b->partRect(QStringLiteral("react"));
    QVERIFY(!react.isEmpty());
    // The menu's geometry is in screen coordinates, so the window's rectangle is brought there too
    // before the two are compared.
    const QRect window(window_->mapToGlobal(QPoint(0, 0)), window_->size());
    // Makes sure the case is a real one. In a window 720 wide, a menu of 310 opened at the
    // button's left edge fits up to 410; from a button further left this test would prove nothing.
    QVERIFY2(host_->windowRect(b, react).left() + 310 > window_->width(), "the button sits near the right edge");
    QVERIFY(b->click(react.center(), Qt::LeftButton));
    QTRY_VERIFY(b->reactMenu() && b->reactMenu()->isVisible());
    const QRect menu = b->reactMenu()->geometry();
    QVERIFY2(window.contains(menu), qPrintable(QStringLiteral("menu %1,%2 %3x%4 in a window %5 wide")
                                                   .arg(menu.x())
                                                   .arg(menu.y())
                                                   .arg(menu.width())
                                                   .arg(menu.height())
                                                   .arg(window.width())));
    const QList<QToolButton *> cells = b->reactMenu()->findChildren<QToolButton *>();
    QVERIFY(!cells.isEmpty());
    // The emoji are drawn as icons; a cell that showed its emoji as button text would have none.
    QVERIFY(!cells.first()->icon().isNull());
    const QString shot = QDir::temp().filePath(QStringLiteral("vemtor-react-menu.png"));
    b->reactMenu()->grab().save(shot);
    qInfo("Screenshot: %s", qPrintable(shot));
    // Nothing was chosen, so the menu is still open and is closed here before the window under it
    // is destroyed.
    b->reactMenu()->close();
  }

  void selectionModeTogglesByCheckboxOnly() {
    MessageBubbleOptions o = optionsFor(message(kFirst + 1));
    o.selectionMode = true;
    o.isSelected = true;
    MessageBubble *b = show(o);
    const QRect checkbox = b->partRect(QStringLiteral("checkbox"));
    QVERIFY(!checkbox.isEmpty());
    QVERIFY(checkbox.right() < b->partRect(QStringLiteral("column")).left());
    // In selection mode a long press on the bubble neither opens the actions nor selects, as the
    // still empty list below confirms.
    QVERIFY(!b->longPress(b->partRect(QStringLiteral("bubble")).center()));
    QVERIFY(calls_.isEmpty());
    QVERIFY(b->click(checkbox.center(), Qt::LeftButton));
    QCOMPARE(calls_, QStringList{"select"});
    // The selected look: its own fill and the green border.
    const bubble_rules::BubbleColors selected = bubble_rules::colors(true, true, false);
    // Asks the colour rule itself, not the painted pixels, so this holds whatever the bubble
    // contains.
    QCOMPARE(selected.fill, QColor(0xFFDDEAE3));
    QCOMPARE(selected.border, std::optional<QColor>(QColor(0xFF0F5F4C)));

    // Outside selection mode a long press opens the overlay.
    calls_.clear();
    MessageBubble *plain = show(message(kFirst + 1));
    QVERIFY(plain->longPress(plain->partRect(QStringLiteral("bubble")).center()));
    QCOMPARE(calls_, QStringList{"actions"});
    // And the overlay's own copy takes no input at all.
    MessageBubbleOptions preview = optionsFor(message(kFirst + 1));
    preview.previewOnly = true;
    MessageBubble *copy = show(preview);
    QVERIFY(copy->partRect(QStringLiteral("react")).isEmpty());
    QVERIFY(!copy->longPress(copy->partRect(QStringLiteral("bubble")).center()));
    // An empty name means that nothing lies at this point that would take a click, although the
    // bubble is drawn there.
    QCOMPARE(copy->hitTest(copy->partRect(QStringLiteral("bubble")).center()), QString());
  }

  void followsTheLanguage() {
    MessageBubble *b = show(message(kFirst + 2));
    ChatMessage failed = message(kFirst + 17);
    failed.id = -9;
    failed.status = QStringLiteral("failed");
    MessageBubble *unsent = show(failed);
    // Measured before the switch, because the later layout replaces the rectangle with the German
    // one.
    const int englishPill = unsent->partRect(QStringLiteral("retry")).width();
    const QRect react = b->partRect(QStringLiteral("react"));
    QCOMPARE(b->toolTipAt(react.center()), QStringLiteral("React"));
    window_->findChild<AppLocalizationsScope *>()->setLocale(QLocale(QLocale::German));
    b->layout(host_->width());  // the same width: laid out again for the language alone
    unsent->layout(host_->width());
    // The rectangle is read again after the layout, since the one from before need not hold any
    // longer.
    QCOMPARE(b->toolTipAt(b->partRect(QStringLiteral("react")).center()), QStringLiteral("Reagieren"));
    QCOMPARE(b->toolTipAt(b->partRect(QStringLiteral("actions")).center()), QStringLiteral("Nachrichtenaktionen"));
    // The painted retry pill holds the German label, wider than "Retry".
    QVERIFY2(unsent->partRect(QStringLiteral("retry")).width() > englishPill + 20,
             qPrintable(
                 QStringLiteral("%1 and %2").arg(unsent->partRect(QStringLiteral("retry")).width()).arg(englishPill)));
  }

  // ---- The text.

  // Every kind of line end starts a new line of the text (a text layout would run them together).
  void keepsTheTextsLineBreaks_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << QStringLiteral("Loading at ramp 4.") << 1;
    QTest::newRow("a line feed") << QStringLiteral("Loading\nat ramp 4.") << 2;
    // The pair counts as one line end: two lines, not three.
    QTest::newRow("a carriage return and line feed") << QStringLiteral("Loading\r\nat ramp 4.") << 2;
    // The empty line keeps its full height, so the text after it lands on the third line.
    QTest::newRow("a blank line") << QStringLiteral("Loading\n\nat ramp 4.") << 3;
  }
  void keepsTheTextsLineBreaks() {
    QFETCH(QString, body);
    QFETCH(int, lines);
    ChatMessage m = message(kFirst);
    m.body = body;
    MessageBubble *b = show(m);
    const qreal lineHeight = QFontMetricsF(BubbleStyle::of(host_).text).height();
    QCOMPARE(qRound(b->partRect(QStringLiteral("text")).height() / lineHeight), lines);
  }

  // ---- Reactions.

  void countsReactionsInFirstSeenOrder() {
    MessageBubble *b = show(message(kFirst + 1));  // 👍 👍 ❤️
    QCOMPARE(b->reactionChips(), (QStringList{"👍 2", "❤️"}));
    QVERIFY(b->partRect(QStringLiteral("reactions")).top() > b->partRect(QStringLiteral("bubble")).bottom());
    // The entry without an emoji is left out. Of the other three the laughing face was seen first
    // and comes twice, so it leads with a 2, while a single reaction shows no number.
    QList<MessageReaction> mixed{{QString()}, {QStringLiteral("😂")}, {QStringLiteral("👍")}, {QStringLiteral("😂")}};
    QCOMPARE(bubble_rules::reactionChips(mixed), (QStringList{"😂 2", "👍"}));
  }

  // ---- Cards.

  void drawsTheCards() {
    MessageBubble *noLabel = show(message(kFirst + 8));
    QCOMPARE(noLabel->locationCard()->labelText(), QStringLiteral("Shared location"));
    // No picture object at all, which differs from a picture that is loading or has failed.
    QVERIFY(!noLabel->locationCard()->picture());  // the drawn map
    MessageBubble *untitled = show(message(kFirst + 6));
    // A link without a title shows its address as the title, so the card is not left blank.
    QCOMPARE(untitled->linkCard()->titleText(), QStringLiteral("https://customs.example.org/forms/t1"));
    MessageBubble *titled = show(message(kFirst + 5));
    QCOMPARE(titled->linkCard()->titleText(), QStringLiteral("Live tracking · VT-2026-0533"));
    MessageBubble *mapped = show(message(kFirst + 7));
    // The served pictures arrive, the failing one falls back to the link icon.
    QTRY_COMPARE(titled->linkCard()->picture()->state(), CardPicture::State::Ready);
    QTRY_COMPARE(untitled->linkCard()->picture()->state(), CardPicture::State::Failed);
    QTRY_COMPARE(mapped->locationCard()->picture()->state(), CardPicture::State::Ready);
  }

  void opensOnlyWebLinks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("launcherAnswers");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://track.vemtor.app/VT-1" << true << true;
    // Schemes are compared without regard to case.
    QTest::newRow("HTTP upper case") << "HTTP://example.org/a" << true << true;
    QTest::newRow("ftp") << "ftp://files.example.org/cmr.pdf" << true << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
    // An address without a scheme is refused, not completed to a web address.
    QTest::newRow("no scheme") << "track.vemtor.app" << true << false;
    // An allowed address that the launcher turns down. It ends in the same message as a refused
    // scheme, but only after the launcher was asked.
    QTest::newRow("refused by the desktop") << "https://example.org" << false << false;
  }
  void opensOnlyWebLinks() {
    QFETCH(QString, url);
    QFETCH(bool, launcherAnswers);
    QFETCH(bool, opened);
    launcher_.succeeds = launcherAnswers;
    ChatMessage m = message(kFirst + 5);
    // The preview is an optional inside the message: it is copied out, given the new address and
    // put back, which leaves its other values as they were.
    ChatLinkPreview preview = *m.linkPreview;
    preview.url = url;
    m.linkPreview = preview;
    MessageBubble *b = show(m);
    // The card takes the click in every row, also when the address is then refused.
    QVERIFY(b->click(b->partRect(QStringLiteral("link")).center(), Qt::LeftButton));
    // Waits for whichever sign ends the attempt, so that the counts below are read after it and
    // not in the middle.
    if (opened)
      QTRY_COMPARE(launcher_.opened.size(), 1);
    else
      QTRY_VERIFY(MessageBar::current(window_.get()));
    const bool asked = url.startsWith(QLatin1String("http"), Qt::CaseInsensitive);
    QCOMPARE(launcher_.opened.size(), asked ? 1 : 0);
    MessageBar *bar = MessageBar::current(window_.get());
    QCOMPARE(bar != nullptr, !opened);
    if (bar) {
      QCOMPARE(bar->text(), QStringLiteral("Unable to open this link."));
      QCOMPARE(bar->duration(), std::chrono::milliseconds(4000));
    }
  }

  void opensTheMapSearch() {
    // The environment belongs to the whole process, so the variable is removed again after the
    // check.
    qputenv("VEMTOR_MAP_SEARCH_HOST", "maps.example.org");
    MessageBubble *b = show(message(kFirst + 7));
    QVERIFY(b->click(b->partRect(QStringLiteral("location")).center(), Qt::LeftButton));
    QTRY_COMPARE(launcher_.opened.size(), 1);
    QCOMPARE(launcher_.opened.first(),
             QUrl(QStringLiteral("https://maps.example.org/maps/search/?api=1&query=42.2139,20.7397")));
    qunsetenv("VEMTOR_MAP_SEARCH_HOST");
  }

  void writesCoordinatesInShortestForm_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("query");
    QTest::newRow("whole numbers") << 48.0 << -11.0 << "48,-11";
    QTest::newRow("plain decimals") << 42.6629 << 21.1655 << "42.6629,21.1655";
    // The first value needs all its 17 digits, as fewer would read back as 0.3; the second shows
    // that small numbers keep their exponent.
    QTest::newRow("a sum that is not 0.3") << (0.1 + 0.2) << 1e-7 << "0.30000000000000004,1e-07";
  }
  void writesCoordinatesInShortestForm() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const QUrl url = mapSearchUrl(QStringLiteral("www.google.com"), latitude, longitude);
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.path(), QStringLiteral("/maps/search/"));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("api")), QStringLiteral("1"));
    QTEST(QUrlQuery(url).queryItemValue(QStringLiteral("query")), "query");
    // Reads back as the same numbers.
    const QStringList parts = QUrlQuery(url).queryItemValue(QStringLiteral("query")).split(',');
    // QCOMPARE takes doubles as equal within a tiny relative difference; the exact digits are
    // pinned by the text compared above.
    QCOMPARE(parts[0].toDouble(), latitude);
    QCOMPARE(parts[1].toDouble(), longitude);
  }

  void drawsTheMapPlaceholderPerTheme() {
    QImage light(200, 100, QImage::Format_ARGB32), dark(200, 100, QImage::Format_ARGB32);
    for (auto [image, isDark] : {std::pair{&light, false}, std::pair{&dark, true}}) {
      // A new QImage holds undefined pixels. Clearing it first means a spot left unpainted reads
      // as transparent and not as some chance colour.
      image->fill(Qt::transparent);
      // Lives for one turn of the loop, so painting has ended before the pixels are read below.
      QPainter p(image);
      MapPreviewFallback::paint(p, QRectF(0, 0, 200, 100), isDark, 1.0);
    }
    // A point close to the bottom left corner, away from the pin, tells the two themes apart.
    QCOMPARE(light.pixelColor(3, 97), QColor(0xFFE3E7E3));
    QCOMPARE(dark.pixelColor(3, 97), QColor(0xFF242A29));
    QCOMPARE(light.pixelColor(100, 58), QColor(0xFFE5484D));  // the pin in the middle
    // Only a change of theme calls for painting the map again; an equal painter does not.
    QVERIFY(MapPreviewPainter(true).shouldRepaint(MapPreviewPainter(false)));
    QVERIFY(!MapPreviewPainter(true).shouldRepaint(MapPreviewPainter(true)));
  }

  // ---- Attachments.

  void formatsBytes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The numbers must be qint64 like the column, because the test data checks the type of each
    // value; a plain int would be rejected.
    QTest::newRow("512") << qint64(512) << "512 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    // The unit changes at exactly 1024, and from there one decimal is shown: 1536 / 1024 is 1.5.
    QTest::newRow("1024") << qint64(1024) << "1.0 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
    QTest::newRow("5242880") << qint64(5242880) << "5.0 MB";
  }
  void formatsBytes() {
    QFETCH(qint64, bytes);
    QTEST(formatBytes(bytes), "text");
  }

  void previewsAttachments_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("icon");
    // 0 stands for a preview without a picture, only with its row of information.
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("viewerName");
    QTest::addColumn<bool>("infoRow");
    // The general type does not keep the first page from being shown, since the preview also goes
    // by what the file is; the icon still follows the type and stays the generic one.
    QTest::newRow("report.PDF as octet-stream: page 1, generic icon")
        << kFirst + 10 << "description" << 176 << "report.PDF"
        << "report.PDF" << true;
    QTest::newRow("video as octet-stream: play sign, video icon")
        << kFirst + 9 << "video_library" << 164 << "walkaround_clip"
        << "walkaround_clip" << true;
    QTest::newRow("voice note: information only") << kFirst + 11 << "mic" << 0 << "voice-note.wav"
                                                  << "voice-note.wav" << true;
    // The two names part here: the title falls back to the preview text, while the viewer needs a
    // file name and gets one made from the id, message-attachment-9412.
    QTest::newRow("no name: the preview text, a made-up file name")
        << kFirst + 12 << "description" << 0 << "Document" << QStringLiteral("message-attachment-%1").arg(kFirst + 12)
        << true;
    QTest::newRow("photo: the picture alone") << kFirst + 13 << "image" << 164 << "gate-photo.jpg"
                                              << "gate-photo.jpg" << false;
  }
  void previewsAttachments() {
    QFETCH(qint64, id);
    QFETCH(int, pictureHeight);
    QFETCH(bool, infoRow);
    MessageBubble *b = show(message(id));
    AttachmentPreview *preview = b->attachment();
    QVERIFY(preview);
    QTEST(attachment_preview::attachmentIcon(preview->message()), "icon");
    QCOMPARE(preview->pictureRect().height(), pictureHeight);
    if (pictureHeight) QVERIFY(preview->size().width() >= 220 && preview->size().width() <= 310);
    if (!pictureHeight) QVERIFY(preview->size().width() <= 360);
    // The row of information is the only thing that makes the preview taller than its picture, so
    // the photo's total height must equal the picture's 164.
    QCOMPARE(preview->size().height() > pictureHeight, infoRow);
    QTEST(preview->title(), "title");
    QTEST(preview->viewerItem().name, "viewerName");
  }

  void describesTheFile_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("line");
    // The conversation can be used for a data row because initTestCase() runs before the data
    // functions. The size comes from the message itself, so the row holds whatever length the
    // sample recording has.
    QTest::newRow("voice: size, seconds, kind")
        << kFirst + 11 << formatBytes(message(kFirst + 11).attachmentSize.value()) + " - 12s - Voice note";
    QTest::newRow("document type") << kFirst + 12 << "1.5 KB - Document";
    // 21665 bytes are 21.2 KB.
    QTest::newRow("file type: Attachment") << kFirst + 10 << formatBytes(21665) + " - Attachment";
  }
  void describesTheFile() {
    QFETCH(qint64, id);
    QTEST(attachment_preview::informationLine(message(id)), "line");
  }

  void rendersTheFirstPdfPage() {
    MessageBubble *b = show(message(kFirst + 10));
    QTRY_COMPARE(b->attachment()->picture(), AttachmentPreview::Picture::Ready);
    // No more than 120 dots per inch, whatever room there is.
    QCOMPARE(pdf_first_page::fittingDpi(QSizeF(595, 842), QSize(4000, 4000)), 120.0);
    // 720 points are 10 inches, so the room allows 31 dots per inch across and 17.6 down; the
    // smaller one wins and the whole page fits.
    QCOMPARE(pdf_first_page::fittingDpi(QSizeF(720, 720), QSize(310, 176)), 176.0 / 10);
    // Bytes that are no PDF give a null image, which is the caller's sign that there is nothing to
    // show.
    QVERIFY(awaitTask(pdf_first_page::render(QByteArray("not a PDF"), QSize(100, 100))).isNull());
  }

  void opensAVideoWithItsStreamAndToken() {
    MessageBubble *b = show(message(kFirst + 9));
    // Read without waiting: the play sign does not depend on any load.
    QCOMPARE(b->attachment()->picture(), AttachmentPreview::Picture::Video);
    // Time for a download to reach the server, if one were started; checking at once would pass
    // even then.
    QTest::qWait(50);
    QCOMPARE(downloadsOf("walkaround_clip"), 0);  // a play sign needs no bytes
    // What a click hands to the viewer. Opening it here would start playback, whose backend waits
    // on the UI thread for the first bytes that this thread's stand-in could then never send (the
    // viewer's own tests play through a stand-in on a thread of its own).
    QVERIFY(b->attachment()->canOpen());
    const AppFileViewerItem item = b->attachment()->viewerItem();
    // The media path brings its own /api, so the last four characters of the base address are cut
    // off before it is added.
    QCOMPARE(item.videoUrl,
             std::optional<QString>(server_.apiBaseUrl().chopped(4) + "/api/bubble-media/walkaround_clip"));
    QByteArray authorization;
    // Header names do not depend on case, so the search lowers them first. If none matches, the
    // value stays empty and the comparison below fails.
    for (const auto &[name, value] : item.headers)
      if (name.toLower() == "authorization") authorization = value;
    QCOMPARE(authorization, QByteArray("Bearer ") + sample::kToken);
    QCOMPARE(item.mimeType, std::optional<QString>("application/octet-stream"));
    QCOMPARE(item.shareText, QStringLiteral("Vemtor attachment from Besa Gashi"));
  }

  void opensAPreviewedPhotoWithoutDownloadingAgain() {
    AttachmentCache::instance().store();  // the process-wide cache, as the program uses
    ChatMessage photo = message(kFirst + 13);
    photo.id = 77001;  // a key of its own in the shared cache
    // Other tests show the same photo, so the count need not start at 0.
    const int before = downloadsOf("gate-photo.jpg");
    MessageBubble *b = show(photo);
    QTRY_COMPARE(b->attachment()->picture(), AttachmentPreview::Picture::Ready);
    QCOMPARE(downloadsOf("gate-photo.jpg"), before + 1);
    QVERIFY(b->click(b->partRect(QStringLiteral("attachment")).center(), Qt::LeftButton));
    QTRY_VERIFY(viewer());
    // Waits until the viewer shows the picture. Counting as soon as it opened could miss a second
    // download that was about to start.
    QTRY_COMPARE(viewer()->pageKind(), QStringLiteral("image"));
    QCOMPARE(downloadsOf("gate-photo.jpg"), before + 1);
  }

  // A file one sent is uploaded and kept as application/octet-stream: the viewer goes by its name
  // and content, as the bubble does, and opens a photo as a picture and a PDF as a PDF.
  void anOwnFileWithAGenericTypeOpensAsWhatItHolds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("messageType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    const QByteArray photo = pngBytes(QSize(48, 36), QColor(0x30, 0x80, 0xC0));
    // The name says JPEG while the bytes are PNG, and the file must open as a picture all the
    // same.
    QTest::newRow("a photo by its name") << "sent-photo.jpg"
                                         << "image" << photo << "image";
    // Here the name gives no hint at all, so the message type and the bytes have to do.
    QTest::newRow("a photo without an extension") << "IMG_2041"
                                                  << "image" << photo << "image";
    QTest::newRow("a PDF") << "sent-manifest.pdf"
                           << "file" << sample::mediaFile(QStringLiteral("rate_confirmation.pdf")) << "pdf";
    // Neither a picture nor a PDF: the viewer falls back to its plain file page.
    QTest::newRow("other bytes") << "sent-notes.bin"
                                 << "file" << QByteArray(700, 'x') << "file";
  }
  void anOwnFileWithAGenericTypeOpensAsWhatItHolds() {
    QFETCH(QString, name);
    QFETCH(QString, messageType);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    // Registered before the bubble is shown, since the preview may ask for the file as soon as it
    // exists.
    server_.route("GET", sample::bubbleMediaPath(name),
                  StandinResponse::raw(200, bytes, QByteArrayLiteral("application/octet-stream")));
    ChatMessage m = message(kFirst + 13);
    // Static, so it goes on counting from row to row, starting at 77101. With a repeated id a row
    // could be answered from the cache with the bytes of the row before.
    static qint64 nextId = 77100;
    m.id = ++nextId;  // a key of its own in the attachment cache
    m.sender.id = kMe;
    m.sender.name = QStringLiteral("Arben Krasniqi");
    m.messageType = messageType;
    m.attachmentName = name;
    m.attachmentMime = QStringLiteral("application/octet-stream");
    m.attachmentUrl = sample::bubbleMediaPath(name);
    m.attachmentSize = bytes.size();
    MessageBubble *b = show(m);
    QVERIFY(b->click(b->partRect(QStringLiteral("attachment")).center(), Qt::LeftButton));
    QTRY_VERIFY(viewer());
    QTRY_COMPARE(viewer()->pageKind(), kind);
    // What the server said stays what the viewer shares and names.
    QCOMPARE(viewer()->currentItem().mimeType, std::optional<QString>("application/octet-stream"));
  }

  void aFailedLoadStartsAgainForTheViewer() {
    int asked = 0;
    const QByteArray picture = pngBytes(QSize(40, 30), Qt::darkGreen);
    server_.route("GET", QStringLiteral("/api/bubble-media/flaky.png"), [&asked, picture](const StandinRequest &) {
      // The first request fails with 503 and each later one gets the picture, so the counter tells
      // how often a load was really started.
      return ++asked == 1 ? StandinResponse::json(QJsonObject{{"message", "Storage unavailable."}}, 503)
                          : StandinResponse::raw(200, picture, "image/png");
    });
    ChatMessage m = message(kFirst + 13);
    m.id = 77002;
    m.attachmentName = QStringLiteral("flaky.png");
    m.attachmentUrl = sample::bubbleMediaPath("flaky.png");
    MessageBubble *b = show(m);
    QTRY_COMPARE(b->attachment()->picture(), AttachmentPreview::Picture::Unavailable);
    // A preview that could not load can still be clicked, and the click is what starts the second
    // load.
    QVERIFY(b->click(b->partRect(QStringLiteral("attachment")).center(), Qt::LeftButton));
    QTRY_VERIFY(viewer());
    QTRY_COMPARE(viewer()->pageKind(), QStringLiteral("image"));
    // Exactly one new request: the viewer neither reuses the failure nor asks twice.
    QCOMPARE(asked, 2);
    // The preview shows what the viewer's load brought.
    QTRY_COMPARE(b->attachment()->picture(), AttachmentPreview::Picture::Ready);
  }

  void anImageUploadShowsItsOwnBytesWithTheRing() {
    ChatMessage m;
    // Negative, as for the other messages here that the server has not taken yet.
    m.id = -5;
    m.chatRoomId = sample::kBubbleRoomId;
    m.sender.id = kMe;
    m.sender.name = QStringLiteral("Arben Krasniqi");
    m.messageType = QStringLiteral("image");
    m.attachmentName = QStringLiteral("upload.png");
    m.attachmentMime = QStringLiteral("image/png");
    // The only source of the picture, as the message has no attachment address.
    m.localBytes = pngBytes(QSize(64, 48), QColor(0xC0, 0x30, 0x30));
    m.status = QStringLiteral("pending");
    m.uploadProgress = 0.424;
    MessageBubble *b = show(m);
    AttachmentPreview *preview = b->attachment();
    // From its own bytes, decoded off the UI thread: no download.
    QTRY_COMPARE(preview->picture(), AttachmentPreview::Picture::Ready);
    QCOMPARE(preview->ringAccessibleName(), QStringLiteral("Uploading 42 percent"));
    // The second hyphen is the minus sign of the id -5.
    QCOMPARE(preview->ringKey(), QStringLiteral("attachment-upload-progress--5"));
    const QRect ring = preview->ringRect();
    // The ring's size in pixels; that it equals the percentage above is chance.
    QCOMPARE(ring.size(), QSize(42, 42));
    QCOMPARE(preview->pictureRect().right() - ring.right(), 10);
    QCOMPARE(preview->pictureRect().bottom() - ring.bottom(), 10);
    // Whole percents as the upload goes on; the picture stays.
    for (const auto &[progress, text] :
         {std::pair{0.0, "Uploading 0 percent"}, std::pair{0.995, "Uploading 100 percent"},
          std::pair{1.7, "Uploading 100 percent"}}) {
      // An update replaces the whole set of options, so it starts from the current ones and
      // changes only the progress.
      MessageBubbleOptions o = b->options();
      o.message = o.message.copyWith({.uploadProgress = progress});
      b->setOptions(o);
      b->layout(host_->width());
      // 0.995 is rounded up to 100, and 1.7 is held at 100.
      QCOMPARE(b->attachment()->ringAccessibleName(), QString::fromLatin1(text));
      // Not a waiting check: the picture has to be there right after the update, without being
      // decoded anew.
      QCOMPARE(b->attachment()->picture(), AttachmentPreview::Picture::Ready);
    }
    // Nothing to open before the server has the file.
    const QRect area = b->partRect(QStringLiteral("attachment"));
    QCOMPARE(b->hitTest(area.center()), QString());
    QVERIFY(!b->click(area.center(), Qt::LeftButton));
    // Gives a wrongly started opening time to show before the viewer is found missing.
    QTest::qWait(50);
    QVERIFY(!viewer());
  }

  void aDocumentUploadHasTheRingInItsRow() {
    ChatMessage m = message(kFirst + 10);
    m.id = -6;
    // Without an address and with bytes of its own, the sent document turns into one still being
    // uploaded.
    m.attachmentUrl.reset();
    // Begins like a PDF but cannot be rendered; the place of the ring must not depend on a
    // finished page.
    m.localBytes = QByteArray("%PDF-1.4 not really");
    m.status = QStringLiteral("pending");
    m.uploadProgress = 0.5;
    MessageBubble *b = show(m);
    const AttachmentPreview *preview = b->attachment();
    const QRect ring = preview->ringRect();
    QVERIFY(ring.top() >= preview->pictureRect().bottom());  // in the information row
    // The ring ends 8 before the preview's right edge. The 1 turns the last pixel inside into the
    // edge: in a preview 300 wide, right() is 291.
    QCOMPARE(preview->size().width() - 8, ring.right() + 1);
    QCOMPARE(preview->ringAccessibleName(), QStringLiteral("Uploading 50 percent"));
  }

  // ---- A look at every kind of bubble.

  void screenshotOfEveryKind() {
    // Makes pictures for a person to look at; the test itself only checks that they could be
    // saved.
    for (bool dark : {false, true}) {
      applyTheme(dark);
      // High enough for the long stack of bubbles, because grab() takes in only what fits the
      // window.
      window_->resize(720, 2600);
      for (const ChatMessage &m : conversation_) {
        MessageBubbleOptions o = optionsFor(m);
        if (m.id == kFirst + 0) o.isStarred = true;
        if (m.id == kFirst + 4) o.note = QStringLiteral("Ask about the forklift");
        show(o);
      }
      ChatMessage failed = message(kFirst + 17);
      failed.id = -9;
      failed.status = QStringLiteral("failed");
      show(failed);
      // A fixed time and not a condition, since the conversation mixes pictures that load, one
      // that fails and messages without any.
      QTest::qWait(600);  // the pictures arrive
      host_->relayout();
      const QString path = QDir::temp().filePath(dark ? "bubbles-dark.png" : "bubbles-light.png");
      QVERIFY(window_->grab().save(path));
      // The next round adds the same messages again, so the light bubbles have to go before the
      // dark ones come.
      host_->clear();
    }
    // The theme is the application's, so the light one is put back for whatever runs afterwards.
    applyTheme(false);
  }
};

// Needs the full application with widgets, as the tests show real windows, menus and pixmaps.
QTEST_MAIN(MessageBubbleTest)
#include "message_bubble_test.moc"
