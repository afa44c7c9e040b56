// test-label: state
#include "core/state/app_state.h"
#include "backend/sample_state.h"
#include "core/task_util.h"
#include "support/state_fixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using Fixture = StateFixture;

class AppStateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void bootstrapWithoutTokenEndsSignedOut() {
    Fixture f;
    // A null user id gives the key of the guest's copy. It has to be in the settings before
    // bootstrap, which applies it without a sign-in.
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

  // Three copies of the preferences carry three themes, so a check can tell which one is in force:
  // the guest's "dark", the user's cached "light", the server's "system". They must take over in
  // that order.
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
    // bootstrap returns while the restore is still under way. The registration is then awaited as
    // the sign that the refresh is through as well, since the checks below read the server's data.
    QVERIFY(f.state->session().restoringSession());
    QVERIFY(QTest::qWaitFor([&] { return f.hooks.registrations == 1; }, 5000));

    QCOMPARE(f.state->session().user()->id, 1);
    QCOMPARE(f.state->session().user()->company.companyName, QStringLiteral("Krasniqi Transport Sh.p.k."));
    QVERIFY(!f.state->session().restoringSession());
    // The user's own copy shows as soon as the restore ends, before the server's copy.
    QVERIFY(seenWhileRestoring.contains(std::pair<bool, QString>(false, QStringLiteral("light"))));
    // One application per copy of the preferences. The guest's, first, must not decide the login
    // item; the user's cached copy, second, may, and brings start_at_login with it.
    QCOMPARE(f.host.applied.size(), 3);
    QCOMPARE(f.host.applied[0].preferences.themeMode, QStringLiteral("dark"));
    QVERIFY(!f.host.applied[0].loginItem);
    QVERIFY(f.host.applied[1].preferences.startAtLogin);
    QVERIFY(f.host.applied[1].loginItem);
    // The server's copy wins after the refresh and is cached as the user's.
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("system"));
    QCOMPARE(themeOf(f.cachedPreferences(1)), QStringLiteral("system"));
    QCOMPARE(themeOf(f.cachedPreferences(std::nullopt)), QStringLiteral("dark"));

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
    // The total counts the whole board, not the page held: 20 loads are here, 25 more are still on
    // the server.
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

  // The flag asks the fixture for a realtime connection. The channels follow from the restored
  // data: user 1 and chats 41 and 42 give a private channel each, beside the public board.
  void restoredSessionSubscribesItsChannels() {
    Fixture f(true);
    f.store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    awaitTask(f.state->session().bootstrap());
    QVERIFY(QTest::qWaitFor([&] { return f.hooks.registrations == 1; }, 5000));
    QVERIFY(f.realtime->isConnected());
    const QStringList sockets = f.realtimeServer.socketIds();
    QCOMPARE(sockets.size(), 1);
    // Subscriptions arrive after the connection is up, so they are polled. Comparing whole sets
    // ignores their order but still fails on a channel too many.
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

  // A refusal and a 200 answer whose data is a list instead of an object must end alike: nobody
  // signed in, no token in memory or in the store, and no refresh started.
  void failedRestoreDeletesBothTokens() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    Fixture f;
    f.store.values.insert(ApiClient::kTokenKey, QStringLiteral("stale"));
    f.store.values.insert(ApiClient::kAdminTokenKey, QStringLiteral("admin"));
    f.server.route("GET", QStringLiteral("/api/me"), StandinResponse::raw(status, body, "application/json"));
    // Must stand before bootstrap. It swallows the expected message and also fails the test when
    // that message does not come, so the logged reason is checked too.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Unable to restore saved session: .*%1").arg(logged)));
    awaitTask(f.state->session().bootstrap());
    QVERIFY(QTest::qWaitFor([&] { return !f.state->session().restoringSession(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return f.store.values.isEmpty(); }, 5000));
    QVERIFY(!f.state->session().user());
    QVERIFY(!f.api->token());
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 0);
  }

  // The profile is accepted and the user is set, but must_reset_password stops what would follow:
  // no dashboard request and no registration.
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
    // Something that must not happen gives no signal to wait for, so a late request gets 50 ms to
    // show itself.
    QTest::qWait(50);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 0);
    QCOMPARE(f.hooks.registrations, 0);
  }

  // Three calls during a running sweep add up to one more sweep, not three: 1 + 1 = 2 dashboard
  // requests. The 100 ms answer keeps the first sweep running while the calls are made.
  void overlappingRefreshesRunOneMoreSweep() {
    Fixture f;
    f.signInQuietly();
    StandinResponse slow = StandinResponse::json(QJsonObject{});
    slow.delayMs = 100;
    f.server.route("GET", QStringLiteral("/api/dashboard"), slow);

    auto first = std::make_shared<bool>(false);
    // The state and the flag are passed as parameters, which the coroutine keeps in its own frame.
    // Captures would live in the lambda object, which is gone after this statement while the
    // coroutine still runs.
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
    // Longer than the 100 ms answer, so a third sweep would have reached the log by then.
    QTest::qWait(150);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 2);
  }

  // The loads answer is good and would empty the board, but the equipment types fail. A refresh
  // takes over its results together or not at all, so the board and the five types stay as they
  // were.
  void failedRefreshAppliesNothing() {
    Fixture f;
    f.signInQuietly();
    const QList<FreightLoad> loadsBefore = f.state->exchange().loads();
    f.server.route("GET", QStringLiteral("/api/loads"),
                   StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray{}}}));
    f.server.route("GET", QStringLiteral("/api/equipment-types"), serverError(500));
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

  // A full refresh also follows subscription acknowledgements and unknown realtime events: one
  // that brings nothing new announces nothing, and one that changes only the board announces
  // only the board, so no other view rebuilds.
  void refreshAnnouncesOnlyWhatChanged() {
    Fixture f;
    f.signInQuietly();
    StateAreas announced;
    connect(f.state.get(), &AppState::changed, this,
            [&announced](const StateChanges &changes) { announced |= changes.areas(); });
    awaitTask(f.state->refreshAll());
    QCOMPARE(announced.toInt(), StateAreas().toInt());
    QVERIFY(!f.state->exchange().loads().isEmpty());
    f.server.route("GET", QStringLiteral("/api/loads"),
                   StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray{}}}));
    awaitTask(f.state->refreshAll());
    // The set was still empty after the first refresh, so without a reset it holds the second
    // one's areas alone.
    QCOMPARE(announced.toInt(), StateAreas(StateArea::Boards).toInt());
    QVERIFY(f.state->exchange().loads().isEmpty());
  }

  // Bad data is dropped at the smallest level that holds it: an object in place of a list gives an
  // empty list, while the string among three equipment types costs one entry and leaves two.
  // Neither ends the refresh, so the loads still arrive.
  void badListItemsAreSkippedAndTheRefreshGoesOn() {
    Fixture f;
    f.signInQuietly();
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

  // The server's "system" is held back 150 ms so that the user can choose "dark" in between. The
  // late answer describes the time before that choice and must replace neither the shown theme nor
  // the cached one.
  void changeDuringRefreshVoidsServerPreferences() {
    Fixture f;
    f.signInQuietly();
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
    QCOMPARE(themeOf(f.cachedPreferences(1)), QStringLiteral("dark"));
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
    // Filled from the default route first, so that the empty value at the end is a real reset and
    // not the initial state. In the 503 row awaitTask must also return without throwing.
    awaitTask(f.state->session().refreshPublicPlatformSettings());
    QVERIFY(!f.state->session().reviewAccount().isEmpty());
    f.server.route("GET", QStringLiteral("/api/platform/settings/public"),
                   StandinResponse::raw(status, body, "application/json"));
    awaitTask(f.state->session().refreshPublicPlatformSettings());
    QVERIFY(f.state->session().reviewAccount().isEmpty());
  }
};

QTEST_GUILESS_MAIN(AppStateTest)
#include "app_state_test.moc"
