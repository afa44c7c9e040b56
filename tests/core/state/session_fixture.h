// The session tests' shared set-up: an AppState over the real clients against the stand-in back
// end and its realtime server, with a key store, host bridge and push hooks that record one
// timeline of everything that happened, in order.
#pragma once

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
#include "support/state_fixture.h"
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

// Drops the FreightLoad so that the call fits where a plain QCoro::Task<> is expected. Awaiting
// the inner task still rethrows its exception, so a failed load fails the wrapper too. The task is
// taken by value, which keeps it alive in the coroutine's frame.
[[maybe_unused]] QCoro::Task<> discardValue(QCoro::Task<FreightLoad> task) { co_await std::move(task); }

class TimelineStore : public MemorySecureStore {
 public:
  explicit TimelineStore(Timeline &timeline) : timeline_(timeline) {}
  // The entry goes in before the base class is awaited, so its place in the timeline marks when
  // the write was asked for, not when it finished.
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

class TimelineHost : public RecordingHostBridge {
 public:
  explicit TimelineHost(Timeline &timeline) : timeline_(timeline) {}
  // Records only that preferences arrived. Their values are left to the base class, which needs
  // the call passed on.
  QCoro::Task<> applyPreferences(AppPreferences preferences, bool loginItem) override {
    timeline_.append(QStringLiteral("preferences"));
    co_await RecordingHostBridge::applyPreferences(std::move(preferences), loginItem);
  }

 private:
  Timeline &timeline_;
};

class TimelineHooks : public RecordingNotificationHooks {
 public:
  // Takes the owning pointer by reference because Fixture builds the hooks while that pointer is
  // still null and fills it later in its constructor body. A raw pointer copied here would stay
  // null.
  TimelineHooks(Timeline &timeline, const std::unique_ptr<RealtimeService> &realtime)
      : timeline_(timeline), realtime_(realtime) {}
  QCoro::Task<> registerDevice(ApiClient *api) override {
    timeline_.append(QStringLiteral("push register"));
    co_await RecordingNotificationHooks::registerDevice(api);
  }
  QCoro::Task<> unregister(ApiClient *api) override {
    timeline_.append(QStringLiteral("push unregister"));
    // Both samples are taken before the base class is awaited, so they show the connection and the
    // token as they were when unregistering began.
    realtimeOpenAtUnregister = realtime_->isConnected();
    tokenAtUnregister = api->token();
    co_await RecordingNotificationHooks::unregister(api);
  }

  // Starts as true so that a test expecting a closed channel also fails when unregister was not
  // called at all.
  bool realtimeOpenAtUnregister = true;
  std::optional<QString> tokenAtUnregister;

 private:
  Timeline &timeline_;
  const std::unique_ptr<RealtimeService> &realtime_;
};

StandinResponse json(const char *text, int status = 200) {
  return StandinResponse::raw(status, QByteArray(text), "application/json");
}

[[maybe_unused]] QJsonObject withReset(QJsonObject user, bool mustReset) {
  user.insert(QStringLiteral("must_reset_password"), mustReset);
  return user;
}

// Wires one AppState to its own servers, store and settings, so tests don't share session state
// through it. Tests may replace a route after construction, as several do with the dashboard.
struct Fixture {
  Fixture() {
    installSampleData(server);
    // The dashboard belongs to the business tools; the refresh only needs an answer.
    server.route("GET", QStringLiteral("/api/dashboard"), StandinResponse::json(QJsonObject{}));
    QObject::connect(&server, &StandinServer::requestReceived, [this](const StandinRequest &request) {
      timeline.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    });
    // Both servers are started before the clients are built from their addresses.
    server.start();
    realtimeServer.start();
    installRealtimeAuth(server, realtimeServer);
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    realtime = std::make_unique<RealtimeService>(api.get(), standinRealtimeConfig(server, realtimeServer));
    state = std::make_unique<AppState>(api.get(), &hooks, realtime.get(), &host, &settings);
    state->session().setPasskeyAuthenticator(&passkeys);
    // The refreshes that realtime events schedule would blur the request counts; the test
    // that needs them shortens the delays again.
    state->setRealtimeDelays({.fullRefresh = std::chrono::hours(1), .chatRefresh = std::chrono::hours(1)});
  }

  // Returns when the whole login task has ended, and an exception from it reaches the caller. A
  // test whose first refresh fails relies on that.
  void signInWithPassword() {
    awaitTask(state->session().loginWithPassword(QString::fromLatin1(sample::kPhone),
                                                 QString::fromLatin1(sample::kPassword)));
  }

  int count(const QByteArray &method, const QString &path) const { return server.requestsTo(method, path).size(); }
  // Gives the first match or -1. Clearing the server's log does not shorten the timeline; a test
  // that wants positions for one step clears the timeline itself.
  int at(const QString &entry) const { return int(timeline.indexOf(entry)); }
  // The first entry after `from` that equals `entry`, or -1.
  int atAfter(const QString &entry, int from) const { return int(timeline.indexOf(entry, from + 1)); }
  // Reads the latest POST to the path, or gives an empty object when there was none, so that a
  // lookup in it yields an empty value instead of a crash.
  QJsonObject body(const QString &path) const {
    const QList<StandinRequest> sent = server.requestsTo("POST", path);
    return sent.isEmpty() ? QJsonObject() : sent.last().json();
  }

  // The order of these members matters. The timeline comes first because the store, host and hooks
  // keep references to it, and the state comes last so that it is destroyed before the objects it
  // was given as raw pointers.
  Timeline timeline;
  StandinServer server;
  RealtimeStandin realtimeServer;
  TimelineStore store{timeline};
  QTemporaryDir dir;
  // Built from dir, and used in turn by settings, so these three must stay in this order.
  QString settingsPath = dir.filePath(QStringLiteral("preferences.ini"));
  QSettings settings{settingsPath, QSettings::IniFormat};
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<RealtimeService> realtime;
  TimelineHost host{timeline};
  TimelineHooks hooks{timeline, realtime};
  SoftwarePasskeyAuthenticator passkeys{QString::fromLatin1(sample::kPasskeyId)};
  std::unique_ptr<AppState> state;
};

enum class Path { Password, Passkey, Code, Registration };

// Signs in by `path` and returns the request that opened the session.
[[maybe_unused]] QString signInBy(Fixture &f, Path path) {
  // There is no default case, which lets a compiler warn when a new Path is left out. The return
  // after the switch covers values outside the enumeration.
  switch (path) {
    case Path::Password:
      f.signInWithPassword();
      return QStringLiteral("POST /api/auth/login");
    case Path::Passkey:
      awaitTask(f.state->session().loginWithPasskey());
      return QStringLiteral("POST /api/auth/passkeys/verify");
    case Path::Code:
      awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
      awaitTask(f.state->session().verifyOtp(QString::fromLatin1(sample::kOtpCode), QString()));
      return QStringLiteral("POST /api/auth/otp/verify");
    case Path::Registration: {
      awaitTask(f.state->session().requestRegistrationOtp(QStringLiteral("+38344555666")));
      // Built only after the code request has been awaited, since the challenge identifier comes
      // from that answer. The phone number must be the one the code was requested for.
      const QJsonObject fields{
          {QStringLiteral("name"), QStringLiteral("Drita Berisha")},
          {QStringLiteral("phone"), QStringLiteral("+38344555666")},
          {QStringLiteral("otp_challenge_id"), f.state->session().otpChallengeId().value_or(QString())},
          {QStringLiteral("otp_code"), QString::fromLatin1(sample::kOtpCode)},
          {QStringLiteral("user_type"), QStringLiteral("freight_forwarder")},
          {QStringLiteral("company"), QJsonObject{{QStringLiteral("company_name"), QStringLiteral("Berisha Cargo")},
                                                  {QStringLiteral("country"), QStringLiteral("XK")},
                                                  {QStringLiteral("city"), QStringLiteral("Pejë")}}}};
      awaitTask(f.state->session().registerAccount(fields));
      return QStringLiteral("POST /api/auth/register");
    }
  }
  return {};
}

// Must match the text TimelineStore::write appends for the session token.
const QString kSavedToken = QStringLiteral("save ") + ApiClient::kTokenKey;

}  // namespace

// Lets Path be a test data column. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Path)
