// test-label: state
#include "core/state/list_reading.h"
#include "core/errors.h"
#include "core/net/json.h"
#include "core/net/json_document.h"

#include <QTest>

namespace {

// Tests the helpers that turn a server answer into records, with a small record type carrying an
// id and a text. Most helpers exist in two forms, one working on a JsonObject and one reading
// straight from a parsed JsonDocument, and many tests feed the same answer to both and expect the
// same outcome. Lists are lenient, logging and skipping bad items, while a single record throws
// JsonFormatException. Paging numbers and merging by id are covered as well.
struct Item {
  qint64 id = 0;
  QString version;
  static Item fromJson(const JsonObject &json) {
    const JsonValue id = json.value(QStringLiteral("id"));
    // A missing id is let through; one that is present but no integer, such as "x", throws. The
    // list reader catches this and puts the message into its log line, so the tests below depend
    // on the exact wording.
    if (!id.isInteger() && !id.isUndefined()) throw JsonFormatException(QStringLiteral("id is not an integer"));
    return {id.toInteger(), json.value(QStringLiteral("v")).toString()};
  }
  // Compares id and version, so the merge tests notice when the right id carries the wrong
  // content.
  bool operator==(const Item &) const = default;
};

}  // namespace

// The same rules as Item::fromJson, read straight from a parsed answer.
template <>
Item json_read::readRecord<Item>(const Reader &reader) {
  // Has to match Item::fromJson down to the exception text, because documentListsReadAsMapListsDo
  // expects the same log lines from both.
  const JsonValue id = reader.value(QLatin1StringView("id"));
  if (!id.isInteger() && !id.isUndefined()) throw JsonFormatException(QStringLiteral("id is not an integer"));
  return {id.toInteger(), reader.value(QLatin1StringView("v")).toString()};
}

namespace {

QList<Item> items(std::initializer_list<std::pair<int, const char *>> list) {
  QList<Item> out;
  for (const auto &[id, v] : list) out.append({id, QString::fromUtf8(v)});
  return out;
}

qint64 idOf(const Item &item) { return item.id; }

}  // namespace

// Makes the list type known to Qt's meta-type system, through which test data columns are stored
// and fetched. The macro has to stand outside any namespace, hence its place between the anonymous
// namespace and the class.
Q_DECLARE_METATYPE(QList<Item>)

class ListReadingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void badItemsAreLoggedAndSkipped() {
    // Expected messages must be registered before the call that logs them, and one that never
    // arrives fails the test. So these lines check the logging itself and do more than silence it.
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse a saved load filters item: item is not an object");
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse a saved load filters item: id is not an integer");
    const QList<Item> parsed = parseList(parseJsonObject(uR"({"data":[{"id":1},"text",{"id":"x"},{"id":3}]})"),
                                         Item::fromJson, QStringLiteral("saved load filters"));
    // Items 1 and 3 survive in their original order; as they have no "v", their version reads as
    // empty text.
    QCOMPARE(parsed, items({{1, ""}, {3, ""}}));
  }

  void dataThatIsNoListGivesEmptyList() {
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse equipment types: response data is not a list.");
    QVERIFY(parseList(parseJsonObject(uR"({"data":{"id":1}})"), Item::fromJson, QStringLiteral("equipment types"))
                .isEmpty());
  }

  // The parsed answer's path skips and logs exactly what the map form's path does.
  void documentListsReadAsMapListsDo_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QList<Item>>("expected");
    // Three of the five items are bad: a text, an object whose id is "x", and a list, which counts
    // as no object. Each gives its own line, in the order of the items.
    QTest::newRow("bad items") << R"({"data":[{"id":1,"v":"a"},"text",{"id":"x"},[],{"id":3}]})"
                               << QStringList{"Unable to parse a things item: item is not an object",
                                              "Unable to parse a things item: id is not an integer",
                                              "Unable to parse a things item: item is not an object"}
                               << items({{1, "a"}, {3, ""}});
    // Data that is an object, null or absent is treated alike: one line for the whole answer and
    // an empty list. A list that is really empty logs nothing.
    const QStringList notAList{"Unable to parse things: response data is not a list."};
    QTest::newRow("data an object") << R"({"data":{"id":1}})" << notAList << QList<Item>();
    QTest::newRow("data null") << R"({"data":null})" << notAList << QList<Item>();
    QTest::newRow("no data") << R"({"items":[{"id":1}]})" << notAList << QList<Item>();
    QTest::newRow("empty list") << R"({"data":[]})" << QStringList() << QList<Item>();
  }
  void documentListsReadAsMapListsDo() {
    QFETCH(QString, answer);
    QFETCH(QStringList, logged);
    QFETCH(QList<Item>, expected);
    // Each registration covers one message, and both readers log every line once, so everything is
    // registered twice.
    for (int path = 0; path < 2; ++path)
      for (const QString &line : logged) QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    QCOMPARE(parseList(parseJsonObject(answer), Item::fromJson, QStringLiteral("things")), expected);
    QCOMPARE(parseList<Item>(JsonDocument::parseObject(answer), &json_read::readRecord<Item>, QStringLiteral("things")),
             expected);
  }

  void listPageReadsPagingFromMeta_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("total");  // -1: none
    QTest::addColumn<qint64>("lastPage");
    QTest::newRow("integers") << R"({"data":[],"meta":{"total":41,"current_page":1,"last_page":3}})" << qint64(41)
                              << qint64(3);
    QTest::newRow("texts") << R"({"data":[],"meta":{"total":"41","last_page":"3"}})" << qint64(41) << qint64(3);
    // Whole numbers are accepted as numbers or as text, but 4.5 is not rounded and "many" is not
    // read as 0: both count as no value.
    QTest::newRow("decimal and junk") << R"({"data":[],"meta":{"total":4.5,"last_page":"many"}})" << qint64(-1)
                                      << qint64(-1);
    QTest::newRow("meta not a map") << R"({"data":[],"meta":[1]})" << qint64(-1) << qint64(-1);
    QTest::newRow("no meta") << R"({"data":[]})" << qint64(-1) << qint64(-1);
  }
  void listPageReadsPagingFromMeta() {
    QFETCH(QString, answer);
    QFETCH(qint64, total);
    QFETCH(qint64, lastPage);
    const ListPage<Item> page = readListPage<Item>(JsonDocument::parseObject(answer), QStringLiteral("things"));
    // A missing value is folded into -1 so that one column can express both cases; no row has a
    // real -1.
    QCOMPARE(page.total.value_or(-1), total);
    QCOMPARE(page.lastPage.value_or(-1), lastPage);
    // The same members through the map form.
    QCOMPARE(metaInt(parseJsonObject(answer), QStringLiteral("total"), -1), total);
    QCOMPARE(metaInt(parseJsonObject(answer), QStringLiteral("last_page"), -1), lastPage);
  }

  void recordAnswerTakesDataOrWhole_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("id");  // -1: JsonFormatException
    // When data is present it wins over the object around it: the id is 2, not 9.
    QTest::newRow("data") << R"({"data":{"id":2},"id":9})" << qint64(2);
    QTest::newRow("whole") << R"({"id":3})" << qint64(3);
    QTest::newRow("data a list") << R"({"data":[1]})" << qint64(-1);
    // What counts is that data is present, not whether it is usable: a null data throws and does
    // not fall back to the outer id 3.
    QTest::newRow("data null") << R"({"data":null,"id":3})" << qint64(-1);
    QTest::newRow("data a text") << R"({"data":"x"})" << qint64(-1);
  }
  void recordAnswerTakesDataOrWhole() {
    QFETCH(QString, answer);
    QFETCH(qint64, id);
    // Parsed outside the throwing checks, so an expected exception can only come from picking or
    // reading the record, not from malformed JSON.
    const JsonDocument document = JsonDocument::parseObject(answer);
    if (id < 0) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatException, readRecordAnswer<Item>(document));
      QVERIFY_THROWS_EXCEPTION(JsonFormatException, recordObject(parseJsonObject(answer)));
    } else {
      QCOMPARE(readRecordAnswer<Item>(document).id, id);
      QCOMPARE(Item::fromJson(recordObject(parseJsonObject(answer))).id, id);
    }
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
    // Item 3 is replaced where it stands and the unknown item 4 goes to the end, which keeps a
    // list steady while pages are added.
    QTest::newRow("update and append") << items({{1, "a"}, {2, "a"}, {3, "a"}}) << items({{3, "b"}, {4, "b"}})
                                       << items({{1, "a"}, {2, "a"}, {3, "b"}, {4, "b"}});
    // The existing list decides the order: the incoming 2, 1 updates both items but leaves them as
    // 1, 2.
    QTest::newRow("reversed incoming keeps order")
        << items({{1, "a"}, {2, "a"}}) << items({{2, "b"}, {1, "b"}}) << items({{1, "b"}, {2, "b"}});
    // Repeats are removed within each list too: 1 "a" and 1 "b" become a single 1 "b", and the new
    // 5 is appended once with its later value "y".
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

// Uses a core application without a GUI, which is enough here because the tests only handle values
// in memory.
QTEST_GUILESS_MAIN(ListReadingTest)
#include "list_reading_test.moc"
