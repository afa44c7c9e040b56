// test-label: host
// The application's side of the desktop channel: what it sends the host and how it reads the
// host's calls.
#include "core/desktop/desktop_integration_service.h"
#include "core/errors.h"
#include "core/notifications/notification_coordinator.h"
#include "core/state/host_bridge.h"
#include "engine/method_channel.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

using engine::MethodResponse;

namespace {

// A host that records the calls and answers from a table.
struct RecordingHost {
  // The handler captures this, so the object must stay at its address while the channel lives; the
  // test holds it through a unique_ptr. Each call is recorded before it is answered, so refused
  // calls are counted too.
  explicit RecordingHost(engine::Messenger *messenger)
      : channel(messenger, QString::fromLatin1(DesktopIntegrationService::kChannel), engine::Side::Host) {
    channel.setMethodCallHandler([this](const engine::MethodCall &call, const engine::Reply &reply) {
      calls.append(call);
      reply(answers.value(call.method, MethodResponse::success(true)));
    });
  }
  // Plays the host calling into the application. The reply arrives through a callback, so the
  // event loop runs until it is there or 3 seconds have passed. A missing reply becomes a
  // "timeout" error, which makes the caller's comparison fail instead of leaving the test hanging.
  MethodResponse callApp(const QString &method, const QVariant &argument) {
    std::optional<MethodResponse> answer;
    channel.invokeMethod(method, argument, [&](const MethodResponse &r) { answer = r; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 3000);
    return answer.value_or(MethodResponse::error("timeout", ""));
  }
  engine::MethodChannel channel;
  QList<engine::MethodCall> calls;
  // Keyed by method name; a method without an entry is answered with success(true).
  QHash<QString, MethodResponse> answers;
};

}  // namespace

class DesktopIntegrationServiceTest : public QObject {
  Q_OBJECT

  std::unique_ptr<engine::Messenger> messenger_;
  std::unique_ptr<RecordingHost> host_;

 private Q_SLOTS:
  // Each test and each data row gets a new messenger, so recorded calls and scripted answers do
  // not carry over. The service is static and has to be attached to the new messenger before it is
  // used.
  void init() {
    messenger_ = std::make_unique<engine::Messenger>();
    DesktopIntegrationService::attach(messenger_.get());
    host_ = std::make_unique<RecordingHost>(messenger_.get());
  }
  void cleanup() {
    // The host's channel was built on the messenger, so it goes first.
    host_.reset();
    messenger_.reset();
  }

  void notificationMapCarriesOnlyWhatIsThere_data() {
    QTest::addColumn<QString>("imageUrl");
    QTest::addColumn<std::optional<QString>>("mediaUrl");
    QTest::addColumn<QString>("deepLink");
    QTest::addColumn<QVariantMap>("expected");
    // Title and body keep their outer blanks, while the identifiers are trimmed: " 42 " is sent as
    // "42" and " 900 " as "900".
    const QVariantMap base{{"title", " Ana "},      {"body", " Hi "},          {"sound", false},
                           {"reply_allowed", true}, {"conversation_id", "42"}, {"message_id", "900"}};
    QVariantMap full = base;
    full.insert({{"image_url", "https://x/a.png"}, {"media_url", "https://x/m.jpg"}, {"deep_link", "/chats/42"}});
    QTest::newRow("everything") << " https://x/a.png " << std::optional<QString>(" https://x/m.jpg ") << " /chats/42 "
                                << full;
    // An empty image address, an absent media address and a link of blanks leave their keys out of
    // the map altogether, rather than sending empty values.
    QTest::newRow("no pictures, blank link") << "" << std::optional<QString>() << "   " << base;
  }
  void notificationMapCarriesOnlyWhatIsThere() {
    QFETCH(QString, imageUrl);
    QFETCH(std::optional<QString>, mediaUrl);
    QFETCH(QString, deepLink);
    QFETCH(QVariantMap, expected);
    awaitTask(DesktopIntegrationService::showMessageNotification(" Ana ", " Hi ", " 42 ", deepLink, imageUrl, " 900 ",
                                                                 true, mediaUrl, false));
    // QCOMPARE on the size comes first because the next lines index into the list.
    QCOMPARE(host_->calls.size(), 1);
    QCOMPARE(host_->calls[0].method, QStringLiteral("showNotification"));
    QCOMPARE(host_->calls[0].arguments.toMap(), expected);
  }

  // The notification sound is the desktop's: the host plays it, and only when the user wants it.
  void notificationSoundGoesToTheHost() {
    // The muted call comes first: had it reached the host as well, two calls could be recorded
    // where one is expected.
    NotificationSoundService::playNotification(false);
    NotificationSoundService::playNotification(true);
    QTRY_COMPARE(host_->calls.size(), 1);
    QCOMPARE(host_->calls[0].method, QStringLiteral("playAlertSound"));
  }

  // Scripts a refusal for three methods. The badge and the notification swallow it and leave a
  // debug message; the login item logs it too but also throws, so its caller learns that the
  // setting was not changed.
  void hostFailuresAreLoggedAndOnlyLoginItemThrows() {
    host_->answers.insert("setUnreadBadge",
                          MethodResponse::error("invalid_arguments", "Expected an integer unread count."));
    host_->answers.insert("showNotification", MethodResponse::notImplemented());
    host_->answers.insert("setLaunchAtStartup",
                          MethodResponse::error("invalid_arguments", "Expected a boolean startup value."));
    // ignoreMessage also demands the message: the test fails if it is never logged. It must be set
    // up before the call that logs it.
    QTest::ignoreMessage(QtDebugMsg,
                         "Unable to update desktop unread badge: invalid_arguments: Expected an integer unread count.");
    awaitTask(DesktopIntegrationService::setUnreadBadge(3));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unable to show desktop notification: "));
    awaitTask(DesktopIntegrationService::showMessageNotification("a", "b", "", "", "", "", false));
    QTest::ignoreMessage(
        QtDebugMsg, "Unable to update launch-at-login setting: invalid_arguments: Expected a boolean startup value.");
    QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(DesktopIntegrationService::setLaunchAtStartup(true)));
    // Three calls for three operations: a refused call is not tried again.
    QCOMPARE(host_->calls.size(), 3);
  }

  void preferencesRemoveTheLoginItemOnlyForTheUsersOwnRecord_data() {
    QTest::addColumn<bool>("startAtLogin");
    QTest::addColumn<bool>("loginItem");
    QTest::addColumn<QStringList>("methods");
    // With loginItem false the login item is left alone, even though startAtLogin is off.
    QTest::newRow("guest copy") << false << false << QStringList{"setMinimizeToTray"};
    QTest::newRow("own record, off") << false << true << QStringList{"setLaunchAtStartup", "setMinimizeToTray"};
    // Turning the item on is not done here either: with startAtLogin true no setLaunchAtStartup is
    // sent, just the tray setting.
    QTest::newRow("own record, on") << true << true << QStringList{"setMinimizeToTray"};
  }
  void preferencesRemoveTheLoginItemOnlyForTheUsersOwnRecord() {
    QFETCH(bool, startAtLogin);
    QFETCH(bool, loginItem);
    QFETCH(QStringList, methods);
    AppPreferences preferences;
    preferences.startAtLogin = startAtLogin;
    preferences.minimizeToSystemTray = false;
    awaitTask(DesktopIntegrationService::hostBridge()->applyPreferences(preferences, loginItem));
    QStringList seen;
    for (const auto &call : host_->calls) seen << call.method;
    QCOMPARE(seen, methods);
    // The last call is setMinimizeToTray in all three rows, and it carries the false set above.
    QCOMPARE(host_->calls.last().arguments, QVariant(false));
    // In the row with two calls the first is setLaunchAtStartup, and its false removes the item.
    if (methods.size() == 2) QCOMPARE(host_->calls[0].arguments, QVariant(false));
  }

  void hostCallsBecomeStreamEvents() {
    QSignalSpy links(DesktopIntegrationService::events(), &DesktopIntegrationService::deepLinks);
    QSignalSpy actions(DesktopIntegrationService::events(), &DesktopIntegrationService::notificationActions);
    // Before the handler is installed the host's calls are lost.
    QCOMPARE(host_->callApp("notificationDeepLink", "/chats/1").kind, MethodResponse::Kind::NotImplemented);
    DesktopIntegrationService::startDeepLinkHandling();
    // Starting twice must not deliver events twice; the counts of one link and two actions below
    // would show it.
    DesktopIntegrationService::startDeepLinkHandling();

    // A link of blanks is acknowledged with true but raises no event, which is why one link is
    // expected after two calls.
    QCOMPARE(host_->callApp("notificationDeepLink", "   ").value, QVariant(true));
    QCOMPARE(host_->callApp("notificationDeepLink", " /chats/5 ").value, QVariant(true));
    QCOMPARE(host_
                 ->callApp("notificationAction",
                           QVariantMap{{"action", "CHAT_REPLY"}, {"conversation_id", " 5"}, {"message_id", "9"}})
                 .value,
             QVariant(true));
    QCOMPARE(host_
                 ->callApp("notificationAction",
                           QVariantMap{{"action", "CHAT_REPLY"}, {"conversation_id", "5"}, {"reply_text", "  ok  "}})
                 .value,
             QVariant(true));
    // An argument that is no map is answered with a null success rather than an error, and adds no
    // action. An unknown method gets a null value as well.
    const MethodResponse notAMap = host_->callApp("notificationAction", "CHAT_REPLY");
    QVERIFY(notAMap.isSuccess());
    QVERIFY(notAMap.value.isNull());
    QVERIFY(host_->callApp("somethingElse", {}).value.isNull());

    // Waits for the last expected event; the links were sent earlier, so their count can be
    // compared directly.
    QTRY_COMPARE(actions.size(), 2);
    QCOMPARE(links.size(), 1);
    QCOMPARE(links[0][0].toString(), QStringLiteral("/chats/5"));
    // The conversation identifier passes through untrimmed, " 5" with its blank, and a missing
    // reply text becomes an empty string. In the second action the reply "  ok  " is trimmed to
    // "ok".
    QCOMPARE(actions[0][0].value<DesktopNotificationAction>(), (DesktopNotificationAction{"CHAT_REPLY", " 5", ""}));
    QCOMPARE(actions[1][0].value<DesktopNotificationAction>(), (DesktopNotificationAction{"CHAT_REPLY", "5", "ok"}));
  }
};

QTEST_MAIN(DesktopIntegrationServiceTest)
#include "desktop_integration_service_test.moc"
