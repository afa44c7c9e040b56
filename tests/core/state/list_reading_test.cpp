// test-label: state
#include "core/state/list_reading.h"
#include "core/errors.h"
#include "core/net/json.h"

#include <QTest>

namespace {

struct Item {
  qint64 id = 0;
  QString version;
  static Item fromJson(const JsonObject &json) {
    const JsonValue id = json.value(QStringLiteral("id"));
    if (!id.isInteger() && !id.isUndefined()) throw JsonFormatException(QStringLiteral("id is not an integer"));
    return {id.toInteger(), json.value(QStringLiteral("v")).toString()};
  }
  bool operator==(const Item &) const = default;
};

QList<Item> items(std::initializer_list<std::pair<int, const char *>> list) {
  QList<Item> out;
  for (const auto &[id, v] : list) out.append({id, QString::fromUtf8(v)});
  return out;
}

qint64 idOf(const Item &item) { return item.id; }

}  // namespace

Q_DECLARE_METATYPE(QList<Item>)

class ListReadingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void badItemsAreLoggedAndSkipped() {
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse a saved load filters item: item is not an object");
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse a saved load filters item: id is not an integer");
    const QList<Item> parsed = parseList(parseJsonObject(uR"({"data":[{"id":1},"text",{"id":"x"},{"id":3}]})"),
                                         Item::fromJson, QStringLiteral("saved load filters"));
    QCOMPARE(parsed, items({{1, ""}, {3, ""}}));
  }

  void dataThatIsNoListGivesEmptyList() {
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse equipment types: response data is not a list.");
    QVERIFY(parseList(parseJsonObject(uR"({"data":{"id":1}})"), Item::fromJson, QStringLiteral("equipment types"))
                .isEmpty());
  }

  void metaIntReadsTextForms_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << R"({"meta":{"unread_count":7}})" << qint64(7);
    QTest::newRow("text") << R"({"meta":{"unread_count":"12"}})" << qint64(12);
    QTest::newRow("decimal") << R"({"meta":{"unread_count":1.5}})" << qint64(-1);
    QTest::newRow("not a number") << R"({"meta":{"unread_count":"many"}})" << qint64(-1);
    QTest::newRow("missing meta") << R"({})" << qint64(-1);
    QTest::newRow("meta not a map") << R"({"meta":[1]})" << qint64(-1);
  }

  void metaIntReadsTextForms() {
    QFETCH(QString, answer);
    QFETCH(qint64, expected);
    QCOMPARE(metaInt(parseJsonObject(answer), QStringLiteral("unread_count"), -1), expected);
  }

  void mergeKeepsPlacesAndAppendsNewOnes_data() {
    QTest::addColumn<QList<Item>>("existing");
    QTest::addColumn<QList<Item>>("incoming");
    QTest::addColumn<QList<Item>>("expected");
    QTest::newRow("update and append") << items({{1, "a"}, {2, "a"}, {3, "a"}}) << items({{3, "b"}, {4, "b"}})
                                       << items({{1, "a"}, {2, "a"}, {3, "b"}, {4, "b"}});
    QTest::newRow("reversed incoming keeps order")
        << items({{1, "a"}, {2, "a"}}) << items({{2, "b"}, {1, "b"}}) << items({{1, "b"}, {2, "b"}});
    QTest::newRow("duplicates collapse, later wins")
        << items({{1, "a"}, {1, "b"}}) << items({{5, "x"}, {5, "y"}}) << items({{1, "b"}, {5, "y"}});
  }

  void mergeKeepsPlacesAndAppendsNewOnes() {
    QFETCH(QList<Item>, existing);
    QFETCH(QList<Item>, incoming);
    QFETCH(QList<Item>, expected);
    QCOMPARE(mergeById(existing, incoming, idOf), expected);
  }

  void recordObjectTakesDataOrWhole() {
    QCOMPARE(recordObject(parseJsonObject(uR"({"data":{"id":2}})")).value(QStringLiteral("id")).toInteger(), 2);
    QCOMPARE(recordObject(parseJsonObject(uR"({"id":3})")).value(QStringLiteral("id")).toInteger(), 3);
    QVERIFY_THROWS_EXCEPTION(JsonFormatException, recordObject(parseJsonObject(uR"({"data":[1]})")));
  }
};

QTEST_GUILESS_MAIN(ListReadingTest)
#include "list_reading_test.moc"
