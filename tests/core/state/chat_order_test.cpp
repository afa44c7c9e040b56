// test-label: state chats
#include "core/state/chat_order.h"

#include <QTest>
#include <algorithm>

namespace {

// A room of a table: "7" is room 7 without a message, "7@09" room 7 with its last message at
// "09", "7*@09" the same room pinned.
QList<ChatRoom> rooms(const QStringList &spec) {
  QList<ChatRoom> out;
  for (const QString &entry : spec) {
    const QStringList parts = entry.split(QLatin1Char('@'));
    QString id = parts.first();
    ChatRoom room;
    room.isPinned = id.endsWith(QLatin1Char('*'));
    if (room.isPinned) id.chop(1);
    room.id = id.toLongLong();
    if (parts.size() > 1) room.lastMessageAt = parts.at(1);
    out.append(room);
  }
  return out;
}

QList<qint64> ids(const QList<ChatRoom> &list) {
  QList<qint64> out;
  for (const ChatRoom &room : list) out.append(room.id);
  return out;
}

// The order a whole sort gives, for comparison.
QList<qint64> sortedIds(QList<ChatRoom> list) {
  std::stable_sort(list.begin(), list.end(), chatBefore);
  return ids(list);
}

}  // namespace

class ChatOrderTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // On a list in chat order (pinned first, then newest first, ties, rooms without a message last
  // of their group) moving the one room whose time changed gives what a stable sort of the whole
  // list gives: every room moved to every time, pinned and not.
  void placingOneRoomMatchesTheStableSort_data() {
    QTest::addColumn<QStringList>("spec");
    QTest::newRow("ties and no time") << QStringList{"1@09", "2@07", "3@07", "4@07", "5@04", "6", "7"};
    QTest::newRow("pinned first") << QStringList{"1*@05", "2*@03", "3*", "4@09", "5@07", "6@07", "7"};
    QTest::newRow("one room") << QStringList{"1@05"};
  }
  void placingOneRoomMatchesTheStableSort() {
    QFETCH(QStringList, spec);
    QVERIFY(ids(rooms(spec)) == sortedIds(rooms(spec)));
    const QStringList times{"@10", "@09", "@08", "@07", "@06", "@04", "@03", "", "@00"};
    for (qsizetype changed = 0; changed < spec.size(); ++changed) {
      for (const QString &time : times) {
        QStringList moved = spec;
        moved[changed] = moved[changed].section(QLatin1Char('@'), 0, 0) + time;
        QList<ChatRoom> placed = rooms(moved);
        placeInChatOrder(placed, changed);
        QVERIFY2(ids(placed) == sortedIds(rooms(moved)),
                 qPrintable(QStringLiteral("room %1 at \"%2\"").arg(moved[changed], time)));
      }
    }
  }

  // A message sent or received moves only its own chat: to the top of its group, a pinned chat
  // to the very top, an unpinned one below every pinned chat; every other chat keeps its place,
  // also where the server's order differs from the client's (pinned chats by when they were
  // pinned, a server that ties times otherwise).
  void aMessageMovesOnlyItsOwnChat_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QList<qint64>>("expected");
    const QStringList server{"1*@03", "2*@08", "3@07", "4@06", "5@05", "6@04"};
    QTest::newRow("unpinned chat, newest message") << server << 4 << "@09" << QList<qint64>{1, 2, 5, 3, 4, 6};
    QTest::newRow("pinned chat, newest message") << server << 1 << "@09" << QList<qint64>{2, 1, 3, 4, 5, 6};
    QTest::newRow("top unpinned chat, newest message") << server << 2 << "@09" << QList<qint64>{1, 2, 3, 4, 5, 6};
    QTest::newRow("first chat, no pinned chats")
        << QStringList{"3@07", "4@06", "5@05"} << 0 << "@09" << QList<qint64>{3, 4, 5};
    QTest::newRow("last message gone: down its group") << server << 2 << "@045" << QList<qint64>{1, 2, 4, 5, 3, 6};
    QTest::newRow("opened by link, appended")
        << QStringList{"1*@03", "3@07", "4@06", "9@065"} << 3 << "@065" << QList<qint64>{1, 3, 9, 4};
  }
  void aMessageMovesOnlyItsOwnChat() {
    QFETCH(QStringList, before);
    QFETCH(int, changed);
    QFETCH(QString, at);
    QFETCH(QList<qint64>, expected);
    QList<ChatRoom> list = rooms(before);
    list[changed].lastMessageAt = at.mid(1);
    placeInChatOrder(list, changed);
    QCOMPARE(ids(list), expected);
  }

  // Observers keep the list they hold: placing a room of a shared list changes only the state's copy.
  void aSharedListIsLeftAsItWas() {
    QList<ChatRoom> list = rooms({"1@01", "2@02"});
    const QList<ChatRoom> held = list;
    placeInChatOrder(list, 1);
    QCOMPARE(ids(list), (QList<qint64>{2, 1}));
    QCOMPARE(ids(held), (QList<qint64>{1, 2}));
  }
};

QTEST_GUILESS_MAIN(ChatOrderTest)
#include "chat_order_test.moc"
