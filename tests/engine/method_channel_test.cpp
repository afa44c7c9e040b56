// test-label: engine
#include "engine/method_channel.h"

#include <QSignalSpy>
#include <QTest>

using namespace engine;

// Exercises two MethodChannel ends, host and app, that share a channel name on one Messenger. A
// call travels from one end to the handler set on the other, and its answer comes back through a
// callback once the event loop runs, so the tests spin the loop before reading results. Values are
// checked on the way too, since the channel converts them to a smaller set of types.
class MethodChannelTest : public QObject {
  Q_OBJECT

 private:
  // Sends one call and spins the loop until the answer arrives.
  static MethodResponse call(MethodChannel &channel, const QString &method, const QVariant &args) {
    std::optional<MethodResponse> answer;
    channel.invokeMethod(method, args, [&](const MethodResponse &r) { answer = r; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 2000);
    // No answer within two seconds becomes an Error with the code "timeout", which keeps it
    // distinct from the NotImplemented answer some tests expect.
    if (!answer) return MethodResponse::error("timeout", "no answer");
    return *answer;
  }

 private Q_SLOTS:
  void callReachesOtherSideAndAnswers() {
    Messenger messenger;
    MethodChannel host(&messenger, QStringLiteral("vemtor/macos_desktop"), Side::Host);
    MethodChannel app(&messenger, QStringLiteral("vemtor/macos_desktop"), Side::App);
    QVariant seen;
    host.setMethodCallHandler([&](const MethodCall &c, const Reply &reply) {
      seen = c.arguments;
      if (c.method == QLatin1String("echo"))
        reply(MethodResponse::success(c.arguments));
      else if (c.method == QLatin1String("fail"))
        reply(MethodResponse::error("invalid_arguments", "Expected x."));
      else
        reply(MethodResponse::notImplemented());
    });
    const QVariantMap args{{"n", 5}, {"list", QVariantList{true, 1.5, QString("a")}}};
    MethodResponse ok = call(app, "echo", args);
    QVERIFY(ok.isSuccess());
    // The 5 goes in as an int and arrives as a 64-bit integer, so handlers must not test for the
    // int type.
    QCOMPARE(ok.value.toMap().value("n").typeId(), QMetaType::LongLong);
    QCOMPARE(ok.value.toMap().value("list").toList().size(), 3);

    MethodResponse err = call(app, "fail", {});
    QCOMPARE(err.kind, MethodResponse::Kind::Error);
    QCOMPARE(err.code, QStringLiteral("invalid_arguments"));
    QCOMPARE(err.message, QStringLiteral("Expected x."));

    // Method names are compared exactly: "Echo" does not match "echo" and falls through to the
    // last branch.
    QCOMPARE(call(app, "Echo", {}).kind, MethodResponse::Kind::NotImplemented);
  }

  void callWithoutHandlerIsLostAsNotImplemented() {
    Messenger messenger;
    MethodChannel host(&messenger, QStringLiteral("vemtor/macos_desktop"), Side::Host);
    // Nothing is registered on the app side, yet the caller still gets an answer and is not left
    // waiting.
    QCOMPARE(call(host, "notificationDeepLink", QString("/chats/1")).kind, MethodResponse::Kind::NotImplemented);
  }

  void deliveryIsNeverSynchronous() {
    Messenger messenger;
    MethodChannel host(&messenger, QStringLiteral("c"), Side::Host);
    MethodChannel app(&messenger, QStringLiteral("c"), Side::App);
    bool handled = false;
    host.setMethodCallHandler([&](const MethodCall &, const Reply &reply) {
      handled = true;
      reply(MethodResponse::success(true));
    });
    app.invokeMethod("x", {});
    // Checked before the event loop runs again; a direct call into the handler would already have
    // set the flag.
    QVERIFY(!handled);
    QTRY_VERIFY(handled);
  }

  void unsupportedValuesBecomeNull() {
    // A QSize has no counterpart among the channel's types and turns into null.
    QVERIFY(normalizeChannelValue(QVariant::fromValue(QSize(1, 2))).isNull());
    QCOMPARE(normalizeChannelValue(QVariant(7)).typeId(), QMetaType::LongLong);
  }
};

QTEST_MAIN(MethodChannelTest)
#include "method_channel_test.moc"
