// test-label: monitoring
// The console's statistics, notification delivery and system health pages against the
// stand-in: the sample figures, the painted activity chart, the breakdowns, the delivery and
// health status cards, the roles, failed loads with their retry, and a theme change.
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/dashboard/admin_health_page.h"
#include "features/admin/dashboard/admin_notifications_page.h"
#include "features/admin/dashboard/admin_statistics_page.h"
#include "shared/elided_text.h"
#include "shared/pull_to_refresh.h"
#include "support/theme_switch.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace admin_fixture;

namespace {

// Colours the status badges are compared with: green goes with "Ok", amber with both "Warning" and
// "Unknown".
const QColor kGreen = QColor::fromRgba(0xFF0F5F4C);
const QColor kAmber = QColor::fromRgba(0xFFC67521);

JsonObject json(const char *text) { return parseJsonObject(QByteArray(text)); }
QJsonObject qjson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Expects the text of a JSON array and turns its elements into the day records that ActivityChart
// takes, so the chart can be tested without a page or a server.
QList<JsonObject> days(const char *text) {
  QList<JsonObject> out;
  for (const JsonValue &day : parseJson(QByteArray(text)).toArray()) out.append(day.toMap());
  return out;
}

// label -> (value text, attention) of every tile inside `within`.
QMap<QString, QPair<QString, bool>> tiles(QWidget *within) {
  // The map sorts by label, so its keys() come alphabetically and not in the page's order. Looking
  // up a label that no tile has gives an empty text and false, which then fails the comparison
  // with the expected figure.
  QMap<QString, QPair<QString, bool>> out;
  for (OperationalMetric *tile : within->findChildren<OperationalMetric *>("adminOperationalMetric"))
    out.insert(tile->accessibleName(), {tile->findChild<QLabel *>("adminMetricValue")->text(), tile->needsAttention()});
  return out;
}

// Collects by object name through the whole subtree and without regard to visibility, so a label
// that is hidden counts as well. An empty list means that no such label was built.
QStringList texts(QWidget *within, const char *name) {
  QStringList out;
  for (QLabel *label : within->findChildren<QLabel *>(QLatin1String(name))) out.append(label->text());
  return out;
}

// Finds a card by its accessible name, which is the title it shows. Gives null when no card bears
// that title.
QWidget *cardTitled(QWidget *within, const QString &title) {
  for (QWidget *card : within->findChildren<QWidget *>("adminStatusCard"))
    if (card->accessibleName() == title) return card;
  return nullptr;
}

// Adds to the fixture a console that is opened by the first show(). Answers set before that call
// are therefore in place when the page loads for the first time, and a test that wants a special
// first answer must set it earlier.
struct Monitoring : Fixture {
  template <typename Page>
  Page *show(int tab) {
    if (!screen) open();
    screen->tabs()->setIndex(tab);
    auto *page = qobject_cast<Page *>(screen->page(tab));
    // Selecting the tab starts the load, so this runs the event loop until it has ended, for at
    // most 5 seconds. A timeout gives null just as a page of another type does, so the callers
    // check the pointer before they use it.
    if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000)) return nullptr;
    return page;
  }
  // Counts what has reached the server. The path needs the "/api" prefix here, while answer()
  // takes it without.
  int gets(const char *path) const { return int(server.requestsTo("GET", QLatin1String(path)).size()); }
};

}  // namespace

// Qt Test runs the private slots one by one and takes the rows for a test from the slot of the
// same name ending in _data. The tests that need a server build their own Monitoring, so answers
// and request counts do not carry over from one to the next.
class AdminMonitoringTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sampleStatisticsShowTotalsChartAndBreakdowns();
  void emptyOrBareAnswersAreRead_data();
  void emptyOrBareAnswersAreRead();
  void chartBarsShareOneScale_data();
  void chartBarsShareOneScale();
  void chartFollowsTheTheme();
  void breakdownSharesFollowTheServersOrder_data();
  void breakdownSharesFollowTheServersOrder();
  void failedLoadKeepsTheLastContentForTheRetry();
  void sampleDeliveryShowsChannelsQueueAndFailures();
  void deliveryCardStatusAndMessage_data();
  void deliveryCardStatusAndMessage();
  void missingQueueAndBareFailures();
  void sampleHealthShowsNineCardsAndRoles();
  void healthRecordsAndRolesFromPartialReports();
};

void AdminMonitoringTest::sampleStatisticsShowTotalsChartAndBreakdowns() {
  Monitoring f;
  auto *tab = f.show<AdminStatisticsTab>(kAdminStatisticsTab);
  QVERIFY(tab);
  QVERIFY(!tab->error());
  // The sample holds 30 days, the number that the tile labels and the chart's title name.
  QCOMPARE(tab->series().size(), 30);
  // The totals are the sums of the days the stand-in sent.
  const JsonObject answer = awaitTask(f.api->get(QStringLiteral("/admin/statistics")));
  const JsonArray series = answer.value(QLatin1StringView("data")).toMap().value(QLatin1StringView("series")).toArray();
  // The money is summed in whole cents and divided once at the end, so no rounding error builds up
  // over the days.
  qint64 users = 0, loads = 0, cents = 0;
  for (const JsonValue &day : series) {
    users += day.toMap().value(QLatin1StringView("users")).toInteger();
    loads += day.toMap().value(QLatin1StringView("loads")).toInteger();
    cents += day.toMap().value(QLatin1StringView("payments_cents")).toInteger();
  }
  const auto shown = tiles(tab);
  // The labels stand in the map's alphabetical order. Comparing the whole list also proves that
  // there is no fifth tile.
  QCOMPARE(shown.keys(), (QStringList{"Loads posted, 30 days", "New users, 30 days", "Revenue, 30 days",
                                      "Vehicles posted, 30 days"}));
  QCOMPARE(shown.value("New users, 30 days").first, QString::number(users));
  QCOMPARE(shown.value("Loads posted, 30 days").first, QString::number(loads));
  QCOMPARE(shown.value("Revenue, 30 days").first, QString::number(double(cents) / 100, 'f', 2) + " EUR");
  auto *chart = tab->findChild<ActivityChart *>("adminActivityChart");
  // Three bars a day, for users, loads and vehicles: 30 days give 90.
  QCOMPARE(chart->bars(900).size(), 90);
  QCOMPARE(texts(tab, "adminActivityTitle"), QStringList{"30-day marketplace activity"});
  // Breakdowns side by side at the console's width, in the server's order.
  QWidget *breakdowns = tab->findChild<QWidget *>("adminBreakdowns");
  // The panels have no useful positions until the layout has run, so the test waits for a width
  // before it compares their tops.
  QTRY_VERIFY(breakdowns->width() > 0);
  const QList<QWidget *> panels = breakdowns->findChildren<QWidget *>("adminBreakdownPanel");
  QCOMPARE(panels.size(), 2);
  // Equal tops mean that the panels stand in one row.
  QCOMPARE(panels[0]->y(), panels[1]->y());
  QCOMPARE(panels[0]->accessibleName(), QStringLiteral("Users by type"));
  QCOMPARE(texts(panels[0], "adminBreakdownKey"),
           (QStringList{"Transport company", "Freight forwarder", "Shipper", "Admin"}));
  QCOMPARE(texts(panels[1], "adminBreakdownKey").first(), QStringLiteral("Unverified"));
  f.screenshot(f.screen, QStringLiteral("admin-statistics"));
  f.screenshot(tab->content(), QStringLiteral("admin-statistics-content"));
  // Below 720 pixels the breakdowns are stacked.
  f.root.resize(700, 1400);
  f.screen->setGeometry(f.root.rect());
  // The same two panels are moved, not built anew, so the pointers from above still hold. The
  // strict comparison also asks for a gap between the lower edge of the first and the top of the
  // second.
  QTRY_VERIFY(panels[1]->y() > panels[0]->y() + panels[0]->height());
  f.screenshot(f.screen, QStringLiteral("admin-statistics-narrow"));

  // Kept while the console shows other tabs: no second load; the pull loads again.
  f.screen->tabs()->setIndex(kAdminHealthTab);
  f.screen->tabs()->setIndex(kAdminStatisticsTab);
  // Gives an unwanted second load the time to reach the server; without the wait the count below
  // could be taken too early and pass.
  QTest::qWait(50);
  QCOMPARE(f.gets("/api/admin/statistics"), 2);  // the page's and the test's own
  // Stands for the user's pull. It asks the server again although the page already has its
  // content.
  tab->scrollArea()->findChild<PullToRefresh *>()->trigger();
  QTRY_COMPARE(f.gets("/api/admin/statistics"), 3);
  // The server counts a request when it arrives, which is before the page has read the answer, so
  // the end of the load is awaited separately.
  QTRY_VERIFY(!tab->isLoading());
}

void AdminMonitoringTest::emptyOrBareAnswersAreRead_data() {
  // Each row is a whole answer, given as bytes, with the four tile texts and the number of bars it
  // must lead to.
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("totals");  // users, loads, vehicles, revenue
  QTest::addColumn<int>("bars");
  QTest::newRow("empty series") << QByteArray(R"({"data": {"series": []}})") << QStringList{"0", "0", "0", "0.00 EUR"}
                                << 0;
  QTest::newRow("nothing") << QByteArray("{}") << QStringList{"0", "0", "0", "0.00 EUR"} << 0;
  // Without a "data" member the answer itself is read. Whole numbers count, also as text; "x" and
  // 3.5 add nothing. Users are 2 + 0 = 2, loads 5 + 0 = 5, vehicles 1 + 0 = 1. A negative payment
  // is subtracted: 1234 - 5 = 1229 cents, shown as 12.29 EUR. Both days are drawn, which makes 6
  // bars.
  QTest::newRow("no data member")
      << QByteArray(R"({"series": [{"users": 2, "loads": "5", "vehicles": 1, "payments_cents": 1234},
                                  {"users": "x", "loads": 3.5, "payments_cents": -5}],
                       "users_by_type": {"shipper": 2}})")
      << QStringList{"2", "5", "1", "12.29 EUR"} << 6;
  // A "data" member that is a list is passed over and the outer object is read instead: one day
  // with 7 users, so 3 bars.
  QTest::newRow("data that is no object")
      << QByteArray(R"({"data": [1], "series": [{"users": 7}]})") << QStringList{"7", "0", "0", "0.00 EUR"} << 3;
}

void AdminMonitoringTest::emptyOrBareAnswersAreRead() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, totals);
  QFETCH(int, bars);
  Monitoring f;
  // Must come before show(), which opens the console and starts the first load.
  f.answer("/admin/statistics", QJsonDocument::fromJson(answer).object());
  auto *tab = f.show<AdminStatisticsTab>(kAdminStatisticsTab);
  QVERIFY(tab);
  QVERIFY(!tab->error());
  const auto shown = tiles(tab);
  // The tiles are picked by label in the order of the totals column, because the map would give
  // them alphabetically.
  QCOMPARE((QStringList{shown.value("New users, 30 days").first, shown.value("Loads posted, 30 days").first,
                        shown.value("Vehicles posted, 30 days").first, shown.value("Revenue, 30 days").first}),
           totals);
  for (const auto &tile : shown) QVERIFY(!tile.second);
  // The chart card keeps its legend and plot with or without days.
  QCOMPARE(tab->findChildren<QWidget *>("adminChartLegend").size(), 3);
  // With no days the chart stays visible at its full plot height and just has no bars, so the card
  // does not collapse.
  auto *chart = tab->findChild<ActivityChart *>("adminActivityChart");
  QVERIFY(chart->isVisibleTo(tab));
  QCOMPARE(chart->height(), ActivityChart::kPlotHeight);
  QCOMPARE(chart->bars(chart->width()).size(), bars);
}

void AdminMonitoringTest::chartBarsShareOneScale_data() {
  QTest::addColumn<QByteArray>("series");
  QTest::addColumn<qint64>("scale");
  QTest::addColumn<QList<double>>("heights");  // of the first day: users, loads, vehicles
  // The scale is the largest value over both days and all three series, here the 80 loads of the
  // second day. With a full bar of 220 pixels the first day gets 40 / 80 * 220 = 110 and 10 / 80 *
  // 220 = 27.5, and the 0 gets a stub of 1 %, 2.2 pixels.
  QTest::newRow("half of the busiest") << QByteArray(R"([{"users": 40, "loads": 10, "vehicles": 0},
                                                          {"users": 1, "loads": 80, "vehicles": 20}])")
                                       << qint64(80) << QList<double>{110, 27.5, 2.2};
  // The scale does not go below 1, so a series of zeros causes no division by zero.
  QTest::newRow("all zero: 1 % stubs on a scale of 1")
      << QByteArray(R"([{"users": 0, "loads": 0, "vehicles": 0}])") << qint64(1) << QList<double>{2.2, 2.2, 2.2};
  // The text "4" counts as 4 and sets the scale, so its bar has the full 220 pixels. "many", the
  // missing loads and the fraction 2.5 count as 0; had 2.5 been rounded or had a text been
  // ignored, scale or heights would differ.
  QTest::newRow("texts, missing and no numbers")
      << QByteArray(R"([{"users": "4", "vehicles": "many"}, {"loads": 2.5}])") << qint64(4)
      << QList<double>{220, 2.2, 2.2};
  // A negative value is drawn as 0: a stub, and it does not lower the scale.
  QTest::newRow("negative") << QByteArray(R"([{"users": -30, "loads": 3, "vehicles": -1}])") << qint64(3)
                            << QList<double>{2.2, 220, 2.2};
}

void AdminMonitoringTest::chartBarsShareOneScale() {
  QFETCH(QByteArray, series);
  QFETCH(qint64, scale);
  QFETCH(QList<double>, heights);
  const QList<JsonObject> list = days(series.constData());
  ActivityChart chart(list);
  QCOMPARE(chart.scale(), scale);
  // The days share the width; each group keeps a pixel free on either side.
  const int width = 302 * int(list.size());
  const QList<ActivityChart::Bar> bars = chart.bars(width);
  QCOMPARE(bars.size(), 3 * list.size());
  // In the order in which the bars of a day are listed: users, loads, vehicles.
  const QList<QColor> colours{QColor::fromRgba(0xFF128C7E), QColor::fromRgba(0xFF2D77D0), QColor::fromRgba(0xFFE59B28)};
  for (int i = 0; i < 3; ++i) {
    // QCOMPARE allows doubles a tiny relative difference, so computed heights such as 2.2 need not
    // match to the last bit.
    QCOMPARE(bars[i].rect.height(), heights[i]);
    QCOMPARE(bars[i].rect.bottom(), double(ActivityChart::kPlotHeight));
    // The width gives each day 302 pixels. Less the free pixel on either side, 300 are left for
    // three bars of 100, which start at 1, 101 and 201.
    QCOMPARE(bars[i].rect.width(), 100.0);
    QCOMPARE(bars[i].rect.left(), 1.0 + 100 * i);
    QCOMPARE(bars[i].colour, colours[i]);
  }
  // The second day begins at 302, and its own free pixel puts its first bar at 303.
  if (list.size() > 1) QCOMPARE(bars[3].rect.left(), 303.0);

  // What is painted: the users bar in its colour up to its top, the ground above it.
  chart.resize(width, ActivityChart::kPlotHeight);
  const QImage image = chart.grab().toImage();
  const QRectF users = bars[0].rect;
  // The lowest pixel row lies inside even the shortest bar: a stub of 2.2 pixels in a plot of 220
  // covers row 219. The next check looks three rows above the bar's top; for a bar of 110 pixels
  // that is row 107.
  QCOMPARE(image.pixelColor(int(users.center().x()), ActivityChart::kPlotHeight - 1), colours[0]);
  QVERIFY(image.pixelColor(int(users.center().x()), int(users.top()) - 3) != colours[0]);
}

void AdminMonitoringTest::chartFollowsTheTheme() {
  // The theme is shared by the whole process, so the test sets its starting theme itself and puts
  // it back at the end for the tests that run after it.
  applyThemeLive(false);
  ActivityChart chart(days(R"([{"users": 1, "loads": 2, "vehicles": 3}])"));
  chart.resize(300, ActivityChart::kPlotHeight);
  chart.show();
  // The point must show the ground and not a bar. At x = 150 stands the loads bar, whose 2 of 3
  // reaches about 147 of the 220 pixels, so its top is near row 73 and row 10 is free. Further
  // right the vehicles bar would cover the point.
  const auto ground = [&chart] { return chart.grab().toImage().pixelColor(150, 10); };
  QCOMPARE(ground(), VemtorTheme::current().scaffoldBackground);
  applyThemeLive(true);
  QCOMPARE(ground(), VemtorTheme::current().scaffoldBackground);
  // The comparison with the current theme would also hold if the switch had done nothing. This one
  // proves that the ground has really changed from the default theme's.
  QVERIFY(ground() != buildVemtorTheme().scaffoldBackground);
  applyThemeLive(false);
}

void AdminMonitoringTest::breakdownSharesFollowTheServersOrder_data() {
  // The counts stay text up to the test, because their order matters and is part of what is
  // checked.
  QTest::addColumn<QByteArray>("counts");
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<QStringList>("values");
  QTest::addColumn<QList<double>>("shares");
  // A share is the count divided by the sum of the counts: 3 / 4 and 1 / 4.
  QTest::newRow("three to one") << QByteArray(R"({"transport_company": 3, "shipper": 1})")
                                << QStringList{"Transport company", "Shipper"} << QStringList{"3", "1"}
                                << QList<double>{0.75, 0.25};
  // Neither sorted by key nor by count, so a sort of either kind would show. An empty key still
  // gets its row with an empty name, and the text "1" counts towards the sum of 4.
  QTest::newRow("server's order, not sorted")
      << QByteArray(R"({"z_level": "1", "": 1, "a_level": 2})") << QStringList{"Z level", "", "A level"}
      << QStringList{"1", "1", "2"} << QList<double>{0.25, 0.25, 0.5};
  // Values that are no numbers are shown as they came, null as an empty text. The sum is then 0,
  // and the shares are 0 rather than the result of a division by it.
  QTest::newRow("no numbers") << QByteArray(R"({"basic": "many", "verified": null})")
                              << QStringList{"Basic", "Verified"} << QStringList{"many", ""} << QList<double>{0, 0};
  // A negative count is drawn as 0 and takes nothing from the others' shares.
  QTest::newRow("negative") << QByteArray(R"({"basic": -2, "verified": 2})") << QStringList{"Basic", "Verified"}
                            << QStringList{"-2", "2"} << QList<double>{0, 1};
}

void AdminMonitoringTest::breakdownSharesFollowTheServersOrder() {
  QFETCH(QByteArray, counts);
  QFETCH(QStringList, keys);
  QFETCH(QStringList, values);
  QFETCH(QList<double>, shares);
  // The panel is built without a parent, so the test owns it and has to delete it.
  std::unique_ptr<QWidget> panel(
      makeBreakdownPanel(QStringLiteral("Users by type"), QStringLiteral("people_outline"), json(counts.constData())));
  QCOMPARE(texts(panel.get(), "adminBreakdownKey"), keys);
  QCOMPARE(texts(panel.get(), "adminBreakdownValue"), values);
  QList<double> filled;
  for (AdminShareBar *bar : panel->findChildren<AdminShareBar *>("adminShareBar")) filled.append(bar->fraction());
  // The rows use shares that a double holds exactly, such as quarters and halves, so the lists can
  // be compared as they are.
  QCOMPARE(filled, shares);
  QVERIFY(!panel->findChild<QLabel *>("adminBreakdownEmpty"));

  // With no counts at all a note takes the place of the rows. The rows above, whose counts add up
  // to 0, must not show it.
  std::unique_ptr<QWidget> empty(
      makeBreakdownPanel(QStringLiteral("Company verification"), QStringLiteral("verified_outlined"), JsonObject()));
  QCOMPARE(texts(empty.get(), "adminBreakdownEmpty"), QStringList{"No data yet."});
}

void AdminMonitoringTest::failedLoadKeepsTheLastContentForTheRetry() {
  Monitoring f;
  auto *tab = f.show<AdminStatisticsTab>(kAdminStatisticsTab);
  QVERIFY(tab);
  // Becomes null when the widget is deleted. The test uses it to tell content that was kept from
  // content that was replaced.
  QPointer<QWidget> content = tab->content();
  // A member of another type fails the load as a refusal does; the state stays as it was.
  for (const char *answer : {R"({"data": {"series": {"users": 1}}})", R"({"data": {"series": [1, 2]}})",
                             R"({"data": {"users_by_type": [3]}})"}) {
    // A missing member reads as empty, but one of the wrong type is an error: a series that is an
    // object, days that are numbers, a breakdown that is a list.
    f.answer("/admin/statistics", qjson(answer));
    // load() is awaited to its end, so no wait for isLoading() is needed here.
    awaitTask(tab->load());
    QVERIFY2(tab->error(), answer);
    QCOMPARE(tab->series().size(), 30);
  }
  f.answer("/admin/statistics", QJsonObject{{"message", "Statistics are being rebuilt."}}, 503);
  awaitTask(tab->load());
  QCOMPARE(tab->error(), std::optional<QString>("Statistics are being rebuilt."));
  // The page can hold more than one button of this name, so the one visible within the tab is
  // taken.
  QPushButton *retry = nullptr;
  for (QPushButton *button : tab->findChildren<QPushButton *>("adminLoadRetry"))
    if (button->isVisibleTo(tab)) retry = button;
  QVERIFY(retry);
  // The retry button carries the server's message itself.
  QCOMPARE(retry->text(), QStringLiteral("Statistics are being rebuilt."));
  QVERIFY(!tab->scrollArea()->isVisibleTo(tab));
  // The content is hidden behind the error but is still the same widget, not a rebuilt one.
  QCOMPARE(tab->content(), content.data());
  f.screenshot(tab, QStringLiteral("admin-statistics-error"));

  f.answer("/admin/statistics", qjson(R"({"data": {"series": [{"users": 5}]}})"));
  // The click hands the test no task to await, so it waits for the flag. That works because the
  // page counts as loading as soon as the click returns; otherwise the wait would end at once and
  // the old error would still be there.
  retry->click();
  QTRY_VERIFY(!tab->isLoading());
  QVERIFY(!tab->error());
  QVERIFY(tab->scrollArea()->isVisibleTo(tab));
  QCOMPARE(tiles(tab).value("New users, 30 days").first, QStringLiteral("5"));
  // The new answer has replaced the content. The old widget may be deleted only once the event
  // loop runs, hence the repeated check.
  QTRY_VERIFY(!content);
}

void AdminMonitoringTest::sampleDeliveryShowsChannelsQueueAndFailures() {
  Monitoring f;
  auto *tab = f.show<AdminNotificationsTab>(kAdminNotificationsTab);
  QVERIFY(tab);
  QVERIFY(!tab->error());
  const auto shown = tiles(tab);
  // A pair holds the text and whether the tile calls for attention. Of these four, the failed
  // deliveries alone do.
  QCOMPARE(shown.value("Sent notifications, 24h"), qMakePair(QStringLiteral("1842"), false));
  QCOMPARE(shown.value("Failed deliveries, 24h"), qMakePair(QStringLiteral("7"), true));
  QCOMPARE(shown.value("Device tokens"), qMakePair(QStringLiteral("2317"), false));
  QCOMPARE(shown.value("OTP challenges, 24h"), qMakePair(QStringLiteral("327"), false));
  QStringList titles;
  for (QWidget *card : tab->findChildren<QWidget *>("adminStatusCard")) titles.append(card->accessibleName());
  QCOMPARE(titles, (QStringList{"Email delivery", "Push notifications", "SMS / OTP", "Queue status"}));
  QCOMPARE(texts(cardTitled(tab, "Email delivery"), "adminStatusCardMessage"),
           QStringList{"612 sent, 0 failed, 14 skipped"});
  QCOMPARE(cardTitled(tab, "Push notifications")->findChild<AdminStatusBadge *>("adminStatusBadge")->text(),
           QStringLiteral("Warning"));
  // The queue card spans the width under the three channel cards.
  QWidget *queue = cardTitled(tab, "Queue status");
  // Three cards and the gaps between them are wider than three times one card, so this fails if
  // the queue card merely takes a place in their row.
  QTRY_VERIFY(queue->width() > 3 * cardTitled(tab, "Email delivery")->width());
  const QList<QWidget *> failures =
      tab->findChild<QWidget *>("adminRecentFailures")->findChildren<QWidget *>("adminListEntry");
  QCOMPARE(failures.size(), 5);
  QCOMPARE(failures.first()->accessibleName(), QStringLiteral("Push - chat_message"));
  // The channel is shown in words, while the category keeps its underscore.
  QCOMPARE(failures[2]->accessibleName(), QStringLiteral("Sms otp - login_code"));
  f.screenshot(f.screen, QStringLiteral("admin-notifications"));
  f.screenshot(tab->content(), QStringLiteral("admin-notifications-content"));
}

void AdminMonitoringTest::deliveryCardStatusAndMessage_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QByteArray>("stats");
  QTest::addColumn<QString>("badge");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("details");
  // With nothing sent the counts read as 0 and the badge as "Ok", and there are no details to
  // list.
  QTest::newRow("empty") << "Email delivery" << QByteArray("{}") << "Ok" << kGreen << "0 sent, 0 failed, 0 skipped"
                         << QStringList{};
  // A failed count of 0 does not warn. The text "1" is read as a number, and the details follow
  // the order of the members.
  QTest::newRow("failed 0") << "Push notifications" << QByteArray(R"({"sent": 4, "failed": 0, "skipped": "1"})") << "Ok"
                            << kGreen << "4 sent, 0 failed, 1 skipped" << QStringList{"Sent", "Failed", "Skipped"};
  // Failures outweigh the status sent: "ok" with 2 failed shows "Warning". The status and the last
  // failure are left out of the details, while the driver is listed.
  QTest::newRow("failed 2") << "Email delivery"
                            << QByteArray(R"({"status": "ok", "failed": 2, "driver": "smtp", "last_failure": "x"})")
                            << "Warning" << kAmber << "0 sent, 2 failed, 0 skipped" << QStringList{"Failed", "Driver"};
  // The rows all pass the same icon, and this one the same empty record as the first, so the title
  // alone selects the OTP wording.
  QTest::newRow("sms from defaults") << "SMS / OTP" << QByteArray("{}") << "Ok" << kGreen
                                     << "0 OTP sends allowed, 0 blocked, 0 failed verifications" << QStringList{};
  // The failed count may come as text and still warns. The 40 sent are no part of the OTP message
  // but do appear in the details, last as in the record.
  QTest::newRow("sms judged by failed") << "SMS / OTP"
                                        << QByteArray(R"({"failed": "1", "otp_sends_allowed": 9, "otp_sends_blocked": 2,
                                      "failed_verifications": 3, "sent": 40})")
                                        << "Warning" << kAmber
                                        << "9 OTP sends allowed, 2 blocked, 3 failed verifications"
                                        << QStringList{"Failed", "Otp sends allowed", "Otp sends blocked",
                                                       "Failed verifications", "Sent"};
}

void AdminMonitoringTest::deliveryCardStatusAndMessage() {
  QFETCH(QString, title);
  QFETCH(QByteArray, stats);
  QFETCH(QString, badge);
  QFETCH(QColor, colour);
  QFETCH(QString, message);
  QFETCH(QStringList, details);
  std::unique_ptr<QWidget> card(makeDeliveryStatusCard(title, QStringLiteral("sms"), json(stats.constData())));
  QCOMPARE(card->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), badge);
  QCOMPARE(card->findChild<AdminStatusBadge *>("adminStatusBadge")->colour(), colour);
  QCOMPARE(texts(card.get(), "adminStatusCardMessage"), QStringList{message});
  QCOMPARE(texts(card.get(), "adminDetailKey"), details);
  // The note stands in for the list, so exactly one of the two may be there.
  QCOMPARE(texts(card.get(), "adminDetailNone"), details.isEmpty() ? QStringList{"No extra details."} : QStringList{});
}

void AdminMonitoringTest::missingQueueAndBareFailures() {
  Monitoring f;
  // The answer has no "data" member and no queue record, and its second failure is a text and not
  // an object.
  f.answer("/admin/notifications/overview", qjson(R"({"failed_notifications": "2.5",
    "recent_failures": [{"error_message": "Refused."}, "gone"]})"));
  auto *tab = f.show<AdminNotificationsTab>(kAdminNotificationsTab);
  QVERIFY(tab);
  QVERIFY(!tab->error());
  const auto shown = tiles(tab);
  // 2.5 is no whole number: shown as sent, not in attention colours; missing values show 0.
  QCOMPARE(shown.value("Failed deliveries, 24h"), qMakePair(QStringLiteral("2.5"), false));
  QCOMPARE(shown.value("Device tokens"), qMakePair(QStringLiteral("0"), false));
  QWidget *queue = cardTitled(tab, "Queue status");
  // The missing queue record is read as null: its status is unknown, in amber, and its single
  // detail is the value null.
  QCOMPARE(queue->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), QStringLiteral("Unknown"));
  QCOMPARE(queue->findChild<AdminStatusBadge *>("adminStatusBadge")->colour(), kAmber);
  QVERIFY(texts(queue, "adminStatusCardMessage").isEmpty());
  QCOMPARE(texts(queue, "adminDetailKey"), QStringList{"Value"});
  QCOMPARE(texts(queue, "adminDetailValue"), QStringList{"null"});
  // A failure without channel and category, and one that is no object at all.
  const QList<QWidget *> failures =
      tab->findChild<QWidget *>("adminRecentFailures")->findChildren<QWidget *>("adminListEntry");
  // The entry that is no object is kept as a row, so the number of rows matches the list the
  // server sent.
  QCOMPARE(failures.size(), 2);
  // The channel has no default and leaves the text before the dash empty; the category falls back
  // to "notification".
  for (QWidget *failure : failures) QCOMPARE(failure->accessibleName(), QStringLiteral(" - notification"));
  QCOMPARE(failures[0]->findChild<ElidedText *>()->text(), QStringLiteral("Refused."));
  QCOMPARE(texts(failures[0], "adminFailureDate"), QStringList{"-"});

  // A list of failures that is no list reads as none.
  std::unique_ptr<QWidget> panel(makeRecentFailurePanel(JsonValue(QStringLiteral("three"))));
  QCOMPARE(texts(panel.get(), "adminRecentFailuresEmpty"), QStringList{"No failed deliveries in the log."});
  QVERIFY(panel->findChildren<QWidget *>("adminListEntry").isEmpty());
}

void AdminMonitoringTest::sampleHealthShowsNineCardsAndRoles() {
  Monitoring f;
  auto *tab = f.show<AdminSystemHealthTab>(kAdminHealthTab);
  QVERIFY(tab);
  QVERIFY(!tab->error());
  QStringList titles, badges;
  for (QWidget *card : tab->findChildren<QWidget *>("adminStatusCard")) {
    titles.append(card->accessibleName());
    badges.append(card->findChild<AdminStatusBadge *>("adminStatusBadge")->text());
  }
  QCOMPARE(titles, (QStringList{"API", "Database", "Queue worker", "WebSocket / Reverb", "Scheduler", "Storage",
                                "Last backup", "Error logs", "Failed jobs"}));
  // Checks that the sample brings out these four states, without tying them to certain cards.
  QVERIFY(badges.contains("Ok") && badges.contains("Warning") && badges.contains("Disabled") &&
          badges.contains("Error"));
  const QString checked = tab->findChild<QLabel *>("adminHealthChecked")->text();
  // A lone dash would mean that the report came without a time. The time itself is not compared.
  QVERIFY2(checked.startsWith("Checked ") && checked != "Checked -", qPrintable(checked));
  const QList<QWidget *> roles =
      tab->findChild<QWidget *>("adminRolesPanel")->findChildren<QWidget *>("adminListEntry");
  QCOMPARE(roles.size(), 3);
  QCOMPARE(roles[1]->accessibleName(), QStringLiteral("Support admin"));
  QCOMPARE(texts(roles[1], "adminRoleCount"), QStringList{"2"});
  f.screenshot(f.screen, QStringLiteral("admin-health"));
  f.screenshot(tab->content(), QStringLiteral("admin-health-content"));
  // On a narrow console the many permissions are cut after two lines.
  f.root.resize(560, 1400);
  f.screen->setGeometry(f.root.rect());
  auto *permissions = roles[0]->findChild<ElidedText *>();
  // The text is wrapped anew once the layout has the smaller width, so the check is repeated until
  // then.
  QTRY_VERIFY(permissions->visibleLines().size() == 2);
  // The character is the ellipsis, which marks that the text goes on.
  QVERIFY(permissions->visibleLines().last().endsWith(QChar(0x2026)));
  f.screenshot(f.screen, QStringLiteral("admin-health-narrow"));
}

void AdminMonitoringTest::healthRecordsAndRolesFromPartialReports() {
  Monitoring f;
  // Each record lacks something or has the wrong type, and most of the nine are missing; the page
  // must still load without an error.
  f.answer("/admin/system/health", qjson(R"({"data": {
    "api_status": {"message": "No status sent.", "details": {"version": "2"}},
    "database_status": "down",
    "storage_status": {"status": 3, "details": [1, 2]},
    "admin_roles": {"roles": [{"key": "support_admin", "permissions": "all"}, {"label": "Auditor", "key": "audit"}],
                    "counts": {"support_admin": 4}}}})"));
  auto *tab = f.show<AdminSystemHealthTab>(kAdminHealthTab);
  QVERIFY(tab);
  QCOMPARE(tab->findChild<QLabel *>("adminHealthChecked")->text(), QStringLiteral("Checked -"));
  QWidget *api = cardTitled(tab, "API");
  QCOMPARE(api->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), QStringLiteral("Unknown"));
  QCOMPARE(api->findChild<AdminStatusBadge *>("adminStatusBadge")->colour(), kAmber);
  QCOMPARE(texts(api, "adminStatusCardMessage"), QStringList{"No status sent."});
  // Only the members of "details" are listed; the message beside them is not repeated there.
  QCOMPARE(texts(api, "adminDetailKey"), QStringList{"Version"});
  // A record that is no object: unknown, no message, one empty value.
  QWidget *database = cardTitled(tab, "Database");
  QCOMPARE(database->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), QStringLiteral("Unknown"));
  QVERIFY(texts(database, "adminStatusCardMessage").isEmpty());
  QCOMPARE(texts(database, "adminDetailKey"), QStringList{"Value"});
  QCOMPARE(texts(database, "adminDetailValue"), QStringList{"null"});
  // A missing record reads the same; details that are no object are one value.
  QCOMPARE(texts(cardTitled(tab, "Failed jobs"), "adminDetailValue"), QStringList{"null"});
  QWidget *storage = cardTitled(tab, "Storage");
  // A status that is a number is shown as its text and not replaced by "Unknown", which is left
  // for a status that is missing.
  QCOMPARE(storage->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), QStringLiteral("3"));
  // The list makes one value with its elements on separate lines, not one detail for each.
  QCOMPARE(texts(storage, "adminDetailValue"), QStringList{"1\n2"});
  // A role without label shows its key, one without a count 0; permissions that are no list none.
  const QList<QWidget *> roles =
      tab->findChild<QWidget *>("adminRolesPanel")->findChildren<QWidget *>("adminListEntry");
  QCOMPARE(roles.size(), 2);
  QCOMPARE(roles[0]->accessibleName(), QStringLiteral("support_admin"));
  // The counts are matched by the role's key: "support_admin" finds its 4, while "audit" has no
  // entry and so shows 0 below.
  QCOMPARE(texts(roles[0], "adminRoleCount"), QStringList{"4"});
  QCOMPARE(roles[0]->findChild<ElidedText *>()->text(), QString());
  QCOMPARE(roles[1]->accessibleName(), QStringLiteral("Auditor"));
  QCOMPARE(texts(roles[1], "adminRoleCount"), QStringList{"0"});

  // Roles that are no list leave the heading alone.
  std::unique_ptr<QWidget> panel(makeAdminRolesPanel(json(R"({"roles": {"key": "x"}, "counts": 2})")));
  // The counts are no object here either, and this too must not stop the panel from being built.
  QVERIFY(panel->findChildren<QWidget *>("adminListEntry").isEmpty());
  QCOMPARE(texts(panel.get(), "adminPanelTitle"), QStringList{"Admin roles"});
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(AdminMonitoringTest)
#include "admin_monitoring_test.moc"
