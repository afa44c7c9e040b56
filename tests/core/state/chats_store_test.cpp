// test-label: chats
#include "support/chat_fixture.h"

using namespace chat_json;

namespace {

// Starts a task without waiting; its outcome is kept for the test to wait on.
struct Started {
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
  std::shared_ptr<bool> failed = std::make_shared<bool>(false);
};
QCoro::Task<> runTracked(QCoro::Task<> task, Started started) {
  try {
    co_await std::move(task);
  } catch (...) {
    *started.failed = true;
  }
  *started.done = true;
}
Started start(QCoro::Task<> task) {
  Started started;
  runTracked(std::move(task), started);
  return started;
}

}  // namespace

class ChatsStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void sampleListIsLoadedAtSignIn() {
    ChatFixture f;
    QCOMPARE(f.chatIds(), (QList<qint64>{41, 42}));
    QCOMPARE(f.state->chats().totalUnreadChatMessages(), 1);
    QCOMPARE(f.hooks.badges.last(), 1);
    QCOMPARE(f.state->inbox().notifications().size(), 3);
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 2);
  }

  // A chat placed locally (opened by its link) is placed by its last message time compared as
  // text, newest first: "…00Z" is above "…00.500Z", which is above "…00.000Z".
  void localPlacementComparesTimesAsText() {
    ChatFixture f;
    f.server.route("GET", "/api/chats",
                   list({room(3, "2026-12-14T09:00:00Z"), room(2, "2026-12-14T09:00:00.000Z"),
                         room(4, "2026-12-13T23:59:59Z"), room(1, QJsonValue::Null)}));
    awaitTask(f.state->chats().refreshChats());
    QCOMPARE(f.chatIds(), (QList<qint64>{3, 2, 4, 1}));

    f.server.route("GET", "/api/chats/7", data(room(7, "2026-12-14T09:00:00.500Z")));
    awaitTask(f.state->chats().openChatById(7));
    QCOMPARE(f.chatIds(), (QList<qint64>{3, 7, 2, 4, 1}));
    QCOMPARE(f.state->chats().activeChatId(), 7);
    QCOMPARE(f.hooks.activeConversations.last(), 7);
  }

  // Pinned chats stay first through every local change, and a message moves only its own chat
  // (to the top of the unpinned chats); the server's order, pinned chats by when they were
  // pinned, stands after a refresh.
  void pinnedChatsStayFirstAndAMessageMovesOnlyItsChat_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("a message sent") << "send" << QList<qint64>{1, 2, 5, 3, 4};
    QTest::newRow("a message received") << "sync" << QList<qint64>{1, 2, 5, 3, 4};
    QTest::newRow("a full refresh") << "refresh" << QList<qint64>{2, 1, 4, 5, 3};
  }
  void pinnedChatsStayFirstAndAMessageMovesOnlyItsChat() {
    QFETCH(QString, change);
    QFETCH(QList<qint64>, expected);
    ChatFixture f;
    const auto pinned = [](QJsonObject r) {
      r.insert("is_pinned", true);
      return r;
    };
    f.server.route(
        "GET", "/api/chats",
        list({pinned(room(1, "2026-12-13T08:00:00Z")), pinned(room(2, "2026-12-14T07:00:00Z")),
              room(3, "2026-12-14T09:00:00Z"), room(4, "2026-12-14T08:00:00Z"), room(5, "2026-12-14T06:00:00Z")}));
    awaitTask(f.state->chats().refreshChats());
    QCOMPARE(f.chatIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    if (change == u"send") {
      f.server.route("POST", "/api/chats/5/messages", failure(400));
      const Started sending = start(f.state->chats().sendMessage(5, QStringLiteral("On my way")));
      QCOMPARE(f.chatIds(), expected);
      QTRY_VERIFY(*sending.done);
    } else if (change == u"sync") {
      f.server.route("GET", "/api/chats/5", data(room(5, "x", {message(9700, 5, 34, "2026-12-14T10:00:00Z")})));
      awaitTask(f.state->chats().syncChatMessages(5));
      QCOMPARE(f.chatIds(), expected);
    } else {
      f.server.route(
          "GET", "/api/chats",
          list({pinned(room(2, "2026-12-14T07:00:00Z")), pinned(room(1, "2026-12-13T08:00:00Z")),
                room(4, "2026-12-14T08:00:00Z"), room(5, "2026-12-14T06:00:00Z"), room(3, "2026-12-14T09:00:00Z")}));
      awaitTask(f.state->chats().refreshChats());
      QCOMPARE(f.chatIds(), expected);
    }
  }

  void openByIdIgnoresNonPositiveIdentifiers_data() {
    QTest::addColumn<qint64>("id");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-3);
  }

  void openByIdIgnoresNonPositiveIdentifiers() {
    QFETCH(qint64, id);
    ChatFixture f;
    awaitTask(f.state->chats().refreshChats(QStringLiteral("Elira")));
    f.server.clearLog();
    awaitTask(f.state->chats().openChatById(id));
    QVERIFY(f.server.requests().isEmpty());
    QCOMPARE(f.state->chats().activeChatId(), std::nullopt);
    QCOMPARE(f.state->chats().chatSearch(), QStringLiteral("Elira"));
  }

  // The active chat and every change of it reach the notification service.
  void activeChatFollowsTheList() {
    ChatFixture f;
    f.state->chats().selectChat(42);
    QCOMPARE(f.state->chats().activeChat()->id, 42);
    QCOMPARE(f.hooks.activeConversations.last(), 42);
    awaitTask(f.state->chats().refreshChats(QStringLiteral("Elira")));
    QCOMPARE(f.chatIds(), (QList<qint64>{41}));
    QCOMPARE(f.state->chats().activeChatId(), std::nullopt);
    QCOMPARE(f.hooks.activeConversations.last(), std::nullopt);
    QCOMPARE(f.to("GET", "/chats").last().query.toString(), QStringLiteral("search=Elira"));

    awaitTask(f.state->chats().refreshChats(QString()));
    f.state->chats().selectChat(41);
    awaitTask(f.state->chats().setArchivedChatsVisible(true));
    QCOMPARE(f.chatIds(), (QList<qint64>{39}));
    QCOMPARE(f.state->chats().activeChatId(), std::nullopt);
    QCOMPARE(f.hooks.activeConversations.last(), std::nullopt);
  }

  // The 120-message sample thread: a first page of 50, then older pages until the server says
  // there are no more; further calls send nothing.
  void olderPagesStopWhenTheServerHasNoMore() {
    ChatFixture f;
    const Started first = start(f.state->chats().loadInitialChatMessages(41));
    const Started second = start(f.state->chats().loadInitialChatMessages(41));
    QVERIFY(f.state->chats().isLoadingInitialChatMessages(41));
    QTRY_VERIFY(*first.done && *second.done);
    QCOMPARE(f.to("GET", "/chats/41").size(), 1);
    QCOMPARE(f.room(41)->messages.size(), 50);
    QVERIFY(f.room(41)->hasOlderMessages);

    awaitTask(f.state->chats().loadOlderChatMessages(41));
    awaitTask(f.state->chats().loadOlderChatMessages(41));
    QCOMPARE(f.room(41)->messages.size(), 120);
    QVERIFY(!f.room(41)->hasOlderMessages);
    const QList<qint64> ids = ChatFixture::messageIds(*f.room(41));
    QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
    QCOMPARE(ids.first(), 8882);
    QCOMPARE(ids.last(), 9001);
    const QList<StandinRequest> pages = f.to("GET", "/chats/41");
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[1].query.queryItemValue("before_message_id"), QStringLiteral("8952"));
    QCOMPARE(pages[2].query.queryItemValue("before_message_id"), QStringLiteral("8902"));

    awaitTask(f.state->chats().loadOlderChatMessages(41));
    QCOMPARE(f.to("GET", "/chats/41").size(), 3);
    QVERIFY(!f.state->chats().isLoadingOlderChatMessages(41));

    // A list refresh brings the room back as a preview; the loaded thread stays.
    awaitTask(f.state->chats().refreshChats());
    QCOMPARE(f.room(41)->messages.size(), 120);
    QVERIFY(f.room(41)->messagesLoaded);
  }

  // A first page replaces the thread but keeps what arrived while it travelled.
  void firstPageKeepsNewerAndUnsentMessages() {
    ChatFixture f;
    f.server.route("GET", "/api/chats/41", [](const StandinRequest &request) {
      if (request.query.hasQueryItem("last_message_id"))
        return data(room(41, "2026-12-14T09:30:00Z", {message(9500, 41, 21, "2026-12-14T09:30:00Z")}, 0, true));
      return data(room(41, "2026-12-14T08:55:00Z", {message(9000, 41, 21), message(9001, 41, 21)}, 0, true), 300);
    });
    const Started page = start(f.state->chats().loadInitialChatMessages(41));
    awaitTask(f.state->chats().syncChatMessages(41));
    QTRY_VERIFY(*page.done);
    QCOMPARE(ChatFixture::messageIds(*f.room(41)), (QList<qint64>{9000, 9001, 9500}));
  }

  // Sync of an inactive chat counts the other party's messages and sends only the delivered
  // receipt; of the open chat it counts nothing and sends both.
  void syncCountsAndReceipts_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<int>("reads");
    QTest::newRow("inactive") << false << qint64(2) << 0;
    QTest::newRow("open") << true << qint64(0) << 1;
  }

  void syncCountsAndReceipts() {
    QFETCH(bool, open);
    QFETCH(qint64, unread);
    QFETCH(int, reads);
    ChatFixture f;
    f.server.route("GET", "/api/chats/42", [](const StandinRequest &request) {
      if (!request.query.hasQueryItem("last_message_id")) return data(room(42, QJsonValue::Null, {}, 0, true));
      return data(room(42, "x",
                       {message(9700, 42, 34, "2026-12-14T10:00:00Z"), message(9701, 42, 1, "2026-12-14T10:01:00Z"),
                        message(9702, 42, 34, "2026-12-14T10:02:00Z")}));
    });
    if (open) {
      f.state->chats().selectChat(42);
      QTRY_COMPARE(f.to("POST", "/chats/42/read").size(), 1);
    }
    f.server.clearLog();
    awaitTask(f.state->chats().syncChatMessages(42));
    QCOMPARE(f.to("GET", "/chats/42").first().query.queryItemValue("last_message_id"), QStringLiteral("8405"));
    QCOMPARE(f.room(42)->unreadCount, unread);
    QCOMPARE(f.chatIds().first(), 42);
    QCOMPARE(f.room(42)->lastMessageAt, QStringLiteral("2026-12-14T10:02:00Z"));
    QTRY_COMPARE(f.to("POST", "/chats/42/delivered").size(), 1);
    QCOMPARE(f.to("POST", "/chats/42/delivered").first().json(), (QJsonObject{{"last_message_id", 9702}}));
    QTest::qWait(50);
    QCOMPARE(f.to("POST", "/chats/42/read").size(), reads);
  }

  // Only a message the server has dates a chat: a sync while a message is still on its way
  // dates the chat by the newest sent one.
  void syncDatesTheChatBySentMessagesOnly() {
    ChatFixture f;
    f.server.route("POST", "/api/chats/42/messages", failure(600));
    f.server.route("GET", "/api/chats/42", [](const StandinRequest &request) {
      // The first page (50) is empty; the sync (100) brings one message of the other party.
      if (request.query.queryItemValue("limit") == "50") return data(room(42, QJsonValue::Null, {}, 0, true));
      return data(room(42, "x", {message(9700, 42, 34, "2026-12-14T10:00:00Z")}));
    });
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    const Started sending = start(f.state->chats().sendMessage(42, QStringLiteral("Still on its way")));
    awaitTask(f.state->chats().syncChatMessages(42));
    QCOMPARE(f.room(42)->lastMessageAt, QStringLiteral("2026-12-14T10:00:00Z"));
    QTRY_VERIFY(*sending.done);
  }

  // Two opens of chats that are not listed, the first answered last: the newer open wins.
  void newerOpenByIdWins() {
    ChatFixture f;
    f.server.route("GET", "/api/chats/7", data(room(7, "2026-12-14T08:00:00Z"), 400));
    f.server.route("GET", "/api/chats/8", data(room(8, "2026-12-14T08:30:00Z")));
    const Started first = start(f.state->chats().openChatById(7));
    awaitTask(f.state->chats().openChatById(8));
    QCOMPARE(f.state->chats().activeChatId(), 8);
    QTRY_VERIFY(*first.done);
    QTest::qWait(50);
    QCOMPARE(f.state->chats().activeChatId(), 8);
    QCOMPARE(f.hooks.activeConversations.last(), 8);
  }

  // A refused mark-read undoes only its own change: what a sync brought meanwhile stays.
  void failedMarkReadKeepsWhatArrivedMeanwhile() {
    ChatFixture f;
    f.server.route("POST", "/api/chats/41/read", failure(300));
    f.server.route("GET", "/api/chats/41", [](const StandinRequest &) {
      return data(room(41, "x",
                       {message(9002, 41, 21, "2026-12-14T09:00:00Z"), message(9003, 41, 21, "2026-12-14T09:01:00Z")}));
    });
    QSignalSpy changed(f.state.get(), &AppState::changed);
    const Started marking = start(f.state->chats().markRead(41));
    QCOMPARE(f.room(41)->unreadCount, 0);
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 1);
    QVERIFY(!f.state->inbox().notifications().first().isUnread());
    QCOMPARE(f.hooks.badges.last(), 0);

    awaitTask(f.state->chats().syncChatMessages(41));
    QCOMPARE(f.room(41)->unreadCount, 2);
    QTRY_VERIFY(*marking.done);
    QVERIFY(*marking.failed);
    QCOMPARE(f.room(41)->unreadCount, 3);
    QVERIFY(ChatFixture::messageIds(*f.room(41)).contains(9003));
    QVERIFY(f.state->inbox().notifications().first().isUnread());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 2);
    QCOMPARE(f.hooks.badges.last(), 3);
  }

  // A receipt covers everything before it: while one is on its way the chat's newer ones wait,
  // and only the newest follows; a refused one still lets it follow. Other chats never wait.
  void deliveredReceiptsFollowOneAnotherPerChat() {
    ChatFixture f;
    f.server.route("POST", "/api/chats/42/delivered", failure(150));
    f.server.route("POST", "/api/chats/43/delivered", StandinResponse::json(QJsonObject{}));
    f.server.clearLog();
    const Started first = start(f.state->chats().markDelivered(42, 9701));
    const Started second = start(f.state->chats().markDelivered(42, 9703));
    const Started older = start(f.state->chats().markDelivered(42, 9702));
    const Started other = start(f.state->chats().markDelivered(43, 8801));
    QTRY_VERIFY(*other.done);
    QVERIFY(*second.done && *older.done && !*second.failed);
    QTRY_VERIFY(*first.done);
    QVERIFY(*first.failed);
    QList<qint64> sent;
    for (const StandinRequest &request : f.to("POST", "/chats/42/delivered"))
      sent.append(request.json().value("last_message_id").toInteger());
    QCOMPARE(sent, (QList<qint64>{9701, 9703}));
    // Once settled, the next receipt goes out at once.
    f.server.route("POST", "/api/chats/42/delivered", StandinResponse::json(QJsonObject{}));
    awaitTask(f.state->chats().markDelivered(42, 9704));
    QCOMPARE(f.to("POST", "/chats/42/delivered").size(), 3);
  }

  // Mark-read sends its request even with nothing to clear, and clears only the chat's own
  // message notifications.
  void markReadClearsTheChatsMessageNotifications() {
    ChatFixture f;
    awaitTask(f.state->chats().markRead(42));
    QCOMPARE(f.to("POST", "/chats/42/read").size(), 1);
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 2);
    awaitTask(f.state->chats().markRead(41));
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 1);
    QVERIFY(!f.state->inbox().notifications()[0].isUnread());
    QVERIFY(f.state->inbox().notifications()[1].isUnread());
  }

  // A slow answer to an older query is dropped, whether it came from a list refresh or from
  // the full refresh.
  void supersededListAnswersAreDropped_data() {
    QTest::addColumn<bool>("fromFullRefresh");
    QTest::newRow("list refresh") << false;
    QTest::newRow("full refresh") << true;
  }

  void supersededListAnswersAreDropped() {
    QFETCH(bool, fromFullRefresh);
    ChatFixture f;
    f.server.route("GET", "/api/chats", [](const StandinRequest &request) {
      if (request.query.queryItemValue("search") == QLatin1String("new"))
        return list({room(2, "2026-12-14T09:00:00Z")});
      return list({room(1, "2026-12-14T09:00:00Z")}, 400);
    });
    const Started slow =
        start(fromFullRefresh ? f.state->refreshAll() : f.state->chats().refreshChats(QStringLiteral("old")));
    awaitTask(f.state->chats().refreshChats(QStringLiteral("new")));
    QCOMPARE(f.chatIds(), (QList<qint64>{2}));
    QTRY_VERIFY(*slow.done);
    QVERIFY(!*slow.failed);
    QCOMPARE(f.chatIds(), (QList<qint64>{2}));
  }

  // A full refresh announces the chat list when anything of a chat or of its messages changed,
  // down to the last field each record holds, and nothing when nothing did.
  void fullRefreshAnnouncesAnyChangedField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("announced");
    QTest::newRow("nothing new") << QString() << QJsonValue() << false;
    QTest::newRow("message's last field") << "created_at" << QJsonValue("2026-12-14T08:00:01Z") << true;
    QTest::newRow("quoted message") << "reply_to" << QJsonValue(message(4, 7, 21)) << true;
    QTest::newRow("chat's last field") << "draft" << QJsonValue(QJsonObject{{"body", "Later"}}) << true;
  }

  void fullRefreshAnnouncesAnyChangedField() {
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(bool, announced);
    const auto answer = [](const QString &field, const QJsonValue &value) {
      QJsonObject m = message(5, 7, 21, "2026-12-14T08:00:00Z");
      m.insert("reply_to", message(3, 7, 21));
      QJsonObject r = room(7, "2026-12-14T08:00:00Z");
      r.insert("draft", QJsonObject{{"body", "Soon"}});
      if (field == QLatin1String("draft"))
        r.insert(field, value);
      else if (!field.isEmpty())
        m.insert(field, value);
      r.insert("messages", QJsonArray{m});
      return list({r});
    };
    ChatFixture f;
    f.server.route("GET", "/api/chats", answer({}, {}));
    awaitTask(f.state->refreshAll());
    QCOMPARE(f.chatIds(), (QList<qint64>{7}));
    StateAreas seen;
    connect(f.state.get(), &AppState::changed, this, [&seen](const StateChanges &changes) { seen |= changes.areas(); });
    f.server.route("GET", "/api/chats", answer(field, value));
    awaitTask(f.state->refreshAll());
    QCOMPARE(seen.testFlag(StateArea::ChatList), announced);
  }
};

QTEST_MAIN(ChatsStoreTest)
#include "chats_store_test.moc"
