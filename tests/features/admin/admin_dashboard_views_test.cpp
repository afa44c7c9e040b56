// test-label: overview
// The dashboard's shared views: when a tile wants attention, the status colours, the details
// map's limits, the column rules of the metric grid and the card rows, and the money text.
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/dashboard/admin_column_grid.h"

#include <QLabel>
#include <QTest>

using namespace admin_fixture;

// Builds the dashboard widgets directly from literal data and reads back the labels, colours and
// geometry they produce. Qt Test finds the private slots through the meta-object and runs each
// `_data` slot before the test of the same name, which then runs once per row and picks its values
// up with QFETCH. The detail map test has no table and runs once. Labels are found by object name,
// so renaming one in the views makes `findChild` return null and crashes the test instead of
// failing a comparison.
class AdminDashboardViewsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test calls this once before the first test, so the theme is applied before any widget is
  // built.
  void initTestCase() { applyScreenshotTheme(); }
  void tileShowsItsValueAndWantsAttentionOnlyForQueues_data();
  void tileShowsItsValueAndWantsAttentionOnlyForQueues();
  void statusColours_data();
  void statusColours();
  void detailMapSkipsTheCardsOwnKeysAndStopsAtFourteen();
  void columnsFollowTheWidth_data();
  void columnsFollowTheWidth();
  void formatCents_data();
  void formatCents();
};

void AdminDashboardViewsTest::tileShowsItsValueAndWantsAttentionOnlyForQueues_data() {
  QTest::addColumn<bool>("queue");
  QTest::addColumn<JsonValue>("value");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("attention");
  // A row must supply its values in the order and types of the columns above; Qt Test stores a
  // plain string literal as a QString.
  QTest::newRow("queue of 3") << true << JsonValue(3) << "3" << true;
  QTest::newRow("count of 3") << false << JsonValue(3) << "3" << false;
  QTest::newRow("empty queue") << true << JsonValue(0) << "0" << false;
  QTest::newRow("absent") << true << JsonValue() << "0" << false;
  // Being above zero is not enough: 2.5 is shown as it stands but raises no attention, whether it
  // arrives as a number or as text, while the text "3" below counts like the number 3.
  QTest::newRow("2.5 as number") << true << JsonValue(2.5) << "2.5" << false;
  QTest::newRow("2.5 as text") << true << JsonValue(QStringLiteral("2.5")) << "2.5" << false;
  QTest::newRow("3 as text") << true << JsonValue(QStringLiteral("3")) << "3" << true;
  QTest::newRow("negative") << true << JsonValue(-2) << "-2" << false;
}

void AdminDashboardViewsTest::tileShowsItsValueAndWantsAttentionOnlyForQueues() {
  QFETCH(bool, queue);
  QFETCH(JsonValue, value);
  QFETCH(QString, shown);
  QFETCH(bool, attention);
  OperationalMetric tile({QStringLiteral("Pending reports"), value, QStringLiteral("flag"), queue});
  QCOMPARE(tile.findChild<QLabel *>("adminMetricValue")->text(), shown);
  QCOMPARE(tile.findChild<QLabel *>("adminMetricLabel")->text(), QStringLiteral("Pending reports"));
  QCOMPARE(tile.needsAttention(), attention);
}

void AdminDashboardViewsTest::statusColours_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<QString>("badge");
  // `fromRgba` reads the value as AARRGGBB, so the leading FF makes each colour fully opaque.
  const QColor green = QColor::fromRgba(0xFF0F5F4C), amber = QColor::fromRgba(0xFFC67521),
               grey = QColor::fromRgba(0xFF64706A), red = QColor::fromRgba(0xFFFF5252);
  QTest::newRow("ok") << "ok" << green << "Ok";
  QTest::newRow("sent") << "sent" << green << "Sent";
  QTest::newRow("warning") << "warning" << amber << "Warning";
  QTest::newRow("unknown") << "unknown" << amber << "Unknown";
  QTest::newRow("skipped") << "skipped" << amber << "Skipped";
  QTest::newRow("disabled") << "disabled" << grey << "Disabled";
  QTest::newRow("error") << "error" << red << "Error";
  QTest::newRow("critical") << "critical" << red << "Critical";
  // The badge turns the underscore into a space and capitalises just the first letter of the whole
  // text, not of each word.
  QTest::newRow("two words") << "partially_failed" << red << "Partially failed";
}

void AdminDashboardViewsTest::statusColours() {
  QFETCH(QString, status);
  QFETCH(QColor, colour);
  QFETCH(QString, badge);
  QCOMPARE(statusColor(status), colour);
  AdminStatusBadge pill(status);
  QCOMPARE(pill.text(), badge);
  QCOMPARE(pill.colour(), colour);
}

void AdminDashboardViewsTest::detailMapSkipsTheCardsOwnKeysAndStopsAtFourteen() {
  // The object holds 19 entries: two the map must skip, 16 queues, and `last_failure`. The queues
  // alone exceed the limit, so 15 and 16 are cut off.
  JsonObject many;
  many.insert(QStringLiteral("status"), QStringLiteral("ok"));
  many.insert(QStringLiteral("message"), QStringLiteral("Fine"));
  for (int i = 1; i <= 16; ++i) many.insert(QStringLiteral("queue_%1_size").arg(i), i);
  many.insert(QStringLiteral("last_failure"), QStringLiteral("never"));
  DetailMap map(many);
  QStringList keys;
  for (QLabel *key : map.findChildren<QLabel *>("adminDetailKey")) keys.append(key->text());
  QCOMPARE(keys.size(), DetailMap::kMaxLines);
  // This also pins insertion order: sorted by key, `queue_10_size` would come before
  // `queue_1_size`. Had status and message taken up lines, the first key would be theirs and the
  // last would be queue 12.
  QCOMPARE(keys.first(), QStringLiteral("Queue 1 size"));
  QCOMPARE(keys.last(), QStringLiteral("Queue 14 size"));
  QCOMPARE(map.findChildren<QLabel *>("adminDetailValue").first()->text(), QStringLiteral("1"));
  QVERIFY(!map.findChild<QLabel *>("adminDetailNone"));

  // In the full map `last_failure` comes after the cut-off, so its absence there proves nothing.
  // Alone in an object, it shows that the key itself is skipped and that the placeholder text
  // appears when no line is left.
  JsonObject failureOnly;
  failureOnly.insert(QStringLiteral("last_failure"), QStringLiteral("Timed out"));
  DetailMap none(failureOnly);
  QVERIFY(none.findChildren<QLabel *>("adminDetailKey").isEmpty());
  QCOMPARE(none.findChild<QLabel *>("adminDetailNone")->text(), QStringLiteral("No extra details."));

  // The card shows the status and message itself, and its details below.
  AdminStatusCard card(QStringLiteral("Mail"), QStringLiteral("mail_outline"), QStringLiteral("ok"),
                       QStringLiteral("Delivered"), many);
  // The map's own message is "Fine", so reading "Delivered" proves the card shows its argument.
  QCOMPARE(card.findChild<QLabel *>("adminStatusCardMessage")->text(), QStringLiteral("Delivered"));
  QCOMPARE(card.findChildren<QLabel *>("adminDetailKey").size(), DetailMap::kMaxLines);
}

void AdminDashboardViewsTest::columnsFollowTheWidth_data() {
  QTest::addColumn<bool>("metrics");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("columns");
  // Rows come in pairs on either side of a breakpoint, because the wider count starts at the exact
  // width: 900 gives the grid four columns and 899 gives two. The cards have at most three columns
  // and a lower breakpoint of 600 instead of 560.
  QTest::newRow("grid 900") << true << 900 << 4;
  QTest::newRow("grid 899") << true << 899 << 2;
  QTest::newRow("grid 560") << true << 560 << 2;
  QTest::newRow("grid 559") << true << 559 << 1;
  QTest::newRow("cards 900") << false << 900 << 3;
  QTest::newRow("cards 899") << false << 899 << 2;
  QTest::newRow("cards 600") << false << 600 << 2;
  QTest::newRow("cards 599") << false << 599 << 1;
}

void AdminDashboardViewsTest::columnsFollowTheWidth() {
  QFETCH(bool, metrics);
  QFETCH(int, width);
  QFETCH(int, columns);
  std::unique_ptr<QWidget> holder;
  QList<QWidget *> items;
  if (metrics) {
    QList<MetricData> data;
    // Five items exceed the widest case of four columns, so there is always a second row to check
    // and `items[columns]` stays in range.
    for (int i = 0; i < 5; ++i) data.append({QStringLiteral("Users"), JsonValue(i), QStringLiteral("people_outline")});
    auto *grid = new AdminMetricGrid(data);
    for (OperationalMetric *tile : grid->tiles()) items.append(tile);
    holder.reset(grid);
  } else {
    for (int i = 0; i < 5; ++i) items.append(new QLabel(QStringLiteral("Card %1").arg(i)));
    holder = std::make_unique<ResponsiveCards>(items);
  }
  holder->resize(width, 800);
  holder->show();
  // Activating the layout places the items at once, so their geometry can be read without waiting
  // for the event loop.
  holder->layout()->activate();
  // The cast is unchecked, so both holders must keep using `AdminColumnGridLayout`.
  auto *layout = static_cast<AdminColumnGridLayout *>(holder->layout());
  QCOMPARE(layout->columns(), columns);
  // Each is (W - 10 x (columns - 1)) / columns wide; the first wraps after `columns` items.
  const int cell = (width - 10 * (columns - 1)) / columns;
  // Integer division drops the remainder: at 900 with four columns, (900 - 30) / 4 gives 217.
  QCOMPARE(items.first()->width(), cell);
  QCOMPARE(items[columns - 1]->y(), items.first()->y());
  if (columns < items.size()) {
    QCOMPARE(items[columns]->x(), 0);
    // This is only a lower bound on the gap, so the test does not fix the row height.
    QVERIFY(items[columns]->y() >= items.first()->geometry().bottom() + 10);
  }
  if (columns > 1) QCOMPARE(items[1]->x(), cell + 10);
}

void AdminDashboardViewsTest::formatCents_data() {
  QTest::addColumn<JsonValue>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("1234") << JsonValue(1234) << "12.34 EUR";
  QTest::newRow("not a number") << JsonValue(QStringLiteral("x")) << "0.00 EUR";
  // An amount under one euro must keep its sign, though -5 / 100 in whole numbers is 0.
  QTest::newRow("-5") << JsonValue(-5) << "-0.05 EUR";
  QTest::newRow("as text") << JsonValue(QStringLiteral("1864950")) << "18649.50 EUR";
  QTest::newRow("absent") << JsonValue() << "0.00 EUR";
}

void AdminDashboardViewsTest::formatCents() {
  QFETCH(JsonValue, value);
  QFETCH(QString, text);
  // The leading `::` is needed because the test slot of the same name hides the free function
  // inside this class.
  QCOMPARE(::formatCents(value), text);
}

// QTEST_MAIN supplies the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, and it must follow that definition.
QTEST_MAIN(AdminDashboardViewsTest)
#include "admin_dashboard_views_test.moc"
