// test-label: state
#include "core/state/app_state.h"
#include "backend/sample_state.h"
#include "core/task_util.h"
#include "support/state_fixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

namespace {

// The stand-in with the sample account, a client, a private preferences file and recording
// doubles, wired into one AppState.
struct Fixture : StateFixture {
  using StateFixture::StateFixture;

  // Signs in the sample account the way a restored session does, without the refresh.
  void signIn() {
    server.route("GET", QStringLiteral("/api/dashboard"), StandinResponse::json(QJsonObject{}));
    QVERIFY(restoreSampleSession());
    server.clearLog();
    host.applied.clear();
  }

  int count(const QByteArray &method, const QString &path) const { return server.requestsTo(method, path).size(); }

  QString cached(std::optional<qint64> userId) const {
    return settings.value(PreferencesStore::storageKey(userId)).toString();
  }
};

QString themeOf(const QString &cachedText) {
  return parseJsonObject(cachedText).value(QStringLiteral("theme_mode")).toString();
}

StandinResponse failure(int status = 500, int delayMs = 0) {
  StandinResponse response =
      StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Server error")}}, status);
  response.delayMs = delayMs;
  return response;
}

}  // namespace

class AppStateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void bootstrapWithoutTokenEndsSignedOut() {
    Fixture f;
    f.settings.setValue(PreferencesStore::storageKey(std::nullopt), QStringLiteral(R"({"theme_mode":"dark"})"));
    awaitTask(f.state->session().bootstrap());
    QVERIFY(f.state->session().initialized());
    QVERIFY(!f.state->session().restoringSession());
    QVERIFY(!f.state->session().user());
    QCOMPARE(f.state->preferences().themeMode(), PreferencesStore::ThemeMode::Dark);
    QCOMPARE(f.count("GET", QStringLiteral("/api/me")), 0);
    // The guest copy reaches the host, but never as the word on the login item.
    QCOMPARE(f.host.applied.size(), 1);
    QVERIFY(!f.host.applied[0].loginItem);
    QVERIFY(QTest::qWaitFor([&] { return !f.state->session().reviewAccount().isEmpty(); }, 5000));
    QCOMPARE(f.state->session().reviewAccount().value(QStringLiteral("phone")).toString(),
             QStringLiteral("+38344000111"));
  }

  void bootstrapRestoresSessionAndRefreshes() {
    Fixture f;
    f.store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    f.settings.setValue(PreferencesStore::storageKey(std::nullopt), QStringLiteral(R"({"theme_mode":"dark"})"));
    f.settings.setValue(PreferencesStore::storageKey(1),
                        QStringLiteral(R"({"theme_mode":"light","language":"sq","start_at_login":true})"));
    QList<std::pair<bool, QString>> seenWhileRestoring;  // restoringSession, theme
    connect(f.state.get(), &AppState::changed, this, [&] {
      seenWhileRestoring.append({f.state->session().restoringSession(), f.state->preferences().current().themeMode});
    });

    awaitTask(f.state->session().bootstrap());
    QVERIFY(f.state->session().restoringSession());
    QVERIFY(QTest::qWaitFor([&] { return f.hooks.registrations == 1; }, 5000));

    QCOMPARE(f.state->session().user()->id, 1);
    QCOMPARE(f.state->session().user()->company.companyName, QStringLiteral("Krasniqi Transport Sh.p.k."));
    QVERIFY(!f.state->session().restoringSession());
    // The user's own copy shows as soon as the restore ends, before the server's copy.
    QVERIFY(seenWhileRestoring.contains(std::pair<bool, QString>(false, QStringLiteral("light"))));
    QCOMPARE(f.host.applied.size(), 3);
    QCOMPARE(f.host.applied[0].preferences.themeMode, QStringLiteral("dark"));
    QVERIFY(!f.host.applied[0].loginItem);
    QVERIFY(f.host.applied[1].preferences.startAtLogin);
    QVERIFY(f.host.applied[1].loginItem);
    // The server's copy wins after the refresh and is cached as the user's.
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("system"));
    QCOMPARE(themeOf(f.cached(1)), QStringLiteral("system"));
    QCOMPARE(themeOf(f.cached(std::nullopt)), QStringLiteral("dark"));

    for (const char *path :
         {"/api/me", "/api/dashboard", "/api/loads", "/api/saved-load-filters", "/api/notification-preferences",
          "/api/preferences", "/api/notifications", "/api/equipment-types", "/api/blocked-users", "/api/vehicles",
          "/api/advertisements/banners", "/api/chats"})
      QVERIFY2(f.count("GET", QString::fromLatin1(path)) >= 1, path);
    const StandinRequest loads = f.server.requestsTo("GET", QStringLiteral("/api/loads")).first();
    QCOMPARE(loads.query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    QCOMPARE(loads.query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("20"));
    QCOMPARE(f.server.requestsTo("GET", QStringLiteral("/api/notifications")).first().query.toString(),
             QStringLiteral("per_page=40"));
    // The public settings went out before the token was read.
    QVERIFY(f.server.requestsTo("GET", QStringLiteral("/api/platform/settings/public"))
                .first()
                .header("authorization")
                .isEmpty());

    // The sample boards' first pages of 20.
    QCOMPARE(f.state->exchange().loads().size(), 20);
    QCOMPARE(f.state->exchange().loadsTotal(), 45);
    QCOMPARE(f.state->exchange().vehicles().size(), 20);
    QCOMPARE(f.state->chats().list().size(), 2);
    QCOMPARE(f.state->exchange().savedLoadFilters().size(), 2);
    QCOMPARE(f.state->exchange().equipmentTypes().size(), 5);
    QCOMPARE(f.state->exchange().bannerAds().size(), 2);
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 2);
    QCOMPARE(f.state->inbox().notifications().size(), 3);
    QVERIFY(!f.state->preferences().notificationPreferences().advertisingUpdates);
    QCOMPARE(f.hooks.badges.last(), 1);
  }

  void restoredSessionSubscribesItsChannels() {
    Fixture f(true);
    f.store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    awaitTask(f.state->session().bootstrap());
    QVERIFY(QTest::qWaitFor([&] { return f.hooks.registrations == 1; }, 5000));
    QVERIFY(f.realtime->isConnected());
    const QStringList sockets = f.realtimeServer.socketIds();
    QCOMPARE(sockets.size(), 1);
    QTRY_COMPARE(f.realtimeServer.subscriptions(sockets.first()),
                 (QSet<QString>{QStringLiteral("public-exchange-board"), QStringLiteral("private-user.1"),
                                QStringLiteral("private-chat.41"), QStringLiteral("private-chat.42")}));
  }

  void failedRestoreDeletesBothTokens_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");
    QTest::newRow("refused token") << 401 << QByteArray(R"({"message":"Unauthenticated."})") << "Unauthenticated.";
    QTest::newRow("profile not an object") << 200 << QByteArray(R"({"data":[1]})") << "expected an object";
  }

  void failedRestoreDeletesBothTokens() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    Fixture f;
    f.store.values.insert(ApiClient::kTokenKey, QStringLiteral("stale"));
    f.store.values.insert(ApiClient::kAdminTokenKey, QStringLiteral("admin"));
    f.server.route("GET", QStringLiteral("/api/me"), StandinResponse::raw(status, body, "application/json"));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Unable to restore saved session: .*%1").arg(logged)));
    awaitTask(f.state->session().bootstrap());
    QVERIFY(QTest::qWaitFor([&] { return !f.state->session().restoringSession(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return f.store.values.isEmpty(); }, 5000));
    QVERIFY(!f.state->session().user());
    QVERIFY(!f.api->token());
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 0);
  }

  void forcedPasswordResetStopsStartup() {
    Fixture f;
    f.store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    f.server.route("GET", QStringLiteral("/api/me"),
                   StandinResponse::json(QJsonObject{
                       {QStringLiteral("data"),
                        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("must_reset_password"), true}}}}));
    awaitTask(f.state->session().bootstrap());
    QVERIFY(QTest::qWaitFor([&] { return !f.state->session().restoringSession(); }, 5000));
    QVERIFY(f.state->session().user()->mustResetPassword);
    QTest::qWait(50);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 0);
    QCOMPARE(f.hooks.registrations, 0);
  }

  void overlappingRefreshesRunOneMoreSweep() {
    Fixture f;
    f.signIn();
    StandinResponse slow = StandinResponse::json(QJsonObject{});
    slow.delayMs = 100;
    f.server.route("GET", QStringLiteral("/api/dashboard"), slow);

    auto first = std::make_shared<bool>(false);
    runDetached(
        [](AppState *state, std::shared_ptr<bool> done) -> QCoro::Task<> {
          co_await state->refreshAll();
          *done = true;
        }(f.state.get(), first),
        QStringLiteral("refresh"));
    for (int i = 0; i < 3; ++i) {
      QCoro::Task<> queued = f.state->refreshAll();
      QVERIFY(queued.isReady());  // returns at once while a sweep runs
    }
    QVERIFY(QTest::qWaitFor([&] { return *first; }, 5000));
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 2);
    QCOMPARE(f.count("GET", QStringLiteral("/api/me")), 2);
    QTest::qWait(150);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 2);
  }

  void failedRefreshAppliesNothing() {
    Fixture f;
    f.signIn();
    const QList<FreightLoad> loadsBefore = f.state->exchange().loads();
    f.server.route("GET", QStringLiteral("/api/loads"),
                   StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray{}}}));
    f.server.route("GET", QStringLiteral("/api/equipment-types"), failure(500));
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(f.state->refreshAll()));
    QCOMPARE(f.state->exchange().loads(), loadsBefore);
    QCOMPARE(f.state->exchange().equipmentTypes().size(), 5);
    // The flag is clear again: the next call runs a sweep of its own.
    f.server.clearLog();
    f.server.route("GET", QStringLiteral("/api/equipment-types"),
                   StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray{}}}));
    awaitTask(f.state->refreshAll());
    QCOMPARE(f.count("GET", QStringLiteral("/api/me")), 1);
    QVERIFY(f.state->exchange().loads().isEmpty());
  }

  void badListItemsAreSkippedAndTheRefreshGoesOn() {
    Fixture f;
    f.signIn();
    f.server.route("GET", QStringLiteral("/api/saved-load-filters"),
                   StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
    f.server.route("GET", QStringLiteral("/api/equipment-types"),
                   StandinResponse::raw(200, R"({"data":[{"id":1,"name":"Reefer"},"text",{"id":2,"name":"Box"}]})",
                                        "application/json"));
    QTest::ignoreMessage(QtDebugMsg, "Unable to parse saved load filters: response data is not a list.");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to parse a equipment types item: ")));
    awaitTask(f.state->refreshAll());
    QVERIFY(f.state->exchange().savedLoadFilters().isEmpty());
    QCOMPARE(f.state->exchange().equipmentTypes().size(), 2);
    QCOMPARE(f.state->exchange().loads().size(), 20);
  }

  void changeDuringRefreshVoidsServerPreferences() {
    Fixture f;
    f.signIn();
    StandinResponse slow = StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("theme_mode"), QStringLiteral("system")}}}});
    slow.delayMs = 150;
    f.server.route("GET", QStringLiteral("/api/preferences"), slow);
    auto refresh = std::make_shared<bool>(false);
    runDetached(
        [](AppState *state, std::shared_ptr<bool> done) -> QCoro::Task<> {
          co_await state->refreshAll();
          *done = true;
        }(f.state.get(), refresh),
        QStringLiteral("refresh"));
    awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark")));
    QVERIFY(QTest::qWaitFor([&] { return *refresh; }, 5000));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("dark"));
    QCOMPARE(themeOf(f.cached(1)), QStringLiteral("dark"));
  }

  void preferenceSavesRunInOrderAndTheLaterWins() {
    Fixture f;
    f.signIn();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    int puts = 0;
    connect(&f.server, &StandinServer::requestReceived, this, [&](const StandinRequest &request) {
      if (request.method == "PUT") arrivals.append(clock.elapsed());
    });
    f.server.route("PUT", QStringLiteral("/api/preferences"), [&](const StandinRequest &request) {
      // The server echoes the change and stamps which answer it was.
      QJsonObject data = request.json();
      data.insert(QStringLiteral("language"), QStringLiteral("answer-%1").arg(++puts));
      StandinResponse response = StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
      response.delayMs = puts == 1 ? 120 : 0;
      return response;
    });

    QCoro::Task<> dark = f.state->preferences().setThemeMode(QStringLiteral("dark"));
    QCoro::Task<> light = f.state->preferences().setThemeMode(QStringLiteral("light"));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));  // both applied at once, in order
    awaitTask(std::move(dark));
    awaitTask(std::move(light));

    const QList<StandinRequest> sent = f.server.requestsTo("PUT", QStringLiteral("/api/preferences"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].json().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("dark"));
    QCOMPARE(sent[1].json().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("light"));
    QVERIFY2(arrivals[1] - arrivals[0] >= 100, "the second save started before the first ended");
    // Only the answer to the later change is applied and cached.
    QCOMPARE(f.state->preferences().current().language, QStringLiteral("answer-2"));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));
    QCOMPARE(themeOf(f.cached(1)), QStringLiteral("light"));
  }

  void failedSaveRollsBackOnlyTheLatestChange() {
    Fixture f;
    f.signIn();
    int puts = 0;
    f.server.route("PUT", QStringLiteral("/api/preferences"), [&](const StandinRequest &request) {
      ++puts;
      if (request.json().value(QStringLiteral("theme_mode")).toString() == QLatin1String("dark"))
        return failure(500, 50);
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), request.json()}});
    });

    // Superseded: the failure reaches only its caller, nothing rolls back.
    QCoro::Task<> dark = f.state->preferences().setThemeMode(QStringLiteral("dark"));
    QCoro::Task<> light = f.state->preferences().setThemeMode(QStringLiteral("light"));
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(std::move(dark)));
    awaitTask(std::move(light));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));

    // The latest change failing: the previous record returns on screen and in the cache.
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark"))));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));
    QCOMPARE(f.state->preferences().themeMode(), PreferencesStore::ThemeMode::Light);
    QCOMPARE(themeOf(f.cached(1)), QStringLiteral("light"));
    QCOMPARE(puts, 3);
  }

  void signedOutChangeOnlyWritesTheGuestCopy() {
    Fixture f;
    awaitTask(f.state->session().bootstrap());
    awaitTask(f.state->preferences().setChatWallpaperDoodles(false));
    QCOMPARE(f.count("PUT", QStringLiteral("/api/preferences")), 0);
    const JsonObject guest = parseJsonObject(f.cached(std::nullopt));
    QVERIFY(guest.value(QStringLiteral("chat_wallpaper_enabled")).isFalse());
    QVERIFY(guest.value(QStringLiteral("chat_wallpaper_doodles")).isFalse());
    QVERIFY(f.cached(1).isEmpty());
  }

  void setPrivacyChangesOnlyWhatIsGiven() {
    Fixture f;
    f.signIn();
    awaitTask(f.state->preferences().setPrivacy(std::nullopt, QStringLiteral("contacts"), std::nullopt));
    const QJsonObject sent = f.server.requestsTo("PUT", QStringLiteral("/api/preferences")).first().json();
    QCOMPARE(sent.value(QStringLiteral("last_seen_visibility")).toString(), QStringLiteral("contacts"));
    QCOMPARE(sent.value(QStringLiteral("about_visibility")).toString(), QStringLiteral("everyone"));
    QCOMPARE(sent.value(QStringLiteral("profile_picture_visibility")).toString(), QStringLiteral("everyone"));
    QCOMPARE(sent.size(), 14);
  }

  // An answer whose "data" is not an object is unreadable, not a record of defaults: the user's
  // preferences and their cached copy stay.
  void preferencesAnswerWithoutAnObjectIsRefused_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("answer to a save") << true;
    QTest::newRow("full refresh") << false;
  }
  void preferencesAnswerWithoutAnObjectIsRefused() {
    QFETCH(bool, save);
    Fixture f;
    f.signIn();
    awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark")));
    QCOMPARE(themeOf(f.cached(1)), QStringLiteral("dark"));
    const StandinResponse broken = StandinResponse::raw(200, R"({"data":["theme_mode","light"]})", "application/json");
    if (save) {
      f.server.route("PUT", QStringLiteral("/api/preferences"), broken);
      QVERIFY_THROWS_EXCEPTION(JsonFormatException,
                               awaitTask(f.state->preferences().setThemeMode(QStringLiteral("light"))));
    } else {
      f.server.route("GET", QStringLiteral("/api/preferences"), broken);
      QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to parse app preferences: ")));
      awaitTask(f.state->refreshAll());
    }
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("dark"));
    QCOMPARE(themeOf(f.cached(1)), QStringLiteral("dark"));
  }

  void startAtLoginAsksTheHostFirst() {
    Fixture f;
    f.signIn();
    awaitTask(f.state->preferences().setStartAtLogin(true));
    QCOMPARE(f.host.launchAtStartup, QList<bool>{true});
    QVERIFY(f.state->preferences().current().startAtLogin);
    QVERIFY(f.host.applied.last().loginItem);

    // A failed save afterwards puts the host's previous setting back.
    f.server.route("PUT", QStringLiteral("/api/preferences"), failure(500));
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(f.state->preferences().setStartAtLogin(false)));
    QCOMPARE(f.host.launchAtStartup, (QList<bool>{true, false, true}));
    QVERIFY(f.state->preferences().current().startAtLogin);

    // A refusal of the host changes nothing and sends nothing.
    f.server.clearLog();
    f.host.failLaunchAtStartup = true;
    QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(f.state->preferences().setStartAtLogin(false)));
    QVERIFY(f.state->preferences().current().startAtLogin);
    QCOMPARE(f.count("PUT", QStringLiteral("/api/preferences")), 0);
  }

  // The switch shows what the desktop did: the host's answer is kept and saved, and nothing is
  // saved when it leaves the value as it was.
  void startAtLoginKeepsTheHostsAnswer_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("saves");
    QTest::newRow("on, taken") << false << true << 1;
    QTest::newRow("on, not taken") << false << false << 0;
    QTest::newRow("off, taken") << true << false << 1;
    QTest::newRow("off, not taken") << true << true << 0;
  }
  void startAtLoginKeepsTheHostsAnswer() {
    QFETCH(bool, before);
    QFETCH(bool, answer);
    QFETCH(int, saves);
    Fixture f;
    f.signIn();
    if (before) awaitTask(f.state->preferences().setStartAtLogin(true));
    f.server.clearLog();
    f.host.launchAnswer = answer;
    awaitTask(f.state->preferences().setStartAtLogin(!before));
    QCOMPARE(f.host.launchAtStartup.last(), !before);
    QCOMPARE(f.state->preferences().current().startAtLogin, answer);
    QCOMPARE(f.count("PUT", QStringLiteral("/api/preferences")), saves);
    if (saves)
      QCOMPARE(f.server.requestsTo("PUT", QStringLiteral("/api/preferences")).first().json().value("start_at_login"),
               QJsonValue(answer));
  }

  void notificationPreferencesRollBackOnFailure() {
    Fixture f;
    f.signIn();
    const NotificationPreferences before = f.state->preferences().notificationPreferences();
    QList<bool> seen;
    connect(f.state.get(), &AppState::changed, this,
            [&] { seen.append(f.state->preferences().notificationPreferences().loadMatches); });
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"), failure(422));
    QVERIFY_THROWS_EXCEPTION(
        ApiException,
        awaitTask(f.state->preferences().updateNotificationPreferences(before.copyWith({.loadMatches = false}))));
    QCOMPARE(seen, (QList<bool>{false, true}));  // shown at once, then rolled back
    QCOMPARE(f.state->preferences().notificationPreferences(), before);

    f.server.route("PUT", QStringLiteral("/api/notification-preferences"),
                   StandinResponse::json(
                       QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("email_enabled"), true}}}}));
    awaitTask(f.state->preferences().updateNotificationPreferences(before.copyWith({.loadMatches = false})));
    // The server's answer is what stays.
    QCOMPARE(f.state->preferences().notificationPreferences(),
             NotificationPreferences{}.copyWith({.emailEnabled = true}));
  }

  // Two changes of different switches overlap and the server refuses the first: only the
  // first one's switch goes back; the second, which the server kept, stays. An answer whose
  // "data" is not an object is a refusal too, not a record of defaults.
  void notificationRefusalUndoesOnlyItsOwnSwitch() {
    Fixture f;
    f.signIn();
    const NotificationPreferences before = f.state->preferences().notificationPreferences();
    int puts = 0;
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"), [&puts](const StandinRequest &request) {
      if (++puts == 1) return failure(422, 300);
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), request.json()}});
    });
    const NotificationPreferences first = before.copyWith({.loadMatches = !before.loadMatches});
    QCoro::Task<> refused = f.state->preferences().updateNotificationPreferences(first);
    const NotificationPreferences second =
        f.state->preferences().notificationPreferences().copyWith({.emailEnabled = !before.emailEnabled});
    awaitTask(f.state->preferences().updateNotificationPreferences(second));
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(std::move(refused)));
    QCOMPARE(f.state->preferences().notificationPreferences(), before.copyWith({.emailEnabled = !before.emailEnabled}));

    const NotificationPreferences kept = f.state->preferences().notificationPreferences();
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"),
                   StandinResponse::raw(200, R"({"data":["load_matches",false]})", "application/json"));
    QVERIFY_THROWS_EXCEPTION(JsonFormatException, awaitTask(f.state->preferences().updateNotificationPreferences(
                                                      kept.copyWith({.loadMatches = !kept.loadMatches}))));
    QCOMPARE(f.state->preferences().notificationPreferences(), kept);
  }

  // The setters with texts made at run time (as the settings screens pass them), many times
  // over: each record is built before it is awaited, so the heap stays whole.
  void settersTakeTextsBuiltAtRunTime() {
    Fixture f;
    f.signIn();
    const QStringList themes{QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")};
    for (int i = 0; i < 30; ++i) {
      const QString theme = themes[i % 3].toUpper().toLower();
      const QString language = QStringLiteral("de-%1").arg(i).left(2);
      const QString wallpaper = QStringLiteral("wallpaper-%1").arg(i % 4);
      const QString seen = QStringLiteral("%1").arg(i % 2 ? QStringLiteral("contacts") : QStringLiteral("nobody"));
      awaitTask(f.state->preferences().setThemeMode(theme));
      awaitTask(f.state->preferences().setLanguage(language));
      awaitTask(f.state->preferences().setChatWallpaperKey(wallpaper));
      awaitTask(f.state->preferences().setPrivacy(seen, seen, seen));
      QCOMPARE(f.state->preferences().current().themeMode, theme);
      QCOMPARE(f.state->preferences().current().language, QStringLiteral("de"));
      QCOMPARE(f.state->preferences().current().chatWallpaperKey, wallpaper);
      QCOMPARE(f.state->preferences().current().aboutVisibility, seen);
    }
  }

  void reviewAccountFallsBackToEmpty_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no review account") << 200 << QByteArray(R"({"data":{"app_access":{}}})");
    QTest::newRow("not a map") << 200 << QByteArray(R"({"review_account":"yes"})");
    QTest::newRow("failed request") << 503 << QByteArray(R"({"message":"Down"})");
  }

  void reviewAccountFallsBackToEmpty() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Fixture f;
    awaitTask(f.state->session().refreshPublicPlatformSettings());
    QVERIFY(!f.state->session().reviewAccount().isEmpty());
    f.server.route("GET", QStringLiteral("/api/platform/settings/public"),
                   StandinResponse::raw(status, body, "application/json"));
    awaitTask(f.state->session().refreshPublicPlatformSettings());
    QVERIFY(f.state->session().reviewAccount().isEmpty());
  }

  void corruptCacheGivesDefaults() {
    Fixture f;
    f.settings.setValue(PreferencesStore::storageKey(std::nullopt), QStringLiteral("{not json"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to restore cached preferences: ")));
    awaitTask(f.state->session().bootstrap());
    QCOMPARE(f.state->preferences().current(), AppPreferences{});
    QCOMPARE(f.state->preferences().locale().language(), QLocale::English);
  }
};

QTEST_GUILESS_MAIN(AppStateTest)
#include "app_state_test.moc"
