// test-label: state
// The announcement of the state's changes: the marks of one event-loop turn merge into one
// announcement, by area and by chat, and views hear only their own areas.
#include "core/state/state_changes.h"
#include "support/chat_fixture.h"

#include <QSignalSpy>

using namespace chat_json;

class StateChangesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void marksMergeByAreaAndChat() {
    StateChanges changes = StateChanges::typing(41) | StateArea::Boards;
    changes |= StateChanges::thread(42);
    QVERIFY(changes.touches(StateArea::Boards));
    QVERIFY(changes.touches(StateArea::Typing | StateArea::Inbox));
    QVERIFY(!changes.touches(StateArea::OwnPosts | StateArea::Session));
    QVERIFY(changes.touchesTyping(41));
    QVERIFY(!changes.touchesTyping(42));
    QVERIFY(changes.touchesThread(42));
    QVERIFY(!changes.touchesThread(41));
    // A whole area without chat names every chat, also after a merge with one.
    const StateChanges all = StateChanges::thread(42) | StateArea::Threads;
    QVERIFY(all.touchesThread(7));
    QVERIFY(StateChanges::everything().touchesTyping(7));
    QVERIFY(StateChanges().isEmpty());
  }

  // The writes of one turn are heard once, after the turn, with every area and chat they
  // marked; nothing is announced while nothing changes.
  void oneAnnouncementPerTurn() {
    ChatFixture f;
    // What the sign-in left to announce goes first.
    deliverStateAnnouncements();
    QList<StateChanges> heard;
    connect(f.state.get(), &AppState::changed, this, [&](const StateChanges &c) { heard.append(c); });
    QVERIFY(!f.room(42)->messagesLoaded);
    // The open chat (the list), then its first page's loading flag (its thread).
    f.state->chats().selectChat(42);
    f.state->chats().setActiveChatId(41);
    QVERIFY(heard.isEmpty());
    QTRY_VERIFY(!heard.isEmpty());
    QVERIFY(heard.first().touches(StateArea::ChatList));
    QVERIFY(heard.first().touchesThread(42));
    QVERIFY(!heard.first().touches(StateArea::Boards | StateArea::OwnPosts | StateArea::Typing));
    QTRY_VERIFY(f.room(42)->messagesLoaded);
    QTest::qWait(100);
    const qsizetype settled = heard.size();
    QTest::qWait(100);
    QCOMPARE(heard.size(), settled);
  }

  // Each realtime event marks only what it changed: a typing signal and a message name their
  // chat, a receipt the chat list and the thread, a board update the boards.
  void eventsMarkOnlyTheirAreas_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<int>("areas");
    QTest::newRow("typing") << "private-chat.41"
                            << "typing"
                            << QJsonObject{{"chat_room_id", 41}, {"user_id", 21}, {"typing", true}, {"name", "Elira"}}
                            << int(StateArea::Typing);
    QTest::newRow("message") << "private-chat.41"
                             << "message.sent"
                             << QJsonObject{{"message", message(9901, 41, 21, "2026-12-14T10:00:00Z")}}
                             << int(StateArea::ChatList | StateArea::Threads);
    QTest::newRow("board") << "public-exchange-board"
                           << "exchange.board.updated" << QJsonObject{} << int(StateArea::Boards);
  }
  void eventsMarkOnlyTheirAreas() {
    QFETCH(QString, channel);
    QFETCH(QString, event);
    QFETCH(QJsonObject, payload);
    QFETCH(int, areas);
    ChatFixture f(true);
    f.server.route("POST", "/api/chats/{id}/delivered", StandinResponse::json(QJsonObject{}));
    // The sign-in's last sweep may still be answering on a slow machine (it marks every area):
    // start once a quarter second has passed without an announcement.
    int late = 0;
    const QMetaObject::Connection sweep = connect(f.state.get(), &AppState::changed, this, [&] { ++late; });
    for (int i = 0; i < 40; ++i) {
      late = 0;
      QTest::qWait(250);
      if (late == 0) break;
    }
    disconnect(sweep);
    QList<StateChanges> heard;
    connect(f.state.get(), &AppState::changed, this, [&](const StateChanges &c) { heard.append(c); });
    f.realtimeServer.trigger(channel, event, payload);
    QTRY_VERIFY(!heard.isEmpty());
    QCOMPARE(int(heard.first().areas().toInt()), areas);
    QVERIFY(!heard.first().touchesThread(42));
    QVERIFY(!heard.first().touchesTyping(42));
    if (heard.first().touches(StateArea::Threads)) QVERIFY(heard.first().touchesThread(41));
    if (heard.first().touches(StateArea::Typing)) QVERIFY(heard.first().touchesTyping(41));
  }
};

QTEST_MAIN(StateChangesTest)
#include "state_changes_test.moc"
