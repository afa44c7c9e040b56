// test-label: state chats
#include "core/state/chat_order.h"

#include <QTest>
#include <algorithm>

namespace {

// Rooms named by id, each with the given last-message time (empty: none).
QList<ChatRoom> rooms(const QList<QPair<qint64, QString>> &spec) {
  QList<ChatRoom> out;
  for (const auto &[id, at] : spec) {
    ChatRoom room;
    room.id = id;
    if (!at.isEmpty()) room.lastMessageAt = at;
    out.append(room);
  }
  return out;
}

QList<qint64> ids(const QList<ChatRoom> &list) {
  QList<qint64> out;
  for (const ChatRoom &room : list) out.append(room.id);
  return out;
}

}  // namespace

class ChatOrderTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The in-place sort puts every room where a stable sort of the rooms would, whatever the cycles
  // of the permutation, and keeps rooms of equal time in their order.
  void sortsInPlaceAsAStableSort_data() {
    QTest::addColumn<QList<QPair<qint64, QString>>>("spec");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("already in order") << QList<QPair<qint64, QString>>{{1, "09"}, {2, "08"}, {3, ""}}
                                      << QList<qint64>{1, 2, 3};
    QTest::newRow("the last room got the newest message")
        << QList<QPair<qint64, QString>>{{1, "05"}, {2, "04"}, {3, "03"}, {4, "06"}} << QList<qint64>{4, 1, 2, 3};
    QTest::newRow("one cycle of three") << QList<QPair<qint64, QString>>{{1, "02"}, {2, "01"}, {3, "03"}}
                                        << QList<qint64>{3, 1, 2};
    QTest::newRow("two cycles and ties") << QList<QPair<qint64, QString>>{{1, ""},   {2, "07"}, {3, "07"},
                                                                          {4, "09"}, {5, ""},   {6, "08"}}
                                         << QList<qint64>{4, 6, 2, 3, 1, 5};
    QTest::newRow("reversed") << QList<QPair<qint64, QString>>{{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}}
                              << QList<qint64>{5, 4, 3, 2, 1};
  }
  void sortsInPlaceAsAStableSort() {
    using Spec = QList<QPair<qint64, QString>>;
    QFETCH(Spec, spec);
    QFETCH(QList<qint64>, expected);
    QList<ChatRoom> list = rooms(spec);
    sortInChatOrder(list);
    QCOMPARE(ids(list), expected);
  }

  // Moving the one room whose time changed gives exactly what sorting the whole list gives: for
  // every room of an ordered list with ties and rooms without a time, moved to every time
  // (newer than all, tied, between, older than all, none), and for a list that was not in order.
  void placingOneRoomMatchesTheStableSort_data() {
    using Spec = QList<QPair<qint64, QString>>;
    QTest::addColumn<Spec>("spec");
    QTest::newRow("in order, ties and no time")
        << Spec{{1, "09"}, {2, "07"}, {3, "07"}, {4, "07"}, {5, "04"}, {6, ""}, {7, ""}};
    QTest::newRow("one room") << Spec{{1, "05"}};
    QTest::newRow("others out of order") << Spec{{1, "02"}, {2, "08"}, {3, "05"}, {4, ""}, {5, "09"}};
  }
  void placingOneRoomMatchesTheStableSort() {
    using Spec = QList<QPair<qint64, QString>>;
    QFETCH(Spec, spec);
    const QStringList times{"10", "09", "08", "07", "06", "04", "03", "", "00"};
    for (qsizetype changed = 0; changed < spec.size(); ++changed) {
      for (const QString &time : times) {
        Spec moved = spec;
        moved[changed].second = time;
        QList<ChatRoom> expected = rooms(moved);
        sortInChatOrder(expected);
        QList<ChatRoom> placed = rooms(moved);
        placeInChatOrder(placed, changed);
        QVERIFY2(ids(placed) == ids(expected),
                 qPrintable(QStringLiteral("room %1 at \"%2\"").arg(spec[changed].first).arg(time)));
      }
    }
  }

  // Observers keep the list they hold: sorting a shared list changes only the state's copy.
  void aSharedListIsLeftAsItWas() {
    QList<ChatRoom> list = rooms({{1, "01"}, {2, "02"}});
    const QList<ChatRoom> held = list;
    sortInChatOrder(list);
    QCOMPARE(ids(list), (QList<qint64>{2, 1}));
    QCOMPARE(ids(held), (QList<qint64>{1, 2}));
  }
};

QTEST_GUILESS_MAIN(ChatOrderTest)
#include "chat_order_test.moc"
