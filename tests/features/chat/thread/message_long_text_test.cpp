// test-label: thread long-text
// A message as long as a pasted log in the open conversation, against the stand-in with its
// realtime channel: its bubble shows the beginning with "Show all", which a click, the keyboard
// and a screen reader's press all reach and which opens the whole text as written (the Menu key
// still opens the message's actions, and Copy there takes the whole text); and a conversation
// whose newest messages are 1.2 MB opens, and such a message arrives, without holding the event
// loop up, each bubble within the painter's range and read to a screen reader as far as it shows.
#include "backend/sample_long_texts.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/message_bubble.h"
#include "features/chat/thread/message_thread.h"
#include "l10n/app_localizations_scope.h"
#include "shared/full_text_view.h"
#include "shared/long_text.h"
#include "support/chat_fixture.h"
#include "support/loop_watch.h"
#include "support/theme_switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTest>
#include <functional>

namespace {

constexpr int kPainterRange = 32767;
constexpr qint64 kArrivingId = 880001;
const QString kText = QStringLiteral("The pallet count on the CMR is wrong again, here is the scanner's log.");
const QString kName = QStringLiteral("Ilir Sopi");
// A freeze of the event loop, by the UI thread's own work, while a conversation of such messages
// opens or one arrives: seconds before the bubbles showed beginnings, a fraction of this since,
// however busy the machine, with room for a sanitized build. How long each takes against its
// budget is a line of bench/long_text_bench ("chat thread").
#if defined(__SANITIZE_ADDRESS__)
constexpr double kFreezeMs = 3000;
#else
constexpr double kFreezeMs = 1000;
#endif

// The sample account with the realtime channel and the chat screen over a window; the stand-in
// lengthens the newest text messages of the first listed conversation to `size`.
struct LongThread {
  explicit LongThread(qsizetype size, int lengthened = 3) : size(size) {
    for (const ChatRoom &room : chats.state->chats().list())
      if (!room.isArchived && chatId == 0) chatId = room.id;
    const StandinHandler sample = chats.server.routeFor("GET", QStringLiteral("/api/chats/{id}"));
    chats.server.route("GET", QStringLiteral("/api/chats/{id}"),
                       [sample, size, lengthened, id = chatId](const StandinRequest &request) {
                         StandinResponse response = sample(request);
                         if (request.params.value(QStringLiteral("id")).toLongLong() != id) return response;
                         QJsonObject answer = QJsonDocument::fromJson(response.body).object();
                         QJsonObject room = answer.value(QStringLiteral("data")).toObject();
                         QJsonArray messages = room.value(QStringLiteral("messages")).toArray();
                         int left = lengthened;
                         for (qsizetype i = messages.size() - 1; i >= 0 && left > 0; --i) {
                           QJsonObject message = messages[i].toObject();
                           if (message.value(QStringLiteral("body")).toString().isEmpty()) continue;
                           message.insert(QStringLiteral("body"), sample_long_texts::lengthened(kText, size));
                           messages[i] = message;
                           --left;
                         }
                         room.insert(QStringLiteral("messages"), messages);
                         answer.insert(QStringLiteral("data"), room);
                         response.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
                         return response;
                       });
    new AppLocalizationsScope(&root, QLocale(QLocale::English));
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 860);
    screen = new ChatScreen({}, false, &root);
    screen->resize(root.size());
    root.show();
    (void)QTest::qWaitForWindowExposed(&root);
  }

  Messages *thread() const { return screen->thread(); }
  bool opened() const {
    const std::optional<ChatRoom> room = chats.state->chats().activeChat();
    return room && room->id == chatId && room->messagesLoaded &&
           !chats.state->chats().isLoadingInitialChatMessages(chatId) && thread()->itemCount() > 0;
  }
  // The other party sends a message of `size` into the open conversation, signed with a name as
  // long when `longName`.
  void sendLongMessage(bool longName = false) {
    const QJsonObject message{
        {"id", kArrivingId},
        {"chat_room_id", chatId},
        {"message_type", "text"},
        {"body", sample_long_texts::lengthened(kText, size)},
        {"status", "sent"},
        {"sender", QJsonObject{{"id", 4242}, {"name", longName ? sample_long_texts::lengthened(kName, size) : kName}}},
        {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {"reactions", QJsonArray{}}};
    chats.realtimeServer.trigger(QStringLiteral("private-chat.%1").arg(chatId),
                                 QStringLiteral("App\\Events\\message.sent"), QJsonObject{{"message", message}});
  }
  int indexOf(qint64 id) const {
    for (int i = 0; i < thread()->itemCount(); ++i)
      if (thread()->itemKey(i) == MessageBubble::keyOf(id)) return i;
    return -1;
  }
  MessageBubble *bubble(qint64 id) const { return dynamic_cast<MessageBubble *>(thread()->item(indexOf(id))); }
  // Opens the conversation, and the long message arrives in it.
  bool openWithArrival() {
    chats.state->chats().selectChat(chatId);
    if (!QTest::qWaitFor([&] { return opened(); }, 15000)) return false;
    sendLongMessage();
    return QTest::qWaitFor(
        [&] { return indexOf(kArrivingId) >= 0 && thread()->itemRect(indexOf(kArrivingId)).height() > 0; }, 15000);
  }

  ChatFixture chats{true};
  qsizetype size;
  qint64 chatId = 0;
  QWidget root;
  ChatScreen *screen = nullptr;
};

// The open full-text view over the window, or null.
FullTextView *fullTextView() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->objectName() == QLatin1String("fullTextDialog"))
      return window->findChild<FullTextView *>();
  return nullptr;
}

struct Blocking {
  double worstMs = 0;
  bool done = false;
};

// Runs `start`, then the event loop until `done` holds (a minute at most), noting the loop's
// longest block by the UI thread's own work.
Blocking measureBlocking(const std::function<void()> &start, const std::function<bool()> &done) {
  Blocking result;
  screen_walk::LoopWatch watch;
  watch.start();
  start();
  result.done = QTest::qWaitFor(done, 60000);
  result.worstMs = watch.worst().ownMs;
  watch.stop();
  return result;
}

enum class Reach { Click, Enter, ReaderShowAll, ReaderPress, MenuKey };

}  // namespace

Q_DECLARE_METATYPE(Reach)

class MessageLongTextTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    applyThemeLive(false);
    MessageActionOverlay::setAnimationDuration(0);
  }

  void showAllReachesTheWholeText_data() {
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<bool>("wholeText");
    QTest::newRow("a click on Show all") << Reach::Click << true;
    QTest::newRow("Enter on the focused message") << Reach::Enter << true;
    QTest::newRow("a screen reader's press on Show all") << Reach::ReaderShowAll << true;
    QTest::newRow("a screen reader's press on the message") << Reach::ReaderPress << true;
    QTest::newRow("the Menu key still opens the actions") << Reach::MenuKey << false;
  }
  void showAllReachesTheWholeText() {
    QFETCH(Reach, reach);
    QFETCH(bool, wholeText);
    LongThread f(120000);
    QVERIFY(f.openWithArrival());
    Messages *thread = f.thread();
    const int index = f.indexOf(kArrivingId);
    MessageBubble *bubble = f.bubble(kArrivingId);
    QVERIFY(bubble);
    const QString body = bubble->message().body.value_or(QString());
    QVERIFY(body.size() >= f.size);
    // The beginning and "Show all" under it, inside the bubble and in sight at the newest end.
    const QRect item = thread->itemRect(index);
    QVERIFY2(item.height() < 2000, qPrintable(QString::number(item.height())));
    const QRect showAll = bubble->partRect(QStringLiteral("show-all")).translated(item.topLeft());
    QVERIFY(!showAll.isEmpty());
    QVERIFY(bubble->bubbleRect().translated(item.topLeft()).contains(showAll.center()));
    QVERIFY(thread->viewport()->rect().contains(showAll));
    QCOMPARE(bubble->hitTest(showAll.center() - item.topLeft()), QStringLiteral("show-all"));

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(thread);
    QAccessibleInterface *message = list->child(index);
    QVERIFY(message);
    switch (reach) {
      case Reach::Click:
        // Under the pointer it shows it can be pressed.
        QTest::mouseMove(thread->viewport(), showAll.center());
        QTRY_COMPARE(thread->viewport()->cursor().shape(), Qt::PointingHandCursor);
        saveLook(&f.root, QStringLiteral("thread-show-all-hovered"));
        QTest::mouseClick(thread->viewport(), Qt::LeftButton, {}, showAll.center());
        break;
      case Reach::Enter:
      case Reach::MenuKey:
        f.root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        thread->setFocus(Qt::TabFocusReason);
        thread->keyboard().setIndex(index);
        QTest::keyClick(thread, reach == Reach::Enter ? Qt::Key_Return : Qt::Key_Menu);
        break;
      case Reach::ReaderShowAll: {
        QCOMPARE(message->childCount(), 1);
        QAccessibleInterface *part = message->child(0);
        QCOMPARE(part->role(), QAccessible::Button);
        QCOMPARE(part->text(QAccessible::Name), QStringLiteral("Show all"));
        QCOMPARE(part->parent(), message);
        QCOMPARE(message->indexOfChild(part), 0);
        // Where it is painted.
        QCOMPARE(part->rect(), QRect(thread->viewport()->mapToGlobal(showAll.topLeft()), showAll.size()));
        QCOMPARE(part->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        part->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
      }
      case Reach::ReaderPress:
        message->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    if (!wholeText) {
      // The actions stay a key away, and their Copy takes the whole text.
      MessageActionOverlay *overlay = nullptr;
      QVERIFY(QTest::qWaitFor([&] { return (overlay = f.root.findChild<MessageActionOverlay *>()) != nullptr; }));
      QVERIFY(!fullTextView());
      QAbstractButton *copy = nullptr;
      for (MessageActionTile *tile : overlay->panel()->tiles())
        if (tile->text() == QLatin1String("Copy")) copy = tile;
      QVERIFY(copy);
      QGuiApplication::clipboard()->clear();
      copy->click();
      QTRY_COMPARE(QGuiApplication::clipboard()->text(), body.trimmed());
      return;
    }
    FullTextView *view = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (view = fullTextView()) != nullptr; }, 5000));
    QVERIFY(!f.root.findChild<MessageActionOverlay *>());
    QCOMPARE(view->window()->windowTitle(), QStringLiteral("Ilir Sopi"));
    QVERIFY(QTest::qWaitFor([&] { return view->isComplete(); }, 20000));
    QCOMPARE(view->fullText(), body);
    view->window()->close();
  }

  // A conversation whose newest messages are 1.2 MB opens, and a message of that size (its
  // sender's name too) arrives in it, as fast as short ones would: the event loop never stands
  // still for seconds, every such bubble is drawn (within the painter's range) with its
  // beginning, and a screen reader hears that beginning and a line of the name, not megabytes.
  void megabyteMessagesOpenAndArriveAtOnce() {
    LongThread f(1200000);
    Messages *thread = f.thread();
    const Blocking opening = measureBlocking([&] { f.chats.state->chats().selectChat(f.chatId); },
                                             [&] { return f.opened() && thread->heldItemCount() > 0; });
    QVERIFY(opening.done);
    QVERIFY2(opening.worstMs < kFreezeMs, qPrintable(QString::number(qRound(opening.worstMs))));
    const Blocking arriving = measureBlocking([&] { f.sendLongMessage(true); },
                                              [&] {
                                                const int i = f.indexOf(kArrivingId);
                                                return i >= 0 && thread->itemRect(i).height() > 0;
                                              });
    QVERIFY(arriving.done);
    QVERIFY2(arriving.worstMs < kFreezeMs, qPrintable(QString::number(qRound(arriving.worstMs))));
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      QTest::qWait(50);
      saveLook(&f.root, QStringLiteral("thread-long-messages%1").arg(dark ? "-dark" : ""));
    }
    applyThemeLive(false);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(thread);
    int long_ = 0;
    int laidOut = 0;
    for (int i = 0; i < thread->itemCount(); ++i) {
      const auto *bubble = dynamic_cast<const MessageBubble *>(thread->item(i));
      if (!bubble || bubble->message().body.value_or(QString()).size() < f.size) continue;
      ++long_;
      const QString name = list->child(i)->text(QAccessible::Name);
      QVERIFY2(name.size() < long_text::kShownChars + long_text::kLineChars + 100,
               qPrintable(QString::number(name.size())));
      QVERIFY(name.contains(kText));
      if (bubble->bubbleRect().isEmpty()) continue;  // not laid out: far from the viewport
      ++laidOut;
      QVERIFY2(thread->itemRect(i).height() < kPainterRange, qPrintable(QString::number(thread->itemRect(i).height())));
      QVERIFY(!bubble->partRect(QStringLiteral("show-all")).isEmpty());
    }
    // The three lengthened by the stand-in and the one that arrived, the newest laid out.
    QCOMPARE(long_, 4);
    QVERIFY(laidOut >= 2);
  }
};

QTEST_MAIN(MessageLongTextTest)
#include "message_long_text_test.moc"
