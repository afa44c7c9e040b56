// test-label: board
// The board's query maps, its client-side filter and sort, and the list models under the post
// list: narrowing that re-tests only the shown rows, and further pages that insert rows.
#include "features/exchange/board_query.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_post_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Checks how the board's filter values turn into server queries and how the same values filter and
// sort posts in the client. Small factories build loads and vehicles, and the data-driven tests
// compare the identifiers that come out, in order, with a hand-written list. The last two tests
// put a BoardFilterProxy over a BoardPostModel and watch its count of tested rows and its signals.
// There the model is filled first, then the proxy gets its criteria, and the shown rows are read
// last.
FreightLoad load(qint64 id, std::optional<double> rate = std::nullopt, std::optional<double> weight = std::nullopt) {
  FreightLoad l;
  l.id = id;
  l.referenceNumber = QStringLiteral("VT-%1").arg(id);
  l.originCity = QStringLiteral("Prishtinë");
  l.originCountry = QStringLiteral("XK");
  l.destinationCity = QStringLiteral("München");
  l.destinationCountry = QStringLiteral("DE");
  l.pickupDate = QStringLiteral("2026-12-10");
  l.equipmentType = QStringLiteral("Reefer");
  l.rate = rate;
  l.weight = weight;
  l.company.companyName = QStringLiteral("Balkan Cargo");
  return l;
}

// The capacity has a default so that a test names it where it matters; std::nullopt makes a
// posting without one. The destination preference stays unset, which the destination filter has to
// treat as no match.
VehiclePost vehicle(qint64 id, const QString &city, const QString &date, std::optional<double> capacity = 20000) {
  VehiclePost v;
  v.id = id;
  v.truckType = QStringLiteral("Mega trailer");
  v.currentCity = city;
  v.availableDate = date;
  v.capacity = capacity;
  v.company.companyName = QStringLiteral("Vardar Freight");
  return v;
}

// Five loads that differ in what the filters and sorts read.
QList<FreightLoad> sampleLoads() {
  FreightLoad noRate = load(1, std::nullopt, 9000);
  FreightLoad urgent = load(2, 1500, 22000);
  urgent.urgent = true;
  urgent.originCountry = QStringLiteral("AL");
  urgent.originCity = QStringLiteral("Durrës");
  FreightLoad noWeight = load(3, 800);
  noWeight.notes = QStringLiteral("ferry to Bari");
  noWeight.pickupDate = QStringLiteral("2026-12-02");
  FreightLoad other = load(4, 2400, 12000);
  // The lower-case spelling differs from the "Reefer" of the other loads, which lets the equipment
  // row prove that case counts there.
  other.equipmentType = QStringLiteral("reefer");
  other.destinationCountry = QStringLiteral("AT");
  other.destinationCity = QStringLiteral("Wien");
  other.company.companyName = QStringLiteral("Alpenland Spedition");
  // Load 5 has the same rate of 1500 as load 2, so the rate sorts have a tie to settle, and its
  // weight of exactly 15000 sits on the edge of the maximum weight row.
  FreightLoad late = load(5, 1500, 15000);
  late.pickupDate = QStringLiteral("2026-12-20");
  return {noRate, urgent, noWeight, other, late};
}

// Works for loads and vehicles alike, as it needs nothing but an id member. It keeps the order of
// the posts, because the sort rows depend on it.
QList<qint64> ids(const auto &posts) {
  QList<qint64> out;
  for (const auto &p : posts) out.append(p.id);
  return out;
}

// The proxy's rows are indexes into the model's posts, in the order shown, so each one is looked
// up in the model's keys to get an identifier that a test can name.
QList<qint64> shownIds(const BoardFilterProxy &proxy) {
  QList<qint64> out;
  for (int row : proxy.rows()) out.append(proxy.posts()->keys()[row].id);
  return out;
}

}  // namespace

class BoardQueryTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void queryMaps_data() {
    QTest::addColumn<BoardFilterValues>("values");
    QTest::addColumn<QueryMap>("loads");
    QTest::addColumn<QueryMap>("vehicles");
    BoardFilterValues blank;
    blank.search = QStringLiteral("   ");
    blank.origin = QStringLiteral(" \t");
    QTest::newRow("blank fields add nothing") << blank << QueryMap{} << QueryMap{};
    // Stray blanks surround most values here. They are trimmed from the text and number fields,
    // but the equipment goes out with its leading blank. The rate "lots" is sent as typed,
    // although it is no number. The vehicle map renames origin to city and equipment to
    // truck_type, and leaves out weight, rate, urgency and sort.
    BoardFilterValues all;
    all.search = QStringLiteral(" abc ");
    all.origin = QStringLiteral("Prishtinë ");
    all.destination = QStringLiteral(" DE");
    all.date = QStringLiteral("2026-12-01");
    all.maxWeight = QStringLiteral(" 20000");
    all.minRate = QStringLiteral("lots");
    all.minCapacity = QStringLiteral("12000 ");
    all.equipment = QStringLiteral(" Reefer");
    all.sortKey = QStringLiteral("highest_rate");
    all.urgentOnly = true;
    QTest::newRow("every field, in order")
        << all << QueryMap{{"search", "abc"},      {"origin", "Prishtinë"},  {"destination", "DE"},
                           {"date", "2026-12-01"}, {"equipment", " Reefer"}, {"weight", "20000"},
                           {"rate", "lots"},       {"urgent_only", "1"},     {"sort", "highest_rate"}}
        << QueryMap{{"search", "abc"},      {"city", "Prishtinë"},     {"destination", "DE"},
                    {"date", "2026-12-01"}, {"truck_type", " Reefer"}, {"capacity", "12000"}};
    BoardFilterValues newest;
    newest.search = QStringLiteral("x");
    QTest::newRow("no sort for newest, no urgent flag when off")
        << newest << QueryMap{{"search", "x"}} << QueryMap{{"search", "x"}};
    BoardFilterValues distance;
    distance.sortKey = QStringLiteral("distance");
    QTest::newRow("vehicles never carry the sort") << distance << QueryMap{{"sort", "distance"}} << QueryMap{};
  }
  void queryMaps() {
    QFETCH(BoardFilterValues, values);
    QFETCH(QueryMap, loads);
    QFETCH(QueryMap, vehicles);
    QCOMPARE(loadQueryParams(values), loads);
    QCOMPARE(vehicleQueryParams(values), vehicles);
  }

  void loadFilterAndSort_data() {
    QTest::addColumn<BoardFilterValues>("values");
    QTest::addColumn<QList<qint64>>("expected");
    // Starts from default values and applies one change, so that a row differs from the
    // unfiltered, newest-first case in just what its lambda sets.
    const auto with = [](auto change) {
      BoardFilterValues v;
      change(v);
      return v;
    };
    QTest::newRow("newest: identifier descending") << BoardFilterValues{} << QList<qint64>{5, 4, 3, 2, 1};
    // The rates are 2400 for load 4, 1500 for loads 2 and 5, 800 for load 3 and 0 for load 1. The
    // tie keeps the order of the input, 2 before 5, and not the newest-first order.
    QTest::newRow("highest rate: no rate counts as 0")
        << with([](auto &v) { v.sortKey = "highest_rate"; }) << QList<qint64>{4, 2, 5, 3, 1};
    // Counting a missing rate as 0 here too would put load 1 first, so this sort has to treat it
    // as larger than any given rate.
    QTest::newRow("lowest rate: no rate comes last")
        << with([](auto &v) { v.sortKey = "lowest_rate"; }) << QList<qint64>{3, 2, 5, 4, 1};
    // Load 2 starts in AL and comes first. The others start in XK, where load 4 to AT precedes
    // loads 1, 3 and 5 to DE, which tie and keep the input order.
    QTest::newRow("distance: origin then destination country")
        << with([](auto &v) { v.sortKey = "distance"; }) << QList<qint64>{2, 4, 1, 3, 5};
    QTest::newRow("search finds the company") << with([](auto &v) { v.search = " ALPENLAND "; }) << QList<qint64>{4};
    QTest::newRow("search finds the reference") << with([](auto &v) { v.search = "vt-3"; }) << QList<qint64>{3};
    QTest::newRow("search skips the notes") << with([](auto &v) { v.search = "ferry"; }) << QList<qint64>{};
    QTest::newRow("origin: city or country") << with([](auto &v) { v.origin = "al"; }) << QList<qint64>{2};
    // The text spans city and country, so it matches the two joined by a blank and neither of them
    // alone.
    QTest::newRow("destination") << with([](auto &v) { v.destination = "wien at"; }) << QList<qint64>{4};
    QTest::newRow("equipment is exact") << with([](auto &v) { v.equipment = "reefer"; }) << QList<qint64>{4};
    QTest::newRow("urgent only") << with([](auto &v) { v.urgentOnly = true; }) << QList<qint64>{2};
    // Load 3, of 2 December, drops out and a load of the very day stays. The leading blank has to
    // be trimmed first: a blank sorts before digits, so every date would pass against it.
    QTest::newRow("date compared as text")
        << with([](auto &v) { v.date = " 2026-12-10"; }) << QList<qint64>{5, 4, 2, 1};
    // The limit is inclusive: load 5 at 15000 stays, load 2 at 22000 goes, and load 3 goes because
    // its weight is unknown.
    QTest::newRow("max weight hides loads without one")
        << with([](auto &v) { v.maxWeight = "15000"; }) << QList<qint64>{5, 4, 1};
    QTest::newRow("min rate hides loads without one")
        << with([](auto &v) { v.minRate = "1500"; }) << QList<qint64>{5, 4, 2};
    QTest::newRow("a number that does not parse sets no limit")
        << with([](auto &v) { v.minRate = "cheap"; }) << QList<qint64>{5, 4, 3, 2, 1};
    QTest::newRow("capacity is not a load filter")
        << with([](auto &v) { v.minCapacity = "99999"; }) << QList<qint64>{5, 4, 3, 2, 1};
  }
  void loadFilterAndSort() {
    QFETCH(BoardFilterValues, values);
    QFETCH(QList<qint64>, expected);
    QCOMPARE(ids(filteredLoads(sampleLoads(), values)), expected);
  }

  void vehicleFilterAndSort_data() {
    QTest::addColumn<BoardFilterValues>("values");
    QTest::addColumn<QList<qint64>>("expected");
    const auto with = [](auto change) {
      BoardFilterValues v;
      change(v);
      return v;
    };
    QTest::newRow("highest rate sorts by identifier")
        << with([](auto &v) { v.sortKey = "highest_rate"; }) << QList<qint64>{4, 3, 2, 1};
    // The sort key of the lowest rate means the date for vehicles: 1, 5, 7 and 9 December give 3,
    // 1, 4, 2.
    QTest::newRow("available soon: date ascending")
        << with([](auto &v) { v.sortKey = "lowest_rate"; }) << QList<qint64>{3, 1, 4, 2};
    // Beograd, Durrës, then the two postings in Skopje, which tie and keep the input order of 1
    // before 3.
    QTest::newRow("city: current city ascending")
        << with([](auto &v) { v.sortKey = "distance"; }) << QList<qint64>{2, 4, 1, 3};
    QTest::newRow("current city") << with([](auto &v) { v.origin = "SKOP"; }) << QList<qint64>{3, 1};
    QTest::newRow("destination preference, none is empty")
        << with([](auto &v) { v.destination = "germ"; }) << QList<qint64>{1};
    QTest::newRow("capacity hides postings without one")
        << with([](auto &v) { v.minCapacity = "15000"; }) << QList<qint64>{3, 2, 1};
    QTest::newRow("urgent and rate do not apply") << with([](auto &v) {
      v.urgentOnly = true;
      v.minRate = "5000";
    }) << QList<qint64>{4, 3, 2, 1};
  }
  void vehicleFilterAndSort() {
    QFETCH(BoardFilterValues, values);
    QFETCH(QList<qint64>, expected);
    VehiclePost first = vehicle(1, QStringLiteral("Skopje"), QStringLiteral("2026-12-05"));
    first.destinationPreference = QStringLiteral("Germany");
    VehiclePost second = vehicle(2, QStringLiteral("Beograd"), QStringLiteral("2026-12-09"), 16000);
    VehiclePost third = vehicle(3, QStringLiteral("Skopje"), QStringLiteral("2026-12-01"));
    VehiclePost fourth = vehicle(4, QStringLiteral("Durrës"), QStringLiteral("2026-12-07"), std::nullopt);
    QCOMPARE(ids(filteredVehicles({first, second, third, fourth}, values)), expected);
  }

  // A search that extends the previous one can match nothing that was hidden before, so the proxy
  // may skip the hidden rows. That holds as long as no other criterion changes in the same step.
  void longerSearchRetestsOnlyTheShownRows() {
    BoardPostModel model(BoardKind::loads);
    model.setLoads(sampleLoads());
    BoardFilterProxy proxy(&model);
    BoardFilterValues values;
    values.search = QStringLiteral("m");
    proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
    QCOMPARE(proxy.lastTested(), 5);
    const QList<int> shown = proxy.rows();
    values.search = QStringLiteral("mü");
    proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
    // Load 4 goes to Wien and has no "m" in its texts, so "m" leaves four of the five loads, and
    // "mü" tests those four.
    QCOMPARE(proxy.lastTested(), int(shown.size()));
    QCOMPARE(shownIds(proxy), ids(filteredLoads(sampleLoads(), values)));
    // Another field changed with it: every row is tested again.
    values.search = QStringLiteral("mün");
    values.urgentOnly = true;
    proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
    QCOMPARE(proxy.lastTested(), 5);
    QCOMPARE(shownIds(proxy), QList<qint64>{2});
    // A shorter search widens again from all rows.
    values = BoardFilterValues{};
    values.search = QStringLiteral("vt-");
    proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
    QCOMPARE(proxy.lastTested(), 5);
    QCOMPARE(shownIds(proxy), (QList<qint64>{5, 4, 3, 2, 1}));
  }

  void furtherPageInsertsRowsWithoutReset() {
    BoardPostModel model(BoardKind::loads);
    QList<FreightLoad> page = {load(30, 900), load(20, 2000), load(10, 1200)};
    model.setLoads(page);
    BoardFilterProxy proxy(&model);
    BoardFilterValues values;
    values.sortKey = QStringLiteral("highest_rate");
    proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
    // The spies start after the first criteria are set, so the signals of the initial fill are not
    // counted.
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&proxy, &QAbstractItemModel::dataChanged);
    // The next page: one post replaced in place (same order under the sort), two new ones.
    QList<FreightLoad> more = page;
    more[2].notes = QStringLiteral("updated");
    more.append(load(9, 2500));
    more.append(load(8, 1000));
    model.setLoads(more);
    QCOMPARE(resets.size(), 0);
    // The new posts land in two separate places, 9 with its rate of 2500 at the top and 8 with
    // 1000 between 10 and 30, so each needs an insert of its own. One joined insert could not
    // describe this order.
    QCOMPARE(inserts.size(), 2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(shownIds(proxy), (QList<qint64>{9, 20, 10, 8, 30}));
    // The same list again changes nothing; a refreshed first page resets.
    model.setLoads(more);
    QCOMPARE(inserts.size(), 2);
    // The list no longer begins with the posts already held, so it cannot be taken as a further
    // page, and the proxy starts over.
    model.setLoads({load(40, 100)});
    QCOMPARE(resets.size(), 1);
    QCOMPARE(shownIds(proxy), QList<qint64>{40});
  }
};

// Models and signals need no window system, so a plain core application is enough to run these
// tests.
QTEST_GUILESS_MAIN(BoardQueryTest)
#include "board_query_test.moc"
