// test-label: advertising
// The advertising screen against the stand-in's sample campaigns: the formats, the balance
// card, the cards and their buttons by status, what the buttons send, loads that overtake each
// other and a campaign's detail.
#include "features/advertisements/advertising_fixture.h"
#include "features/settings/settings_tile.h"
#include "shared/money_text.h"
#include "shared/record_actions.h"
#include "shell/hosted_screens.h"

#include <QApplication>

using namespace advertising_fixture;

// Checks the advertising helpers with plain values, then the whole screen against a test server
// with sample campaigns. Screen tests replace a route where they need a special answer, open the
// fixture, act on a card or the detail and count the requests that follow; the fixture's opening
// load is not in those counts. A change is followed by a fresh load that builds the cards anew, so
// the tests call settle() and look a card up again by its id before reading it.
class AdvertisementsScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cents_data();
  void cents();
  void moneyAndWords();
  void dates();
  void budgetFromDecimalText_data();
  void budgetFromDecimalText();
  void countryCodes();
  void missingBalanceAndDataShowZeroes();
  void balanceCardShowsTheSampleBalance();
  void cardsByStatus_data();
  void cardsByStatus();
  void cardButtonsPostByIntegerIdAndReload();
  void failedActionShowsItsTextAndLoadsTheListAgain();
  void spaceTwiceActsOnceAndTheKeyboardStaysWithTheCampaign();
  void campaignWithoutIntegerIdOffersNoActions();
  void slowOlderLoadIsDropped();
  void failedLoadShowsItsText();
  void detailShowsFiguresAndDailyMetrics();
  void detailWithoutMetricsOrTitle();
  void detailActionsAndBackReloadTheList();
  void settingsOpensTheScreenWithBack();
};

// An amount is accepted as a whole number or as the text of one. The other forms listed here read
// as zero cents; none is rounded and none raises an error.
void AdvertisementsScreenTest::cents_data() {
  QTest::addColumn<QJsonValue>("value");
  QTest::addColumn<qint64>("cents");
  QTest::newRow("whole number") << QJsonValue(1500) << qint64(1500);
  QTest::newRow("its text") << QJsonValue("1500") << qint64(1500);
  QTest::newRow("negative") << QJsonValue(-250) << qint64(-250);
  QTest::newRow("decimal text") << QJsonValue("1500.0") << qint64(0);
  QTest::newRow("decimal number") << QJsonValue(12.5) << qint64(0);
  QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
  QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0);
  QTest::newRow("words") << QJsonValue("a lot") << qint64(0);
}

void AdvertisementsScreenTest::cents() {
  QFETCH(QJsonValue, value);
  QFETCH(qint64, cents);
  QJsonObject record;
  // An undefined value is left out of the record, so this row tests a missing key, while the null
  // row tests a key that is present.
  if (!value.isUndefined()) record.insert("amount", value);
  QCOMPARE(advertising::cents(toJsonObject(record), QLatin1StringView("amount")), cents);
  // A decimal that the server wrote as 1500.0 stays a decimal on the way in.
  QCOMPARE(advertising::cents(parseJsonObject(QByteArray(R"({"amount": 1500.0})")), QLatin1StringView("amount")), 0);
}

void AdvertisementsScreenTest::moneyAndWords() {
  QCOMPARE(moneyText(0), QStringLiteral("0.00 EUR"));
  QCOMPARE(moneyText(123456), QStringLiteral("1234.56 EUR"));
  QCOMPARE(moneyText(-250), QStringLiteral("-2.50 EUR"));
  // The whole part of -5 cents is zero and carries no sign, so the minus has to be written
  // separately from the division.
  QCOMPARE(moneyText(-5), QStringLiteral("-0.05 EUR"));
  // More cents than 32 bits can hold, with a remainder of 7 that needs its leading zero.
  QCOMPARE(moneyText(100000000007), QStringLiteral("1000000000.07 EUR"));
  QCOMPARE(advertising::humanize("pending_review"), QStringLiteral("Pending Review"));
  QCOMPARE(advertising::humanize("sponsored_vehicle"), QStringLiteral("Sponsored Vehicle"));
  // Every underscore becomes a space, also at the start and when doubled. Only a word's first
  // letter is raised and the rest is kept, so "bC" turns into "BC".
  QCOMPARE(advertising::humanize("_a__bC"), QStringLiteral(" A  BC"));
  QCOMPARE(advertising::humanize(""), QString());
}

void AdvertisementsScreenTest::dates() {
  QCOMPARE(advertising::date(QStringLiteral("2025-03-05")), QStringLiteral("5 Mar 2025"));
  QCOMPARE(advertising::date(QStringLiteral("2025-03-05 14:30:00")), QStringLiteral("5 Mar 2025"));
  // Half past eleven in UTC is already the next day in zones further east, so the expected text is
  // worked out through local time and holds wherever the test runs.
  const QDateTime utc(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC);
  QCOMPARE(advertising::date(QStringLiteral("2025-03-05T23:30:00.000000Z")),
           QLocale::c().toString(utc.toLocalTime(), QStringLiteral("d MMM yyyy")));
  // "2025-13-40" has the right shape but is no real day, and the last one has its parts in another
  // order. Both give empty text rather than a guess.
  for (const char *unreadable : {"", "soon", "2025-13-40", "05.03.2025"})
    QCOMPARE(advertising::date(QString::fromLatin1(unreadable)), QString());
  QCOMPARE(advertising::wireDateTime(QDateTime(QDate(2025, 3, 5), QTime(0, 0))),
           QStringLiteral("2025-03-05T00:00:00.000"));
  // Minutes and seconds are padded to two digits and milliseconds to three, so 42 ms is written as
  // 042.
  QCOMPARE(advertising::wireDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 5, 42))),
           QStringLiteral("2025-03-05T09:07:05.042"));
}

void AdvertisementsScreenTest::budgetFromDecimalText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("cents");
  QTest::addColumn<bool>("atLeastOneEuro");
  QTest::newRow("halves away from zero") << "1.125" << qint64(113) << true;
  // The double nearest to 0.285 lies slightly below it, so scaling that by 100 and rounding can
  // give 28. Reading the decimal digits exactly gives 28.5 and so 29.
  QTest::newRow("no binary rounding") << "0.285" << qint64(29) << false;
  QTest::newRow("below a euro") << "0.99" << qint64(99) << false;
  // The minimum is tested on the amount as typed, before rounding: 0.995 becomes 100 cents and is
  // still less than a euro, which is why the two results are kept apart.
  QTest::newRow("rounds up to a euro") << "0.995" << qint64(100) << false;
  QTest::newRow("exactly one") << "1" << qint64(100) << true;
  QTest::newRow("default") << "50.00" << qint64(5000) << true;
  QTest::newRow("blanks") << "  2.5 " << qint64(250) << true;
  QTest::newRow("leading point") << ".5" << qint64(50) << false;
  QTest::newRow("exponent") << "1.5e3" << qint64(150000) << true;
  // -100.5 cents goes to -101, since halves move away from zero on the negative side too.
  QTest::newRow("negative") << "-1.005" << qint64(-101) << false;
  QTest::newRow("long fraction") << "3.14159" << qint64(314) << true;
  QTest::newRow("comma") << "1,5" << qint64(0) << false;
  QTest::newRow("words") << "fifty" << qint64(0) << false;
  QTest::newRow("empty") << "" << qint64(0) << false;
  // Too large for a double, so it counts as unreadable and gives zero, unlike the next row.
  QTest::newRow("infinite") << "1e400" << qint64(0) << false;
  // A finite amount whose cents do not fit into 64 bits is held at the largest value instead of
  // wrapping round, so it still compares as more than any balance.
  QTest::newRow("beyond cents") << "1e30" << std::numeric_limits<qint64>::max() << true;
}

void AdvertisementsScreenTest::budgetFromDecimalText() {
  QFETCH(QString, text);
  QFETCH(qint64, cents);
  QFETCH(bool, atLeastOneEuro);
  const advertising::Budget budget = advertising::readBudget(text);
  QCOMPARE(budget.cents, cents);
  QCOMPARE(budget.atLeastOneEuro, atLeastOneEuro);
}

void AdvertisementsScreenTest::countryCodes() {
  QCOMPARE(advertising::countryCodes(QStringLiteral("de, at ,hun, 12")), (QStringList{"DE", "AT", "12"}));
  // Empty pieces, blanks and the single letter are all dropped, which leaves an empty list and no
  // empty entries.
  QCOMPARE(advertising::countryCodes(QStringLiteral(",,  ,x")), QStringList());
}

void AdvertisementsScreenTest::missingBalanceAndDataShowZeroes() {
  Fixture f;
  // The route is replaced before open(), because opening makes the first load. The answer holds
  // neither campaigns nor a balance.
  f.chats.server.route("GET", "/api/advertisements", StandinResponse::json(QJsonObject{}));
  f.open();
  // Missing data counts as an empty account and not as a failed load.
  QVERIFY(!f.screen->error());
  QVERIFY(f.screen->balanceCard());
  QStringList values;
  for (BalanceTile *tile : f.screen->balanceCard()->tiles()) values.append(tile->value());
  QCOMPARE(values, QStringList(4, QStringLiteral("0.00 EUR")));
  QVERIFY(f.screen->showsEmptyCard());
  QVERIFY(f.screen->cards().isEmpty());
  QCOMPARE(f.screen->totalLabel()->text(), QStringLiteral("0 total"));
}

void AdvertisementsScreenTest::balanceCardShowsTheSampleBalance() {
  Fixture f;
  f.open();
  QCOMPARE(f.screen->totalLabel()->text(), QStringLiteral("8 total"));
  QVERIFY(!f.screen->showsEmptyCard());
  const QList<BalanceTile *> tiles = f.screen->balanceCard()->tiles();
  QStringList shown;
  for (BalanceTile *tile : tiles) shown.append(tile->label() + ": " + tile->value());
  // The figures agree with one another: 1620.20 available, 634.30 reserved and 245.50 spent add up
  // to the 2500.00 added.
  QCOMPARE(shown, (QStringList{"Available: 1620.20 EUR", "Reserved for running ads: 634.30 EUR", "Spent: 245.50 EUR",
                               "Total added: 2500.00 EUR"}));
  QVERIFY(tiles.first()->isHighlighted());
  QVERIFY(!tiles.last()->isHighlighted());
  // Wide enough for four 180-pixel tiles on one line; narrower, two share a line.
  QCOMPARE(tiles.first()->width(), 180);
  QCOMPARE(tiles.first()->y(), tiles.last()->y());
  f.root.resize(560, 860);
  // The screen does not follow its parent's size by itself here, so its geometry is set after each
  // resize.
  f.screen->setGeometry(f.root.rect());
  // On the narrower screen, two tiles divide the card's content width equally once 42 pixels are
  // taken off.
  QTRY_COMPARE(tiles.first()->width(), (f.screen->balanceCard()->contentsRect().width() - 32 - 10) / 2);
  QCOMPARE(tiles[0]->y(), tiles[1]->y());
  QVERIFY(tiles[2]->y() > tiles[1]->y());
  f.root.resize(1180, 860);
  f.screen->setGeometry(f.root.rect());
  QTest::qWait(50);
  f.screenshot(f.screen, QStringLiteral("advertising-list.png"));
}

// One row for each sample campaign. The rows fix which statuses may be paused, resumed or ended,
// and whether the rest of the budget is called reserved, while the campaign can still run, or
// returned, once it cannot.
void AdvertisementsScreenTest::cardsByStatus_data() {
  QTest::addColumn<qint64>("id");
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QString>("icon");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QStringList>("notShown");
  // The rest is the budget less what was spent: 250.00 - 84.20 = 165.80.
  QTest::newRow("active") << qint64(512) << QStringList{"Pause", "End"} << "campaign"
                          << QStringList{"Sponsored Load", "Budget 250.00 EUR - spent 84.20 EUR - reserved 165.80 EUR",
                                         "4210 impressions - 323 clicks - 12 chats started", "Countries: DE, AT"}
                          << QStringList{"Reason: "};
  QTest::newRow("paused") << qint64(511) << QStringList{"Resume", "End"} << "pause_circle"
                          << QStringList{"Sponsored Vehicle", "reserved 88.50 EUR"} << QStringList{"Countries: "};
  QTest::newRow("pending review") << qint64(510) << QStringList{"Pause", "End"} << "checklist"
                                  << QStringList{"Banner", "Countries: XK, AL, MK"} << QStringList{};
  QTest::newRow("approved") << qint64(509) << QStringList{"Pause", "End"} << "campaign"
                            << QStringList{"reserved 80.00 EUR"} << QStringList{};
  // The remaining 20.20 is described as returned, and the word "reserved" must be gone from the
  // whole text.
  QTest::newRow("completed") << qint64(508) << QStringList{} << "check_circle"
                             << QStringList{"spent 129.80 EUR - unspent returned 20.20 EUR"} << QStringList{"reserved"};
  QTest::newRow("rejected with reason") << qint64(507) << QStringList{} << "block"
                                        << QStringList{"Reason: The banner shows a phone number; use the chat.",
                                                       "unspent returned 100.00 EUR"}
                                        << QStringList{};
  // The reason is there but empty, and a label with nothing after it must not appear.
  QTest::newRow("rejected, empty reason")
      << qint64(506) << QStringList{} << "block" << QStringList{} << QStringList{"Reason: "};
  QTest::newRow("pending payment") << qint64(505) << QStringList{} << "payments"
                                   << QStringList{"unspent returned 200.00 EUR"} << QStringList{"reserved"};
}

void AdvertisementsScreenTest::cardsByStatus() {
  QFETCH(qint64, id);
  QFETCH(QStringList, buttons);
  QFETCH(QString, icon);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, notShown);
  Fixture f;
  f.open();
  AdvertisementCard *card = f.cardOf(id);
  QVERIFY(card);
  QStringList present;
  // A button that a status does not offer is a null pointer, not a hidden widget, so presence is
  // tested by the pointer itself.
  for (QPushButton *button : {card->pauseButton(), card->resumeButton(), card->endButton()})
    if (button) present.append(button->text());
  QCOMPARE(present, buttons);
  QCOMPARE(card->statusIconName(), icon);
  const QStringList lines = card->details().split('\n');
  // Each expected text has to lie within a single line of the details; the unwanted ones are
  // looked for in the whole text.
  for (const QString &text : shown)
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(text); }),
             qPrintable(card->details()));
  for (const QString &text : notShown) QVERIFY2(!card->details().contains(text), qPrintable(card->details()));
  // A date line of two readable dates.
  QVERIFY(QRegularExpression(QStringLiteral("^\\d+ \\w{3} \\d{4} to \\d+ \\w{3} \\d{4}$"))
              .match(lines.value(2))
              .hasMatch());
}

// Ends one campaign, then resumes and pauses another. The request counts grow through the test:
// the list has been fetched once, twice and three times after the three changes.
void AdvertisementsScreenTest::cardButtonsPostByIntegerIdAndReload() {
  Fixture f;
  f.open();
  const QString available = f.screen->balanceCard()->tiles().first()->value();
  // The identifier as the server's text is still a whole number.
  f.chats.server.route("GET", "/api/advertisements/{id}", StandinResponse::json(QJsonObject{}));
  AdvertisementCard *active = f.cardOf(512);
  active->endButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements/512/complete").size(), 1);
  // These actions need nothing beyond the path, yet an empty JSON object is sent as the body.
  QCOMPARE(f.to("POST", "/advertisements/512/complete").first().json(), QJsonObject());
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  // A reload fetches the loads and vehicles together with the campaigns.
  QCOMPARE(f.to("GET", "/my/loads").size(), 1);
  QCOMPARE(f.to("GET", "/my/vehicles").size(), 1);
  QCOMPARE(f.to("GET", "/advertisements").first().query.queryItemValue("per_page"), QStringLiteral("100"));
  // Ended: no buttons, the unspent rest returned to the available balance.
  AdvertisementCard *ended = f.cardOf(512);
  QCOMPARE(ended->statusText(), QStringLiteral("Completed"));
  QVERIFY(!ended->pauseButton() && !ended->endButton());
  QVERIFY(ended->details().contains("unspent returned 165.80 EUR"));
  QCOMPARE(available, QStringLiteral("1620.20 EUR"));
  // Ending returned the unspent 165.80: 1620.20 + 165.80 = 1786.00.
  QCOMPARE(f.screen->balanceCard()->tiles().first()->value(), QStringLiteral("1786.00 EUR"));

  f.cardOf(511)->resumeButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements/511/resume").size(), 1);
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 2);
  f.settle();
  QCOMPARE(f.cardOf(511)->statusText(), QStringLiteral("Active"));
  f.cardOf(511)->pauseButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements/511/pause").size(), 1);
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 3);
  f.settle();
  QCOMPARE(f.cardOf(511)->statusText(), QStringLiteral("Paused"));
}

void AdvertisementsScreenTest::spaceTwiceActsOnceAndTheKeyboardStaysWithTheCampaign() {
  Fixture f;
  f.open();
  // Keyboard focus is granted only in an active window, so without this wait the focus checks
  // would depend on timing.
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
  QPushButton *pause = f.cardOf(512)->pauseButton();
  pause->setFocus(Qt::TabFocusReason);
  QTest::keyClick(pause, Qt::Key_Space);
  // The second Space of the burst lands wherever the keyboard is by then.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTRY_COMPARE(f.to("POST", "/advertisements/512/pause").size(), 1);
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  QCOMPARE(f.cardOf(512)->statusText(), QStringLiteral("Paused"));
  // The card was made anew with the answer: the keyboard is on its Resume, in Pause's place.
  QTRY_COMPARE(QApplication::focusWidget(), f.cardOf(512)->resumeButton());
  // The second Space must neither undo the pause through Resume nor, as the next check shows, open
  // the campaign's detail.
  QCOMPARE(f.to("POST", "/advertisements/512/resume").size(), 0);
  QVERIFY(!f.screen->detail() || !f.screen->detail()->isVisible());
}

void AdvertisementsScreenTest::failedActionShowsItsTextAndLoadsTheListAgain() {
  Fixture f;
  f.open();
  f.chats.server.route("POST", "/api/advertisements/{id}/pause",
                       StandinResponse::json(QJsonObject{{"message", "Campaigns cannot be paused right now."}}, 409));
  f.cardOf(512)->pauseButton()->click();
  QTRY_COMPARE(f.messageBar(f.screen), QStringLiteral("Campaigns cannot be paused right now."));
  // The refusal stays on the screen for four seconds.
  QCOMPARE(MessageBar::current(f.screen)->duration(), std::chrono::milliseconds(4000));
  // As after every failed change, the list shows what the server holds: a refusal changed nothing.
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  QCOMPARE(f.cardOf(512)->statusText(), QStringLiteral("Active"));
  // The buttons are held while a change is under way, so the screen has to be idle before Pause
  // can be expected to work again.
  QTRY_VERIFY(f.screen->changes()->isIdle());
  QVERIFY(f.cardOf(512)->pauseButton()->isEnabled());
}

// A campaign's id becomes part of a request path, so actions are offered only where it is a whole
// number, given as a number or as text. A card with another id is still shown, without its
// buttons.
void AdvertisementsScreenTest::campaignWithoutIntegerIdOffersNoActions() {
  Fixture f;
  // Written out by hand: a serialiser would turn 7.0 into 7.
  f.chats.server.route("GET", "/api/advertisements",
                       StandinResponse::raw(200,
                                            R"({"data": [{"id": "../x", "status": "active", "title": "Odd"},
                                                         {"id": 7.0, "status": "paused", "title": "Decimal"},
                                                         {"id": "42", "status": "active", "title": "Text"}]})",
                                            "application/json"));
  f.open();
  for (const char *title : {"Odd", "Decimal"}) {
    AdvertisementCard *card = f.card(QString::fromLatin1(title));
    QVERIFY(card);
    QVERIFY(!card->pauseButton() && !card->resumeButton() && !card->endButton());
  }
  AdvertisementCard *text = f.card("Text");
  QVERIFY(text->pauseButton());
  text->pauseButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements/42/pause").size(), 1);
  // Nothing ever went to a path made of the odd identifier.
  for (const StandinRequest &r : f.chats.server.requests()) QVERIFY2(!r.path.contains(".."), qPrintable(r.path));
}

void AdvertisementsScreenTest::slowOlderLoadIsDropped() {
  Fixture f;
  f.open();
  int calls = 0;
  // The first call answers after 700 ms with an active campaign and the second at once with a
  // completed one under the same id, so the older answer arrives last.
  f.chats.server.route("GET", "/api/advertisements", [&calls](const StandinRequest &) {
    const bool first = calls++ == 0;
    return campaignsAnswer(
        {QJsonObject{{"id", 1}, {"status", first ? "active" : "completed"}, {"title", first ? "older" : "newer"}}},
        first ? 700 : 0);
  });
  runDetached(f.screen->load(), "first load");
  // The first request has to reach the server before the second load starts; otherwise the two
  // answers would change places.
  QTRY_COMPARE(calls, 1);
  runDetached(f.screen->load(), "second load");
  f.settle();
  QCOMPARE(f.cardOf(1)->title(), QStringLiteral("newer"));
  // Waiting longer than the 700 ms delay gives the older answer time to arrive before the screen
  // is checked again.
  QTest::qWait(1000);
  QCOMPARE(f.screen->campaigns().size(), 1);
  QCOMPARE(f.cardOf(1)->title(), QStringLiteral("newer"));
  // A completed campaign has no End button, so its absence shows that the old status did not come
  // back along with the old title.
  QVERIFY(!f.cardOf(1)->endButton());
}

// One load needs three lists, and a failure in one of them fails the whole load, even when the
// campaigns themselves arrived.
void AdvertisementsScreenTest::failedLoadShowsItsText() {
  Fixture f;
  f.chats.server.route("GET", "/api/my/vehicles",
                       StandinResponse::json(QJsonObject{{"message", "Vehicle list unavailable."}}, 503));
  f.open();
  QCOMPARE(f.screen->error(), std::optional<QString>("Vehicle list unavailable."));
  QVERIFY(f.screen->errorLabel()->isVisible());
  QCOMPARE(f.screen->errorLabel()->text(), QStringLiteral("Vehicle list unavailable."));
  QVERIFY(!f.screen->list()->isVisible());
  // Refresh stays within reach beside the error, since it is the way to try again.
  QVERIFY(f.screen->header()->refreshButton()->isVisible());
  // A list whose "data" is not a list is a failure too.
  f.chats.server.route("GET", "/api/my/vehicles", StandinResponse::json(QJsonObject{{"data", QJsonArray{}}}));
  f.chats.server.route("GET", "/api/advertisements", StandinResponse::json(QJsonObject{{"data", QJsonObject{}}}));
  f.screen->header()->refreshButton()->click();
  f.settle();
  QVERIFY(f.screen->error());
  f.chats.server.route("GET", "/api/advertisements", campaignsAnswer({}));
  // The pull gesture loads too.
  f.screen->pull()->trigger();
  f.settle();
  QVERIFY(!f.screen->error());
  QVERIFY(f.screen->list()->isVisible());
}

void AdvertisementsScreenTest::detailShowsFiguresAndDailyMetrics() {
  Fixture f;
  f.open();
  // The click lands on the card itself and not on one of its buttons, and that is what opens the
  // detail.
  QTest::mouseClick(f.cardOf(512), Qt::LeftButton, {}, QPoint(40, 20));
  QCOMPARE(f.screen->selectedCampaignId(), std::optional<qint64>(512));
  AdvertisementDetailScreen *detail = f.screen->detail();
  QVERIFY(detail && detail->isVisible());
  QVERIFY(!f.screen->header()->isVisible());
  QTRY_VERIFY(!detail->isLoading());
  QCOMPARE(f.to("GET", "/advertisements/512").size(), 1);
  // Opening a detail asks for that one campaign and leaves the list as it was loaded.
  QVERIFY(f.to("GET", "/advertisements").isEmpty());
  QCOMPARE(detail->header()->title(), QStringLiteral("Prishtinë to München groupage, weekly"));
  QCOMPARE(detail->metrics().size(), 14);
  const QStringList texts = detail->metricTexts();
  // Two texts for each of the 14 days, the date and then its figures.
  QCOMPARE(texts.size(), 28);
  // The days run from the oldest to today. Fourteen days counting today begin 13 days back.
  QCOMPARE(texts.first(), QDate::currentDate().addDays(-13).toString(Qt::ISODate));
  QVERIFY(QRegularExpression("^\\d+ impressions - \\d+ clicks - \\d+ chats started$").match(texts.at(1)).hasMatch());
  QStringList tiles;
  for (BalanceTile *tile : detail->findChildren<BalanceTile *>()) tiles.append(tile->label() + ": " + tile->value());
  QCOMPARE(tiles, (QStringList{"Impressions: 4210", "Clicks: 323", "Chats started: 12", "Spent: 84.20 EUR",
                               "Remaining reserved: 165.80 EUR"}));
  f.screenshot(f.screen, QStringLiteral("advertising-detail.png"));
}

void AdvertisementsScreenTest::detailWithoutMetricsOrTitle() {
  Fixture f;
  f.open();
  f.screen->openDetails(f.screen->campaigns().at(3));  // 509, approved: not started, no metrics
  AdvertisementDetailScreen *detail = f.screen->detail();
  QTRY_VERIFY(!detail->isLoading());
  QCOMPARE(detail->metricTexts(), QStringList{"No impressions or clicks yet."});
  detail->header()->backButton()->click();
  // Going back loads the list again, so it has to finish before a campaign is taken from it by
  // position.
  f.settle();

  f.screen->openDetails(f.screen->campaigns().at(4));  // 508, completed without a title
  detail = f.screen->detail();
  // The fallback title is checked before and after the load, because the header is filled first
  // from the list's record and then from the server's answer.
  QCOMPARE(detail->header()->title(), QStringLiteral("Campaign stats"));
  QTRY_VERIFY(!detail->isLoading());
  QCOMPARE(detail->header()->title(), QStringLiteral("Campaign stats"));
  QCOMPARE(detail->card()->title(), QStringLiteral("Campaign"));
  QStringList tiles;
  for (BalanceTile *tile : detail->findChildren<BalanceTile *>()) tiles.append(tile->label());
  QCOMPARE(tiles.last(), QStringLiteral("Unspent returned"));

  // A missing campaign: the server's text in place of the detail, the refresh retries.
  f.chats.server.route("GET", "/api/advertisements/{id}",
                       StandinResponse::json(QJsonObject{{"message", "Campaign not found."}}, 404));
  detail->header()->refreshButton()->click();
  QTRY_VERIFY(detail->error());
  QCOMPARE(*detail->error(), QStringLiteral("Campaign not found."));
}

void AdvertisementsScreenTest::detailActionsAndBackReloadTheList() {
  Fixture f;
  f.open();
  f.screen->openDetails(f.screen->campaigns().first());
  AdvertisementDetailScreen *detail = f.screen->detail();
  QTRY_VERIFY(!detail->isLoading());
  QVERIFY(detail->card()->pauseButton());
  detail->card()->pauseButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements/512/pause").size(), 1);
  // The first request came from opening the detail, the second from the pause.
  QTRY_COMPARE(f.to("GET", "/advertisements/512").size(), 2);
  QTRY_VERIFY(!detail->isLoading());
  QCOMPARE(detail->card()->statusText(), QStringLiteral("Paused"));
  QVERIFY(detail->card()->resumeButton());
  // The list behind shows the campaign too: it is loaded again with the change.
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  QCOMPARE(f.cardOf(512)->statusText(), QStringLiteral("Paused"));

  detail->header()->backButton()->click();
  // The selection is cleared at once, while the detail widget may go a little later, so its end is
  // waited for.
  QCOMPARE(f.screen->selectedCampaignId(), std::nullopt);
  QTRY_VERIFY(!f.screen->detail());
  QVERIFY(f.screen->header()->isVisible());
  // Back loads the list once more, on top of the load that followed the pause.
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 2);
  f.settle();
  QCOMPARE(f.cardOf(512)->statusText(), QStringLiteral("Paused"));
}

// Reaches the screen as a user would, through the settings section and its tile, and compares it
// with the same screen opened by itself. The fixture is not opened until the end, so its own
// screen is not involved before that.
void AdvertisementsScreenTest::settingsOpensTheScreenWithBack() {
  Fixture f;
  auto *settings = new SettingsScreen({}, {}, makeSettingsSubPage, &f.root);
  settings->setGeometry(f.root.rect());
  f.root.show();
  settings->sectionTile(SettingsSection::BusinessTools)->click();
  auto *entry = settings->sectionPane()->findChild<SettingsTile *>("settingsAdvertising");
  QVERIFY(entry);
  QCOMPARE(entry->title(), QStringLiteral("Advertisements"));
  entry->click();
  // The cast gives null if the tile opened a different page, which the next check reports.
  auto *screen = qobject_cast<AdvertisementsScreen *>(settings->subPage());
  QVERIFY(screen);
  QVERIFY(screen->header()->backButton()->isVisible());
  // The first load is allowed to finish before Back takes the page away.
  QTRY_VERIFY(!screen->isLoading());
  screen->header()->backButton()->click();
  QVERIFY(!settings->subPage());
  // In the shell's own section there is no way back.
  f.open();
  QVERIFY(!f.screen->header()->backButton()->isVisible());
}

QTEST_MAIN(AdvertisementsScreenTest)
#include "advertisements_screen_test.moc"
