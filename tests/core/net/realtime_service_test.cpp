// test-label: realtime
#include "core/net/realtime_service.h"
#include "backend/realtime_server.h"
#include "backend/standin_server.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "platform/memory_secure_store.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

const QString kToken = QStringLiteral("realtime-test-token");
const QString kBoard = QStringLiteral("public-exchange-board");
const QString kSubscribe = QStringLiteral("pusher:subscribe");

// A client wired to a fresh stand-in: HTTP for the authorisations, WebSocket for the channel.
struct Rig {
  StandinServer http;
  RealtimeStandin realtime;
  // The order of these members matters: ApiClient keeps a pointer to the store and the service one
  // to the client, and members are destroyed in reverse, so the service goes first, then the
  // client, then the store.
  MemorySecureStore store;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<RealtimeService> service;
  // Filled by the handler that connect() installs, in order of arrival, protocol acknowledgements
  // included; tests that count events clear it or filter it first.
  QList<QPair<QString, JsonObject>> events;
  int reconnects = 0;
  // The wait in milliseconds of each planned reconnection, taken from reconnectScheduled. An empty
  // list therefore shows that no reconnection was planned.
  QList<qint64> delays;
  // Runs after each event is recorded (a slow handler, a probe of the event loop).
  std::function<void()> afterEvent;

  explicit Rig(std::optional<quint16> realtimePort = std::nullopt) {
    // Both servers have to run before the configuration is filled in, because their addresses and
    // the port are read from them below.
    http.start();
    realtime.start();
    installRealtimeAuth(http, realtime);
    api = std::make_unique<ApiClient>(QUrl(http.apiBaseUrl()), &store);
    AppConfig config;
    config.apiBaseUrl = QUrl(http.apiBaseUrl());
    config.realtimeScheme = QStringLiteral("ws");
    config.realtimeHost = QStringLiteral("127.0.0.1");
    config.realtimePort = realtimePort.value_or(realtime.port());
    config.realtimeKey = realtime.key();
    service = std::make_unique<RealtimeService>(api.get(), config);
    service->setConnectTimeout(2s);
    // With a unit of 5 ms the first reconnection after a drop comes after 5 ms, which lets tests
    // go through many drops quickly.
    service->setBackoffUnit(5ms);
    QObject::connect(service.get(), &RealtimeService::reconnectScheduled, [this](qint64 ms) { delays.append(ms); });
  }

  // Both handlers capture this Rig, so it must stay in place while the service may call them. The
  // event is recorded before afterEvent runs, so a hook that looks at the list already finds the
  // event in it.
  QCoro::Task<> connect(QString token = kToken) {
    return service->connect(
        token,
        [this](const QString &event, const JsonObject &payload) {
          events.append({event, payload});
          if (afterEvent) afterEvent();
        },
        [this]() -> QCoro::Task<> {
          ++reconnects;
          co_return;
        });
  }

  QStringList eventNames() const {
    QStringList names;
    for (const auto &[name, payload] : events) names.append(name);
    return names;
  }
  // The application's events: the protocol's subscription acknowledgements are passed on too,
  // and reach the handler whenever the server gets to them.
  static QStringList withoutAcknowledgements(QStringList names) {
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("pusher_internal:")); });
    return names;
  }

  // The channels of every subscribe frame the server got from `socketId`.
  QStringList subscribeFrames(const QString &socketId) const {
    // Repeated channels are kept and the order is the server's, so a comparison with a list shows
    // double subscriptions, which the set from subscriptions() would hide.
    QStringList channels;
    for (const auto &frame : realtime.framesOf(kSubscribe))
      if (frame.socketId == socketId)
        channels.append(
            frame.json().value(QStringLiteral("data")).toObject().value(QStringLiteral("channel")).toString());
    return channels;
  }

  // value(0) gives an empty string when no socket is open, so this may be polled during a
  // reconnection, where first() would fail on an empty list.
  QString onlySocket() const { return realtime.socketIds().value(0); }
};

// Turns the outcome of a task into a text: the message of the exception it threw, or a null string
// when it completed. Tests compare with QString() to say that no failure reached the caller.
QString failureOf(QCoro::Task<> task) {
  try {
    awaitTask(std::move(task));
  } catch (const std::exception &error) {
    return errorText(error);
  }
  return {};
}

}  // namespace

// Tests that connect build a Rig of their own, so sockets, recorded frames and wanted channels do
// not leak from one test, or table row, into the next.
class RealtimeServiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void socketUrlFollowsTheSchemeSetting_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("url");
    // The host is expected to come from the API address, as the test sets no realtime host, and
    // the port is spelled out even though 443 is the usual one for wss.
    const QString rest = QStringLiteral("://api.example.test:443/app/tulip-swamp-bead?protocol=7&client=") +
                         RealtimeService::kClientName + QStringLiteral("&version=1.0.0&flash=false");
    QTest::newRow("wss") << "wss" << QStringLiteral("wss") + rest;
    // The setting is matched without regard to case, and "https" means a secure socket just as
    // "wss" does; the last row shows "http" ending up as plain ws.
    QTest::newRow("https") << "HTTPS" << QStringLiteral("wss") + rest;
    QTest::newRow("ws") << "ws" << QStringLiteral("ws") + rest;
    QTest::newRow("anything else") << "http" << QStringLiteral("ws") + rest;
  }
  void socketUrlFollowsTheSchemeSetting() {
    QFETCH(QString, setting);
    QFETCH(QString, url);
    MemorySecureStore store;
    ApiClient api(QUrl(QStringLiteral("https://api.example.test/api")), &store);
    AppConfig config;
    config.apiBaseUrl = api.baseUrl();
    config.realtimeScheme = setting;
    config.realtimePort = 443;
    config.realtimeKey = QStringLiteral("tulip-swamp-bead");
    RealtimeService service(&api, config);
    QCOMPARE(service.socketUrl().toString(), url);
    // The path /api of the base address is not carried over: the authorisation endpoint sits at
    // the root of the same host.
    QCOMPARE(service.authUrl().toString(), QStringLiteral("https://api.example.test/broadcasting/auth"));
  }

  void subscribesPublicAndPrivateChannelsWithSignedAuthorisation() {
    Rig rig;
    // The spy is in place before the first subscription, so a refusal at any point of the test is
    // counted.
    QSignalSpy refused(&rig.realtime, &RealtimeStandin::subscriptionRefused);
    awaitTask(rig.connect());
    QVERIFY(rig.service->isConnected());
    awaitTask(rig.service->subscribeExchangeBoard());
    awaitTask(rig.service->subscribeUser(3));
    awaitTask(rig.service->subscribeChat(41));
    const QString socket = rig.onlySocket();
    // awaitTask returns once the client has done its part; the server still has to read the
    // frames, hence the polling.
    QTRY_COMPARE(rig.realtime.subscriptions(socket),
                 (QSet<QString>{kBoard, QStringLiteral("private-user.3"), QStringLiteral("private-chat.41")}));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(rig.subscribeFrames(socket), (QStringList{kBoard, "private-user.3", "private-chat.41"}));

    // Only private channels are authorised, by a form POST that carries no REST-only header.
    const auto auths = rig.http.requestsTo("POST", QStringLiteral("/broadcasting/auth"));
    // Three channels are subscribed but two are private; the public board needs no signature and
    // so makes no request.
    QCOMPARE(auths.size(), 2);
    const StandinRequest &auth = auths.last();
    QCOMPARE(auth.header("authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(auth.header("accept"), QByteArray("application/json"));
    QCOMPARE(auth.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(auth.header("x-vemtor-platform").isEmpty());
    QCOMPARE(auth.form().queryItemValue(QStringLiteral("socket_id")), socket);
    QCOMPARE(auth.form().queryItemValue(QStringLiteral("channel_name")), QStringLiteral("private-chat.41"));

    // "channel" comes first in the subscribe data, the authorisation after it.
    const QString chatFrame = rig.realtime.framesOf(kSubscribe).last().text;
    // The raw text is compared because a parsed object would not show the order of the members.
    // The signature is left out of the comparison, as it depends on the socket id of the moment.
    QVERIFY2(chatFrame.startsWith(QStringLiteral(
                 "{\"event\":\"pusher:subscribe\",\"data\":{\"channel\":\"private-chat.41\",\"auth\":\"")),
             qPrintable(chatFrame));

    // The acknowledgements reach the handler; the channel is not passed on.
    QTRY_COMPARE(rig.eventNames().count(QStringLiteral("pusher_internal:subscription_succeeded")), 3);
    // The payload of an acknowledgement arrives as an empty object rather than being withheld.
    QVERIFY(rig.events.first().second.isEmpty());
  }

  void serverPingIsAnsweredWithABarePong() {
    Rig rig;
    awaitTask(rig.connect());
    rig.realtime.ping();
    QTRY_COMPARE(rig.realtime.framesOf(QStringLiteral("pusher:pong")).size(), 1);
    // Compared as raw text, so an added "data" member would fail. The check after it makes sure
    // the ping was not also handed to the handler.
    QCOMPARE(rig.realtime.framesOf(QStringLiteral("pusher:pong")).first().text,
             QStringLiteral("{\"event\":\"pusher:pong\"}"));
    QVERIFY(rig.events.isEmpty());
  }

  void payloadIsDecodedLeniently_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("payload");  // compact JSON of what the handler gets
    QTest::newRow("object") << "{\"event\":\"x.updated\",\"data\":{\"id\":5,\"name\":\"A\"}}"
                            << "{\"id\":5,\"name\":\"A\"}";
    // The payload travels as a text that itself holds JSON, and the handler gets the object inside
    // it, the same form as in the row above.
    QTest::newRow("object as text") << "{\"event\":\"x.updated\",\"data\":\"{\\\"id\\\":5}\"}"
                                    << "{\"id\":5}";
    QTest::newRow("empty text") << "{\"event\":\"x.updated\",\"data\":\"\"}"
                                << "{}";
    // The handler takes an object, so a payload of another shape, be it an array, a number or
    // nothing at all, is delivered as {} and the event is not lost.
    QTest::newRow("array as text") << "{\"event\":\"x.updated\",\"data\":\"[1,2]\"}"
                                   << "{}";
    QTest::newRow("number") << "{\"event\":\"x.updated\",\"data\":7}"
                            << "{}";
    QTest::newRow("absent") << "{\"event\":\"x.updated\"}"
                            << "{}";
    // A missing event name does not stop delivery; the payload still reaches the handler.
    QTest::newRow("no event name") << "{\"data\":{\"a\":1}}"
                                   << "{\"a\":1}";
  }
  void payloadIsDecodedLeniently() {
    QFETCH(QString, frame);
    QFETCH(QString, payload);
    Rig rig;
    awaitTask(rig.connect());
    rig.realtime.sendRaw(frame);
    QTRY_COMPARE(rig.events.size(), 1);
    QCOMPARE(QString::fromUtf8(toJsonText(rig.events.first().second)), payload);
  }

  void unreadableAndProtocolFramesAreSkippedAndTheSocketStaysOpen() {
    Rig rig;
    awaitTask(rig.connect());
    rig.realtime.sendRaw(QStringLiteral("not json"));
    rig.realtime.sendRaw(QStringLiteral("[1,2]"));
    rig.realtime.sendRaw(QStringLiteral("{\"event\":\"x.updated\",\"data\":\"{broken\"}"));
    rig.realtime.sendRaw(QStringLiteral("{\"event\":\"pusher:error\",\"data\":{\"code\":4200,\"message\":\"x\"}}"));
    // Frames on one socket arrive in order, so once this event reaches the handler the four before
    // it have been dealt with, and the exact list then proves that none of them was passed on.
    rig.realtime.sendRaw(QStringLiteral("{\"event\":\"last.event\",\"data\":{}}"));
    QTRY_COMPARE(rig.eventNames(), QStringList{QStringLiteral("last.event")});
    QVERIFY(rig.service->isConnected());
    QCOMPARE(rig.realtime.connectionsAccepted(), 1);
    // Together with the single accepted connection this shows that the socket was kept, not
    // quietly replaced by a new one.
    QVERIFY(rig.delays.isEmpty());
  }

  void subscribingBeforeReadySendsNothingThenSubscribesOnceConnected() {
    Rig rig;
    // Without a socket the call just notes the channel and completes; it must neither fail nor
    // wait for a connection.
    awaitTask(rig.service->subscribeChat(5));  // no socket at all yet
    // Without the greeting the connection halts between an open socket and an established one, the
    // state in which the next subscription is made.
    rig.realtime.setGreeting(false);
    QSignalSpy opened(&rig.realtime, &RealtimeStandin::socketOpened);
    bool done = false;
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // variable that outlives the coroutine instead of being called as a temporary.
    auto body = [&]() -> QCoro::Task<> {
      co_await rig.connect();
      done = true;
    };
    [[maybe_unused]] auto connecting = body();
    QTRY_COMPARE(opened.count(), 1);
    awaitTask(rig.service->subscribeChat(6));  // socket open, not yet established
    QVERIFY(!rig.service->isConnected());
    // That nothing is sent cannot be polled for, so the test gives a wrong frame or request 50 ms
    // to appear before it checks.
    QTest::qWait(50);
    QVERIFY(rig.realtime.framesOf(kSubscribe).isEmpty());
    QVERIFY(rig.http.requestsTo("POST", QStringLiteral("/broadcasting/auth")).isEmpty());

    const QString socket = rig.onlySocket();
    // The greeting is sent by hand. Its data is a JSON text inside the JSON frame, hence the
    // doubled escapes, and the socket id must be the real one, as the signatures are made for it.
    rig.realtime.sendRaw(
        QStringLiteral("{\"event\":\"pusher:connection_established\",\"data\":\"{\\\"socket_id\\\":\\\"%1\\\"}\"}")
            .arg(socket));
    QTRY_VERIFY(done);
    QTRY_COMPARE(rig.realtime.subscriptions(socket), (QSet<QString>{"private-chat.5", "private-chat.6"}));
    // Both channels are sent once each, in the order in which they were asked for.
    QCOMPARE(rig.subscribeFrames(socket), (QStringList{"private-chat.5", "private-chat.6"}));
  }

  void subscribingAnAlreadySubscribedChannelSendsNothing() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeChat(8));
    awaitTask(rig.service->subscribeChat(8));
    awaitTask(rig.service->subscribeExchangeBoard());
    awaitTask(rig.service->subscribeExchangeBoard());
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()).size(), 2);
    QCOMPARE(rig.subscribeFrames(rig.onlySocket()), (QStringList{"private-chat.8", kBoard}));
    // The second request for chat 8 is stopped before its authorisation, not just before its
    // frame; the board, being public, adds no request.
    QCOMPARE(rig.http.requestsTo("POST", QStringLiteral("/broadcasting/auth")).size(), 1);
  }

  // A refused channel (the user left that chat) is dropped; the socket and the other channels
  // go on, and neither a subscribe nor a later resubscription fails because of it.
  void refusedChannelIsDroppedAndTheOthersGoOn() {
    Rig rig;
    bool refuseChat9 = false;
    rig.realtime.setAuthPolicy([&](const QString &, const QString &channel) {
      return !(refuseChat9 && channel == QLatin1String("private-chat.9"));
    });
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeChat(1));
    awaitTask(rig.service->subscribeChat(9));
    awaitTask(rig.service->subscribeExchangeBoard());
    // The refusal starts only after chat 9 was subscribed, so it first strikes during the
    // resubscription after the drop, not in a direct call.
    refuseChat9 = true;
    awaitTask(rig.service->subscribeChat(2));
    // The expected message has to be announced before the drop causes it, and QTest also fails the
    // test if the message does not come.
    QTest::ignoreMessage(QtDebugMsg,
                         "Unable to subscribe private-chat.9: Unable to authorize realtime channel private-chat.9");
    rig.realtime.dropAll();
    // One reconnection, which subscribes the channels still allowed and then stays up.
    QTRY_COMPARE(rig.reconnects, 1);
    const QString socket = rig.onlySocket();
    QTRY_COMPARE(rig.realtime.subscriptions(socket), (QSet<QString>{"private-chat.1", "private-chat.2", kBoard}));
    QTest::qWait(100);  // twenty back-off units: a reconnect loop would show by now
    QCOMPARE(rig.delays.size(), 1);
    // The first connection and one reconnection. A refusal treated as a connection error would
    // have added more while the test waited.
    QCOMPARE(rig.realtime.connectionsAccepted(), 2);
    QVERIFY(rig.service->isConnected());
    QCOMPARE(rig.realtime.trigger(QStringLiteral("private-chat.2"), QStringLiteral("message.sent")), 1);
    QCOMPARE(rig.realtime.trigger(kBoard, QStringLiteral("load.created")), 1);
    QTRY_VERIFY(rig.eventNames().contains(QStringLiteral("load.created")));
    QVERIFY(rig.eventNames().contains(QStringLiteral("message.sent")));

    // A direct subscribe of a refused channel completes without sending anything.
    QTest::ignoreMessage(QtDebugMsg,
                         "Unable to subscribe private-chat.9: Unable to authorize realtime channel private-chat.9");
    // The refusal is logged and not thrown, so the caller sees an ordinary completion.
    QCOMPARE(failureOf(rig.service->subscribeChat(9)), QString());
    QVERIFY(!rig.subscribeFrames(socket).contains(QStringLiteral("private-chat.9")));
    QVERIFY(rig.service->isConnected());
  }

  // A server error or no answer at all on the authorisation is no refusal: the channel stays
  // wanted, is asked for again after its back-off, and again on the next socket.
  void unavailableAuthorisationIsRetriedNotDropped_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("503") << 503;
    QTest::newRow("502") << 502;
  }
  void unavailableAuthorisationIsRetriedNotDropped() {
    QFETCH(int, status);
    Rig rig;
    auto failuresLeft = std::make_shared<int>(2);
    RealtimeStandin *standin = &rig.realtime;
    // Answers in place of the route the Rig installed. The first two requests get the error status
    // and bring the counter from 2 to 0; from the third on a valid signature for the socket and
    // channel in the form is returned.
    rig.http.route(
        "POST", QStringLiteral("/broadcasting/auth"), [failuresLeft, standin, status](const StandinRequest &request) {
          const QUrlQuery form = request.form();
          if (*failuresLeft > 0) {
            --*failuresLeft;
            return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unavailable")}},
                                         status);
          }
          return StandinResponse::json(QJsonObject{
              {QStringLiteral("auth"), standin->signature(form.queryItemValue(QStringLiteral("socket_id")),
                                                          form.queryItemValue(QStringLiteral("channel_name")))}});
        });
    awaitTask(rig.connect());
    // One expectation covers one message, so the two failing answers need two. The pattern leaves
    // the end open, since the reason after the channel name depends on the status.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to subscribe private-chat.9: ")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to subscribe private-chat.9: ")));
    // A failed authorisation does not reach the caller; the retry runs later on its own, which is
    // why the subscription is polled for below.
    QCOMPARE(failureOf(rig.service->subscribeChat(9)), QString());
    QTRY_VERIFY(rig.realtime.subscriptions(rig.onlySocket()).contains(QStringLiteral("private-chat.9")));
    QVERIFY(rig.service->isConnected());

    // Still wanted on the next socket.
    rig.realtime.dropAll();
    QTRY_COMPARE(rig.reconnects, 1);
    QTRY_VERIFY(rig.realtime.subscriptions(rig.onlySocket()).contains(QStringLiteral("private-chat.9")));
  }

  void backoffDoublesUpToThirtyUnits() {
    // A port nobody listens on: every attempt is refused at once.
    QTcpServer probe;
    // Listening for a moment makes the system pick a free port; after close() nothing answers
    // there, and connections to it are refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 deadPort = probe.serverPort();
    probe.close();
    Rig rig(deadPort);
    rig.service->setBackoffUnit(2ms);
    QVERIFY(!failureOf(rig.connect()).isEmpty());
    // The waits before the eighth entry add up to 2+4+8+16+32+60+60 = 182 ms, so five seconds
    // leave ample room.
    QTRY_VERIFY_WITH_TIMEOUT(rig.delays.size() >= 8, 5000);
    awaitTask(rig.service->disconnect());
    // With a unit of 2 ms each wait is twice the last until the limit of 30 units: 32 would become
    // 64 and is cut to 60, where it stays.
    QCOMPARE(rig.delays.mid(0, 8), (QList<qint64>{2, 4, 8, 16, 32, 60, 60, 60}));
    const auto scheduled = rig.delays.size();
    // Longer than the longest wait of 60 ms, so a reconnection still pending after disconnect()
    // would have run and planned another by now.
    QTest::qWait(150);
    QCOMPARE(rig.delays.size(), scheduled);
  }

  void greetingTimeOutFailsConnectAndSchedulesAReconnect() {
    Rig rig;
    rig.realtime.setGreeting(false);
    // Shorter than the Rig's 2 s, and set before connect() so that it governs this attempt.
    rig.service->setConnectTimeout(100ms);
    rig.service->setBackoffUnit(10s);  // the reconnection itself is not awaited here
    QSignalSpy closed(&rig.realtime, &RealtimeStandin::socketClosed);
    QCOMPARE(failureOf(rig.connect()), QStringLiteral("Realtime connection timed out"));
    // The first wait is one unit, 10 s, reported in milliseconds. A first attempt that fails is
    // thus retried just as a lost connection is.
    QCOMPARE(rig.delays, QList<qint64>{10000});
    QVERIFY(!rig.service->isConnected());
    QTRY_COMPARE(closed.count(), 1);  // the abandoned socket is closed
    QCOMPARE(rig.realtime.openSockets(), 0);
  }

  void dropReconnectsResubscribesAndCatchesUp() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeExchangeBoard());
    awaitTask(rig.service->subscribeChat(2));
    const QString first = rig.onlySocket();
    rig.realtime.dropAll();
    QTRY_COMPARE(rig.reconnects, 1);
    const QString second = rig.onlySocket();
    // A new id proves a new socket, and the old signatures do not fit it, so private channels have
    // to be authorised again.
    QVERIFY(second != first);
    // The frames are sent before the reconnection is reported; the server reads them a moment later.
    QTRY_COMPARE(rig.realtime.subscriptions(second), (QSet<QString>{kBoard, "private-chat.2"}));
    QCOMPARE(rig.subscribeFrames(second), (QStringList{kBoard, "private-chat.2"}));
    // One wait of a single unit: the back-off starts from the beginning after a connection that
    // had succeeded.
    QCOMPARE(rig.delays, QList<qint64>{5});
    // Clears what came before, so that the list below holds this one event. Acknowledgements of
    // the new subscriptions may still arrive late and are filtered out.
    rig.events.clear();
    QCOMPARE(rig.realtime.trigger(QStringLiteral("private-chat.2"), QStringLiteral("message.sent"), {{"id", 1}}), 1);
    QTRY_COMPARE(Rig::withoutAcknowledgements(rig.eventNames()), QStringList{QStringLiteral("message.sent")});
  }

  void closedSocketIsHandledLikeADrop() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeUser(4));
    rig.realtime.closeAll();
    QTRY_COMPARE(rig.reconnects, 1);
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()), QSet<QString>{"private-user.4"});
  }

  void disconnectStopsEverythingAndForgetsWantedChannels() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeChat(3));
    awaitTask(rig.service->disconnect());
    QVERIFY(!rig.service->isConnected());
    QTRY_COMPARE(rig.realtime.openSockets(), 0);
    // Ten back-off units, enough for an unwanted reconnection to show up in the delays or in the
    // number of connections.
    QTest::qWait(50);
    QVERIFY(rig.delays.isEmpty());
    QCOMPARE(rig.realtime.connectionsAccepted(), 1);

    rig.realtime.clearFrames();
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeExchangeBoard());
    // The set holds the board alone: chat 3 was wanted before disconnect() and must not return
    // with the new connection, unlike after a drop, where wanted channels are subscribed again.
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()), QSet<QString>{kBoard});
    QCOMPARE(rig.subscribeFrames(rig.onlySocket()), QStringList{kBoard});
  }

  void disconnectDuringAnAttemptFailsItAtOnceAndPlansNothing() {
    Rig rig;
    rig.realtime.setGreeting(false);
    QSignalSpy opened(&rig.realtime, &RealtimeStandin::socketOpened);
    QString failure;
    bool done = false;
    // The attempt runs in the background as a coroutine that turns the exception into a text, so
    // the test can go on and call disconnect() while connect() is still waiting.
    auto body = [&]() -> QCoro::Task<> {
      try {
        co_await rig.connect();
      } catch (const std::exception &error) {
        failure = errorText(error);
      }
      done = true;
    };
    [[maybe_unused]] auto connecting = body();
    // Waiting for the open socket puts the disconnect in the middle of the attempt, after the
    // network connection and before the greeting.
    QTRY_COMPARE(opened.count(), 1);
    awaitTask(rig.service->disconnect());
    QTRY_VERIFY_WITH_TIMEOUT(done, 1000);  // well before the 2 s time-out
    // This text differs from the time-out's, so it shows that disconnect() itself ended the
    // attempt.
    QCOMPARE(failure, QStringLiteral("Realtime connection closed before it was ready"));
    QTest::qWait(50);
    QVERIFY(rig.delays.isEmpty());
    QCOMPARE(rig.realtime.connectionsAccepted(), 1);
  }

  void connectWhileConnectedKeepsTheSocketAndSwapsTheHandlers() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeExchangeBoard());
    // The board has to be subscribed before the second connect(), or the count of subscribe frames
    // at the end would not show whether the channel was sent again.
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()).size(), 1);
    QStringList second;
    // Connecting while connected completes without a new socket; it replaces the token and both
    // handlers, so from here on events go to this list and no longer to the Rig's.
    awaitTask(rig.service->connect(
        QStringLiteral("other-token"), [&](const QString &event, const JsonObject &) { second.append(event); },
        []() -> QCoro::Task<> { co_return; }));
    rig.events.clear();
    rig.realtime.trigger(kBoard, QStringLiteral("exchange.board.updated"));
    QTRY_COMPARE(Rig::withoutAcknowledgements(second), QStringList{QStringLiteral("exchange.board.updated")});
    QVERIFY(Rig::withoutAcknowledgements(rig.eventNames()).isEmpty());
    QCOMPARE(rig.realtime.connectionsAccepted(), 1);
    QCOMPARE(rig.subscribeFrames(rig.onlySocket()).size(), 1);

    // The new token is the one later authorisations carry.
    awaitTask(rig.service->subscribeChat(12));
    QCOMPARE(rig.http.requestsTo("POST", QStringLiteral("/broadcasting/auth")).last().header("authorization"),
             QByteArray("Bearer other-token"));
  }

  // A flood of frames that takes long to handle leaves the event loop turns in between, and
  // every event still arrives once, in order.
  void floodOfSlowEventsLetsTheLoopTurn() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeChat(2));
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()), QSet<QString>{"private-chat.2"});
    // Leaves time for the acknowledgement to arrive before the list is cleared; if it came later,
    // it would count as one of the events and shift the ids.
    QTest::qWait(50);
    rig.events.clear();
    constexpr int kEvents = 300;
    int turnsWhileHandling = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      // Counts only the turns between the first and the last event, as turns before or after the
      // flood say nothing about how it is handled.
      if (!rig.events.isEmpty() && rig.events.size() < kEvents) ++turnsWhileHandling;
    });
    // A timer with interval 0 fires whenever the event loop gets a turn, which makes it a measure
    // of how often the loop runs.
    probe.start(0);
    rig.afterEvent = [] { QThread::usleep(200); };
    for (int id = 1; id <= kEvents; ++id)
      rig.realtime.trigger(QStringLiteral("private-chat.2"), QStringLiteral("message.sent"), {{"id", id}});
    QTRY_COMPARE_WITH_TIMEOUT(rig.events.size(), kEvents, 20000);
    // The ids start at 1, so index 0 must hold id 1. A lost, doubled or swapped event would break
    // the sequence from that point on.
    for (int i = 0; i < kEvents; ++i) QCOMPARE(rig.events[i].second.value(QStringLiteral("id")).toInteger(), i + 1);
    // 60 ms of handling: the loop turned many times before the last one.
    QVERIFY2(turnsWhileHandling >= 5, qPrintable(QString::number(turnsWhileHandling)));
  }

  // The turn's budget holds the loop's other work too: when something else (a repaint, the
  // answers to requests) already took most of a turn, the flood gets only what is left of it
  // (at least its least slice) instead of a whole budget on top. Nothing is lost on the way.
  void theFloodGetsWhatTheTurnLeaves() {
    Rig rig;
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeChat(2));
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()), QSet<QString>{"private-chat.2"});
    QTest::qWait(50);
    rig.events.clear();
    constexpr int kEvents = 200;
    constexpr unsigned long kHandlingUs = 200;
    // 4.5 ms of a budget of about 5 ms, so 0.5 ms would be left, less than the least slice of 1
    // ms, and the slice applies. At 200 µs an event that is five events.
    constexpr qint64 kOtherWorkNs = 4500000;
    bool flooding = false;
    qsizetype handledBefore = 0;
    qsizetype mostInOneTurn = 0;
    QTimer otherWork;
    QObject::connect(&otherWork, &QTimer::timeout, [&] {
      // Each firing compares the number of events with the one kept at the end of the last firing;
      // the difference is what the service handled in between.
      mostInOneTurn = std::max(mostInOneTurn, rig.events.size() - handledBefore);
      if (flooding && rig.events.size() < kEvents) {
        QElapsedTimer busy;
        busy.start();
        // Spins on purpose: the work must occupy the thread and hold up the event loop as a long
        // repaint would. It stops once the last event has arrived.
        while (busy.nsecsElapsed() < kOtherWorkNs) {
        }
      }
      handledBefore = rig.events.size();
    });
    otherWork.start(0);
    rig.afterEvent = [&] { QThread::usleep(kHandlingUs); };
    flooding = true;
    for (int id = 1; id <= kEvents; ++id)
      rig.realtime.trigger(QStringLiteral("private-chat.2"), QStringLiteral("message.sent"), {{"id", id}});
    QTRY_COMPARE_WITH_TIMEOUT(rig.events.size(), kEvents, 20000);
    for (int i = 0; i < kEvents; ++i) QCOMPARE(rig.events[i].second.value(QStringLiteral("id")).toInteger(), i + 1);
    // The least slice is 1 ms, five events; a whole budget on top of the other work would be 25.
    QVERIFY2(mostInOneTurn <= 12, qPrintable(QString::number(mostInOneTurn)));
  }

  void survivesTwentyDropsInARowWhileEventsFlow() {
    Rig rig;
    // Authorisations outlast the back-off, so some answers arrive after their socket is gone.
    rig.realtime.setAuthDelay(15);
    QSignalSpy refused(&rig.realtime, &RealtimeStandin::subscriptionRefused);
    awaitTask(rig.connect());
    awaitTask(rig.service->subscribeExchangeBoard());
    awaitTask(rig.service->subscribeUser(1));
    awaitTask(rig.service->subscribeChat(7));
    const QSet<QString> wanted{kBoard, "private-user.1", "private-chat.7"};

    // Events keep coming on every channel the whole time.
    QTimer flow;
    int sent = 0;
    QObject::connect(&flow, &QTimer::timeout, [&] {
      // The timer fires every 2 ms and sends on each wanted channel, also while a socket is gone
      // or only partly subscribed, so events and resubscription overlap.
      for (const QString &channel : wanted) sent += rig.realtime.trigger(channel, QStringLiteral("message.sent"));
    });
    flow.start(2);

    for (int drop = 0; drop < 20; ++drop) {
      // Even rounds drop a connection that is complete, odd ones drop it as soon as the first
      // subscribe frame is in; the two leave the service in different states to recover from.
      if (drop % 2 == 0) {
        // Fully subscribed before the drop.
        QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()), wanted);
      } else {
        // Dropped in the middle of the resubscription, while an authorisation may be running.
        QTRY_VERIFY(!rig.onlySocket().isEmpty() && !rig.subscribeFrames(rig.onlySocket()).isEmpty());
      }
      const int before = rig.events.size();
      // Waiting for another event shows that delivery really works on this socket before it is
      // dropped. Odd rounds skip this, since the wait would let the resubscription finish.
      if (drop % 2 == 0) QTRY_VERIFY(rig.events.size() > before);
      rig.realtime.dropAll();
    }
    QTRY_COMPARE(rig.realtime.subscriptions(rig.onlySocket()), wanted);
    const int before = rig.events.size();
    QTRY_VERIFY(rig.events.size() > before);
    flow.stop();

    QVERIFY(rig.service->isConnected());
    // At no moment were two sockets open, so an old one is gone before its successor is opened.
    QCOMPARE(rig.realtime.peakOpenSockets(), 1);
    // The first connection plus one for each of the 20 drops; more would mean that a single loss
    // had started two reconnections.
    QCOMPARE(rig.realtime.connectionsAccepted(), 21);
    // Never a second subscribe for a channel on one socket.
    QSet<QString> sockets;
    for (const auto &frame : rig.realtime.framesOf(kSubscribe)) sockets.insert(frame.socketId);
    for (const QString &socket : sockets) {
      const QStringList channels = rig.subscribeFrames(socket);
      // A set drops repeats, so equal sizes mean that no channel occurs twice in the list for this
      // socket.
      QCOMPARE(QSet<QString>(channels.begin(), channels.end()).size(), channels.size());
    }
    QTRY_COMPARE(rig.reconnects, 20);
    // No signature made for an earlier socket was ever offered on a later one.
    QCOMPARE(refused.count(), 0);
  }
};

QTEST_MAIN(RealtimeServiceTest)
#include "realtime_service_test.moc"
