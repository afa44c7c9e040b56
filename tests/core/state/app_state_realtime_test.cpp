// test-label: events
#include "support/chat_fixture.h"

using namespace chat_json;

namespace {

// Short debounces and typing expiry, so that no test waits for seconds.
void shortDelays(AppState &state) {
  state.setRealtimeDelays({.fullRefresh = std::chrono::milliseconds(150),
                           .chatRefresh = std::chrono::milliseconds(100),
                           .typingExpiry = std::chrono::milliseconds(300)});
}

QJsonObject sent(const QJsonObject &message) {
  return QJsonObject{{"message", message}, {"conversation_id", message.value("chat_room_id")}};
}

QJsonObject notification(const QString &id, const QString &category, QJsonObject data,
                         const QString &link = QString()) {
  QJsonObject n{{"id", id}, {"category", category}, {"title", "Elira Hoxha"}, {"body", "Hello"}, {"data", data}};
  if (!link.isEmpty()) n.insert("deep_link", link);
  return QJsonObject{{"notification", n}};
}

int countOf(const ChatRoom *room, qint64 id) {
  return room ? int(std::count_if(room->messages.cbegin(), room->messages.cend(),
                                  [&](const ChatMessage &m) { return m.id == id; }))
              : 0;
}

QCoro::Task<> whenDone(QCoro::Task<> task, std::shared_ptr<bool> done) {
  co_await std::move(task);
  *done = true;
}

}  // namespace

class AppStateRealtimeTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The REST copy first, then the event of the same message: one message, no extra sync.
  void messageArrivesOnceWhateverCameFirst_data() {
    QTest::addColumn<bool>("restFirst");
    QTest::newRow("REST copy first") << true;
    QTest::newRow("event first") << false;
  }
  void messageArrivesOnceWhateverCameFirst() {
    QFETCH(bool, restFirst);
    ChatFixture f(true, shortDelays);
    const QJsonObject incoming = message(9500, 42, 34, "2026-12-14T10:00:00Z");
    f.server.route("GET", "/api/chats/42", data(room(42, "x", {incoming})));
    const auto trigger = [&] {
      QCOMPARE(f.realtimeServer.trigger("private-chat.42", "App\\Events\\message.sent", sent(incoming)), 1);
      // A sanitized build on a busy machine may take longer than the default wait for the event.
      QTRY_COMPARE_WITH_TIMEOUT(countOf(f.room(42), 9500), 1, 15000);
    };
    if (restFirst) {
      awaitTask(f.state->chats().syncChatMessages(42));
      f.server.clearLog();
      trigger();
      QTest::qWait(100);
      QVERIFY(f.to("GET", "/chats/42").isEmpty());
    } else {
      trigger();
      awaitTask(f.state->chats().syncChatMessages(42));
    }
    QCOMPARE(countOf(f.room(42), 9500), 1);
    QCOMPARE(f.room(42)->unreadCount, qint64(1));
    QCOMPARE(f.chatIds().first(), 42);
  }

  // A message for a chat that is not listed syncs it, which refreshes the list.
  void messageForAnUnlistedChatRefreshesTheList() {
    ChatFixture f(true, shortDelays);
    f.server.clearLog();
    f.realtimeServer.trigger("private-user.1", "message.sent", sent(message(9600, 77, 34)));
    QTRY_COMPARE(f.to("GET", "/chats").size(), 1);
  }

  // Every subscription acknowledgement restarts the debounce: one full refresh per burst.
  void subscriptionBurstCausesOneFullRefresh() {
    ChatFixture f(true, shortDelays);
    // The restore and the sign-in sweep, then one sweep for the four acknowledgements.
    QTest::qWait(400);
    QCOMPARE(f.to("GET", "/me").size(), 3);
    QCOMPARE(f.realtimeServer.framesOf("pusher:subscribe").size(), 4);
  }

  void typingExpiresAfterTheLastSignal() {
    ChatFixture f(true, shortDelays);
    const auto typing = [&](const QJsonValue &flag, const QJsonValue &user = 21) {
      QJsonObject payload{{"chat_room_id", "41"}, {"user_id", user}, {"typing", flag}, {"name", "Elira"}};
      f.realtimeServer.trigger("private-chat.41", "typing", payload);
    };
    typing(true);
    QTRY_COMPARE(f.state->chats().typingNamesForChat(41), QStringList{"Elira"});
    QTest::qWait(200);
    typing("1");
    QTest::qWait(200);
    // The second signal restarted the expiry.
    QCOMPARE(f.state->chats().typingNamesForChat(41), QStringList{"Elira"});
    QTRY_VERIFY(f.state->chats().typingNamesForChat(41).isEmpty());

    typing(true);
    QTRY_COMPARE(f.state->chats().typingNamesForChat(41), QStringList{"Elira"});
    typing("yes");
    QTRY_VERIFY(f.state->chats().typingNamesForChat(41).isEmpty());
    typing(true, 1);  // the signed-in user
    f.realtimeServer.trigger("private-chat.41", "typing",
                             QJsonObject{{"chat_room_id", 41}, {"user_id", 22}, {"typing", 1}});
    QTRY_COMPARE(f.state->chats().typingNamesForChat(41), QStringList{"User"});
  }

  // Own-message notifications are dropped; one about the open chat is counted with its sound but
  // not shown in the stream; any other goes to the stream as well.
  void notificationsReachInboxSoundAndStream() {
    ChatFixture f(true, shortDelays);
    QList<AppNotification> shown;
    connect(f.state.get(), &AppState::inAppNotifications, this, [&](const AppNotification &n) { shown.append(n); });
    f.state->chats().selectChat(41);
    QTRY_COMPARE(f.state->inbox().unreadNotificationCount(), 1);
    const int before = int(f.state->inbox().notifications().size());

    f.realtimeServer.trigger("private-user.1", "notification.created",
                             notification("own", "message", {{"sender_id", 1}}, "/chats/42"));
    f.realtimeServer.trigger("private-user.1", "notification.created",
                             notification("open", "Message", {{"sender_id", 21}}, "/chats/41"));
    f.realtimeServer.trigger("private-user.1", "notification.created",
                             notification("other", "message", {{"conversation_id", "42"}, {"sender_id", 34}}));
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().id, QStringLiteral("other"));
    QCOMPARE(f.state->inbox().notifications().size(), before + 2);
    QCOMPARE(f.state->inbox().notifications().first().id, QStringLiteral("other"));
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 3);
    QCOMPARE(f.hooks.sounds, (QList<bool>{true, true}));
  }

  // An entry that arrives while a reload travels and is missing from its page stays.
  void inboxReloadKeepsWhatArrivedMeanwhile() {
    ChatFixture f(true, shortDelays);
    StandinResponse slow = StandinResponse::json(QJsonObject{{"data", QJsonArray{}}});
    slow.delayMs = 300;
    f.server.route("GET", "/api/notifications", slow);
    auto done = std::make_shared<bool>(false);
    whenDone(f.state->inbox().refreshInbox(), done);
    f.realtimeServer.trigger("private-user.1", "notification.created", notification("late", "support", {}, "/support"));
    QTRY_VERIFY(*done);
    QCOMPARE(f.state->inbox().notifications().size(), 1);
    QCOMPARE(f.state->inbox().notifications().first().id, QStringLiteral("late"));
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 1);
  }

  void receiptsAndBoardSignals() {
    ChatFixture f(true, shortDelays);
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    QSignalSpy board(f.state.get(), &AppState::exchangeBoardUpdates);
    f.realtimeServer.trigger("public-exchange-board", "load.updated");
    f.realtimeServer.trigger("public-exchange-board", "exchange.board.updated");
    QTRY_COMPARE(board.size(), 2);
    QCOMPARE(f.state->exchange().boardUpdateCount(), 2);
    QVERIFY(f.state->exchange().boardHasUpdates());

    // The user's own messages of chat 42 up to 8403 become read.
    f.realtimeServer.trigger("private-chat.42", "message.read",
                             QJsonObject{{"conversation_id", 42},
                                         {"last_message_id", "8403"},
                                         {"user_id", 34},
                                         {"read_at", "2026-12-14T10:00:00Z"}});
    QTRY_VERIFY(f.room(42)->messages[3].readAt.has_value());
    // A receipt that changes nothing refreshes the list instead.
    f.server.clearLog();
    f.realtimeServer.trigger(
        "private-chat.42", "message.read",
        QJsonObject{
            {"conversation_id", 42}, {"last_message_id", 8403}, {"user_id", 34}, {"read_at", "2026-12-14T10:00:00Z"}});
    QTRY_COMPARE(f.to("GET", "/chats").size(), 1);
  }

  // A board refresh that a full refresh overtook: the sweep reloaded the boards, so the "new
  // posts" flag goes with it.
  void newPostsFlagGoesWithTheSweepThatReloadedTheBoards() {
    ChatFixture f(true);
    f.realtimeServer.trigger("public-exchange-board", "exchange.board.updated");
    QTRY_VERIFY(f.state->exchange().boardHasUpdates());
    auto first = std::make_shared<bool>(true);
    f.server.route("GET", "/api/loads", [first](const StandinRequest &) {
      StandinResponse response = StandinResponse::json(QJsonObject{{"data", QJsonArray{}}});
      response.delayMs = *first ? 400 : 0;
      *first = false;
      return response;
    });
    auto boardDone = std::make_shared<bool>(false);
    whenDone(f.state->exchange().refreshExchangeBoard(), boardDone);
    awaitTask(f.state->refreshAll());
    QTRY_VERIFY(*boardDone);
    QVERIFY(!f.state->exchange().boardHasUpdates());
  }

  // A lost socket: the client reconnects and resubscribes, then every listed chat is synced and
  // the board and the inbox are reloaded.
  void droppedSocketResubscribesAndCatchesUp() {
    ChatFixture f(true, [](AppState &state) { shortDelays(state); });
    f.realtime->setBackoffUnit(std::chrono::milliseconds(20));
    QTRY_COMPARE(f.to("GET", "/me").size(), 3);
    f.server.clearLog();
    f.realtimeServer.clearFrames();
    f.realtimeServer.dropAll();
    QTRY_COMPARE(f.realtimeServer.framesOf("pusher:subscribe").size(), 4);
    const auto inboxReloads = [&] {
      const QList<StandinRequest> all = f.to("GET", "/notifications");
      return std::count_if(all.cbegin(), all.cend(),
                           [](const StandinRequest &r) { return r.query.queryItemValue("per_page") == "50"; });
    };
    QTRY_COMPARE(inboxReloads(), 1);
    QCOMPARE(f.to("GET", "/chats/41").first().query.queryItemValue("last_message_id"), QStringLiteral("9001"));
    QCOMPARE(f.to("GET", "/chats/42").first().query.queryItemValue("last_message_id"), QStringLiteral("8405"));
    QVERIFY(!f.to("GET", "/loads").isEmpty());
    QVERIFY(!f.to("GET", "/vehicles").isEmpty());
  }
};

QTEST_MAIN(AppStateRealtimeTest)
#include "app_state_realtime_test.moc"
