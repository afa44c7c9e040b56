// The one set-up of the application state's tests: the stand-in back end with the sample
// account, the real REST client over an in-memory key store, a host bridge and push hooks that
// record, optionally the realtime stand-in with the real realtime client, and an AppState over
// them all.
#pragma once

#include "backend/realtime_server.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/state/app_state.h"
#include "platform/memory_secure_store.h"
#include "support/state_doubles.h"
#include "support/test_support.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The realtime client's settings for the stand-in's realtime server.
inline AppConfig standinRealtimeConfig(const StandinServer &server, const RealtimeStandin &realtime) {
  AppConfig config;
  config.apiBaseUrl = QUrl(server.apiBaseUrl());
  config.realtimeScheme = QStringLiteral("ws");
  config.realtimeHost = QStringLiteral("127.0.0.1");
  config.realtimePort = realtime.port();
  config.realtimeKey = realtime.key();
  return config;
}

struct StateFixture {
  // Signed out; with the realtime stand-in running and authorising when asked.
  explicit StateFixture(bool withRealtime = false) {
    installSampleData(server);
    server.start();
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    if (withRealtime) {
      realtimeServer.start();
      installRealtimeAuth(server, realtimeServer);
      realtime = std::make_unique<RealtimeService>(api.get(), standinRealtimeConfig(server, realtimeServer));
    }
    state = std::make_unique<AppState>(api.get(), &hooks, realtime.get(), &host, &settings);
  }

  // Starts the state with the sample account's saved session, as the program does, and waits
  // for the push registration that ends the start; false when it did not come.
  bool restoreSampleSession() {
    store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    awaitTask(state->session().bootstrap());
    const bool started = QTest::qWaitFor([&] { return hooks.registrations == 1; }, 10000);
    deliverStateAnnouncements();
    return started;
  }

  // Signs in the sample account the way a restored session does, with an empty dashboard, and
  // forgets the requests and host calls of the start.
  void signInQuietly() {
    server.route("GET", QStringLiteral("/api/dashboard"), StandinResponse::json(QJsonObject{}));
    QVERIFY(restoreSampleSession());
    server.clearLog();
    host.applied.clear();
  }

  int count(const QByteArray &method, const QString &path) const { return server.requestsTo(method, path).size(); }

  // The preferences-store copy of a user's preferences (the guest's without a user).
  QString cachedPreferences(std::optional<qint64> userId) const {
    return settings.value(PreferencesStore::storageKey(userId)).toString();
  }

  QList<StandinRequest> to(const QByteArray &method, const QString &path) const {
    return server.requestsTo(method, QStringLiteral("/api") + path);
  }

  StandinServer server;
  MemorySecureStore store;
  QTemporaryDir dir;
  QSettings settings{dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
  std::unique_ptr<ApiClient> api;
  RealtimeStandin realtimeServer;
  std::unique_ptr<RealtimeService> realtime;
  RecordingHostBridge host;
  RecordingNotificationHooks hooks;
  std::unique_ptr<AppState> state;
};

// The "theme_mode" of a cached preferences text.
inline QString themeOf(const QString &cachedText) {
  return parseJsonObject(cachedText).value(QStringLiteral("theme_mode")).toString();
}

// A refusal with the message "Server error".
inline StandinResponse serverError(int status = 500, int delayMs = 0) {
  StandinResponse response =
      StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Server error")}}, status);
  response.delayMs = delayMs;
  return response;
}
