// test-label: session state
// Opening and closing sessions against the stand-in back end and its realtime server: the
// order of each sign-in's steps, the forced password reset, sign-out, acting as another user,
// answers of an ended session, and secrets kept out of logs and the preferences store.
#include "backend/realtime_server.h"
#include "backend/sample_data.h"
#include "backend/sample_session.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/state/app_state.h"
#include "platform/memory_secure_store.h"
#include "support/software_passkey_authenticator.h"
#include "support/state_doubles.h"
#include "support/test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Everything that happened, in order: requests as "<METHOD> <path>", store writes and
// deletions, preferences reaching the host and the push hooks.
using Timeline = QStringList;

// Turns a task with a result into one without, so that it can stand in the same conditional
// expression as the Task<> calls further down. The task is taken by value and so lives in this
// coroutine's frame until it ends. An exception from it still reaches whoever awaits the wrapper.
QCoro::Task<> discardValue(QCoro::Task<FreightLoad> task) { co_await std::move(task); }

// An in-memory store that also notes each write and removal in the shared timeline. The note is
// made before the base class does the work, so its position marks when the operation began. The
// entry holds the key and never the value.
class TimelineStore : public MemorySecureStore {
 public:
  explicit TimelineStore(Timeline &timeline) : timeline_(timeline) {}
  QCoro::Task<> write(QString key, QString value) override {
    timeline_.append(QStringLiteral("save ") + key);
    co_await MemorySecureStore::write(key, value);
  }
  QCoro::Task<> remove(QString key) override {
    timeline_.append(QStringLiteral("remove ") + key);
    co_await MemorySecureStore::remove(key);
  }

 private:
  Timeline &timeline_;
};

// Notes the moment preferences are handed to the host, then lets the recording base class do its
// part. The entry carries no content, so tests can check when preferences arrived but not which
// ones.
class TimelineHost : public RecordingHostBridge {
 public:
  explicit TimelineHost(Timeline &timeline) : timeline_(timeline) {}
  QCoro::Task<> applyPreferences(AppPreferences preferences, bool loginItem) override {
    timeline_.append(QStringLiteral("preferences"));
    co_await RecordingHostBridge::applyPreferences(std::move(preferences), loginItem);
  }

 private:
  Timeline &timeline_;
};

// Notes push registration and removal in the timeline, and on removal also takes a snapshot of the
// connection and the token. A check after the sign-out would come too late, because by then both
// are gone in any case.
class TimelineHooks : public RecordingNotificationHooks {
 public:
  TimelineHooks(Timeline &timeline, const std::unique_ptr<RealtimeService> &realtime)
      : timeline_(timeline), realtime_(realtime) {}
  QCoro::Task<> registerDevice(ApiClient *api) override {
    timeline_.append(QStringLiteral("push register"));
    co_await RecordingNotificationHooks::registerDevice(api);
  }
  QCoro::Task<> unregister(ApiClient *api) override {
    timeline_.append(QStringLiteral("push unregister"));
    // Read before the base class is awaited, so the values are those at the moment of the call.
    // Both pointers must be set by then.
    realtimeOpenAtUnregister = realtime_->isConnected();
    tokenAtUnregister = api->token();
    co_await RecordingNotificationHooks::unregister(api);
  }

  // Starts as true so that a sign-out which never calls unregister fails the check for a closed
  // connection instead of passing by default.
  bool realtimeOpenAtUnregister = true;
  std::optional<QString> tokenAtUnregister;

 private:
  Timeline &timeline_;
  // A reference to the owning pointer, not to the service: the fixture builds the hooks while that
  // pointer is still null and fills it in its constructor body.
  const std::unique_ptr<RealtimeService> &realtime_;
};

// Answers with the text exactly as written, which lets a test send shapes or error statuses that
// the sample data does not produce.
StandinResponse json(const char *text, int status = 200) {
  return StandinResponse::raw(status, QByteArray(text), "application/json");
}

// Works on its own copy of the user, and insert replaces a member that is already there, so the
// sample profile can be reused with either value.
QJsonObject withReset(QJsonObject user, bool mustReset) {
  user.insert(QStringLiteral("must_reset_password"), mustReset);
  return user;
}

// A complete client wired to two local servers, with one timeline shared by the request log, the
// store, the host and the push hooks. Because all of them append to the same list, a test can
// compare positions across them, for example that the token was saved before the profile was
// fetched. Each test builds its own fixture, so no server, store or settings file carries over
// from one test or table row to the next.
struct Fixture {
  Fixture() {
    installSampleData(server);
    // The dashboard belongs to the business tools; the refresh only needs an answer.
    server.route("GET", QStringLiteral("/api/dashboard"), StandinResponse::json(QJsonObject{}));
    // Turns each request into an entry such as "GET /api/me". The handler holds a pointer to this
    // fixture, which is why the timeline must outlive the server.
    QObject::connect(&server, &StandinServer::requestReceived, [this](const StandinRequest &request) {
      timeline.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    });
    // Both servers are started before their address, port and key are read for the client and its
    // configuration below.
    server.start();
    realtimeServer.start();
    installRealtimeAuth(server, realtimeServer);
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    AppConfig config;
    config.apiBaseUrl = QUrl(server.apiBaseUrl());
    config.realtimeScheme = QStringLiteral("ws");
    config.realtimeHost = QStringLiteral("127.0.0.1");
    config.realtimePort = realtimeServer.port();
    config.realtimeKey = realtimeServer.key();
    realtime = std::make_unique<RealtimeService>(api.get(), config);
    // The state receives plain pointers to the fixture's members and owns none of them, so they
    // must all outlive it.
    state = std::make_unique<AppState>(api.get(), &hooks, realtime.get(), &host, &settings);
    state->setPasskeyAuthenticator(&passkeys);
    // The refreshes that realtime events schedule would blur the request counts; the test
    // that needs them shortens the delays again.
    state->setRealtimeDelays({.fullRefresh = std::chrono::hours(1), .chatRefresh = std::chrono::hours(1)});
  }

  void signInWithPassword() {
    awaitTask(state->loginWithPassword(QString::fromLatin1(sample::kPhone), QString::fromLatin1(sample::kPassword)));
  }

  // Counts requests the server has logged, so clearing the server's log resets it, while clearing
  // the timeline does not.
  int count(const QByteArray &method, const QString &path) const { return server.requestsTo(method, path).size(); }
  // Position of the first matching entry, or -1 when there is none.
  int at(const QString &entry) const { return int(timeline.indexOf(entry)); }
  // The first entry after `from` that equals `entry`, or -1.
  int atAfter(const QString &entry, int from) const { return int(timeline.indexOf(entry, from + 1)); }
  // The JSON of the latest POST to the path. Without any such request it is an empty object, so a
  // lookup then yields an undefined value and the comparison fails instead of the test crashing.
  QJsonObject body(const QString &path) const {
    const QList<StandinRequest> sent = server.requestsTo("POST", path);
    return sent.isEmpty() ? QJsonObject() : sent.last().json();
  }

  // The order of these members matters. They are built from top to bottom and destroyed in
  // reverse: the timeline comes first because the others write to it, and the state comes last so
  // that it goes away before the client, the hooks and the settings it points to.
  Timeline timeline;
  StandinServer server;
  RealtimeStandin realtimeServer;
  TimelineStore store{timeline};
  QTemporaryDir dir;
  QString settingsPath = dir.filePath(QStringLiteral("preferences.ini"));
  // An INI file in a temporary directory keeps the tests away from the user's real preferences and
  // lets one of them read the file back as text.
  QSettings settings{settingsPath, QSettings::IniFormat};
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<RealtimeService> realtime;
  TimelineHost host{timeline};
  TimelineHooks hooks{timeline, realtime};
  SoftwarePasskeyAuthenticator passkeys{QString::fromLatin1(sample::kPasskeyId)};
  std::unique_ptr<AppState> state;
};

// The four ways to open a session. Tables use it as a column, so one test body can cover several
// of them.
enum class Path { Password, Passkey, Code, Registration };

// Signs in by `path` and returns the request that opened the session.
QString signInBy(Fixture &f, Path path) {
  // Each case waits for the whole sign-in and returns the matching timeline entry. The code and
  // registration cases send a request for a code first, so their opening request is not the first
  // entry.
  switch (path) {
    case Path::Password:
      f.signInWithPassword();
      return QStringLiteral("POST /api/auth/login");
    case Path::Passkey:
      awaitTask(f.state->loginWithPasskey());
      return QStringLiteral("POST /api/auth/passkeys/verify");
    case Path::Code:
      // Verification needs the challenge that this request leaves in the state, so the two calls
      // cannot be swapped.
      awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
      awaitTask(f.state->verifyOtp(QString::fromLatin1(sample::kOtpCode), QString()));
      return QStringLiteral("POST /api/auth/otp/verify");
    case Path::Registration: {
      // The challenge for registration comes from this call too, and the form below reads it from
      // the state. The same phone number is used in both places.
      awaitTask(f.state->requestRegistrationOtp(QStringLiteral("+38344555666")));
      const QJsonObject fields{
          {QStringLiteral("name"), QStringLiteral("Drita Berisha")},
          {QStringLiteral("phone"), QStringLiteral("+38344555666")},
          {QStringLiteral("otp_challenge_id"), f.state->otpChallengeId().value_or(QString())},
          {QStringLiteral("otp_code"), QString::fromLatin1(sample::kOtpCode)},
          {QStringLiteral("user_type"), QStringLiteral("freight_forwarder")},
          {QStringLiteral("company"), QJsonObject{{QStringLiteral("company_name"), QStringLiteral("Berisha Cargo")},
                                                  {QStringLiteral("country"), QStringLiteral("XK")},
                                                  {QStringLiteral("city"), QStringLiteral("Pejë")}}}};
      awaitTask(f.state->registerAccount(fields));
      return QStringLiteral("POST /api/auth/register");
    }
  }
  return {};
}

// The entry TimelineStore leaves when the session token is written.
const QString kSavedToken = QStringLiteral("save ") + ApiClient::kTokenKey;

}  // namespace

// Lets Qt store Path in a QVariant, which the test table needs for its column. The macro must
// stand at global scope and before the first use of the type as a column, hence its place between
// the namespace and the test class.
Q_DECLARE_METATYPE(Path)

class SessionTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void signInRunsItsStepsInOrder_data() {
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("registersPush");
    QTest::newRow("password") << Path::Password << true;
    QTest::newRow("passkey") << Path::Passkey << true;
    QTest::newRow("one-time code") << Path::Code << true;
    // Registration is the one path that is expected not to register the device for push messages.
    QTest::newRow("registration") << Path::Registration << false;
  }

  void signInRunsItsStepsInOrder() {
    QFETCH(Path, path);
    QFETCH(bool, registersPush);
    Fixture f;
    QList<bool> busy;
    // Records the busy flag at every change signal. A look after the sign-in could not show that
    // the flag had been set in between.
    connect(f.state.get(), &AppState::changed, this, [&] { busy.append(f.state->busy()); });

    // The returned entry serves twice: as the starting point in the timeline and, with its first
    // five characters "POST " cut off, as the path whose body is checked further down.
    const QString opening = signInBy(f, path);

    const int opened = f.at(opening);
    // Each search starts behind the previous hit. If a step is missing it yields -1 and the next
    // search begins at the front again, but the comparison of neighbours below still fails. With
    // opened at 0 and no save, for instance, saved is -1 and saved > opened is false.
    const int saved = f.atAfter(kSavedToken, opened);
    const int applied = f.atAfter(QStringLiteral("preferences"), saved);
    const int refreshed = f.atAfter(QStringLiteral("GET /api/me"), applied);
    const int connected = f.atAfter(QStringLiteral("POST /broadcasting/auth"), refreshed);
    QVERIFY2(opened >= 0 && saved > opened && applied > saved && refreshed > applied && connected > refreshed,
             qPrintable(f.timeline.join(QStringLiteral(", "))));
    QCOMPARE(f.at(QStringLiteral("GET /api/me")), refreshed);  // nothing read the profile earlier
    if (registersPush) {
      // The push registration must come after the channel authorisation, so it is searched for
      // behind that entry.
      QVERIFY(f.atAfter(QStringLiteral("push register"), connected) > connected);
    } else {
      QVERIFY(!f.timeline.contains(QStringLiteral("push register")));
    }
    QCOMPARE(f.hooks.registrations, registersPush ? 1 : 0);

    QCOMPARE(f.api->token(), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.state->user()->id, 1);
    QVERIFY(!f.state->chats().isEmpty());
    QVERIFY(f.realtime->isConnected());
    // The subscription reaches the server through the event loop, so the check is repeated until
    // it holds or times out. value(0) gives an empty identifier when no socket is open yet, where
    // an index would be out of range.
    QTRY_VERIFY(f.realtimeServer.subscriptions(f.realtimeServer.socketIds().value(0))
                    .contains(QStringLiteral("private-user.1")));
    // The code state ends with the session it opened.
    QVERIFY(!f.state->otpChallengeId() && !f.state->otpRequestState() && !f.state->otpDebugCode());
    // The flag must have been set at some signal and be cleared at the end, so a sign-in that
    // never reports being busy fails here.
    QVERIFY(busy.contains(true));
    QVERIFY(!f.state->busy());

    // How the client names itself, and the install's device identifier where it belongs.
    const QJsonObject sent = f.body(opening.mid(5));
    QCOMPARE(sent.value(QStringLiteral("platform")).toString(), QStringLiteral("macos"));
    QCOMPARE(sent.value(QStringLiteral("client_type")).toString(), QStringLiteral("native"));
    // Registration sends no device name: the lookup then gives an empty text, which is what the
    // comparison expects for that path.
    QCOMPARE(sent.value(QStringLiteral("device_name")).toString(),
             path == Path::Registration ? QString() : AppState::kDeviceName);
    const QString deviceId = f.settings.value(AppState::kDeviceIdKey).toString();
    if (path == Path::Code || path == Path::Registration) {
      // Four characters of prefix and 24 of identifier make 28.
      QCOMPARE(deviceId.size(), 28);
      QVERIFY(deviceId.startsWith(QLatin1String("vtx_")));
      QCOMPARE(sent.value(QStringLiteral("device_id")).toString(), deviceId);
      QCOMPARE(f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString(), deviceId);
    } else {
      // Password and passkey sign-in neither send the identifier nor create one in the settings as
      // a side effect.
      QVERIFY(deviceId.isEmpty());
      QVERIFY(!sent.contains(QStringLiteral("device_id")));
    }
  }

  void passwordIdentifierGoesUnderItsKind_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("sent");
    // The blanks around the text must be gone in the request, and the kind of identifier decides
    // whether it is sent as email or as phone.
    QTest::newRow("e-mail with blanks") << " arben@krasniqi-transport.example  "
                                        << "email"
                                        << "arben@krasniqi-transport.example";
    QTest::newRow("phone with blanks") << " +38344123456 "
                                       << "phone"
                                       << "+38344123456";
  }

  void passwordIdentifierGoesUnderItsKind() {
    QFETCH(QString, typed);
    QFETCH(QString, member);
    QFETCH(QString, sent);
    Fixture f;
    awaitTask(f.state->loginWithPassword(typed, QString::fromLatin1(sample::kPassword)));
    const QJsonObject body = f.body(QStringLiteral("/api/auth/login"));
    QCOMPARE(body.value(member).toString(), sent);
    // The five are the identifier, the password, platform, client_type and device_name. The count
    // catches a request that sends both email and phone, which the lookup of one member would
    // miss.
    QCOMPARE(body.size(), 5);
    QCOMPARE(body.value(QStringLiteral("password")).toString(), QString::fromLatin1(sample::kPassword));
  }

  void codeRequestsAndVerification() {
    Fixture f;
    // Verification before any request fails at once and leaves the busy flag alone.
    QSignalSpy changes(f.state.get(), &AppState::changed);
    try {
      awaitTask(f.state->verifyOtp(QStringLiteral("123456"), QString()));
      QFAIL("verification without a request succeeded");
    } catch (const ApiException &error) {
      // The message is compared in full because the same exception type also carries the server's
      // errors.
      QCOMPARE(error.message(), QStringLiteral("Request a verification code first."));
    }
    // No change signal and no request together show that the call was refused before any work
    // began.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(f.server.requests().size(), 0);

    // The risky number must pass a risk challenge first.
    QString riskId;
    try {
      awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kRiskyPhone)));
      QFAIL("the risky number got a code");
    } catch (const ApiException &error) {
      // The refusal carries the identifier of the challenge in its error data, nested under
      // anti_spam. It is needed below to ask for the challenge's status and to repeat the request.
      riskId =
          error.data().value(QStringLiteral("anti_spam")).toMap().value(QStringLiteral("risk_challenge_id")).toString();
    }
    // A refused request must clear the busy flag and leave no challenge behind, or a code could be
    // entered for a request that never succeeded.
    QVERIFY(!f.state->busy());
    QVERIFY(!f.state->otpChallengeId());
    QCOMPARE(awaitTask(f.state->getOtpRiskChallenge(riskId)).challengeStatus, QStringLiteral("passed"));
    // The same number is accepted once the passed challenge goes along with it. The checks below
    // confirm that its identifier and the purpose reached the server.
    awaitTask(f.state->requestOtpWithRiskChallenge(QString::fromLatin1(sample::kRiskyPhone), QStringLiteral("login"),
                                                   riskId));
    const QJsonObject request = f.body(QStringLiteral("/api/auth/otp/request"));
    QCOMPARE(request.value(QStringLiteral("risk_challenge_id")).toString(), riskId);
    QCOMPARE(request.value(QStringLiteral("purpose")).toString(), QStringLiteral("login"));
    QVERIFY(f.state->otpChallengeId());
    QCOMPARE(f.state->otpDebugCode(), QString::fromLatin1(sample::kOtpCode));
    QCOMPARE(f.state->otpRequestState()->retryAfterSeconds, 45);
    QCOMPARE(f.state->otpRequestState()->channelUsed, QStringLiteral("sms"));
    QCOMPARE(f.state->otpRequestState()->failedChannel, QStringLiteral("whatsapp"));

    // A later answer without a debug code clears the earlier one.
    f.server.route("POST", QStringLiteral("/api/auth/otp/request"), json(R"({"challenge_id": 9917})"));
    awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
    // The server sent the number 9917 and the state holds it as text, so numeric and textual
    // identifiers look the same to callers.
    QCOMPARE(f.state->otpChallengeId(), QStringLiteral("9917"));
    QVERIFY(!f.state->otpDebugCode());
    // The earlier answer had a waiting time of 45 seconds. The new one names none, so the old
    // value must not linger.
    QVERIFY(!f.state->otpRequestState()->retryAfterSeconds);
  }

  void deviceIdentifierIsMadeOncePerInstall() {
    Fixture f;
    awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
    const QString first = f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString();
    // The anchors make this a check of the whole text: the prefix followed by exactly 24 letters,
    // digits, underscores or hyphens.
    QVERIFY(QRegularExpression(QStringLiteral("^vtx_[A-Za-z0-9_-]{24}$")).match(first).hasMatch());
    QCOMPARE(f.settings.value(AppState::kDeviceIdKey).toString(), first);
    // After a restart the stored identifier is read back, not made anew.
    AppState restarted(f.api.get(), nullptr, nullptr, nullptr, &f.settings);
    // A second state over the same settings stands in for the restart. It has no hooks, realtime
    // service or host, since asking for a code is all it does here.
    awaitTask(restarted.requestRegistrationOtp(QStringLiteral("+38344555666")));
    QCOMPARE(f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString(), first);
    // Another install gets another one.
    QTemporaryDir otherDir;
    // A separate file in a separate directory plays the other install. The client and server are
    // shared, so only the settings can account for a different identifier.
    QSettings other(otherDir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    AppState elsewhere(f.api.get(), nullptr, nullptr, nullptr, &other);
    awaitTask(elsewhere.requestOtp(QString::fromLatin1(sample::kPhone)));
    QVERIFY(other.value(AppState::kDeviceIdKey).toString() != first);
  }

  void secondStepCodeIsSentOnlyWhenTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QJsonValue>("sent");
    // An undefined value means that the member is absent from the request. An empty text would be
    // a different value and would fail the comparison.
    QTest::newRow("empty") << QString() << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("blanks") << "   " << QJsonValue(QJsonValue::Undefined);
    // Typed blanks are cut off, so " 246810 " is sent as "246810", and blanks alone count as
    // nothing typed.
    QTest::newRow("with blanks around") << " 246810 " << QJsonValue(QStringLiteral("246810"));
  }

  void secondStepCodeIsSentOnlyWhenTyped() {
    QFETCH(QString, typed);
    QFETCH(QJsonValue, sent);
    Fixture f;
    awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
    // Copied before the verification, because a successful one clears the challenge from the state
    // and the optional would then be empty.
    const QString challenge = *f.state->otpChallengeId();
    awaitTask(f.state->verifyOtp(QString::fromLatin1(sample::kOtpCode), typed));
    const QJsonObject body = f.body(QStringLiteral("/api/auth/otp/verify"));
    // Looking up a missing member gives an undefined value, so this one comparison covers both the
    // rows with a code and those without.
    QCOMPARE(body.value(QStringLiteral("two_factor_code")), sent);
    QCOMPARE(body.value(QStringLiteral("challenge_id")).toString(), challenge);
    QCOMPARE(body.value(QStringLiteral("code")).toString(), QString::fromLatin1(sample::kOtpCode));
  }

  void passkeySignInHandsNormalisedOptionsToTheAuthenticator() {
    Fixture f;
    // An identifier that is not text, and descriptors in shapes the authenticator cannot read.
    f.server.route("POST", QStringLiteral("/api/auth/passkeys/options"),
                   json(R"({"challenge_id": 4711, "options": {"challenge": "Y2hhbGxlbmdl", "rpId": "vemtor.app",
                     "allowCredentials": [{"type": "public-key", "id": "c2PcyNakBHGoz5AhLDpyJR", "transports": "internal"},
                                          "stray"]}})"));
    // The options above are not the sample server's own, so the verification answer is replaced as
    // well and opens a session whatever challenge comes back.
    f.server.route("POST", QStringLiteral("/api/auth/passkeys/verify"), [](const StandinRequest &) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                               {QStringLiteral("user"), sample::profile()}});
    });
    awaitTask(f.state->loginWithPasskey());
    QCOMPARE(f.passkeys.requests.size(), 1);
    // What the authenticator was handed, not what the server sent: the entry "stray" is gone and
    // the text "internal" has become an empty list of transports.
    const QJsonArray allowed = f.passkeys.requests[0].value(QStringLiteral("allowCredentials")).toArray();
    QCOMPARE(allowed.size(), 1);
    QCOMPARE(allowed[0].toObject().value(QStringLiteral("transports")).toArray(), QJsonArray());
    QCOMPARE(f.passkeys.requests[0].value(QStringLiteral("challenge")).toString(), QStringLiteral("Y2hhbGxlbmdl"));
    const QJsonObject verify = f.body(QStringLiteral("/api/auth/passkeys/verify"));
    // The identifier must go back as the number 4711 that it arrived as. The text "4711" would be
    // a different JSON value.
    QCOMPARE(verify.value(QStringLiteral("challenge_id")), QJsonValue(4711));
    const QJsonObject credential = verify.value(QStringLiteral("credential")).toObject();
    QCOMPARE(credential.value(QStringLiteral("id")).toString(), QString::fromLatin1(sample::kPasskeyId));
    // The signature's content is left open. What matters is that the authenticator's response
    // arrives in the request with its nested structure intact.
    QVERIFY(!credential.value(QStringLiteral("response"))
                 .toObject()
                 .value(QStringLiteral("signature"))
                 .toString()
                 .isEmpty());
    QCOMPARE(f.state->user()->id, 1);
  }

  void passkeyFailuresReachTheCaller_data() {
    QTest::addColumn<bool>("onThisComputer");
    QTest::addColumn<QString>("message");
    QTest::newRow("prompt dismissed") << false << "The passkey request was cancelled.";
    QTest::newRow("no authenticator on Linux") << true << "Passkeys are not available on this computer.";
  }

  void passkeyFailuresReachTheCaller() {
    QFETCH(bool, onThisComputer);
    QFETCH(QString, message);
    Fixture f;
    f.passkeys.cancel = true;
    // Without an authenticator the cancel flag set above has no effect, because that object is no
    // longer asked. The two rows therefore reach two different errors.
    if (onThisComputer) f.state->setPasskeyAuthenticator(nullptr);
    try {
      awaitTask(f.state->loginWithPasskey());
      QFAIL("the passkey sign-in succeeded");
    } catch (const PasskeyError &error) {
      QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    // A failure between the two server calls must also release the busy flag and leave nobody
    // signed in.
    QVERIFY(!f.state->busy());
    QVERIFY(!f.state->user());
    QCOMPARE(f.count("POST", QStringLiteral("/api/auth/passkeys/verify")), 0);
  }

  void forcedResetDefersTheRestUntilThePasswordIsSaved_data() {
    QTest::addColumn<Path>("path");
    QTest::newRow("password") << Path::Password;
    QTest::newRow("passkey") << Path::Passkey;
    QTest::newRow("one-time code") << Path::Code;
  }

  void forcedResetDefersTheRestUntilThePasswordIsSaved() {
    QFETCH(Path, path);
    Fixture f;
    // Shared by the handlers below, so saving the password changes what later profile answers say.
    // The handlers belong to the server, which outlives this function's local variables, hence the
    // shared pointer.
    auto mustReset = std::make_shared<bool>(true);
    const auto signedIn = [mustReset](const StandinRequest &) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                               {QStringLiteral("user"), withReset(sample::profile(), *mustReset)}});
    };
    // All three sign-in routes give the same answer, so a single body serves every row of the
    // table.
    f.server.route("POST", QStringLiteral("/api/auth/login"), signedIn);
    f.server.route("POST", QStringLiteral("/api/auth/passkeys/verify"), signedIn);
    f.server.route("POST", QStringLiteral("/api/auth/otp/verify"), signedIn);
    f.server.route("GET", QStringLiteral("/api/me"), [mustReset](const StandinRequest &) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), withReset(sample::profile(), *mustReset)}});
    });
    // The flag follows the current password in the request: an empty one, as in the forced reset,
    // clears it, and a filled one sets it.
    f.server.route("PUT", QStringLiteral("/api/account/password"), [mustReset](const StandinRequest &request) {
      *mustReset = !request.json().value(QStringLiteral("current_password")).toString().isEmpty();
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Password updated.")}});
    });

    signInBy(f, path);
    QVERIFY(f.state->user()->mustResetPassword);
    // The token is already in use at this point, since saving the new password needs an authorised
    // request.
    QCOMPARE(f.api->token(), QString::fromLatin1(sample::kToken));
    // These counts cover the steps that must wait: the profile, the remaining data, the realtime
    // connection and the push registration.
    QCOMPARE(f.count("GET", QStringLiteral("/api/me")), 0);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 0);
    QCOMPARE(f.count("POST", QStringLiteral("/broadcasting/auth")), 0);
    QVERIFY(!f.realtime->isConnected());
    QCOMPARE(f.hooks.registrations, 0);
    QVERIFY(!f.state->otpChallengeId());

    awaitTask(f.state->updatePassword(QString(), QStringLiteral("Neues-Passwort-2026")));
    // first() takes the request of the forced reset. toString() gives an empty text both for an
    // empty member and for a missing one, so this does not tell the two apart.
    const QJsonObject sent = f.server.requestsTo("PUT", QStringLiteral("/api/account/password")).first().json();
    QCOMPARE(sent.value(QStringLiteral("current_password")).toString(), QString());
    QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("Neues-Passwort-2026"));
    QCOMPARE(sent.value(QStringLiteral("password_confirmation")).toString(), QStringLiteral("Neues-Passwort-2026"));
    QVERIFY(!f.state->user()->mustResetPassword);
    // Saving the password resumes the steps that were held back. A count of exactly one shows that
    // they ran and did not run twice.
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 1);
    QVERIFY(f.realtime->isConnected());
    QCOMPARE(f.hooks.registrations, 1);
    QVERIFY(f.at(QStringLiteral("PUT /api/account/password")) < f.at(QStringLiteral("GET /api/dashboard")));
    // The resumed steps keep the order of a normal sign-in: realtime first, push registration
    // after it.
    QVERIFY(f.at(QStringLiteral("POST /broadcasting/auth")) < f.at(QStringLiteral("push register")));

    // A later change of a signed-in user's password runs none of it again.
    awaitTask(f.state->updatePassword(QStringLiteral("Neues-Passwort-2026"), QStringLiteral("Noch-ein-Passwort")));
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 1);
    QCOMPARE(f.hooks.registrations, 1);
  }

  void signOutRunsInOrderAndKeepsWhatSurvives() {
    Fixture f;
    // Loaded before the sign-in so that there are public settings whose survival can be checked
    // after the sign-out.
    awaitTask(f.state->refreshPublicPlatformSettings());
    f.signInWithPassword();
    // A password sign-in leaves no code state and no device identifier. This request creates both,
    // so that there is something to keep.
    awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
    // Placed directly into the store, past the timeline, to show that a leftover administrator
    // token is removed as well.
    f.store.values.insert(ApiClient::kAdminTokenKey, QStringLiteral("kept-admin-token"));
    awaitTask(AttachmentCache::instance().put(QStringLiteral("session-test-entry"), QByteArray("bytes")));
    const QString deviceId = f.settings.value(AppState::kDeviceIdKey).toString();
    const QString challenge = *f.state->otpChallengeId();
    awaitTask(f.state->setThemeMode(QStringLiteral("dark")));
    // Checked beforehand, because lists that were empty all along would make the checks after the
    // sign-out meaningless.
    QVERIFY(!f.state->chats().isEmpty() && !f.state->exchangeLoads().isEmpty());
    // From here on positions refer to the sign-out alone. Entries of the sign-in would otherwise
    // be found first.
    f.timeline.clear();

    awaitTask(f.state->logout());

    // The order matters because both server calls need the token: the device is unregistered, then
    // the session is ended on the server, and the token is deleted last.
    const int unregistered = f.at(QStringLiteral("push unregister"));
    const int endedOnServer = f.at(QStringLiteral("POST /api/auth/logout"));
    const int deleted = f.at(QStringLiteral("remove ") + ApiClient::kTokenKey);
    QVERIFY2(unregistered >= 0 && endedOnServer > unregistered && deleted > endedOnServer,
             qPrintable(f.timeline.join(QStringLiteral(", "))));
    QVERIFY(f.at(QStringLiteral("remove ") + ApiClient::kAdminTokenKey) > deleted);
    // The connection is closed before the device is unregistered, while the token is still the
    // session's own at that moment.
    QVERIFY(!f.hooks.realtimeOpenAtUnregister);
    QCOMPARE(f.hooks.tokenAtUnregister, QString::fromLatin1(sample::kToken));
    // The request must still carry the old token, since the server could not tell otherwise which
    // session to end.
    QCOMPARE(f.server.requestsTo("POST", QStringLiteral("/api/auth/logout")).first().header("authorization"),
             QByteArray("Bearer ") + sample::kToken);
    QVERIFY(f.store.values.isEmpty());
    QVERIFY(!f.api->token());
    // The attachment cache is one instance for the whole process, so without clearing it the next
    // user would find the previous one's files.
    QVERIFY(!AttachmentCache::instance().peek(QStringLiteral("session-test-entry")));

    QVERIFY(!f.state->user());
    QVERIFY(f.state->chats().isEmpty() && f.state->exchangeLoads().isEmpty() && f.state->exchangeVehicles().isEmpty());
    QVERIFY(f.state->savedLoadFilters().isEmpty() && f.state->bannerAds().isEmpty() &&
            f.state->blockedUsers().isEmpty());
    QCOMPARE(f.state->exchangeLoadsTotal(), 0);
    // An empty list counts as having one page, not none, while the total beside it does go back to
    // 0.
    QCOMPARE(f.state->exchangeLoadsLastPage(), 1);
    QCOMPARE(f.state->unreadNotificationCount(), 0);
    QCOMPARE(f.state->preferences(), AppPreferences{});
    QCOMPARE(f.state->themeMode(), AppState::ThemeMode::System);
    // The badge is set from outside the lists, so it needs its own reset. The last value reported
    // is the one that stays visible.
    QCOMPARE(f.hooks.badges.last(), 0);
    QVERIFY(!f.state->restoringSession());

    // What stays: the public settings, the catalogue, the code state, the device identifier
    // and the user's own cached preferences for the next sign-in.
    QVERIFY(!f.state->reviewAccount().isEmpty());
    QCOMPARE(f.state->equipmentTypes().size(), 5);
    QCOMPARE(f.state->otpChallengeId(), challenge);
    QCOMPARE(f.settings.value(AppState::kDeviceIdKey).toString(), deviceId);
    // The preferences in use went back to their defaults above, but the copy stored under user 1
    // still says dark. The two must not be reset together.
    QVERIFY(f.settings.value(AppState::preferenceStorageKey(1)).toString().contains(QLatin1String("dark")));
    awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
    QCOMPARE(f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString(), deviceId);

    // Signed out already: nothing goes to the server, the reset runs all the same.
    f.server.clearLog();
    awaitTask(f.state->logout());
    QCOMPARE(f.server.requests().size(), 0);
    // Still 1 from the first sign-out: without a session there is no device to unregister and no
    // server call to make.
    QCOMPARE(f.hooks.unregistrations, 1);
  }

  void signOutCancelsTheRefreshesEventsScheduled() {
    Fixture f;
    // The fixture sets these delays to an hour. 200 milliseconds lets a scheduled refresh fall due
    // within the test.
    f.state->setRealtimeDelays(
        {.fullRefresh = std::chrono::milliseconds(200), .chatRefresh = std::chrono::milliseconds(200)});
    f.signInWithPassword();
    // The channel's subscription acknowledgements have scheduled a full refresh by now.
    awaitTask(f.state->logout());
    f.server.clearLog();
    // Waits well past the 200 milliseconds, so a timer that survived the sign-out would have sent
    // its request by now.
    QTest::qWait(500);
    QCOMPARE(f.server.requests().size(), 0);
    QVERIFY(!f.state->user());
  }

  void answersOfAnEndedSessionChangeNothing_data() {
    QTest::addColumn<QString>("delayed");
    // The path selects both the slow answer and the call that asks for it. Each row holds up a
    // different kind of refresh.
    QTest::newRow("full refresh") << "/api/dashboard";
    QTest::newRow("chat list refresh") << "/api/chats";
    QTest::newRow("inbox reload") << "/api/notifications";
  }

  void answersOfAnEndedSessionChangeNothing() {
    QFETCH(QString, delayed);
    Fixture f;
    f.signInWithPassword();
    QVERIFY(!f.state->chats().isEmpty());
    // Only the next answer is slow; a new session is answered at once.
    auto slow = std::make_shared<bool>(true);
    // What the slow answer would bring back: a chat, an unread notification, or (for the
    // dashboard that holds the whole sweep up) nothing of its own.
    const QJsonObject answer =
        delayed.endsWith(QLatin1String("chats"))
            ? QJsonObject{{QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("id"), 41}}}}}
        : delayed.endsWith(QLatin1String("notifications"))
            ? QJsonObject{{QStringLiteral("data"),
                           QJsonArray{
                               QJsonObject{{QStringLiteral("id"), QStringLiteral("late-1")},
                                           {QStringLiteral("category"), QStringLiteral("load_match")},
                                           {QStringLiteral("title"), QStringLiteral("Late")},
                                           {QStringLiteral("created_at"), QStringLiteral("2026-12-14T09:00:00Z")}}}},
                          {QStringLiteral("meta"), QJsonObject{{QStringLiteral("unread_count"), 1}}}}
            : QJsonObject{};
    // The first answer takes 400 milliseconds and clears the flag, so later ones come at once. The
    // flag is shared because the handler keeps its own copy of the pointer and the test sets it
    // again further down.
    f.server.route("GET", delayed, [slow, answer](const StandinRequest &) {
      StandinResponse response = StandinResponse::json(answer);
      response.delayMs = *slow ? 400 : 0;
      *slow = false;
      return response;
    });
    // Has three states: empty while the call runs, true when it ended normally and false when it
    // threw.
    auto outcome = std::make_shared<std::optional<bool>>();
    // Has no captures and takes everything as parameters. Parameters are copied into the
    // coroutine's frame, whereas captures would stay in the lambda object, which may be gone
    // before the coroutine resumes.
    const auto pending = [](AppState *state, QString path, std::shared_ptr<std::optional<bool>> done) -> QCoro::Task<> {
      try {
        QCoro::Task<> refresh = path.endsWith(QLatin1String("chats"))           ? state->refreshChats()
                                : path.endsWith(QLatin1String("notifications")) ? state->refreshInbox()
                                                                                : state->refreshAll();
        co_await std::move(refresh);
        *done = true;
      } catch (...) {
        *done = false;
      }
    };
    f.server.clearLog();
    // The returned task is dropped on purpose. A QCoro task starts at once and runs on without its
    // handle, and its end shows in the outcome.
    pending(f.state.get(), delayed, outcome);
    // Ensures that the request has reached the server before the sign-out begins. Otherwise the
    // test might only cover a refresh that was never sent.
    QTRY_COMPARE(f.count("GET", delayed), 1);

    awaitTask(f.state->logout());
    // Either outcome is accepted, a normal end or an exception. What counts is that the call ends
    // and that the state stays empty afterwards.
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(!f.state->user());
    QVERIFY(f.state->chats().isEmpty());
    QVERIFY(f.state->exchangeLoads().isEmpty());
    QVERIFY(f.state->notifications().isEmpty());
    QCOMPARE(f.state->unreadNotificationCount(), 0);
    QVERIFY(!f.api->token());

    // A sweep left over from the old session never holds back the next session's own.
    f.server.route("GET", delayed, [slow, answer](const StandinRequest &) {
      StandinResponse response = StandinResponse::json(answer);
      response.delayMs = *slow ? 400 : 0;
      *slow = false;
      return response;
    });
    *slow = true;
    f.server.clearLog();
    // Emptied so that the wait below is for the second call and is not satisfied by the first
    // one's result.
    outcome->reset();
    pending(f.state.get(), delayed, outcome);
    // Realtime events of the session may ask for the same list again meanwhile.
    QTRY_VERIFY(f.count("GET", delayed) >= 1);
    awaitTask(f.state->logout());
    // The new session opens while the old answer may still be on its way, which is the overlap
    // under test. The flag is already cleared, so the new session's own requests are not delayed.
    f.signInWithPassword();
    QTRY_VERIFY(outcome->has_value());
    QCOMPARE(f.state->user()->id, 1);
    // The new session's data must be there although the old sweep ended in between: a late answer
    // may neither overwrite it nor clear it.
    QVERIFY(!f.state->chats().isEmpty());
    QVERIFY(!f.state->exchangeLoads().isEmpty());
    QVERIFY(f.realtime->isConnected());
  }

  // Work that ends after a sign-out, whether begun before it or while it waits for the
  // server, and whether it brings an answer or rolls a change back: nothing of it reaches the
  // signed-out state (nor the next session).
  void workOfAnEndedSessionChangesNothing_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("slowPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("work");
    // The last column names the work and is matched as text in the test body. This row is the only
    // one whose work begins after the sign-out has started.
    QTest::newRow("refresh begun during sign-out")
        << QByteArray("GET") << "/api/dashboard" << 200 << QByteArray("{}") << "refresh during sign-out";
    // A refused request makes the client undo what it had already changed on screen. The undo must
    // not bring the chat back into the signed-out state.
    QTest::newRow("archive refused") << QByteArray("POST") << "/api/chats/41/archive" << 500
                                     << QByteArray(R"({"message":"No"})") << "archive";
    QTest::newRow("mark-read refused") << QByteArray("POST") << "/api/chats/41/read" << 500
                                       << QByteArray(R"({"message":"No"})") << "mark read";
    QTest::newRow("activity answer") << QByteArray("GET") << "/api/activity" << 200
                                     << QByteArray(R"({"data":[{"id":1,"action":"login","created_at":"2026-12-14T09:00:00Z","ip_address":"10.0.0.1"}]})")
                                     << "activity";
    QTest::newRow("saved load filter") << QByteArray("POST") << "/api/saved-load-filters" << 201
                                       << QByteArray(R"({"data":{"id":5,"name":"Late","filters":{}}})")
                                       << "save filter";
    // The identifier 999 in this path and in the contact row is the one the test body uses for its
    // load, so the slow route and the call meet.
    QTest::newRow("deep-linked post") << QByteArray("GET") << "/api/loads/999" << 200
                                      << QByteArray(R"({"data":{"id":999}})") << "deep link";
    QTest::newRow("contacted chat") << QByteArray("POST") << "/api/chats/contact-load/999" << 200
                                    << QByteArray(R"({"data":{"id":77}})") << "contact";
  }

  void workOfAnEndedSessionChangesNothing() {
    QFETCH(QByteArray, method);
    QFETCH(QString, slowPath);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, work);
    Fixture f;
    f.signInWithPassword();
    // Chat 41 is the one the archive and mark-read rows act on. If it were missing, those rows
    // would have nothing to roll back.
    QVERIFY(std::any_of(f.state->chats().cbegin(), f.state->chats().cend(),
                        [](const ChatRoom &room) { return room.id == 41; }));
    f.server.route(method, slowPath, [status, answer](const StandinRequest &) {
      StandinResponse response = StandinResponse::raw(status, answer, "application/json");
      // Together with the 200 milliseconds of the sign-out below this fixes the order: work begun
      // just before the sign-out gets its answer about 400 milliseconds after the sign-out's own.
      response.delayMs = 600;
      return response;
    });
    // The sign-out waits for the server a while, so that work begun meanwhile ends after it.
    f.server.route("POST", QStringLiteral("/api/auth/logout"), [](const StandinRequest &) {
      StandinResponse response = StandinResponse::json(QJsonObject{});
      response.delayMs = 200;
      return response;
    });
    auto ended = std::make_shared<bool>(false);
    // Runs the work to its end and swallows its exceptions, since refused requests are part of the
    // table. As with the coroutine in the previous test, the parameters keep the task and the flag
    // alive.
    const auto run = [](QCoro::Task<> task, std::shared_ptr<bool> done) -> QCoro::Task<> {
      try {
        co_await std::move(task);
      } catch (...) {
      }
      *done = true;
    };
    f.server.clearLog();
    // Captures by reference, which is fine because it only runs while the test function does. What
    // goes on afterwards is held by run().
    const auto start = [&] {
      FreightLoad load;
      load.id = 999;
      // Only the chosen branch is evaluated, so exactly one piece of work starts. Anything not
      // named falls through to the full refresh, as the first row needs.
      QCoro::Task<> task = work == QLatin1String("archive")     ? f.state->closeChat(41)
                           : work == QLatin1String("mark read") ? f.state->markRead(41)
                           : work == QLatin1String("activity")  ? f.state->refreshActivity()
                           : work == QLatin1String("save filter")
                               ? f.state->saveLoadFilter({}, QStringLiteral("Late"), false)
                           : work == QLatin1String("deep link") ? discardValue(f.state->ensureExchangeLoad(999))
                           : work == QLatin1String("contact")   ? f.state->contactLoad(load)
                                                                : f.state->refreshAll();
      run(std::move(task), ended);
    };
    if (work == QLatin1String("refresh during sign-out")) {
      // The sign-out starts here but is awaited only further down. In between, its request is held
      // by the server, and that gap is when the refresh begins.
      QCoro::Task<> out = f.state->logout();
      QTRY_COMPARE(f.count("POST", QStringLiteral("/api/auth/logout")), 1);
      start();
      awaitTask(std::move(out));
    } else {
      start();
      // Here the work comes first, so its request must have arrived before the sign-out starts.
      QTRY_COMPARE(f.count(method, slowPath), 1);
      awaitTask(f.state->logout());
    }
    QTRY_VERIFY(*ended);
    // Leaves a moment for follow-up work queued in the event loop, which could still touch the
    // state after the task has ended.
    QTest::qWait(50);
    QVERIFY(!f.state->user());
    QVERIFY(f.state->chats().isEmpty());
    // The contact row is the one that could open a chat: a late answer must not select chat 77 for
    // a user who is gone.
    QVERIFY(!f.state->activeChatId());
    QVERIFY(f.state->exchangeLoads().isEmpty());
    QVERIFY(f.state->savedLoadFilters().isEmpty());
    QVERIFY(f.state->activity().isEmpty());
    QVERIFY(f.state->notifications().isEmpty());
    QCOMPARE(f.state->unreadNotificationCount(), 0);
    QCOMPARE(f.hooks.badges.last(), 0);
  }

  void actingAsAnotherUserSwapsTokensAndReconnects() {
    Fixture f;
    const QJsonObject marko{{QStringLiteral("id"), 57},
                            {QStringLiteral("name"), QStringLiteral("Marko Petrović")},
                            {QStringLiteral("user_type"), QStringLiteral("freight_forwarder")}};
    // The answer depends on the token sent, so the user shown later proves which token the client
    // was really using.
    f.server.route("GET", QStringLiteral("/api/me"), [marko](const StandinRequest &request) {
      const bool acting = request.header("authorization") == QByteArray("Bearer ") + sample::kImpersonationToken;
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), acting ? marko : sample::profile()}});
    });
    f.signInWithPassword();
    QTRY_COMPARE(f.realtimeServer.socketIds().size(), 1);
    // Remembered so that the test can tell a new connection from the old one being kept. The
    // number of sockets alone would be 1 in both cases.
    const QString adminSocket = f.realtimeServer.socketIds().first();
    const int registrations = f.hooks.registrations;

    // An answer without a token changes nothing.
    try {
      // The missing token must be noticed before anything is closed or stored, as the connection
      // and impersonation checks below confirm.
      awaitTask(f.state->beginImpersonation(toJsonObject(QJsonObject{{QStringLiteral("user"), marko}})));
      QFAIL("impersonation without a token started");
    } catch (const ApiException &error) {
      QCOMPARE(error.message(), QStringLiteral("The impersonation token was not returned."));
    }
    QVERIFY(f.realtime->isConnected());
    QVERIFY(!f.state->impersonation());

    // Prepared for user 57, so that cached preferences exist when the switch happens. They must be
    // applied before the profile request is sent.
    f.settings.setValue(AppState::preferenceStorageKey(57), QStringLiteral(R"({"language":"sr"})"));
    f.timeline.clear();
    awaitTask(f.state->beginImpersonation(
        toJsonObject(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                                 {QStringLiteral("impersonation"), QJsonObject{{QStringLiteral("admin_id"), 1}}},
                                 {QStringLiteral("user"), marko}})));
    // The acting token takes the session's place, and the administrator's moves to its own key,
    // from where it is fetched when the impersonation ends.
    QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kImpersonationToken));
    QCOMPARE(f.store.values.value(ApiClient::kAdminTokenKey), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.state->impersonation()->value(QStringLiteral("admin_id")).toInteger(), 1);
    QCOMPARE(f.state->user()->id, 57);
    QVERIFY(f.timeline.contains(QStringLiteral("preferences")));
    QVERIFY(f.at(QStringLiteral("preferences")) < f.at(QStringLiteral("GET /api/me")));
    QVERIFY(f.realtime->isConnected());
    // The old socket was authorised as the administrator, so it has to close. Keeping it would go
    // on delivering the administrator's events.
    QTRY_VERIFY(!f.realtimeServer.socketIds().contains(adminSocket));
    QCOMPARE(f.realtimeServer.socketIds().size(), 1);
    const QString userSocket = f.realtimeServer.socketIds().first();
    QTRY_VERIFY(f.realtimeServer.subscriptions(userSocket).contains(QStringLiteral("private-user.57")));
    QCOMPARE(f.server.requestsTo("POST", QStringLiteral("/broadcasting/auth")).last().header("authorization"),
             QByteArray("Bearer ") + sample::kImpersonationToken);
    // Acting as someone must not register this device for that person's push messages, so the
    // count stays as it was.
    QCOMPARE(f.hooks.registrations, registrations);

    awaitTask(f.state->endImpersonation());
    // The end is reported with the acting token, so the request has to go out before the
    // administrator's token is put back.
    QCOMPARE(f.server.requestsTo("POST", QStringLiteral("/api/auth/impersonation/end")).first().header("authorization"),
             QByteArray("Bearer ") + sample::kImpersonationToken);
    QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
    QVERIFY(!f.store.values.contains(ApiClient::kAdminTokenKey));
    QVERIFY(!f.state->impersonation());
    QCOMPARE(f.state->user()->id, 1);
    // The same exchange in the other direction: the acting user's socket closes and a new one
    // subscribes to the administrator's channel.
    QTRY_VERIFY(!f.realtimeServer.socketIds().contains(userSocket));
    QCOMPARE(f.realtimeServer.socketIds().size(), 1);
    QTRY_VERIFY(f.realtimeServer.subscriptions(f.realtimeServer.socketIds().first())
                    .contains(QStringLiteral("private-user.1")));
  }

  void endingWithoutTheAdministratorTokenKeepsTheImpersonation() {
    Fixture f;
    f.signInWithPassword();
    awaitTask(f.state->beginImpersonation(
        toJsonObject(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                                 {QStringLiteral("impersonation"), QJsonObject{{QStringLiteral("admin_id"), 1}}},
                                 {QStringLiteral("user"), sample::profile()}})));
    // Removed directly from the store, to imitate a token that was lost while the impersonation
    // was running.
    f.store.values.remove(ApiClient::kAdminTokenKey);
    try {
      awaitTask(f.state->endImpersonation());
      QFAIL("ended without the administrator's token");
    } catch (const ApiException &error) {
      QCOMPARE(error.message(), QStringLiteral("The original administrator session is unavailable."));
    }
    // The error leaves the impersonation and its token in place. The realtime connection, however,
    // is already closed when the caller sees the error.
    QVERIFY(f.state->impersonation());
    QVERIFY(!f.realtime->isConnected());
    QCOMPARE(f.api->token(), QString::fromLatin1(sample::kImpersonationToken));
  }

  void secretsStayOutOfLogsAndThePreferencesStore() {
    // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
    // anything and has to write to a static list. It is cleared because a static outlives a single
    // run of the test.
    static QStringList captured;
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { captured.append(text); });
    QStringList errors;
    {
      // The inner block destroys the fixture while the handler is still installed, so messages
      // written during teardown are captured too.
      Fixture f;
      // Some of it goes wrong, so that the failure paths speak too.
      f.realtimeServer.setAuthPolicy([](const QString &, const QString &) { return false; });
      try {
        awaitTask(f.state->loginWithPassword(QString::fromLatin1(sample::kPhone), QStringLiteral("wrong-Secret-77")));
      } catch (const std::exception &error) {
        // Error texts are searched as well as the log, since they may be shown to the user or
        // written down elsewhere.
        errors.append(errorText(error));
      }
      f.signInWithPassword();
      awaitTask(f.state->setThemeMode(QStringLiteral("dark")));
      awaitTask(f.state->requestOtp(QString::fromLatin1(sample::kPhone)));
      try {
        // A wrong code together with a second-step code, so that both are in play when the request
        // fails.
        awaitTask(f.state->verifyOtp(QStringLiteral("000000"), QString::fromLatin1(sample::kTwoFactorCode)));
      } catch (const std::exception &error) {
        errors.append(errorText(error));
      }
      f.server.route("GET", QStringLiteral("/api/dashboard"), json(R"({"message":"Server error"})", 500));
      awaitTask(f.state->logout());
      // The sign-out emptied the store. Putting the token back makes the next call start like a
      // launch with a saved session, this time with a dashboard that fails.
      f.store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
      awaitTask(f.state->bootstrap());
      // The startup goes on in the background, so its message may come after bootstrap() has
      // returned. Leaving the block earlier could miss it.
      QTRY_VERIFY(captured.join(QLatin1Char('\n')).contains(QLatin1String("Unable to finish authenticated startup")));
      // QSettings may hold changes in memory. Without this the file read below might lack the
      // latest values.
      f.settings.sync();
      QFile file(f.settingsPath);
      QVERIFY(file.open(QIODevice::ReadOnly));
      // Not an error text, but it joins the same list so that the one search at the end covers the
      // preferences file too.
      errors.append(QString::fromUtf8(file.readAll()));
    }
    qInstallMessageHandler(previous);
    // Proves that the handler really captured something. An empty log would pass the search for
    // secrets without showing anything.
    QVERIFY(captured.join(QLatin1Char('\n')).contains(QLatin1String("Unable to finish authenticated startup")));
    const QString everything = captured.join(QLatin1Char('\n')) + errors.join(QLatin1Char('\n'));
    // Covers accepted secrets and mistyped ones alike. On a failure the second argument names the
    // one that was found.
    for (const char *secret :
         {sample::kPassword, "wrong-Secret-77", sample::kToken, sample::kOtpCode, "000000", sample::kTwoFactorCode})
      QVERIFY2(!everything.contains(QLatin1String(secret)), secret);
  }
};

// Supplies the main function and the application object, whose event loop the servers, timers and
// coroutines depend on. The moc file is included below because the test class is declared in this
// source file and not in a header.
QTEST_MAIN(SessionTest)
#include "session_test.moc"
