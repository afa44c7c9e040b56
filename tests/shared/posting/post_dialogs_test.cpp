// test-label: posting
// The load and vehicle posting dialogs against the stand-in: the order of the checks, the
// payloads and drafts, the autosave, refusals and failures, editing, and how the form looks.
#include "posting_fixture.h"
#include "shared/posting/post_form_base.h"
#include "support/covered_controls.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Expiry, pickup and delivery run in that order: 13, 14 and 16 May 2030. The JSON fixtures that
// the filled form is compared with depend on these days, so a change here needs the same change
// there.
const QDate kPickup(2030, 5, 14);
const QDate kDelivery(2030, 5, 16);
const QDate kExpiry(2030, 5, 13);

// Looks the dialog up by object name among the top-level windows and returns null when none is
// shown. The visibility test keeps a closed dialog that still exists from counting, so callers can
// wait for it to appear and to go away.
QDialog *deniedDialog() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("postingDeniedDialog") && w->isVisible()) return static_cast<QDialog *>(w);
  return nullptr;
}

// Fills every field of a new load the way the fixtures expect, with the pickup on `pickup`.
void fillLoad(PostingFixture &f, QDate pickup = kPickup) {
  f.type(QStringLiteral("Reference"), QStringLiteral("KT-2030-0001"));
  // QVERIFY returns only from this helper. A failed pick marks the test as failed and leaves the
  // later fields empty, but the calling test still runs on.
  QVERIFY(f.pickCity(QStringLiteral("Origin city"), QStringLiteral("Man")));
  QVERIFY(f.pickCity(QStringLiteral("Destination city"), QStringLiteral("Wie")));
  f.chooseDate(QStringLiteral("Pickup date and time"), pickup, QTime(8, 30));
  f.chooseDate(QStringLiteral("Delivery date and time"), kDelivery, QTime(17, 0));
  f.chooseDate(QStringLiteral("Post expires"), kExpiry, QTime(18, 0));
  f.chooseEquipment(4);
  f.type(QStringLiteral("Weight kg"), QStringLiteral("12000"));
  f.type(QStringLiteral("Loading meters"), QStringLiteral("13.6"));
  // Takes the first check box found under the frame; one added ahead of it in the form would be
  // clicked instead.
  f.frame->findChild<QCheckBox *>()->click();
  // The two trailing blanks are typed as well; the draft and payload fixtures settle how each of
  // them holds the text.
  f.type(QStringLiteral("Notes"), QStringLiteral("Fragile  "));
}

// Builds a draft payload from name and value pairs, so a row can mix text and numbers. A name
// given twice keeps its later value.
QJsonObject draftWith(std::initializer_list<std::pair<QString, QJsonValue>> members) {
  QJsonObject d;
  for (const auto &[k, v] : members) d.insert(k, v);
  return d;
}

}  // namespace

class PostDialogsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test runs this once before the other slots. It pins the default locale, so that texts
  // depending on it do not vary with the machine's settings.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

  // The checks run in their order; the first that fails is the one shown.
  void loadChecksRunInOrder_data() {
    // `draft` is the stored payload offered to a new load, and `edited` is the JSON of an existing
    // one; leaving `edited` empty opens a new load. `chooseDates` picks pickup and expiry by hand,
    // which carries a row past the two date checks.
    QTest::addColumn<QJsonObject>("draft");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("chooseDates");
    QTest::addColumn<QString>("expected");
    const QJsonObject none;
    QTest::newRow("new, empty") << none << QString() << false << QStringLiteral("Choose pickup date and time.");
    // The stored pickup satisfies the first check, so the missing expiry is the next to fail. No
    // row asks for a delivery date.
    QTest::newRow("new, pickup only") << draftWith({{"pickup_at", "2030-05-14 08:30:00"}}) << QString() << false
                                      << QStringLiteral("Choose when this load expires.");
    // Both cities have a name but no id, and a name alone does not pass.
    QTest::newRow("new, typed cities") << draftWith({{"origin_city", "Somewhere"}, {"destination_city", "Wien"}})
                                       << QString() << true
                                       << QStringLiteral("Select origin and destination from the city list.");
    // One id is a number and the other a string. Both must be accepted, since the expected message
    // already belongs to the next check, the equipment.
    QTest::newRow("draft with city ids") << draftWith({{"origin_city", "München"},
                                                       {"origin_city_id", 301},
                                                       {"destination_city", "Wien"},
                                                       {"destination_city_id", "501"}})
                                         << QString() << true << QStringLiteral("Select an equipment type.");
    // Id 99 matches no offered equipment, so it counts as no choice. The cities pass on their ids
    // alone, without names.
    QTest::newRow("draft equipment not listed")
        << draftWith({{"origin_city_id", 301}, {"destination_city_id", 501}, {"equipment_type_id", 99}}) << QString()
        << true << QStringLiteral("Select an equipment type.");
    // Dates, cities and equipment all pass here, which lets "12,5" reach the number check behind
    // them.
    QTest::newRow("draft with a decimal comma")
        << draftWith(
               {{"origin_city_id", 301}, {"destination_city_id", 501}, {"equipment_type_id", 2}, {"weight", "12,5"}})
        << QString() << true << QStringLiteral("Use a point for decimals, for example 12.5.");
    // "soon" cannot be read as a date and counts as a missing pickup. Expiry, cities and equipment
    // are all filled in, so nothing else can account for the message.
    QTest::newRow("edited, pickup unreadable")
        << none << QStringLiteral(R"({"id": 611, "pickup_at": "soon", "expires_at": "2030-01-01 10:00:00",
              "origin_city_id": 1, "destination_city_id": 2, "equipment_type_id": 3})")
        << false << QStringLiteral("Choose pickup date and time.");
    // The two dates come in different notations, and both must be readable to get past the date
    // checks. The equipment is missing too, which shows that the cities are checked before it.
    QTest::newRow("edited, no city ids")
        << none
        << QStringLiteral(R"({"id": 611, "pickup_at": "2030-01-02T08:00:00Z", "expires_at": "2030-01-01 10:00:00"})")
        << false << QStringLiteral("Select origin and destination from the city list.");
  }
  void loadChecksRunInOrder() {
    QFETCH(QJsonObject, draft);
    QFETCH(QString, edited);
    QFETCH(bool, chooseDates);
    QFETCH(QString, expected);
    PostingFixture f;
    // The smallest window, where the card reaches down to the window's foot.
    f.root.resize(900, 640);
    // The stored draft has to be in place before the form opens, because a new load reads it on
    // opening.
    if (!draft.isEmpty())
      f.chats.server.route("GET", "/api/drafts/load/default",
                           chat_json::data(QJsonObject{{"kind", "load"}, {"payload", draft}}));
    if (edited.isEmpty())
      f.openLoad();
    else
      f.openLoad(FreightLoad::fromJson(json(edited)));
    // Picked only after opening, so the dates are added to whatever the draft restored.
    if (chooseDates) {
      f.chooseDate(QStringLiteral("Pickup date and time"), kPickup, QTime(8, 0));
      f.chooseDate(QStringLiteral("Post expires"), kExpiry, QTime(9, 0));
    }
    // Empties the log, so that the checks for POST and PUT below see only what this press on
    // Publish sends.
    f.chats.server.clearLog();
    f.publish();
    // Read straight after the press, without waiting for an answer from the server.
    QCOMPARE(f.message(), expected);
    // The message shows in the dialog without covering Publish, Cancel or any field.
    QTest::qWait(50);
    QVERIFY(MessageBar::current(f.frame->card()));
    const QStringList covered = controlsCoveredBy(MessageBar::current(f.frame->card()), &f.root);
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
    QTest::qWait(50);
    // Rows with a new load would send a POST and rows with load 611 a PUT, so both must be absent.
    QVERIFY(f.chats.to("POST", "/loads").isEmpty());
    QVERIFY(f.chats.to("PUT", "/loads/611").isEmpty());
    QVERIFY(!f.isClosed());
  }

  // The whole road of a new load: its draft and payload as the fixtures hold them, the board
  // told of it, the form cleared without an empty draft, the draft gone.
  void newLoadDraftAndPayloadMatchFixtures() {
    PostingFixture f(true);
    f.openLoad();
    fillLoad(f);
    // Filling the form can save more than one draft on the way. After the first save the test
    // waits 800 ms more, so that the last one holds the complete form.
    QTRY_VERIFY_WITH_TIMEOUT(!f.draftSaves("load").isEmpty(), 2000);
    QTest::qWait(800);
    QCOMPARE(f.draftSaves("load").last(), PostingFixture::fixture("load_draft.json"));
    // Both counts are taken before publishing: the board's must rise afterwards, while the number
    // of draft saves must stay the same.
    const int updates = f.chats.state->exchange().boardUpdateCount();
    const qsizetype saves = f.draftSaves("load").size();
    f.publish();
    QTRY_VERIFY(f.isClosed());
    QCOMPARE(f.chats.to("POST", "/loads").size(), 1);
    QCOMPARE(f.chats.to("POST", "/loads").first().json(), PostingFixture::fixture("load_payload.json"));
    QCOMPARE(f.chats.to("DELETE", "/drafts/load/default").size(), 1);
    QTRY_VERIFY(f.chats.state->exchange().boardUpdateCount() > updates);
    // Gives a save set off by clearing the form the time to show up; one arriving here would bring
    // back an empty draft after the DELETE.
    QTest::qWait(800);
    QCOMPARE(f.draftSaves("load").size(), saves);

    // The next new load opens empty: the draft went with the publication.
    f.openLoad();
    QCOMPARE(f.edit(QStringLiteral("Reference"))->text(), QString());
    // An index of -1 means that the combo box has nothing selected.
    QCOMPARE(f.combo()->currentIndex(), -1);
  }

  void editKeepsIdsAndEquipmentNameAndOmitsAClearedDelivery() {
    PostingFixture f;
    const FreightLoad load = FreightLoad::fromJson(json(R"json({"id": 611, "reference_number": "KT-2026-0611",
      "origin_country": "XK", "origin_city": "Prizren", "origin_city_id": 102, "destination_country": "AT",
      "destination_city": "Wien", "destination_city_id": 501, "pickup_at": "2030-11-20T07:00:00Z",
      "delivery_at": "2030-11-22T12:00:00Z", "expires_at": "2030-11-19 18:00:00",
      "equipment_type": "Box truck (legacy)", "equipment_type_id": 4, "weight": 9000, "loading_meters": 13.6,
      "rate": 1450, "notes": "Pallets"})json"));
    f.openLoad(load);
    QCOMPARE(f.frame->publishButton()->text(), QStringLiteral("Save changes"));
    // A whole number is shown with one decimal, 9000 as "9000.0".
    QCOMPARE(f.edit(QStringLiteral("Weight kg"))->text(), QStringLiteral("9000.0"));
    // The field shows the stored clock time: 07:00Z reads 07:00, with no shift to a local time
    // zone.
    QCOMPARE(f.edit(QStringLiteral("Pickup date and time"))->text(), QStringLiteral("20 Nov 2030, 07:00"));
    // The equipment is matched by its id, 4, and not by the legacy name the post carries.
    QCOMPARE(f.combo()->currentData().toLongLong(), 4LL);
    // The clear button of the delivery.
    for (QAction *action : f.edit(QStringLiteral("Delivery date and time"))->actions())
      if (action->toolTip() == QStringLiteral("Clear")) action->trigger();
    QCOMPARE(f.edit(QStringLiteral("Delivery date and time"))->text(), QString());
    f.publish();
    QTRY_VERIFY(f.isClosed());
    QCOMPARE(f.chats.to("PUT", "/loads/611").size(), 1);
    QCOMPARE(f.chats.to("PUT", "/loads/611").first().json(), PostingFixture::fixture("load_edit_payload.json"));
    // An edit never reads or writes a draft.
    QVERIFY(f.chats.to("GET", "/drafts/load/default").isEmpty());
    QVERIFY(f.draftSaves("load").isEmpty());
  }

  // In the load form a chosen date does not start the autosave, but a later text change saves the
  // whole form, the date included. The vehicle form differs: there a date alone saves the draft.
  void pickupAloneSavesNothingUntilTheNextTextChange() {
    PostingFixture f;
    f.openLoad();
    f.chooseDate(QStringLiteral("Pickup date and time"), kPickup, QTime(8, 30));
    // A date whose time picker is cancelled stays unset.
    f.chooseDate(QStringLiteral("Delivery date and time"), kDelivery, std::nullopt);
    QCOMPARE(f.edit(QStringLiteral("Delivery date and time"))->text(), QString());
    // Longer than the autosave delay, so a save set off by the dates would have arrived by now.
    QTest::qWait(900);
    QVERIFY(f.draftSaves("load").isEmpty());
    f.type(QStringLiteral("Reference"), QStringLiteral("A"));
    // The delay is longer than 500 ms: nothing may be saved at this point, and exactly one save
    // follows.
    QTest::qWait(500);
    QVERIFY(f.draftSaves("load").isEmpty());
    QTRY_COMPARE(f.draftSaves("load").size(), 1);
    QCOMPARE(f.draftSaves("load").first().value("pickup_at"), QJsonValue("2030-05-14 08:30:00"));
    // An unset date is left out of the draft altogether instead of being sent empty.
    QVERIFY(!f.draftSaves("load").first().contains("delivery_at"));
  }

  void restoredDraftIsSavedAgain() {
    PostingFixture f;
    const QJsonObject draft = PostingFixture::fixture("load_draft.json");
    f.chats.server.route("GET", "/api/drafts/load/default",
                         chat_json::data(QJsonObject{{"kind", "load"}, {"payload", draft}}));
    f.openLoad();
    QCOMPARE(f.edit(QStringLiteral("Origin country"))->text(), QStringLiteral("Germany"));
    QCOMPARE(f.combo()->currentData().toLongLong(), 4LL);
    // Restoring fills the fields, and that sets off one autosave. Its payload must equal the draft
    // that was read, so a pass through the form may neither lose nor reformat a member.
    QTRY_COMPARE(f.draftSaves("load").size(), 1);
    QCOMPARE(f.draftSaves("load").first(), draft);
  }

  void closingWithinTheAutosaveSavesNothing() {
    PostingFixture f;
    f.openLoad();
    f.type(QStringLiteral("Reference"), QStringLiteral("KT-1"));
    // 200 ms is well inside the autosave delay, so the save is still pending when Cancel is
    // pressed. The 900 ms wait after closing would reveal it if it were still sent.
    QTest::qWait(200);
    QTest::mouseClick(f.frame->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(f.isClosed());
    QTest::qWait(900);
    QVERIFY(f.draftSaves("load").isEmpty());

    // A press on the dimmed page closes like Cancel.
    f.openLoad();
    // The frame spans the whole page and holds the card, so a point 5 pixels from its corner lies
    // outside the card.
    QTest::mouseClick(f.frame, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(f.isClosed());
  }

  void refusalShowsPostingUnavailableAndSavingResumes() {
    PostingFixture f;
    f.openLoad();
    // A pickup two days ago passes the form's own checks, which ask only for a readable date. The
    // refusal therefore comes from the server, and the dialog shows the server's text.
    fillLoad(f, QDate::currentDate().addDays(-2));
    f.publish();
    QTRY_VERIFY(deniedDialog());
    QDialog *denied = deniedDialog();
    QCOMPARE(denied->windowTitle(), QStringLiteral("Posting unavailable"));
    QCOMPARE(denied->findChild<QLabel *>("postingDeniedMessage")->text(),
             QStringLiteral("The pickup date must not be in the past."));
    QTest::mouseClick(denied->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY(!deniedDialog());
    QVERIFY(!f.isClosed());
    QCOMPARE(f.edit(QStringLiteral("Reference"))->text(), QStringLiteral("KT-2030-0001"));
    // Autosaving has to be running again before the count is taken and text is typed; a change
    // made during the pause might not lead to the save awaited below.
    QTRY_VERIFY(!f.frame->findChild<PostFormBase *>()->isAutosavePaused());
    const qsizetype saves = f.draftSaves("load").size();
    f.type(QStringLiteral("Notes"), QStringLiteral("!"));
    QTRY_COMPARE(f.draftSaves("load").size(), saves + 1);
  }

  // A second press while the post is on its way sends nothing; Escape and a press outside wait
  // for the answer, and the refusal that then arrives is shown in the still open dialog.
  void publishIsBusyUntilTheAnswer() {
    PostingFixture f;
    StandinResponse refused =
        StandinResponse::json(QJsonObject{{"message", "The pickup date must not be in the past."}}, 422);
    // Holds the answer back for 500 ms, so that the second press, Escape, the click outside and
    // Cancel all fall while the post is still under way.
    refused.delayMs = 500;
    f.chats.server.route("POST", "/api/loads", refused);
    f.openLoad();
    fillLoad(f);
    f.publish();
    // Checked without waiting: the button has to be disabled by the press itself, otherwise a
    // quick second press could post the load twice.
    QVERIFY(!f.frame->publishButton()->isEnabled());
    f.publish();
    QTest::keyClick(f.frame, Qt::Key_Escape);
    QTest::mouseClick(f.frame, Qt::LeftButton, {}, QPoint(5, 5));
    f.frame->cancelButton()->click();
    QTRY_VERIFY(deniedDialog());
    QCOMPARE(f.chats.to("POST", "/loads").size(), 1);
    QVERIFY(!f.isClosed());
    QTest::mouseClick(deniedDialog()->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY(!deniedDialog());
    // Once the refusal is dismissed the form is usable again: Publish is enabled and Escape closes
    // the dialog, which it did not do during the wait.
    QVERIFY(f.frame->publishButton()->isEnabled());
    QTest::keyClick(f.frame, Qt::Key_Escape);
    QTRY_VERIFY(f.isClosed());
  }

  // In a low window the form scrolls inside its card; the scroll bar takes room of its own and
  // never covers the right-hand fields.
  void theScrollBarLeavesTheFieldsWhole() {
    PostingFixture f;
    f.root.resize(1200, 520);
    f.openLoad();
    auto *scroll = f.frame->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // The scroll bar appears only once the layout has settled, and the viewport's width is
    // meaningful only after that.
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QWidget *viewport = scroll->viewport();
    for (QLineEdit *edit : scroll->widget()->findChildren<QLineEdit *>()) {
      // Skips fields the form itself hides. Fields merely scrolled out of sight still count,
      // because visibility is asked relative to the form and not to the window.
      if (!edit->isVisibleTo(scroll->widget())) continue;
      const QRect inViewport(edit->mapTo(viewport, QPoint(0, 0)), edit->size());
      // QRect::right() is the last pixel inside, x + width - 1. A field at x 0 that is 300 wide
      // ends at 299 and just fits a viewport of 300, hence the strict comparison.
      QVERIFY2(inViewport.right() < viewport->width(), qPrintable(edit->accessibleName()));
    }
  }

  void droppedConnectionShowsItsTextAndSavingResumes() {
    PostingFixture f;
    // The answer breaks off after a few bytes, as when the connection drops.
    StandinResponse dropped =
        StandinResponse::raw(201, "{\"data\":{\"notes\":\"" + QByteArray(100, 'x') + "\"}}", "application/json");
    // The whole body would be 121 bytes, so cutting it after 10 leaves JSON that cannot be read
    // although the status says 201.
    dropped.truncateAt = 10;
    // Shortens the time the client waits on a silent connection. The 8000 ms allowed below stay
    // well above these 2000 ms, so a request that ends only by timing out is still reported in
    // time.
    f.chats.api->setIdleTimeout(std::chrono::milliseconds(2000));
    f.chats.server.route("POST", "/api/loads", dropped);
    f.openLoad();
    fillLoad(f);
    f.publish();
    QTRY_VERIFY_WITH_TIMEOUT(!f.message().isEmpty(), 8000);
    // A lost connection is not a refusal: it gets its own text in the message bar, no denied
    // dialog opens, and the form stays open with its contents.
    QVERIFY(f.message() != QStringLiteral("Posting unavailable"));
    QVERIFY(!deniedDialog());
    QVERIFY(!f.isClosed());
    const qsizetype saves = f.draftSaves("load").size();
    f.type(QStringLiteral("Notes"), QStringLiteral("!"));
    QTRY_COMPARE(f.draftSaves("load").size(), saves + 1);
  }

  void acceptedPostWhoseRefreshFailsClosesTheDialog() {
    PostingFixture f;
    f.openLoad();
    fillLoad(f);
    // Replaced only after the form is filled, so opening and filling still get normal answers.
    // Only GET is changed; the POST to the same path succeeds, and just the refresh after it
    // fails.
    for (const char *path : {"/api/me", "/api/loads", "/api/vehicles", "/api/chats"})
      f.chats.server.route("GET", QString::fromLatin1(path), chat_json::failure(0, 500));
    f.publish();
    QTRY_VERIFY(f.isClosed());
    // The failed refresh must not be taken for a failed post: the load is sent once and no error
    // is shown.
    QCOMPARE(f.chats.to("POST", "/loads").size(), 1);
    QVERIFY(!deniedDialog());
    QVERIFY(f.message().isEmpty());
  }

  void emptyVehicleAsksForATruckType() {
    PostingFixture f;
    f.openVehicle();
    f.publish();
    // For a vehicle the truck type is the first check, ahead of cities and dates, which are empty
    // here as well.
    QCOMPARE(f.message(), QStringLiteral("Select a truck type."));
  }

  void editedVehicleGoesBackUnchanged() {
    PostingFixture f;
    const VehiclePost vehicle = VehiclePost::fromJson(json(R"({"id": 351, "truck_type": "Curtainsider",
      "equipment_type_id": 1, "current_city": "Prishtinë", "current_city_id": 101,
      "destination_preference": "München", "destination_city_id": 301, "capacity": 24,
      "available_date": "2030-06-01", "expires_at": "2030-06-10T18:00:00Z"})"));
    f.openVehicle(vehicle);
    QCOMPARE(f.edit(QStringLiteral("Capacity kg"))->text(), QStringLiteral("24.0"));
    QCOMPARE(f.edit(QStringLiteral("Available date"))->text(), QStringLiteral("1 Jun 2030"));
    f.publish();
    QTRY_VERIFY(f.isClosed());
    QCOMPARE(f.chats.to("PUT", "/vehicles/351").size(), 1);
    // The whole object is compared, so an extra member fails the test just like a missing one. The
    // id travels in the path only, and the capacity shown as "24.0" goes back as the number 24.
    const QJsonObject expected{{"truck_type", "Curtainsider"},
                               {"equipment_type_id", 1},
                               {"current_city", "Prishtinë"},
                               {"current_city_id", 101},
                               {"destination_preference", "München"},
                               {"destination_city_id", 301},
                               {"capacity", 24},
                               {"available_date", "2030-06-01"},
                               // As stored: a date not picked again goes back as the server wrote it.
                               {"expires_at", "2030-06-10T18:00:00Z"}};
    QCOMPARE(f.chats.to("PUT", "/vehicles/351").first().json(), expected);
    QVERIFY(f.draftSaves("vehicle").isEmpty());
  }

  void typedDestinationAloneHasNoCityIdAndDatesSaveTheDraft() {
    PostingFixture f;
    f.openVehicle();
    f.chooseEquipment(2);
    QVERIFY(f.pickCity(QStringLiteral("Current city"), QStringLiteral("Pri")));
    f.type(QStringLiteral("Destination preference"), QStringLiteral("Anywhere in Italy"));
    QTRY_VERIFY(!f.draftSaves("vehicle").isEmpty());
    // Lets saves still pending from the typed fields arrive first; otherwise one of them could be
    // mistaken for the save the date sets off.
    QTest::qWait(900);
    const qsizetype saves = f.draftSaves("vehicle").size();
    // Choosing a date alone saves the draft.
    f.chooseDate(QStringLiteral("Available date"), QDate::currentDate().addDays(3));
    QTRY_COMPARE(f.draftSaves("vehicle").size(), saves + 1);
    QCOMPARE(f.draftSaves("vehicle").last().value("available_date"),
             QJsonValue(QDate::currentDate().addDays(3).toString(Qt::ISODate)));
    // The earliest day the picker offers for the available date is today.
    QCOMPARE(f.picker.asked.last().first, QDate::currentDate());
    // No time is given with this expiry; the payload is expected to carry 23:59:00 of that day.
    f.chooseDate(QStringLiteral("Post expires"), QDate(2030, 7, 1));
    f.type(QStringLiteral("Capacity kg"), QStringLiteral("22,5"));
    f.publish();
    QCOMPARE(f.message(), QStringLiteral("Use a point for decimals, for example 12.5."));
    // The rejected number left the form open with its other values, so correcting this one field
    // is enough to publish.
    f.edit(QStringLiteral("Capacity kg"))->setText(QStringLiteral("22.5"));
    f.publish();
    QTRY_VERIFY(f.isClosed());
    const QJsonObject body = f.chats.to("POST", "/vehicles").first().json();
    QCOMPARE(body.value("destination_preference"), QJsonValue("Anywhere in Italy"));
    // Text typed without picking from the list goes out as the preference alone, with no city id
    // member.
    QVERIFY(!body.contains("destination_city_id"));
    QCOMPARE(body.value("current_city_id"), QJsonValue(101));
    QCOMPARE(body.value("truck_type"), QJsonValue("Reefer"));
    QCOMPARE(body.value("capacity"), QJsonValue(22.5));
    QCOMPARE(body.value("expires_at"), QJsonValue("2030-07-01 23:59:00"));
  }

  // An edited post older than the picker's first offered date: the range starts there.
  void pickerRangeReachesAnOlderPostDate() {
    PostingFixture f;
    f.openLoad(FreightLoad::fromJson(json(R"({"id": 611, "pickup_at": "2019-03-04 10:00:00"})")));
    // No date is picked here; what matters is what the picker was asked for, with the post's own
    // 2019 date as its starting point.
    f.chooseDate(QStringLiteral("Pickup date and time"), std::nullopt);
    QCOMPARE(f.picker.asked.last().initial, QDate(2019, 3, 4));
    // The initial date lies before the first offered one, 1 January 2025. The dialog has to move
    // its minimum back to 4 March 2019, because a calendar widget pulls a selected date outside
    // its range to the nearest limit.
    DatePickerDialog dialog(QStringLiteral("Pick"), QDate(2019, 3, 4), QDate(2025, 1, 1), QDate(2031, 1, 1), &f.root);
    QCOMPARE(dialog.date(), QDate(2019, 3, 4));
    QCOMPARE(dialog.calendar()->minimumDate(), QDate(2019, 3, 4));
  }

  void filledLoadDialogLooksFinished() {
    PostingFixture f;
    f.openLoad();
    fillLoad(f);
    f.edit(QStringLiteral("Rate"))->setFocus();
    QTest::qWait(100);
    // Only checks that a picture could be taken. It is saved beside the test program for a person
    // to look at, and no pixels are compared.
    const QImage shot = f.root.grab().toImage();
    QVERIFY(!shot.isNull());
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("post_load_dialog.png")));
  }
};

QTEST_MAIN(PostDialogsTest)
#include "post_dialogs_test.moc"
