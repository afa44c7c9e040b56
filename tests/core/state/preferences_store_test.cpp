// test-label: state
#include "backend/sample_state.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "support/state_fixture.h"

#include <QTest>

using Fixture = StateFixture;

class PreferencesStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void preferenceSavesRunInOrderAndTheLaterWins() {
    Fixture f;
    f.signInQuietly();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    int puts = 0;
    // Notes when each save reaches the server, which is the only way to tell from outside whether
    // the second one waited for the first.
    connect(&f.server, &StandinServer::requestReceived, this, [&](const StandinRequest &request) {
      if (request.method == "PUT") arrivals.append(clock.elapsed());
    });
    f.server.route("PUT", QStringLiteral("/api/preferences"), [&](const StandinRequest &request) {
      // The server echoes the change and stamps which answer it was.
      QJsonObject data = request.json();
      // The stamp lands in a field the test never sets, so the language shown afterwards tells
      // whose answer was applied.
      data.insert(QStringLiteral("language"), QStringLiteral("answer-%1").arg(++puts));
      StandinResponse response = StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
      // Holding back the first answer alone gives the second save time to overtake it if saves
      // were not queued.
      response.delayMs = puts == 1 ? 120 : 0;
      return response;
    });

    // Both tasks are started before either is awaited, so the second change is made while the
    // first save is still open.
    QCoro::Task<> dark = f.state->preferences().setThemeMode(QStringLiteral("dark"));
    QCoro::Task<> light = f.state->preferences().setThemeMode(QStringLiteral("light"));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));  // both applied at once, in order
    awaitTask(std::move(dark));
    awaitTask(std::move(light));

    const QList<StandinRequest> sent = f.server.requestsTo("PUT", QStringLiteral("/api/preferences"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].json().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("dark"));
    QCOMPARE(sent[1].json().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("light"));
    // The first answer is held for 120 ms, so a queued second save arrives at least about that
    // much later; 100 leaves room for timer inaccuracy. A save sent straight away would show a gap
    // near zero.
    QVERIFY2(arrivals[1] - arrivals[0] >= 100, "the second save started before the first ended");
    // Only the answer to the later change is applied and cached.
    QCOMPARE(f.state->preferences().current().language, QStringLiteral("answer-2"));
    // The answer to "dark" came back first and was dropped, because a newer change had already
    // replaced it on screen.
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));
    QCOMPARE(themeOf(f.cachedPreferences(1)), QStringLiteral("light"));
  }

  void failedSaveRollsBackOnlyTheLatestChange() {
    Fixture f;
    f.signInQuietly();
    int puts = 0;
    f.server.route("PUT", QStringLiteral("/api/preferences"), [&](const StandinRequest &request) {
      ++puts;
      // The refusal depends on the theme asked for and not on the call count, so one route serves
      // both halves of the test.
      if (request.json().value(QStringLiteral("theme_mode")).toString() == QLatin1String("dark"))
        return serverError(500, 50);
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), request.json()}});
    });

    // Superseded: the failure reaches only its caller, nothing rolls back.
    QCoro::Task<> dark = f.state->preferences().setThemeMode(QStringLiteral("dark"));
    QCoro::Task<> light = f.state->preferences().setThemeMode(QStringLiteral("light"));
    // The refused task is awaited first and its error must come out here, although the change it
    // belongs to has already been replaced by "light".
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(std::move(dark)));
    awaitTask(std::move(light));
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));

    // The latest change failing: the previous record returns on screen and in the cache.
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark"))));
    // Nothing was changed after this "dark", so its failure does roll back, to the "light" that
    // the server accepted before.
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("light"));
    QCOMPARE(f.state->preferences().themeMode(), PreferencesStore::ThemeMode::Light);
    QCOMPARE(themeOf(f.cachedPreferences(1)), QStringLiteral("light"));
    // The saves are dark, light and dark again: a failure is not retried, and rolling back sends
    // nothing.
    QCOMPARE(puts, 3);
  }

  void signedOutChangeOnlyWritesTheGuestCopy() {
    Fixture f;
    // Starting up without signing in leaves the store in its guest state, where a change has no
    // account to be saved to.
    awaitTask(f.state->session().bootstrap());
    awaitTask(f.state->preferences().setChatWallpaperDoodles(false));
    QCOMPARE(f.count("PUT", QStringLiteral("/api/preferences")), 0);
    const JsonObject guest = parseJsonObject(f.cachedPreferences(std::nullopt));
    // Only the doodles were switched off, yet the wallpaper switch is written as off with them:
    // this setter moves both fields together.
    QVERIFY(guest.value(QStringLiteral("chat_wallpaper_enabled")).isFalse());
    QVERIFY(guest.value(QStringLiteral("chat_wallpaper_doodles")).isFalse());
    // The guest's change must not leak into the copy kept for account 1, since the two have
    // separate storage keys.
    QVERIFY(f.cachedPreferences(1).isEmpty());
  }

  void setPrivacyChangesOnlyWhatIsGiven() {
    Fixture f;
    f.signInQuietly();
    // An empty optional means "leave as it is", so only the middle of the three values moves.
    awaitTask(f.state->preferences().setPrivacy(std::nullopt, QStringLiteral("contacts"), std::nullopt));
    const QJsonObject sent = f.server.requestsTo("PUT", QStringLiteral("/api/preferences")).first().json();
    QCOMPARE(sent.value(QStringLiteral("last_seen_visibility")).toString(), QStringLiteral("contacts"));
    QCOMPARE(sent.value(QStringLiteral("about_visibility")).toString(), QStringLiteral("everyone"));
    QCOMPARE(sent.value(QStringLiteral("profile_picture_visibility")).toString(), QStringLiteral("everyone"));
    // The save carries the whole record, not just the changed field: the 14 keys are the same
    // number that `toJson` writes.
    QCOMPARE(sent.size(), 14);
  }

  // An answer whose "data" is not an object is unreadable, not a record of defaults: the user's
  // preferences and their cached copy stay.
  void preferencesAnswerWithoutAnObjectIsRefused_data() {
    // True sends the unreadable answer to a save, false to the reload of everything; the two paths
    // report the error differently.
    QTest::addColumn<bool>("save");
    QTest::newRow("answer to a save") << true;
    QTest::newRow("full refresh") << false;
  }

  void preferencesAnswerWithoutAnObjectIsRefused() {
    QFETCH(bool, save);
    Fixture f;
    f.signInQuietly();
    // A known theme is shown and cached before the route is broken, which gives the last two
    // comparisons something that could be lost.
    awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark")));
    QCOMPARE(themeOf(f.cachedPreferences(1)), QStringLiteral("dark"));
    const StandinResponse broken = StandinResponse::raw(200, R"({"data":["theme_mode","light"]})", "application/json");
    if (save) {
      // A save hands the format error to its caller, who is waiting for the outcome.
      f.server.route("PUT", QStringLiteral("/api/preferences"), broken);
      QVERIFY_THROWS_EXCEPTION(JsonFormatException,
                               awaitTask(f.state->preferences().setThemeMode(QStringLiteral("light"))));
    } else {
      f.server.route("GET", QStringLiteral("/api/preferences"), broken);
      // A refresh completes despite the bad answer and only logs it. The expectation has to be set
      // before the call, and Qt Test fails the test if the message never comes.
      QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to parse app preferences: ")));
      awaitTask(f.state->refreshAll());
    }
    QCOMPARE(f.state->preferences().current().themeMode, QStringLiteral("dark"));
    QCOMPARE(themeOf(f.cachedPreferences(1)), QStringLiteral("dark"));
  }

  // The setter asks the host first, saves afterwards, and asks the host again if the save fails,
  // so the desktop and the record do not drift apart.
  void startAtLoginAsksTheHostFirst() {
    Fixture f;
    f.signInQuietly();
    awaitTask(f.state->preferences().setStartAtLogin(true));
    QCOMPARE(f.host.launchAtStartup, QList<bool>{true});
    QVERIFY(f.state->preferences().current().startAtLogin);
    QVERIFY(f.host.applied.last().loginItem);

    // A failed save afterwards puts the host's previous setting back.
    f.server.route("PUT", QStringLiteral("/api/preferences"), serverError(500));
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(f.state->preferences().setStartAtLogin(false)));
    // The list holds every request to the host in order: the first switch-on, the switch-off whose
    // save then failed, and the switch-on that puts it back.
    QCOMPARE(f.host.launchAtStartup, (QList<bool>{true, false, true}));
    QVERIFY(f.state->preferences().current().startAtLogin);

    // A refusal of the host changes nothing and sends nothing.
    f.server.clearLog();
    // The host now fails before any save is made, so the error is an `AppError` of the program and
    // the log stays empty.
    f.host.failLaunchAtStartup = true;
    QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(f.state->preferences().setStartAtLogin(false)));
    QVERIFY(f.state->preferences().current().startAtLogin);
    QCOMPARE(f.count("PUT", QStringLiteral("/api/preferences")), 0);
  }

  // The switch shows what the desktop did: the host's answer is kept and saved, and nothing is
  // saved when it leaves the value as it was.
  void startAtLoginKeepsTheHostsAnswer_data() {
    // `before` is the setting at the start, `answer` what the host reports after being asked for
    // the opposite, and `saves` the PUTs expected: one if `answer` differs from `before`,
    // otherwise none.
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
    f.signInQuietly();
    // Reaching the "on" state takes a real save, so the log is cleared afterwards to keep it out
    // of the count.
    if (before) awaitTask(f.state->preferences().setStartAtLogin(true));
    f.server.clearLog();
    // In the row "on, not taken" the host is asked for true and answers false: the switch stays
    // false and, as that is the old value, nothing is sent.
    f.host.launchAnswer = answer;
    awaitTask(f.state->preferences().setStartAtLogin(!before));
    QCOMPARE(f.host.launchAtStartup.last(), !before);
    QCOMPARE(f.state->preferences().current().startAtLogin, answer);
    QCOMPARE(f.count("PUT", QStringLiteral("/api/preferences")), saves);
    // Guards `first()`, which must not be called on the empty list of the rows without a save.
    if (saves)
      QCOMPARE(f.server.requestsTo("PUT", QStringLiteral("/api/preferences")).first().json().value("start_at_login"),
               QJsonValue(answer));
  }

  void notificationPreferencesRollBackOnFailure() {
    Fixture f;
    f.signInQuietly();
    const NotificationPreferences before = f.state->preferences().notificationPreferences();
    QList<bool> seen;
    // Records the switch at every change signal, so the short-lived value before the rollback is
    // seen as well as the final one.
    connect(f.state.get(), &AppState::changed, this,
            [&] { seen.append(f.state->preferences().notificationPreferences().loadMatches); });
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"), serverError(422));
    QVERIFY_THROWS_EXCEPTION(
        ApiException,
        awaitTask(f.state->preferences().updateNotificationPreferences(before.copyWith({.loadMatches = false}))));
    QCOMPARE(seen, (QList<bool>{false, true}));  // shown at once, then rolled back
    QCOMPARE(f.state->preferences().notificationPreferences(), before);

    f.server.route("PUT", QStringLiteral("/api/notification-preferences"),
                   StandinResponse::json(
                       QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("email_enabled"), true}}}}));
    // The answer holds only `email_enabled`, so the other switches are read as defaults:
    // `loadMatches` ends up on although the change asked for off.
    awaitTask(f.state->preferences().updateNotificationPreferences(before.copyWith({.loadMatches = false})));
    // The server's answer is what stays.
    QCOMPARE(f.state->preferences().notificationPreferences(),
             NotificationPreferences{}.copyWith({.emailEnabled = true}));

    // A change still waiting for its turn when the session ends sends nothing and writes nothing.
    StandinResponse slow = StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}});
    // The delay keeps the first save open while the second is queued and the session is ended.
    slow.delayMs = 200;
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"), slow);
    f.server.clearLog();
    const NotificationPreferences start = f.state->preferences().notificationPreferences();
    QCoro::Task<> sent =
        f.state->preferences().updateNotificationPreferences(start.copyWith({.loadMatches = !start.loadMatches}));
    // This change is made while the first is still unanswered, so its task waits its turn and has
    // sent nothing when the logout begins.
    QCoro::Task<> waiting =
        f.state->preferences().updateNotificationPreferences(start.copyWith({.soundEnabled = !start.soundEnabled}));
    awaitTask(f.state->session().logout());
    // Both callers learn that the session ended, including the one whose request had already left;
    // its late answer must not be applied to a signed-out state.
    QVERIFY_THROWS_EXCEPTION(SessionEnded, awaitTask(std::move(sent)));
    QVERIFY_THROWS_EXCEPTION(SessionEnded, awaitTask(std::move(waiting)));
    QCOMPARE(f.server.requestsTo("PUT", QStringLiteral("/api/notification-preferences")).size(), 1);
    // After the logout the record is back at the defaults, with neither of the two changes left in
    // it.
    QCOMPARE(f.state->preferences().notificationPreferences(), NotificationPreferences{});
  }

  // Two changes of different switches overlap and the server refuses the first: only the
  // first one's switch goes back; the second, which the server kept, stays. An answer whose
  // "data" is not an object is a refusal too, not a record of defaults.
  void notificationRefusalUndoesOnlyItsOwnSwitch() {
    Fixture f;
    f.signInQuietly();
    const NotificationPreferences before = f.state->preferences().notificationPreferences();
    int puts = 0;
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"), [&puts](const StandinRequest &request) {
      // Only the first save is refused, and late, so the second change is made before the refusal
      // is known.
      if (++puts == 1) return serverError(422, 300);
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), request.json()}});
    });
    const NotificationPreferences first = before.copyWith({.loadMatches = !before.loadMatches});
    QCoro::Task<> refused = f.state->preferences().updateNotificationPreferences(first);
    // Built from what is shown now, which already contains the first change. The second record
    // therefore carries the switch that is about to be refused, and the store has to take it out
    // again.
    const NotificationPreferences second =
        f.state->preferences().notificationPreferences().copyWith({.emailEnabled = !before.emailEnabled});
    // Awaiting the second task first also lets the first one finish, since saves take turns; its
    // exception stays in the task until it is awaited below.
    awaitTask(f.state->preferences().updateNotificationPreferences(second));
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(std::move(refused)));
    QCOMPARE(f.state->preferences().notificationPreferences(), before.copyWith({.emailEnabled = !before.emailEnabled}));
    // The second save went out after the first was answered and without the refused change, so
    // the server holds what the switches show.
    const QList<StandinRequest> sent = f.to("PUT", "/notification-preferences");
    QCOMPARE(sent.size(), 2);
    // Had the body been fixed when the second change was made, it would still hold the refused
    // `loadMatches` and the server would store a value the screen no longer shows.
    QCOMPARE(sent[1].json(), toQJsonObject(f.state->preferences().notificationPreferences().toJson()));

    const NotificationPreferences kept = f.state->preferences().notificationPreferences();
    f.server.route("PUT", QStringLiteral("/api/notification-preferences"),
                   StandinResponse::raw(200, R"({"data":["load_matches",false]})", "application/json"));
    // The status is 200 but "data" is a list, so the change is rolled back just as for an error
    // status.
    QVERIFY_THROWS_EXCEPTION(JsonFormatException, awaitTask(f.state->preferences().updateNotificationPreferences(
                                                      kept.copyWith({.loadMatches = !kept.loadMatches}))));
    QCOMPARE(f.state->preferences().notificationPreferences(), kept);
  }

  // The setters with texts made at run time (as the settings screens pass them), many times
  // over: each record is built before it is awaited, so the heap stays whole.
  void settersTakeTextsBuiltAtRunTime() {
    Fixture f;
    f.signInQuietly();
    const QStringList themes{QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")};
    for (int i = 0; i < 30; ++i) {
      // Changing the case twice leaves the text as it was but builds it at run time, so the
      // setters do not get a string that points at literal data.
      const QString theme = themes[i % 3].toUpper().toLower();
      // Cuts "de-17" down to "de", again as a new string; the language is the same in every round.
      const QString language = QStringLiteral("de-%1").arg(i).left(2);
      const QString wallpaper = QStringLiteral("wallpaper-%1").arg(i % 4);
      // Even rounds give "nobody" and odd ones "contacts", so the privacy values change each time.
      const QString seen = QStringLiteral("%1").arg(i % 2 ? QStringLiteral("contacts") : QStringLiteral("nobody"));
      awaitTask(f.state->preferences().setThemeMode(theme));
      awaitTask(f.state->preferences().setLanguage(language));
      awaitTask(f.state->preferences().setChatWallpaperKey(wallpaper));
      awaitTask(f.state->preferences().setPrivacy(seen, seen, seen));
      // Compared in every round, so a text mixed up between two calls shows in the round where it
      // happens.
      QCOMPARE(f.state->preferences().current().themeMode, theme);
      QCOMPARE(f.state->preferences().current().language, QStringLiteral("de"));
      QCOMPARE(f.state->preferences().current().chatWallpaperKey, wallpaper);
      QCOMPARE(f.state->preferences().current().aboutVisibility, seen);
    }
  }

  void corruptCacheGivesDefaults() {
    Fixture f;
    // The broken text goes under the guest's key before `bootstrap`, which is the call that reads
    // the cached copy.
    f.settings.setValue(PreferencesStore::storageKey(std::nullopt), QStringLiteral("{not json"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to restore cached preferences: ")));
    awaitTask(f.state->session().bootstrap());
    QCOMPARE(f.state->preferences().current(), AppPreferences{});
    // The locale must be usable as well, and with the default record it is English.
    QCOMPARE(f.state->preferences().locale().language(), QLocale::English);
  }
};

QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "preferences_store_test.moc"
