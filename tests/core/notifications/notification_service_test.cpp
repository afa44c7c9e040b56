// test-label: push
// The push notification service against the stand-in back end and a scripted push client:
// token registration with its retry schedule, registration skipped without a session or a
// token, foreground chat pushes shown once and never for the open conversation, and opened
// pushes turned into application paths for the shell.
#include "core/notifications/notification_service.h"
#include "backend/standin_server.h"
#include "core/net/api_client.h"
#include "core/notifications/chat_notification_payload.h"
#include "core/notifications/notification_deep_link_router.h"
#include "platform/fake_push_messaging.h"
#include "platform/memory_secure_store.h"
#include "support/test_support.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Stands in for the native renderer by writing each call into lists that the fixture owns. The
// service takes ownership of the renderer, so a test can't reach it afterwards; it reads the lists
// instead, which must outlive the service.
class RecordingRenderer : public NativePlatformNotificationRenderer {
 public:
  explicit RecordingRenderer(QList<ChatNotificationPayload> *shown, QList<int> *badges)
      : shown_(shown), badges_(badges) {}
  QCoro::Task<> showChatNotification(ChatNotificationPayload payload) override {
    shown_->append(payload);
    co_return;
  }
  QCoro::Task<> updateUnreadBadge(int count) override {
    badges_->append(count);
    co_return;
  }
  QCoro::Task<> cancelConversationNotification(QString) override { co_return; }

 private:
  QList<ChatNotificationPayload> *shown_;
  QList<int> *badges_;
};

// Builds a chat push whose message id serves both as the push's own id and as the message_id in
// its data. Sender and text are fixed, so two calls with the same arguments give a true duplicate.
PushMessage chatPush(const QString &messageId, const QString &conversationId) {
  return {messageId,
          {{"type", "chat_message"},
           {"message_id", messageId},
           {"conversation_id", conversationId},
           {"sender_id", "3"},
           {"sender_name", "Ana"},
           {"message_text", "Hi"}}};
}

}  // namespace

// The server, the store and the fake messaging live for the whole run and are shared by the tests;
// init() resets what the tests change most. Each test makes its own service as a local, so the
// service goes away before the members it points to.
class NotificationServiceTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  StandinServer server_;
  // Declared before api_, which keeps its address, so that it is destroyed after it.
  MemorySecureStore store_;
  std::unique_ptr<ApiClient> api_;
  std::unique_ptr<QSettings> settings_;
  FakePushMessaging messaging_;
  QList<ChatNotificationPayload> shown_;
  QList<int> badges_;
  // The service's clock. It stands still unless a test moves it, which lets 48 hours pass without
  // waiting.
  QDateTime now_;
  // How many of the next token posts the server answers with 503 before it accepts one.
  int failuresLeft_ = 0;
  int storeDelayMs_ = 0;
  // The server's request log grows over the whole run; this is its count of token posts when the
  // current test began.
  qsizetype postsBefore_ = 0;

  // The seven retry delays all differ, so a test can tell which entry was used. The refresh of one
  // hour is far longer than a test, so no refresh adds a post of its own.
  static NotificationService::Timings fastTimings() {
    NotificationService::Timings timings;
    timings.retry = {60ms, 70ms, 80ms, 90ms, 100ms, 110ms, 120ms};
    timings.refresh = 1h;
    timings.enablePasses = {5ms, 5ms, 5ms, 5ms};
    return timings;
  }

  // Services made within one test share the settings file, so a second one finds what the first
  // one stored. The clock lambda reads now_ at each call, so a later change reaches a service that
  // already exists.
  std::unique_ptr<NotificationService> makeService() {
    return std::make_unique<NotificationService>(settings_.get(), &messaging_, fastTimings(),
                                                 std::make_unique<RecordingRenderer>(&shown_, &badges_),
                                                 [this] { return now_; });
  }

  qsizetype posts() const { return server_.requestsTo("POST", "/api/device-tokens").size() - postsBefore_; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.start());
    // The handler reads the two knobs when a request arrives, so a test may set them after the
    // route exists. Failures answer at once; the delay applies to successful stores only.
    server_.route("POST", "/api/device-tokens", [this](const StandinRequest &) {
      if (failuresLeft_ > 0) {
        --failuresLeft_;
        return StandinResponse::json(QJsonObject{{"message", "Try later"}}, 503);
      }
      StandinResponse response = StandinResponse::json(QJsonObject{{"data", QJsonObject{{"id", 1}}}}, 201);
      response.delayMs = storeDelayMs_;
      return response;
    });
    server_.route("DELETE", "/api/device-tokens/{token}", StandinResponse::empty(204));
  }

  // Runs before each test and each data row. The settings file keeps its path, so it has to be
  // cleared or the endpoint and the remembered messages would carry over.
  void init() {
    settings_ = std::make_unique<QSettings>(dir_.filePath("push.ini"), QSettings::IniFormat);
    settings_->clear();
    api_ = std::make_unique<ApiClient>(QUrl(server_.apiBaseUrl()), &store_);
    awaitTask(api_->saveToken("sample-session-token"));
    postsBefore_ = server_.requestsTo("POST", "/api/device-tokens").size();
    messaging_.tokenValue = QStringLiteral("push-token-1");
    messaging_.supported = true;
    messaging_.authorization = PushMessaging::Authorization::authorized;
    shown_.clear();
    badges_.clear();
    now_ = QDateTime::currentDateTimeUtc();
    failuresLeft_ = 0;
    storeDelayMs_ = 0;
  }

  void registrationSendsTheTokenWithAStableEndpoint() {
    auto service = makeService();
    awaitTask(service->registerDevice(api_.get()));
    QVERIFY(service->isRegistered());
    QVERIFY(!service->lastError());
    QCOMPARE(posts(), 1);
    // Index 0 counts from the start of the server's log, not from postsBefore_, so this test has
    // to stay the first one that posts a token.
    const QJsonObject body = server_.requestsTo("POST", "/api/device-tokens")[0].json();
    QCOMPARE(body["platform"].toString(), QStringLiteral("macos"));
    QCOMPARE(body["provider"].toString(), QStringLiteral("firebase"));
    QCOMPARE(body["token"].toString(), QStringLiteral("push-token-1"));
    const QString endpoint = body["endpoint_id"].toString();
    // The shape of a random (version 4) UUID in lower case: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                .match(endpoint)
                .hasMatch());
    QCOMPARE(body["device_id"].toString(), endpoint);
    QCOMPARE(body["enabled"].toBool(), true);
    QVERIFY(messaging_.presentation && !messaging_.presentation->alert);

    // Sign-out removes the token, its identifier percent-encoded; the endpoint stays.
    messaging_.tokenValue = QStringLiteral("a b?c");
    emit messaging_.tokenRefreshed("a b?c");
    // The server counts a request on arrival, before the service has handled the answer, hence the
    // separate wait for the registered state.
    QTRY_COMPARE(posts(), 2);
    QTRY_VERIFY(service->isRegistered());
    awaitTask(service->unregister(api_.get()));
    QCOMPARE(server_.requests().last().method, QByteArray("DELETE"));
    // The path is compared in decoded form. An unencoded "?" would have started a query and left
    // only "a b" as the token.
    QCOMPARE(server_.requests().last().path, QStringLiteral("/api/device-tokens/a b?c"));
    auto again = makeService();
    awaitTask(again->registerDevice(api_.get()));
    QCOMPARE(server_.requestsTo("POST", "/api/device-tokens").last().json()["endpoint_id"].toString(), endpoint);
  }

  // A sign-out while the token's store is still under way: the token that store registers is
  // removed once it has, and nothing is planned for the user who left.
  void aTokenStoredDuringSignOutIsRemovedWhenItsStoreEnds() {
    storeDelayMs_ = 150;
    auto service = makeService();
    // Not awaited yet: a QCoro task starts running when it is called, so the store proceeds while
    // the test goes on to sign out.
    QCoro::Task<> registering = service->registerDevice(api_.get());
    // Signing out before the post has arrived would test a different case; from here the answer is
    // still held back by the 150 ms delay.
    QTRY_COMPARE(posts(), 1);
    awaitTask(service->unregister(api_.get()));
    // Counted over the whole log, so an earlier test that deletes push-token-1 would upset the
    // expected single request.
    const auto deletes = server_.requestsTo("DELETE", "/api/device-tokens/push-token-1");
    QCOMPARE(deletes.size(), 1);
    // The registration must finish before the service, a local, is destroyed.
    awaitTask(std::move(registering));
    QTest::qWait(50);
    QVERIFY(!service->nextRefreshDelay());
    QVERIFY(!service->nextRetryDelay());
    QCOMPARE(posts(), 1);
  }

  void failuresAreRetriedOnTheSchedule() {
    // Two more than the seven table entries, to show that the last delay repeats.
    failuresLeft_ = 9;
    auto service = makeService();
    QList<std::chrono::milliseconds> delays;
    awaitTask(service->registerDevice(api_.get()));
    // Each failed store schedules the next attempt; the delay follows the table and then stays.
    for (int i = 0; i < 9; ++i) {
      // The post count matches only until the next retry goes out, so delays shorter than the
      // polling step of QTRY_VERIFY could let a state slip by unseen.
      QTRY_VERIFY(posts() == i + 1 && service->nextRetryDelay());
      QVERIFY(!service->isRegistered());
      QCOMPARE(service->lastError(), std::optional<QString>("Try later"));
      delays << *service->nextRetryDelay();
    }
    // Failures 1 to 7 take 60 to 120 ms in turn; 8 and 9 find no further entry and stay at 120.
    // The tenth post is accepted.
    QCOMPARE(delays, (QList<std::chrono::milliseconds>{60ms, 70ms, 80ms, 90ms, 100ms, 110ms, 120ms, 120ms, 120ms}));
    QTRY_VERIFY(service->isRegistered());
    QVERIFY(!service->nextRetryDelay());
    QCOMPARE(service->nextRefreshDelay(), std::optional<std::chrono::milliseconds>(1h));
    // A success resets the schedule.
    failuresLeft_ = 1;
    emit messaging_.tokenRefreshed("push-token-2");
    QTRY_VERIFY(!service->isRegistered() && service->nextRetryDelay());
    // 60 ms is the first entry again; without the reset it would be 120.
    QCOMPARE(service->nextRetryDelay(), std::optional<std::chrono::milliseconds>(60ms));
    // After sign-out no timer is left.
    awaitTask(service->unregister(api_.get()));
    QVERIFY(!service->nextRetryDelay());
    QVERIFY(!service->nextRefreshDelay());
  }

  void nothingIsSentWithoutASessionOrAToken_data() {
    QTest::addColumn<bool>("session");
    QTest::addColumn<QString>("token");
    QTest::newRow("no session") << false << "push-token-1";
    QTest::newRow("blank token") << true << "   ";
  }
  void nothingIsSentWithoutASessionOrAToken() {
    QFETCH(bool, session);
    QFETCH(QString, token);
    if (!session) awaitTask(api_->clearToken());
    messaging_.tokenValue = token;
    auto service = makeService();
    awaitTask(service->registerDevice(api_.get()));
    // A token refresh is the second way into registration and must be held back in the same way.
    emit messaging_.tokenRefreshed(token);
    // An absence gives no condition to wait for, so a wrong post gets a fixed time to show up.
    QTest::qWait(50);
    QCOMPARE(posts(), 0);
    QVERIFY(!service->isRegistered());
  }

  void thisComputerReportsPushAsUnavailable() {
    UnsupportedPushMessaging unsupported;
    NotificationService service(settings_.get(), &unsupported, fastTimings());
    QVERIFY(!awaitTask(service.enableForCurrentDevice(api_.get())));
    QCOMPARE(service.lastError(), std::optional<QString>(NotificationService::kNotAvailableHere));
    QCOMPARE(posts(), 0);
  }

  void foregroundChatPushesAreShownOnceAndNeverForTheOpenChat() {
    auto service = makeService();
    awaitTask(service->registerDevice(api_.get()));
    // From here conversation 5 is open: push 90 is held back, 91 is shown, its repeat is dropped,
    // and the load_match message is no chat push. One of four remains.
    awaitTask(service->setActiveConversationId(5));
    emit messaging_.foregroundMessage(chatPush("90", "5"));
    emit messaging_.foregroundMessage(chatPush("91", "6"));
    emit messaging_.foregroundMessage(chatPush("91", "6"));
    emit messaging_.foregroundMessage({"x", {{"type", "load_match"}, {"message_id", "92"}}});
    QTRY_COMPARE(shown_.size(), 1);
    QTest::qWait(30);
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(shown_[0].messageId, QStringLiteral("91"));

    // The push for the open chat was not remembered: shown once the chat is left.
    awaitTask(service->setActiveConversationId(std::nullopt));
    emit messaging_.foregroundMessage(chatPush("90", "5"));
    QTRY_COMPARE(shown_.size(), 2);
    // After 48 hours, or after sign-out, a message may be shown again.
    now_ = now_.addSecs(48 * 3600 + 1);
    emit messaging_.foregroundMessage(chatPush("91", "6"));
    QTRY_COMPARE(shown_.size(), 3);
    awaitTask(service->unregister(api_.get()));
    // Sign-out also deletes the stored record of shown messages, so the next user starts without
    // it.
    QVERIFY(!settings_->contains(NotificationDeduplicator::kKey));
  }

  // Counts are held to 0 to 9999 and reach the renderer in call order: 12000 becomes 9999, -4
  // becomes 0. No registration is needed.
  void badgeIsClamped() {
    auto service = makeService();
    service->updateUnreadBadge(12000);
    service->updateUnreadBadge(-4);
    QTRY_COMPARE(badges_, (QList<int>{9999, 0}));
  }

  void openedPushBecomesALinkPendingUntilSomeoneListens() {
    auto service = makeService();
    messaging_.launchMessage = PushMessage{"1", {{"deep_link", "vemtor://exchange/vehicles/3"}}};
    awaitTask(service->registerDevice(api_.get()));
    // The fake is shared and init() leaves this field alone, so a launch message left here would
    // reach later tests.
    messaging_.launchMessage.reset();
    emit messaging_.messageOpened({"2", {{"deep_link", "vemtor://exchange/loads/12"}}});
    // Of two links nobody heard, the later one waits.
    QCOMPARE(service->consumePendingDeepLink(), std::optional<QString>("/exchange/loads/12"));
    // Reading the pending link also clears it.
    QCOMPARE(service->consumePendingDeepLink(), std::nullopt);
    QTest::qWait(20);  // the earlier links reach nobody
    // The spy's connection counts as a listener, so the next link goes out by the signal and is
    // not kept as pending.
    QSignalSpy links(service.get(), &NotificationService::deepLinks);
    // This push has no deep_link; its path is built from conversation_id.
    emit messaging_.messageOpened(chatPush("93", "5"));
    QTRY_COMPARE(links.size(), 1);
    QCOMPARE(links[0][0].toString(), QStringLiteral("/chats/5"));
    QCOMPARE(service->consumePendingDeepLink(), std::nullopt);
  }

  void deepLinksAreNormalised_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<QString>>("path");
    // The exchange host is dropped for chats but becomes the first path segment for loads and
    // vehicles.
    QTest::newRow("chat on exchange host") << "vemtor://exchange/chats/9" << std::optional<QString>("/chats/9");
    QTest::newRow("chat host") << "vemtor://chats/5" << std::optional<QString>("/chats/5");
    QTest::newRow("load") << "vemtor://exchange/loads/12" << std::optional<QString>("/exchange/loads/12");
    QTest::newRow("load, singular") << "vemtor://exchange/load/12" << std::optional<QString>("/exchange/load/12");
    QTest::newRow("vehicle") << "vemtor://exchange/vehicles/4" << std::optional<QString>("/exchange/vehicles/4");
    QTest::newRow("exchange alone") << "vemtor://exchange" << std::optional<QString>("/");
    QTest::newRow("web link") << "https://vemtor.app/chats/9" << std::optional<QString>("/chats/9?");
    // The query is kept and the fragment dropped.
    QTest::newRow("web link with query") << "https://vemtor.app/chats/9?x=1#f"
                                         << std::optional<QString>("/chats/9?x=1");
    QTest::newRow("bare path") << "chats/9" << std::optional<QString>("/chats/9");
    // Blank input gives no path at all, unlike the bare exchange host, which gives "/".
    QTest::newRow("blank") << "  " << std::optional<QString>();
  }
  void deepLinksAreNormalised() {
    QFETCH(QString, link);
    QFETCH(std::optional<QString>, path);
    QCOMPARE(NotificationDeepLinkRouter::normalize(link), path);
  }

  void chatPushesAreRead_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("replyAllowed");
    // Uses the alternative key names and numbers instead of strings. With no sender name and no
    // text both fall back to "New message", and replies are allowed by default.
    QTest::newRow("bare") << QVariantMap{{"notification_kind", "chat_message"},
                                         {"chat_room_id", 7},
                                         {"message_id", 90},
                                         {"sender_user_id", 3}}
                          << "New message"
                          << "New message" << true;
    // Upper-case "PDF" and "OFF" show that both values are read without regard to case.
    QTest::newRow("pdf") << QVariantMap{{"type", "chat_message"}, {"conversation_id", "7"}, {"message_id", "9"},
                                        {"sender_id", "3"},       {"message_type", "PDF"},  {"reply_allowed", "OFF"}}
                         << "New message"
                         << "Document" << false;
    // Here the kind comes from attachment_kind rather than message_type, and the title stands in
    // for the missing sender name.
    QTest::newRow("audio") << QVariantMap{{"type", "chat_message"}, {"conversation_id", "7"},     {"message_id", "9"},
                                          {"sender_id", "3"},       {"attachment_kind", "audio"}, {"title", "Ben"},
                                          {"reply_allowed", "yes"}}
                           << "Ben"
                           << "Voice message" << true;
  }
  void chatPushesAreRead() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, replyAllowed);
    const auto payload = NotificationPayloadParser::parseChat(data);
    QVERIFY(payload);
    QCOMPARE(payload->senderName, title);
    QCOMPARE(payload->messageText, text);
    QCOMPARE(payload->replyAllowed, replyAllowed);
    // A fixed value works because each row uses conversation 7; a row with another id would need
    // its own column.
    QCOMPARE(payload->deepLink, QStringLiteral("/chats/7"));
    // Without a message id and a sender the push is refused, not filled with defaults.
    QVERIFY(!NotificationPayloadParser::parseChat({{"type", "chat_message"}, {"conversation_id", "7"}}));
  }
};

// Supplies main() with an application object, whose event loop the awaited tasks and timers need.
// The .moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(NotificationServiceTest)
#include "notification_service_test.moc"
