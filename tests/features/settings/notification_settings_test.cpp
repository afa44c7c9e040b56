// test-label: security
// The notifications pane against the stand-in: each switch saves only its own flag, a refused
// save undoes only its own switch while a later one is kept, and the device card's outcomes.
#include "features/settings/notification_settings.h"
#include "core/notifications/notification_service.h"
#include "platform/fake_push_messaging.h"
#include "settings_fixture.h"
#include "shared/toggle_switch.h"

#include <QLabel>
#include <QPushButton>

using namespace settings_fixture;

namespace {

struct NotificationPane : Fixture {
  NotificationSettings *open() {
    Fixture::open()->sectionTile(SettingsSection::Notifications)->click();
    return pane<NotificationSettings>();
  }
  // Asks the server through the app's own client instead of reading the state, so a test can tell
  // what was stored from what the app believes. It sends a GET, which leaves the counts of PUT
  // requests alone.
  QJsonObject storedOnStandIn() {
    return toQJsonObject(awaitTask(chats.api->get(QStringLiteral("/notification-preferences"))))
        .value("data")
        .toObject();
  }
};

}  // namespace

class NotificationSettingsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void eachSwitchFlipsOnlyItsOwnFlag();
  void aRefusedSaveUndoesOnlyItsOwnSwitch();
  void enableOutcomes_data();
  void enableOutcomes();
  void anUnsupportedComputerSaysSoAtOnce();
  void screenshots();
};

void NotificationSettingsTest::eachSwitchFlipsOnlyItsOwnFlag() {
  NotificationPane f;
  NotificationSettings *pane = f.open();
  QVERIFY(pane);
  const QList<std::pair<const char *, QString>> expected{
      {"new_messages", "New messages"},
      {"load_matches", "Matching loads"},
      {"load_status_updates", "Load status updates"},
      {"safety_alerts", "Safety alerts"},
      {"sound_enabled", "Sounds"},
      {"push_enabled", "Push notifications"},
      {"email_enabled", "Email notifications"},
      {"inbox_enabled", "In-app inbox"},
      {"verification_updates", "Verification"},
      {"expiry_updates", "Post expiry"},
      {"support_updates", "Support"},
      {"billing_updates", "Billing"},
      {"advertising_updates", "Advertising"},
      {"security_updates", "Security"},
  };
  // Fails when the pane gains or loses a flag without a matching row above; the order of the flags
  // is not compared.
  QCOMPARE(NotificationSettings::flags().size(), expected.size());
  // Holds the expected flags as they stand before each click. It moves on to the new set after
  // each pass, so a later PUT must still carry the earlier flips: in the second pass new_messages
  // stays flipped while load_matches changes.
  QJsonObject before = toQJsonObject(f.chats.state->preferences().notificationPreferences().toJson());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const auto &[key, title] = expected[i];
    ToggleSwitch *toggle = pane->flagSwitch(key);
    QVERIFY2(toggle, key);
    QCOMPARE(toggle->accessibleName(), title);
    QCOMPARE(toggle->isOn(), before.value(key).toBool());
    toggle->click();
    // The log is not cleared between passes, so the count grows by one per click (first click 1,
    // second click 2). Once it matches, last() is the request of this click.
    QTRY_COMPARE(f.to("PUT", "/notification-preferences").size(), i + 1);
    QJsonObject wanted = before;
    wanted.insert(key, !before.value(key).toBool());
    QCOMPARE(f.to("PUT", "/notification-preferences").last().json(), wanted);
    QTRY_COMPARE(toggle->isOn(), !before.value(key).toBool());
    before = wanted;
  }
}

// Two quick changes, the first refused: the first switch goes back, the second stays, and the
// server holds the same.
void NotificationSettingsTest::aRefusedSaveUndoesOnlyItsOwnSwitch() {
  NotificationPane f;
  NotificationSettings *pane = f.open();
  const NotificationPreferences before = f.chats.state->preferences().notificationPreferences();
  const StandinHandler sample = f.chats.server.routeFor("PUT", QStringLiteral("/api/notification-preferences"));
  QVERIFY(sample);
  int puts = 0;
  // The first PUT raises the count to 1 and is refused after 200 ms; the second raises it to 2 and
  // goes to the sample handler.
  f.chats.server.route("PUT", QStringLiteral("/api/notification-preferences"), [&](const StandinRequest &request) {
    if (++puts > 1) return sample(request);
    StandinResponse refused = StandinResponse::json(QJsonObject{{"message", "Try again"}}, 500);
    refused.delayMs = 200;
    return refused;
  });
  pane->flagSwitch("load_matches")->click();
  pane->flagSwitch("email_enabled")->click();
  // Both switches have to show their new position while the first save is still unanswered. Load
  // matches starts on and email starts off, so the new positions are off and on.
  QTRY_VERIFY(!pane->flagSwitch("load_matches")->isOn() && pane->flagSwitch("email_enabled")->isOn());
  QTRY_COMPARE(puts, 2);
  QTRY_VERIFY(pane->flagSwitch("load_matches")->isOn());
  // Leaves time for a late undo to show. A rollback that restored all flags as they were before
  // the first click would turn email off again here.
  QTest::qWait(100);
  QVERIFY(pane->flagSwitch("email_enabled")->isOn());
  const NotificationPreferences kept = before.copyWith({.emailEnabled = !before.emailEnabled});
  QCOMPARE(f.chats.state->preferences().notificationPreferences(), kept);
  // The first test shows that a PUT body carries all the flags, so the second save could also have
  // stored the refused change. Equality with `kept` proves that load_matches went out with its old
  // value.
  QCOMPARE(f.storedOnStandIn(), toQJsonObject(kept.toJson()));
}

void NotificationSettingsTest::enableOutcomes_data() {
  QTest::addColumn<QString>("service");  // "none": the state has no push service
  QTest::addColumn<QString>("message");
  QTest::newRow("registered") << "registers"
                              << "Notifications are enabled on this device.";
  QTest::newRow("no push token") << "no token" << NotificationService::kNoTokenYet;
  QTest::newRow("no reason") << "none"
                             << "Notifications could not be enabled. Allow them in your browser or system settings, "
                                "then try again.";
}

void NotificationSettingsTest::enableOutcomes() {
  QFETCH(QString, service);
  QFETCH(QString, message);
  NotificationPane f;
  FakePushMessaging messaging;
  // Without a token value the fake has nothing to register, which leads to the service's own "no
  // token yet" text.
  if (service == "no token") messaging.tokenValue.reset();
  NotificationService::Timings timings;
  // One pass of 5 ms replaces the default timings, so the case without a token ends quickly.
  timings.enablePasses = {std::chrono::milliseconds(5)};
  // The service goes to the state and not to a local variable, and it has to be there before the
  // pane opens. The row "none" skips this and gets the general text about browser or system
  // settings.
  if (service != "none") new NotificationService(&f.chats.settings, &messaging, timings, {}, {}, f.chats.state.get());
  // The device token's store answers late, so that the card's busy time shows.
  const StandinHandler store = f.chats.server.routeFor("POST", QStringLiteral("/api/device-tokens"));
  f.chats.server.route("POST", QStringLiteral("/api/device-tokens"), [store](const StandinRequest &request) {
    StandinResponse response = store(request);
    response.delayMs = 150;
    return response;
  });
  NotificationSettings *pane = f.open();
  pane->enableButton()->click();
  // Busy is checked right after the click and just for this row, because the 150 ms delay on the
  // token store keeps it busy long enough. The other rows send no token and have no such delay.
  if (service == "registers") {
    QVERIFY(pane->busy());
    QVERIFY(!pane->enableButton()->isEnabled());
    QVERIFY(pane->enableButton()->text().isEmpty());
  }
  QTRY_VERIFY(!pane->busy());
  QCOMPARE(f.messageBar(), message);
  QVERIFY(pane->enableButton()->isEnabled());
  QCOMPARE(pane->enableButton()->text(), QStringLiteral("Enable"));
  // Proves that the two failing rows stop before the server is asked, so their texts come from
  // this side.
  QCOMPARE(f.to("POST", "/device-tokens").size(), service == "registers" ? 1 : 0);
}

// On a computer without a push service (this computer's own push client) the card says so as
// it opens and offers no button that can only fail.
void NotificationSettingsTest::anUnsupportedComputerSaysSoAtOnce() {
  NotificationPane f;
  NotificationService::Timings timings;
  timings.enablePasses = {std::chrono::milliseconds(5)};
  // A null messaging client stands for a computer without push; the service itself still exists,
  // unlike in the row "none" above.
  new NotificationService(&f.chats.settings, nullptr, timings, {}, {}, f.chats.state.get());
  // Cleared before the pane opens, so a token sent merely by opening it would be counted at the
  // end.
  f.chats.server.clearLog();
  NotificationSettings *pane = f.open();
  const auto *card = pane->findChild<QWidget *>(QStringLiteral("notificationDeviceCard"));
  QVERIFY(card);
  QStringList texts;
  for (const QLabel *label : card->findChildren<QLabel *>()) texts << label->text();
  // On failure the joined label texts are printed, which shows what the card said instead.
  QVERIFY2(texts.contains(NotificationService::kNotAvailableHere), qPrintable(texts.join(" | ")));
  // isVisibleTo asks whether the button would show inside the pane, so the answer does not depend
  // on the window being on screen.
  QVERIFY(!pane->enableButton()->isVisibleTo(pane));
  // There is no event to wait for when nothing should be sent; the pause gives an unwanted request
  // time to reach the log.
  QTest::qWait(50);
  QCOMPARE(f.to("POST", "/device-tokens").size(), 0);
}

void NotificationSettingsTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  NotificationPane f;
  f.root.resize(1240, 1500);
  f.open();
  QTest::qWait(150);
  saveLook(&f.root, QStringLiteral("settings-notifications"));
}

QTEST_MAIN(NotificationSettingsTest)
#include "notification_settings_test.moc"
