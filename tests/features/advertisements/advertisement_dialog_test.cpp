// test-label: advertising
// The new-campaign dialog against the stand-in: what it refuses, its dates, the form it sends
// for a banner and a sponsored post, and what a refused creation keeps and shows.
#include "backend/route_delay.h"
#include "features/advertisements/advertising_fixture.h"
#include "support/covered_controls.h"

using namespace advertising_fixture;

// Drives the new-campaign dialog through its own fields and buttons and compares what reaches the
// test server with what was entered. The tests open a fixture, press "New campaign", fill the
// dialog and press Create, then read either the message shown or the parts of the POST. The
// fixture's first load is not among the requests counted, so one GET of the list after Create
// means that the screen loaded it again. Each test makes its own fixture, so campaigns and
// balances do not carry over.
class AdvertisementDialogTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void dialogRefusals();
  void dialogDates();
  void dialogSendsBannerForm();
  void dialogTypeSwitchClearsPostKeepsCreative();
  void emptyCreativeIgnored();
  void aRefusedCampaignKeepsTheDialogWithItsReasons_data();
  void aRefusedCampaignKeepsTheDialogWithItsReasons();
  void sponsoredVehicleCreatedAndBalanceReserved();
  void aCampaignStillOnItsWayIsToldToTheDialogOpenedAgain();
};

// Walks one dialog from its defaults through each refusal to a creation that succeeds, changing
// little between presses so that each message has one cause. The single POST found at the end also
// proves that the refused presses sent nothing.
void AdvertisementDialogTest::dialogRefusals() {
  Fixture f;
  f.open();
  f.screen->newCampaignButton()->click();
  AdvertisementDialog *dialog = f.dialog();
  QVERIFY(dialog);
  QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("Available balance: 1620.20 EUR"));
  QCOMPARE(dialog->type(), QStringLiteral("sponsored_load"));
  QCOMPARE(dialog->budgetField()->text(), QStringLiteral("50.00"));
  // The default run is compared in elapsed seconds, 604800 for seven days, and not in calendar
  // dates.
  QCOMPARE(dialog->startsAt().secsTo(dialog->endsAt()), 7 * 24 * 3600);
  QVERIFY(dialog->loadBox()->isVisibleTo(dialog));
  QVERIFY(!dialog->vehicleBox()->isVisibleTo(dialog));
  QVERIFY(!dialog->creativeButton()->isVisibleTo(dialog));
  QCOMPARE(dialog->loadBox()->itemText(0), QStringLiteral("VT-2026-0488: Hamburg to Thessaloniki"));
  // The box has entries but none is chosen, so a load has to be picked before Create can succeed.
  QCOMPARE(dialog->loadBox()->currentIndex(), -1);

  const QString incomplete = QStringLiteral("Complete the required fields and use a budget of at least 1 EUR.");
  const QString unaffordable = QStringLiteral("Add more balance before creating this campaign.");
  // The balance decides the message alone, even with the title still empty.
  dialog->budgetField()->setText(QStringLiteral("1620.21"));
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), unaffordable);
  // The message shows in the dialog above its buttons, over no title, field or button.
  QTest::qWait(50);
  QVERIFY(MessageBar::current(dialog));
  const QStringList covered = controlsCoveredBy(MessageBar::current(dialog), dialog);
  QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
  f.screenshot(dialog, QStringLiteral("campaign-dialog-message.png"));
  // A budget equal to the whole balance is affordable, so the limit is inclusive. The message now
  // changes to the one for the missing title and load.
  dialog->budgetField()->setText(QStringLiteral("1620.20"));
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), incomplete);
  dialog->titleField()->setText(QStringLiteral("Weekly groupage"));
  dialog->loadBox()->setCurrentIndex(1);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the tests emit
  // it by hand to make the dialog take the selection.
  Q_EMIT dialog->loadBox()->activated(1);
  // The title and the load are now set, so 99 cents is the one thing left to refuse.
  dialog->budgetField()->setText(QStringLiteral("0.99"));
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), incomplete);
  QVERIFY(dialog->isVisible());
  // 12.345 EUR is 1234.5 cents, and the half is rounded away from zero to the 1235 expected below.
  dialog->budgetField()->setText(QStringLiteral("12.345"));
  dialog->createButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements").size(), 1);
  const QMap<QString, QString> fields = textFields(f.to("POST", "/advertisements").first());
  QCOMPARE(fields.value("budget_cents"), QStringLiteral("1235"));
  QCOMPARE(fields.value("load_id"), QStringLiteral("470"));
  // Fields that do not apply or were left blank are missing from the form altogether; they are not
  // sent as empty text.
  QVERIFY(!fields.contains("vehicle_id"));
  QVERIFY(!fields.contains("destination_url"));
  QVERIFY(!fields.contains("target_countries[0]"));
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  QCOMPARE(f.screen->cards().first()->title(), QStringLiteral("Weekly groupage"));
  QCOMPARE(f.screen->cards().first()->statusText(), QStringLiteral("Pending Review"));
}

// Follows the start and the end through a series of picks, each building on the dates left by the
// one before, so the steps cannot be reordered. The fixture's picker answers with picker.next and
// records what it was asked. The argument of pickDate is true for the start and false for the end.
void AdvertisementDialogTest::dialogDates() {
  Fixture f;
  f.open();
  f.screen->newCampaignButton()->click();
  AdvertisementDialog *dialog = f.dialog();
  QVERIFY(dialog);
  const QDate today = QDate::currentDate();
  const QDate end = dialog->endsAt().date();
  // No choice changes nothing.
  f.picker.next.reset();
  awaitTask(dialog->pickDate(true));
  QCOMPARE(f.picker.asked.last().initial, today);
  QCOMPARE(f.picker.asked.last().first, today);
  // A day of tolerance lets both readings of two years pass: 730 days, or two calendar years
  // holding a leap day, which make 731.
  QVERIFY(qAbs(f.picker.asked.last().last.daysTo(today.addDays(730))) <= 1);
  QCOMPARE(dialog->endsAt().date(), end);

  // A start on the end day moves the end to the following midnight.
  f.picker.next = end;
  dialog->startButton()->click();
  QTRY_COMPARE(dialog->startsAt(), end.startOfDay());
  // The end has to stay after the start. With a dialog opened on 1 March the end is 8 March;
  // choosing 8 March as the start pushes the end to midnight of 9 March.
  QCOMPARE(dialog->endsAt(), end.addDays(1).startOfDay());
  QCOMPARE(dialog->startButton()->text(), QStringLiteral("Starts ") + advertising::date(end.startOfDay()));
  QCOMPARE(dialog->endButton()->text(), QStringLiteral("Ends ") + advertising::date(end.addDays(1).startOfDay()));
  // A start before the end leaves the end.
  f.picker.next = end.addDays(-3);
  awaitTask(dialog->pickDate(true));
  QCOMPARE(dialog->endsAt(), end.addDays(1).startOfDay());
  // An end on the start day is taken as chosen, then refused on Create.
  f.picker.next = end.addDays(-3);
  awaitTask(dialog->pickDate(false));
  // The end picker opens on the end as it now stands, a day later than the original because of the
  // push above.
  QCOMPARE(f.picker.asked.last().initial, end.addDays(1));
  // Unlike a new start, a new end corrects nothing: both now lie at midnight of the same day, a
  // run of no length.
  QCOMPARE(dialog->endsAt(), dialog->startsAt());
  dialog->titleField()->setText(QStringLiteral("Dated"));
  dialog->loadBox()->setCurrentIndex(0);
  Q_EMIT dialog->loadBox()->activated(0);
  // The title, the load and the default budget of 50.00 are valid by now, so the refusal can come
  // only from the dates.
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), QStringLiteral("Complete the required fields and use a budget of at least 1 EUR."));
  QVERIFY(f.to("POST", "/advertisements").isEmpty());

  // Moving the end to five days after the start is the only change, and it is enough for the same
  // dialog to be accepted.
  f.picker.next = end.addDays(2);
  awaitTask(dialog->pickDate(false));
  dialog->createButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements").size(), 1);
  const QMap<QString, QString> fields = textFields(f.to("POST", "/advertisements").first());
  // The dates go out as midnight with milliseconds and no zone suffix.
  QCOMPARE(fields.value("starts_at"), end.addDays(-3).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
  QCOMPARE(fields.value("ends_at"), end.addDays(2).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
}

void AdvertisementDialogTest::dialogSendsBannerForm() {
  Fixture f;
  f.open();
  f.screen->newCampaignButton()->click();
  AdvertisementDialog *dialog = f.dialog();
  QVERIFY(dialog);
  // The type box holds the load at index 0, the vehicle at 1 and the banner at 2; the other tests
  // rely on the same order.
  dialog->typeBox()->setCurrentIndex(2);
  Q_EMIT dialog->typeBox()->activated(2);
  QVERIFY(dialog->creativeButton()->isVisibleTo(dialog));
  QVERIFY(!dialog->loadBox()->isVisibleTo(dialog));
  QCOMPARE(dialog->creativeButton()->text(), QStringLiteral("Choose banner creative"));
  dialog->titleField()->setText(QStringLiteral("  Balkan lines  "));
  // 1.125 EUR is 112.5 cents and is sent as 113. In binary this value is exact, so it tests the
  // rounding of a true half.
  dialog->budgetField()->setText(QStringLiteral("1.125"));
  // Pieces are trimmed and put in upper case, and those not two characters long are dropped: "hun"
  // goes, while "12" stays because letters are not required.
  dialog->countriesField()->setText(QStringLiteral("de, at ,hun, 12"));
  dialog->destinationField()->setText(QStringLiteral(" https://dardania.example/lines "));
  // Without the image a banner is incomplete.
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), QStringLiteral("Complete the required fields and use a budget of at least 1 EUR."));
  QByteArray png;
  // Every byte value occurs once, so a zero byte, a line break or a byte above 127 that was
  // altered on its way through the multipart body would show in the comparison below.
  for (int i = 0; i < 256; ++i) png.append(char(i));
  f.pickNext(QStringLiteral("banner.png"), png);
  dialog->creativeButton()->click();
  // The click starts the pick and returns before the file is read, so the button's new text is
  // waited for.
  QTRY_COMPARE(dialog->creativeButton()->text(), QStringLiteral("banner.png"));
  QCOMPARE(f.panels.asked.last().first, QStringLiteral("Choose banner creative"));
  f.screenshot(dialog, QStringLiteral("advertising-dialog.png"));
  dialog->createButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements").size(), 1);

  const QList<StandinPart> parts = f.to("POST", "/advertisements").first().parts;
  QStringList names;
  for (const StandinPart &part : parts) names.append(part.name);
  // The order is checked as well as the names. The country indexes run on without a gap where
  // "hun" was dropped, and the file comes after the text fields.
  QCOMPARE(names, (QStringList{"type", "title", "budget_cents", "starts_at", "ends_at", "destination_url",
                               "target_countries[0]", "target_countries[1]", "target_countries[2]", "creative"}));
  const QMap<QString, QString> fields = textFields(f.to("POST", "/advertisements").first());
  QCOMPARE(fields.value("type"), QStringLiteral("banner"));
  QCOMPARE(fields.value("title"), QStringLiteral("Balkan lines"));
  QCOMPARE(fields.value("budget_cents"), QStringLiteral("113"));
  QCOMPARE(fields.value("destination_url"), QStringLiteral("https://dardania.example/lines"));
  QCOMPARE(fields.value("target_countries[0]"), QStringLiteral("DE"));
  QCOMPARE(fields.value("target_countries[1]"), QStringLiteral("AT"));
  QCOMPARE(fields.value("target_countries[2]"), QStringLiteral("12"));
  QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
              .match(fields.value("starts_at"))
              .hasMatch());
  QCOMPARE(parts.last().filename, QStringLiteral("banner.png"));
  QCOMPARE(parts.last().bytes, png);
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  // 520 is the id that the test server gave the new campaign. Its card shows the codes as they
  // were sent, not as they were typed.
  QVERIFY(f.cardOf(520)->details().contains("Countries: DE, AT, 12"));
}

// Switches one dialog from load to banner, back to load and then to vehicle. A switch forgets the
// chosen post, which belongs to its type, but keeps the image, so the two halves of the result
// have different lifetimes.
void AdvertisementDialogTest::dialogTypeSwitchClearsPostKeepsCreative() {
  Fixture f;
  f.open();
  f.screen->newCampaignButton()->click();
  AdvertisementDialog *dialog = f.dialog();
  QVERIFY(dialog);
  dialog->loadBox()->setCurrentIndex(4);
  Q_EMIT dialog->loadBox()->activated(4);
  QCOMPARE(dialog->result().loadId, std::optional<qint64>(580));
  // Here only the signal is emitted and the box keeps its index: the dialog takes the type from
  // the signal's argument.
  Q_EMIT dialog->typeBox()->activated(2);
  f.pickNext(QStringLiteral("creative.webp"), "RIFF....WEBP");
  awaitTask(dialog->pickCreative());
  Q_EMIT dialog->typeBox()->activated(0);
  QCOMPARE(dialog->type(), QStringLiteral("sponsored_load"));
  QCOMPARE(dialog->result().loadId, std::nullopt);
  QCOMPARE(dialog->loadBox()->currentIndex(), -1);
  QVERIFY(dialog->creative());
  dialog->titleField()->setText(QStringLiteral("Load with an image"));
  // The title is filled and the default budget stands, so the refusal shows that the load chosen
  // before the switch no longer counts.
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), QStringLiteral("Complete the required fields and use a budget of at least 1 EUR."));
  // A vehicle campaign still carries the image chosen as a banner.
  Q_EMIT dialog->typeBox()->activated(1);
  QVERIFY(dialog->vehicleBox()->isVisibleTo(dialog));
  QCOMPARE(dialog->vehicleBox()->itemText(1), QStringLiteral("Curtainsider: Prishtinë"));
  dialog->vehicleBox()->setCurrentIndex(1);
  Q_EMIT dialog->vehicleBox()->activated(1);
  dialog->createButton()->click();
  QTRY_COMPARE(f.to("POST", "/advertisements").size(), 1);
  const StandinRequest sent = f.to("POST", "/advertisements").first();
  const QMap<QString, QString> fields = textFields(sent);
  QCOMPARE(fields.value("type"), QStringLiteral("sponsored_vehicle"));
  QCOMPARE(fields.value("vehicle_id"), QStringLiteral("351"));
  QVERIFY(!fields.contains("load_id"));
  QCOMPARE(sent.parts.last().name, QStringLiteral("creative"));
  QCOMPARE(sent.parts.last().bytes, QByteArray("RIFF....WEBP"));
}

// Covers the two ways a pick can yield no image. An empty file is passed over without a message,
// as if nothing had been chosen, while a file that fails to read is reported.
void AdvertisementDialogTest::emptyCreativeIgnored() {
  Fixture f;
  f.open();
  f.screen->newCampaignButton()->click();
  AdvertisementDialog *dialog = f.dialog();
  QVERIFY(dialog);
  Q_EMIT dialog->typeBox()->activated(2);
  f.pickNext(QStringLiteral("empty.png"), QByteArray());
  awaitTask(dialog->pickCreative());
  QVERIFY(!dialog->creative());
  QCOMPARE(dialog->creativeButton()->text(), QStringLiteral("Choose banner creative"));
  QCOMPARE(f.messageBar(dialog), QString());
  // A file that cannot be read is reported and changes nothing.
  f.pickNext(QStringLiteral("first.png"), "png");
  awaitTask(dialog->pickCreative());
  // The entry carries a path to a file that was not written and no bytes of its own, so the dialog
  // has to read from disk and fails.
  f.panels.picked = {PickedFile{QStringLiteral("gone.png"), f.files.filePath("gone.png"), {}}};
  awaitTask(dialog->pickCreative());
  QVERIFY(!f.messageBar(dialog).isEmpty());
  QCOMPARE(dialog->creative()->filename, QStringLiteral("first.png"));
}

void AdvertisementDialogTest::aRefusedCampaignKeepsTheDialogWithItsReasons_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QJsonObject>("answer");
  QTest::addColumn<QString>("reason");          // over the fields
  QTest::addColumn<QString>("titleError");      // under the title
  QTest::addColumn<QString>("countriesError");  // under the country codes
  // The answer has a message but names no field, so the whole text belongs above the fields.
  QTest::newRow("server down") << 503 << QJsonObject{{"message", "Advertising is paused for maintenance."}}
                               << QStringLiteral("Advertising is paused for maintenance.") << QString() << QString();
  // Of the three fields named, the title and the countries have inputs here. "target_countries.1"
  // is matched to the one countries field despite its index, and "placement" has no input, so its
  // text joins the message on a second line.
  QTest::newRow("refused fields")
      << 422
      << QJsonObject{{"message", "The title has already been taken. (and 2 more errors)"},
                     {"errors", QJsonObject{{"title", QJsonArray{"The title has already been taken."}},
                                            {"target_countries.1", QJsonArray{"The selected country is invalid."}},
                                            {"placement", QJsonArray{"The placement is full this week."}}}}}
      << QStringLiteral("The title has already been taken. (and 2 more errors)\nThe placement is full this week.")
      << QStringLiteral("The title has already been taken.") << QStringLiteral("The selected country is invalid.");
  // The server's message is its field's: said once, under the field.
  QTest::newRow("refused field") << 422
                                 << QJsonObject{{"message", "The title has already been taken."},
                                                {"errors", QJsonObject{{"title", "The title has already been taken."}}}}
                                 << QString() << QStringLiteral("The title has already been taken.") << QString();
}

void AdvertisementDialogTest::aRefusedCampaignKeepsTheDialogWithItsReasons() {
  QFETCH(int, status);
  QFETCH(QJsonObject, answer);
  QFETCH(QString, reason);
  QFETCH(QString, titleError);
  QFETCH(QString, countriesError);
  Fixture f;
  f.open();
  // Refused once, then taken.
  int posts = 0;
  // Routes are registered with the "/api" prefix, whereas the requests are looked up without it.
  f.chats.server.route("POST", "/api/advertisements", [&posts, answer, status](const StandinRequest &) {
    if (++posts == 1) return StandinResponse::json(answer, status);
    return StandinResponse::json(QJsonObject{{"data", QJsonObject{{"id", 9001}, {"title", "Winter lines"}}}}, 201);
  });
  f.screen->newCampaignButton()->click();
  // Held as a user sees it: a dialog that closes is gone.
  QPointer<AdvertisementDialog> dialog(f.dialog());
  QVERIFY(dialog);
  Q_EMIT dialog->typeBox()->activated(2);
  f.pickNext(QStringLiteral("banner.jpg"), "jpeg bytes");
  awaitTask(dialog->pickCreative());
  dialog->titleField()->setText(QStringLiteral("Winter lines"));
  dialog->destinationField()->setText(QStringLiteral("https://example.com"));
  // A comma is not read as a decimal point, so this budget counts as zero and the dialog refuses
  // it before sending.
  dialog->budgetField()->setText(QStringLiteral("20,5"));
  dialog->createButton()->click();
  QCOMPARE(f.messageBar(dialog), QStringLiteral("Complete the required fields and use a budget of at least 1 EUR."));
  // The server's reason over the fields, and what it said of a field on the line under it.
  const auto shown = [](QLabel *line) { return line && !line->isHidden() ? line->text() : QString(); };
  const auto reasonShown = [&] {
    return dialog ? shown(dialog->findChild<QLabel *>("advertisementRefusal")) : QString();
  };
  const auto underField = [&](QWidget *field) {
    // The search stays among the direct children, so a line belonging to a field nested deeper is
    // not taken for this one's.
    return shown(field->parentWidget()->findChild<QLabel *>("fieldError", Qt::FindDirectChildrenOnly));
  };
  // The dialog's own refusal goes to the message bar; this label is kept for what the server says.
  QCOMPARE(reasonShown(), QString());
  dialog->budgetField()->setText(QStringLiteral("20.5"));
  dialog->countriesField()->setText(QStringLiteral("de,fr"));
  const QDateTime starts = dialog->startsAt();
  // Two fast clicks send one campaign.
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  // Either place may carry the answer: the last row puts its text under the title and leaves the
  // line above the fields empty, so waiting for that line alone would time out.
  QTRY_VERIFY(dialog && (!reasonShown().isEmpty() || !underField(dialog->titleField()).isEmpty()));
  QCOMPARE(f.to("POST", "/advertisements").size(), 1);

  // The same dialog, with what was entered and the server's reasons beside the fields.
  QCOMPARE(f.dialog(), dialog.data());
  QVERIFY(dialog->isVisible());
  QCOMPARE(reasonShown(), reason);
  // The reason stays in the dialog and is not repeated on the screen behind it.
  QCOMPARE(f.messageBar(f.screen), QString());
  QCOMPARE(underField(dialog->titleField()), titleError);
  QCOMPARE(underField(dialog->countriesField()), countriesError);
  QCOMPARE(dialog->countriesField()->accessibleDescription(), countriesError);
  QCOMPARE(underField(dialog->budgetField()), QString());
  QCOMPARE(underField(dialog->creativeButton()), QString());
  // The keyboard is at the first field the server named.
  if (!titleError.isEmpty()) QTRY_VERIFY(dialog->titleField()->hasFocus());
  QCOMPARE(dialog->type(), QStringLiteral("banner"));
  QCOMPARE(dialog->titleField()->text(), QStringLiteral("Winter lines"));
  QCOMPARE(dialog->destinationField()->text(), QStringLiteral("https://example.com"));
  QCOMPARE(dialog->budgetField()->text(), QStringLiteral("20.5"));
  QCOMPARE(dialog->countriesField()->text(), QStringLiteral("de,fr"));
  QCOMPARE(dialog->startsAt(), starts);
  QCOMPARE(dialog->creative()->bytes, QByteArray("jpeg bytes"));
  QCOMPARE(dialog->creativeButton()->text(), QStringLiteral("banner.jpg"));
  // A refused creation changed nothing on the server, so the list is not loaded again.
  QVERIFY(f.to("GET", "/advertisements").isEmpty());

  // Once the server takes it, the dialog closes and the list is loaded again.
  dialog->createButton()->click();
  QTRY_VERIFY(!dialog || !dialog->isVisible());
  QCOMPARE(f.to("POST", "/advertisements").size(), 2);
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
}

void AdvertisementDialogTest::sponsoredVehicleCreatedAndBalanceReserved() {
  Fixture f;
  f.open();
  f.screen->newCampaignButton()->click();
  AdvertisementDialog *dialog = f.dialog();
  QVERIFY(dialog);
  Q_EMIT dialog->typeBox()->activated(1);
  dialog->vehicleBox()->setCurrentIndex(0);
  Q_EMIT dialog->vehicleBox()->activated(0);
  dialog->titleField()->setText(QStringLiteral("Van free in Tiranë"));
  dialog->budgetField()->setText(QStringLiteral("120"));
  dialog->createButton()->click();
  // The list is loaded again only after the creation succeeds, so this wait covers the POST as
  // well.
  QTRY_COMPARE(f.to("GET", "/advertisements").size(), 1);
  f.settle();
  QCOMPARE(f.screen->totalLabel()->text(), QStringLiteral("9 total"));
  // 120 EUR moves from available to reserved: 1620.20 becomes 1500.20 and 634.30 becomes 754.30.
  QCOMPARE(f.screen->balanceCard()->tiles().first()->value(), QStringLiteral("1500.20 EUR"));
  QCOMPARE(f.screen->balanceCard()->tiles().at(1)->value(), QStringLiteral("754.30 EUR"));

  // The server refuses what the balance does not cover, whatever the client checked.
  const QueryMap fields{{"type", "sponsored_vehicle"},
                        {"title", "Too dear"},
                        {"budget_cents", "150021"},
                        {"starts_at", "2030-01-01T00:00:00.000"},
                        {"ends_at", "2030-01-08T00:00:00.000"},
                        {"vehicle_id", "291"}};
  try {
    awaitTask(f.chats.api->multipartPost("/advertisements", {}, fields));
    // Reached only when the call does not throw, which would mean that the server took the
    // campaign.
    QFAIL("an unaffordable campaign was taken");
  } catch (const ApiException &refusal) {
    QCOMPARE(refusal.message(), QStringLiteral("Your advertising balance does not cover this budget."));
  }
}

// Create, then Escape while the campaign is sent, then "New campaign" again: the dialog opened
// again holds Create and says that the earlier campaign is on its way; a press there files
// nothing. Once the campaign is created the dialog says so, shows the balance the campaign left
// and offers Create again. One intent files one campaign.
void AdvertisementDialogTest::aCampaignStillOnItsWayIsToldToTheDialogOpenedAgain() {
  Fixture f;
  f.open();
  // Long enough for Escape, the second opening and the short wait below to happen while the first
  // campaign is still being sent.
  constexpr int kSlowMs = 1500;
  delayRoute(f.chats.server, "POST", QStringLiteral("/api/advertisements"), kSlowMs);
  const auto fill = [](AdvertisementDialog *dialog) {
    dialog->titleField()->setText(QStringLiteral("Reefer to Munich"));
    dialog->loadBox()->setCurrentIndex(0);
    Q_EMIT dialog->loadBox()->activated(0);
  };
  f.screen->newCampaignButton()->click();
  QPointer<AdvertisementDialog> first = f.dialog();
  QVERIFY(first);
  const QString balanceBefore = first->balanceLabel()->text();
  fill(first);
  first->createButton()->click();
  // Escape is pressed only once the request has arrived; earlier, closing could pass for a
  // campaign that was not sent.
  QTRY_COMPARE(f.to("POST", "/advertisements").size(), 1);
  QTest::keyClick(first, Qt::Key_Escape);
  QTRY_VERIFY(!first || !first->isVisible());

  QTRY_VERIFY(f.screen->newCampaignButton()->isEnabled());
  f.screen->newCampaignButton()->click();
  QPointer<AdvertisementDialog> again = f.dialog();
  QVERIFY(again && again != first);
  QVERIFY(!again->createButton()->isEnabled() || again->createButton()->property("busy").toBool());
  QCOMPARE(f.messageBar(again), QStringLiteral("Your earlier campaign is still being created."));
  // The second dialog is filled in completely, so that only the pending campaign can keep its
  // Create from sending.
  fill(again);
  again->createButton()->click();
  // Gives a wrongly sent second request time to arrive before the count is taken.
  QTest::qWait(100);
  QCOMPARE(f.to("POST", "/advertisements").size(), 1);

  // Four times the delay is 6000 ms, more than the 5000 ms that QTRY_COMPARE waits by default.
  QTRY_COMPARE_WITH_TIMEOUT(f.messageBar(again), QStringLiteral("Your earlier campaign was created."), 4 * kSlowMs);
  QTRY_VERIFY(again->balanceLabel()->text() != balanceBefore);
  QVERIFY(again->isVisible());
  QVERIFY(again->createButton()->isEnabled() && !again->createButton()->property("busy").toBool());
  QCOMPARE(f.to("POST", "/advertisements").size(), 1);
}

QTEST_MAIN(AdvertisementDialogTest)
#include "advertisement_dialog_test.moc"
