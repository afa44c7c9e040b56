// test-label: session state
// Closing sessions: sign-out and what survives it, answers and work of an ended session, acting as
// another user, and secrets kept out of logs and the preferences store.

#include "session_fixture.h"

class SessionStoreSignOutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Fills as many places as possible first, so that being empty afterwards proves a reset, then
  // checks the order of the steps, what was cleared, what stayed, and a second sign-out.
  void signOutRunsInOrderAndKeepsWhatSurvives() {
    Fixture f;
    awaitTask(f.state->session().refreshPublicPlatformSettings());
    f.signInWithPassword();
    // Leaves a code challenge open, whose identifier must be the same after the sign-out.
    awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
    // Nobody is being impersonated here. The entry is put straight into the store to show that
    // sign-out deletes the administrator's token whether or not it was in use.
    f.store.values.insert(ApiClient::kAdminTokenKey, QStringLiteral("kept-admin-token"));
    // The cache is a process-wide instance that a new Fixture does not replace, so only the
    // sign-out can drop this entry.
    awaitTask(AttachmentCache::instance().put(QStringLiteral("session-test-entry"), QByteArray("bytes")));
    const QString deviceId = f.settings.value(SessionStore::kDeviceIdKey).toString();
    const QString challenge = *f.state->session().otpChallengeId();
    // Any theme other than the default would do: the live value must fall back to System while the
    // copy cached for this user keeps "dark".
    awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark")));
    QVERIFY(!f.state->chats().list().isEmpty() && !f.state->exchange().loads().isEmpty());
    // Drops the entries of the sign-in and set-up, so that the positions below belong to the
    // sign-out alone.
    f.timeline.clear();

    awaitTask(f.state->session().logout());

    const int unregistered = f.at(QStringLiteral("push unregister"));
    const int endedOnServer = f.at(QStringLiteral("POST /api/auth/logout"));
    const int deleted = f.at(QStringLiteral("remove ") + ApiClient::kTokenKey);
    // Only the first position needs a check against -1. Each later one must be greater than the
    // one before, so a missing entry, being -1, fails the comparison. Positions 0, 1 and 2 pass,
    // for instance, while 0, -1 and 2 do not.
    QVERIFY2(unregistered >= 0 && endedOnServer > unregistered && deleted > endedOnServer,
             qPrintable(f.timeline.join(QStringLiteral(", "))));
    QVERIFY(f.at(QStringLiteral("remove ") + ApiClient::kAdminTokenKey) > deleted);
    // Realtime is closed before the device is unregistered, yet the token is still set at that
    // point, because unregistering and the server's logout both need it. Deleting the token
    // earlier would break the two checks that follow.
    QVERIFY(!f.hooks.realtimeOpenAtUnregister);
    QCOMPARE(f.hooks.tokenAtUnregister, QString::fromLatin1(sample::kToken));
    QCOMPARE(f.server.requestsTo("POST", QStringLiteral("/api/auth/logout")).first().header("authorization"),
             QByteArray("Bearer ") + sample::kToken);
    // Checks the whole store, not just the two token keys, so a new secret that sign-out forgets
    // to delete fails here.
    QVERIFY(f.store.values.isEmpty());
    QVERIFY(!f.api->token());
    QVERIFY(!AttachmentCache::instance().peek(QStringLiteral("session-test-entry")));

    QVERIFY(!f.state->session().user());
    QVERIFY(f.state->chats().list().isEmpty() && f.state->exchange().loads().isEmpty() &&
            f.state->exchange().vehicles().isEmpty());
    QVERIFY(f.state->exchange().savedLoadFilters().isEmpty() && f.state->exchange().bannerAds().isEmpty() &&
            f.state->account().blockedUsers().isEmpty());
    QCOMPARE(f.state->exchange().loadsTotal(), 0);
    // An empty list still counts as one page, so the reset value is 1 and not 0.
    QCOMPARE(f.state->exchange().loadsLastPage(), 1);
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
    QCOMPARE(f.state->preferences().current(), AppPreferences{});
    QCOMPARE(f.state->preferences().themeMode(), PreferencesStore::ThemeMode::System);
    // The badge is judged by the last value the hooks received, so sign-out has to push the 0 out
    // and not merely reset its own count.
    QCOMPARE(f.hooks.badges.last(), 0);
    QVERIFY(!f.state->session().restoringSession());

    // What stays: the public settings, the catalogue, the code state, the device identifier
    // and the user's own cached preferences for the next sign-in.
    QVERIFY(!f.state->session().reviewAccount().isEmpty());
    QCOMPARE(f.state->exchange().equipmentTypes().size(), 5);
    QCOMPARE(f.state->session().otpChallengeId(), challenge);
    QCOMPARE(f.settings.value(SessionStore::kDeviceIdKey).toString(), deviceId);
    // The cache key contains the user's id, 1 for the sample profile, which is why these
    // preferences can stay without applying to someone else.
    QVERIFY(f.settings.value(PreferencesStore::storageKey(1)).toString().contains(QLatin1String("dark")));
    // Checks that the kept identifier is also the one sent, not just the one stored. body() reads
    // the latest request, which is this one.
    awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
    QCOMPARE(f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString(), deviceId);

    // Signed out already: nothing goes to the server, the reset runs all the same.
    f.server.clearLog();
    awaitTask(f.state->session().logout());
    QCOMPARE(f.server.requests().size(), 0);
    // Still the one call from the first sign-out, so the second did not try to unregister without
    // a session.
    QCOMPARE(f.hooks.unregistrations, 1);
  }

  // Guards against a refresh timer outliving its session and sending requests once the user is
  // gone.
  void signOutCancelsTheRefreshesEventsScheduled() {
    Fixture f;
    // Replaces the fixture's one-hour delays, under which no scheduled refresh would come due
    // during the test.
    f.state->setRealtimeDelays(
        {.fullRefresh = std::chrono::milliseconds(200), .chatRefresh = std::chrono::milliseconds(200)});
    f.signInWithPassword();
    // The channel's subscription acknowledgements have scheduled a full refresh by now.
    awaitTask(f.state->session().logout());
    // Removes the sign-out's own requests from the log, so that anything found after the wait came
    // from a leftover timer.
    f.server.clearLog();
    // 500 ms is well past the 200 ms delay, so a refresh that had not been cancelled would have
    // shown up by now.
    QTest::qWait(500);
    QCOMPARE(f.server.requests().size(), 0);
    QVERIFY(!f.state->session().user());
  }

  // Each row names the request to hold up, and its ending also selects the refresh to start. The
  // dashboard path stands for the full refresh.
  void answersOfAnEndedSessionChangeNothing_data() {
    QTest::addColumn<QString>("delayed");
    QTest::newRow("full refresh") << "/api/dashboard";
    QTest::newRow("chat list refresh") << "/api/chats";
    QTest::newRow("inbox reload") << "/api/notifications";
  }

  // Runs two rounds with a held-up refresh. In the first the user just signs out and the late
  // answer must leave everything empty. In the second a sign-in follows directly, and the new
  // session must end up complete in spite of the old refresh.
  void answersOfAnEndedSessionChangeNothing() {
    QFETCH(QString, delayed);
    Fixture f;
    f.signInWithPassword();
    QVERIFY(!f.state->chats().list().isEmpty());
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
    // The flag is shared with the test, which can set it again for the second round. The first
    // request after that waits 400 ms and clears the flag, so later requests to the same path are
    // answered at once.
    f.server.route("GET", delayed, [slow, answer](const StandinRequest &) {
      StandinResponse response = StandinResponse::json(answer);
      response.delayMs = *slow ? 400 : 0;
      *slow = false;
      return response;
    });
    // Empty while the refresh runs, then true or false for how it ended. It is shared so that the
    // coroutine can still write to it if a failed check leaves the test early.
    auto outcome = std::make_shared<std::optional<bool>>();
    // Everything is passed as a parameter and nothing is captured, because a coroutine copies its
    // parameters into its own frame but not the captures of its lambda.
    const auto pending = [](AppState *state, QString path, std::shared_ptr<std::optional<bool>> done) -> QCoro::Task<> {
      try {
        QCoro::Task<> refresh = path.endsWith(QLatin1String("chats"))           ? state->chats().refreshChats()
                                : path.endsWith(QLatin1String("notifications")) ? state->inbox().refreshInbox()
                                                                                : state->refreshAll();
        co_await std::move(refresh);
        *done = true;
      } catch (...) {
        *done = false;
      }
    };
    f.server.clearLog();
    // The returned task is dropped on purpose: a QCoro task starts when it is called and runs on
    // without its handle. Awaiting it here would leave nothing in flight for the sign-out to
    // overlap.
    pending(f.state.get(), delayed, outcome);
    // The request must have reached the server before the sign-out starts; otherwise the sign-out
    // could simply prevent it and no late answer would be tested.
    QTRY_COMPARE(f.count("GET", delayed), 1);

    awaitTask(f.state->session().logout());
    // Either outcome will do. What matters is that the refresh has ended, so the checks below run
    // after the late answer had its chance to do harm.
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(!f.state->session().user());
    QVERIFY(f.state->chats().list().isEmpty());
    QVERIFY(f.state->exchange().loads().isEmpty());
    // The held-up inbox answer carries the notification "late-1" and an unread count of 1, so this
    // and the next check would catch it if it were applied.
    QVERIFY(f.state->inbox().notifications().isEmpty());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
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
    // Without this the wait further down would pass at once on the outcome of the first round.
    outcome->reset();
    pending(f.state.get(), delayed, outcome);
    // Realtime events of the session may ask for the same list again meanwhile.
    QTRY_VERIFY(f.count("GET", delayed) >= 1);
    awaitTask(f.state->session().logout());
    // Follows the sign-out without waiting for the held-up refresh. The flag has been cleared by
    // then, so this session's own request to the path is not delayed.
    f.signInWithPassword();
    QTRY_VERIFY(outcome->has_value());
    QCOMPARE(f.state->session().user()->id, 1);
    // These lists must come from the new session's own refresh, so they would be empty if an old
    // sweep had blocked or replaced it.
    QVERIFY(!f.state->chats().list().isEmpty());
    QVERIFY(!f.state->exchange().loads().isEmpty());
    QVERIFY(f.realtime->isConnected());
  }

  // Work that ends after a sign-out, whether begun before it or while it waits for the
  // server, and whether it brings an answer or rolls a change back: nothing of it reaches the
  // signed-out state (nor the next session).
  void workOfAnEndedSessionChangesNothing_data() {
    // Method and path select the route to slow down, status and answer are what it finally
    // returns, and work names the operation to start. That name has to match a branch in the start
    // lambda below; one that matches none runs the full refresh.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("slowPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("work");
    // The QByteArray columns need explicit conversions, since Qt Test stores a plain string
    // literal in a row as a QString and the column types would not agree.
    QTest::newRow("refresh begun during sign-out")
        << QByteArray("GET") << "/api/dashboard" << 200 << QByteArray("{}") << "refresh during sign-out";
    // Room 41 is taken out at once or when the server agrees, but with a 500 the operation fails
    // either way. If the failure path put the room back after the sign-out, the chat list would
    // not be empty.
    QTest::newRow("archive refused") << QByteArray("POST") << "/api/chats/41/archive" << 500
                                     << QByteArray(R"({"message":"No"})") << "archive";
    QTest::newRow("mark-read refused") << QByteArray("POST") << "/api/chats/41/read" << 500
                                       << QByteArray(R"({"message":"No"})") << "mark read";
    QTest::newRow("activity answer")
        << QByteArray("GET") << "/api/activity" << 200
        << QByteArray(
               R"({"data":[{"id":1,"action":"login","created_at":"2026-12-14T09:00:00Z","ip_address":"10.0.0.1"}]})")
        << "activity";
    QTest::newRow("saved load filter") << QByteArray("POST") << "/api/saved-load-filters" << 201
                                       << QByteArray(R"({"data":{"id":5,"name":"Late","filters":{}}})")
                                       << "save filter";
    QTest::newRow("deep-linked post") << QByteArray("GET") << "/api/loads/999" << 200
                                      << QByteArray(R"({"data":{"id":999}})") << "deep link";
    // Opening the contacted chat would show in two places, as room 77 in the list and as the
    // active chat.
    QTest::newRow("contacted chat") << QByteArray("POST") << "/api/chats/contact-load/999" << 200
                                    << QByteArray(R"({"data":{"id":77}})") << "contact";
    QTest::newRow("own posts answer") << QByteArray("GET") << "/api/my/loads" << 200
                                      << QByteArray(R"({"data":[{"id":611}],"meta":{"total":1}})") << "own posts";
    QTest::newRow("preference save answer") << QByteArray("PUT") << "/api/preferences" << 200
                                            << QByteArray(R"({"data":{"theme_mode":"dark"}})") << "preferences";
    // The same work as the row above with a refusal instead, so both the success path and the
    // rollback run after the sign-out. Either way the theme must end as System.
    QTest::newRow("preference save refused")
        << QByteArray("PUT") << "/api/preferences" << 500 << QByteArray(R"({"message":"No"})") << "preferences";
    QTest::newRow("password change") << QByteArray("PUT") << "/api/account/password" << 200 << QByteArray("{}")
                                     << "password";
  }

  // Starts one piece of work, overlaps it with a sign-out, lets it finish, and then checks the
  // same set of stores for all rows, so that work leaking into an unexpected store is found as
  // well.
  void workOfAnEndedSessionChangesNothing() {
    QFETCH(QByteArray, method);
    QFETCH(QString, slowPath);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, work);
    Fixture f;
    f.signInWithPassword();
    // The archive and mark-read rows act on room 41. If the sample data lost it, they would pass
    // without testing anything.
    QVERIFY(std::any_of(f.state->chats().list().cbegin(), f.state->chats().list().cend(),
                        [](const ChatRoom &room) { return room.id == 41; }));
    f.server.route(method, slowPath, [status, answer](const StandinRequest &) {
      StandinResponse response = StandinResponse::raw(status, answer, "application/json");
      // Longer than the 200 ms of the sign-out below. Work begun at 0 ms is answered at about 600,
      // while the logout request is answered at about 200, so the answer arrives when the session
      // is already gone.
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
    // Exceptions are swallowed because the refused rows are meant to fail. The flag is set on both
    // ways out, since the test only needs to know that the work has ended.
    const auto run = [](QCoro::Task<> task, std::shared_ptr<bool> done) -> QCoro::Task<> {
      try {
        co_await std::move(task);
      } catch (...) {
      }
      *done = true;
    };
    // The sign-in may already have requested the same path, and the wait for exactly one request
    // below counts from here.
    f.server.clearLog();
    const auto start = [&] {
      FreightLoad load;
      load.id = 999;
      // The branches of the conditional must share one type, which is why the deep link, whose
      // task yields a load, goes through discardValue.
      QCoro::Task<> task =
          work == QLatin1String("archive")       ? f.state->chats().closeChat(41)
          : work == QLatin1String("mark read")   ? f.state->chats().markRead(41)
          : work == QLatin1String("activity")    ? f.state->account().refreshActivity()
          : work == QLatin1String("save filter") ? f.state->exchange().saveLoadFilter({}, QStringLiteral("Late"), false)
          : work == QLatin1String("deep link")   ? discardValue(f.state->exchange().ensureExchangeLoad(999))
          : work == QLatin1String("contact")     ? f.state->exchange().contactLoad(load)
          : work == QLatin1String("own posts")   ? f.state->ownPosts().refreshMyPosts()
          : work == QLatin1String("preferences") ? f.state->preferences().setThemeMode(QStringLiteral("dark"))
          : work == QLatin1String("password")
              ? f.state->session().updatePassword(QString::fromLatin1(sample::kPassword), QStringLiteral("n3w-Secret!"))
              : f.state->refreshAll();
      run(std::move(task), ended);
    };
    if (work == QLatin1String("refresh during sign-out")) {
      // The sign-out starts here and is awaited only further down. Once its request is at the
      // server it has 200 ms left to wait, and the refresh is started inside that gap.
      QCoro::Task<> out = f.state->session().logout();
      QTRY_COMPARE(f.count("POST", QStringLiteral("/api/auth/logout")), 1);
      start();
      awaitTask(std::move(out));
    } else {
      start();
      // Makes sure that the work is waiting for its answer, and not still to be sent, when the
      // sign-out begins.
      QTRY_COMPARE(f.count(method, slowPath), 1);
      awaitTask(f.state->session().logout());
    }
    QTRY_VERIFY(*ended);
    // Gives events queued by the finished work a moment to be delivered before the state is
    // examined.
    QTest::qWait(50);
    QVERIFY(!f.state->session().user());
    QVERIFY(f.state->chats().list().isEmpty());
    QVERIFY(!f.state->chats().activeChatId());
    QVERIFY(f.state->exchange().loads().isEmpty());
    QVERIFY(f.state->exchange().savedLoadFilters().isEmpty());
    QVERIFY(f.state->account().activity().isEmpty());
    QVERIFY(f.state->ownPosts().loads().isEmpty());
    QCOMPARE(f.state->preferences().themeMode(), PreferencesStore::ThemeMode::System);
    QVERIFY(f.state->inbox().notifications().isEmpty());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
    QCOMPARE(f.hooks.badges.last(), 0);
  }

  // Follows a full round trip: a refused start, the switch to user 57, and the return to the
  // administrator. At each stage the stored tokens, the current user and the realtime connection
  // have to agree.
  void actingAsAnotherUserSwapsTokensAndReconnects() {
    Fixture f;
    const QJsonObject marko{{QStringLiteral("id"), 57},
                            {QStringLiteral("name"), QStringLiteral("Marko Petrović")},
                            {QStringLiteral("user_type"), QStringLiteral("freight_forwarder")}};
    // Answers by the token in the request, so the user the state ends up with reveals which token
    // was really sent.
    f.server.route("GET", QStringLiteral("/api/me"), [marko](const StandinRequest &request) {
      const bool acting = request.header("authorization") == QByteArray("Bearer ") + sample::kImpersonationToken;
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), acting ? marko : sample::profile()}});
    });
    f.signInWithPassword();
    QTRY_COMPARE(f.realtimeServer.socketIds().size(), 1);
    // Remembered so that the test can tell a new connection from the old one. A count of one
    // socket alone would also fit a channel that was never reopened.
    const QString adminSocket = f.realtimeServer.socketIds().first();
    const int registrations = f.hooks.registrations;

    // An answer without a token changes nothing.
    try {
      // The answer is rejected before anything is swapped, which is why the channel and the
      // impersonation state are unchanged right after it. QFAIL leaves the test if no exception
      // comes.
      awaitTask(f.state->session().beginImpersonation(toJsonObject(QJsonObject{{QStringLiteral("user"), marko}})));
      QFAIL("impersonation without a token started");
    } catch (const ApiException &error) {
      QCOMPARE(error.message(), QStringLiteral("The impersonation token was not returned."));
    }
    QVERIFY(f.realtime->isConnected());
    QVERIFY(!f.state->session().impersonation());

    // Seeds a cached entry under user 57's own key, so that the switch has preferences of that
    // user to apply.
    f.settings.setValue(PreferencesStore::storageKey(57), QStringLiteral(R"({"language":"sr"})"));
    f.timeline.clear();
    awaitTask(f.state->session().beginImpersonation(
        toJsonObject(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                                 {QStringLiteral("impersonation"), QJsonObject{{QStringLiteral("admin_id"), 1}}},
                                 {QStringLiteral("user"), marko}})));
    QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kImpersonationToken));
    // The administrator's token moves to its own key while the user's token takes the normal one.
    // Ending the impersonation depends on this copy.
    QCOMPARE(f.store.values.value(ApiClient::kAdminTokenKey), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.state->session().impersonation()->value(QStringLiteral("admin_id")).toInteger(), 1);
    QCOMPARE(f.state->session().user()->id, 57);
    // The user's cached preferences apply once the switch is sure to complete.
    QVERIFY(f.atAfter(QStringLiteral("preferences"), f.at(QStringLiteral("GET /api/me"))) >= 0);
    QVERIFY(f.realtime->isConnected());
    // The server notices a closed connection with some delay, hence the retrying check. After it,
    // exactly one socket must be left, so the two sessions are not connected side by side.
    QTRY_VERIFY(!f.realtimeServer.socketIds().contains(adminSocket));
    QCOMPARE(f.realtimeServer.socketIds().size(), 1);
    const QString userSocket = f.realtimeServer.socketIds().first();
    // The private channel carries the user's id, so a subscription to 57 shows that the channel
    // was reopened for the new user.
    QTRY_VERIFY(f.realtimeServer.subscriptions(userSocket).contains(QStringLiteral("private-user.57")));
    QCOMPARE(f.server.requestsTo("POST", QStringLiteral("/broadcasting/auth")).last().header("authorization"),
             QByteArray("Bearer ") + sample::kImpersonationToken);
    // The device stays registered as it was; switching users must not register it again.
    QCOMPARE(f.hooks.registrations, registrations);

    awaitTask(f.state->session().endImpersonation());
    // Ending is requested with the user's token, so the request has to go out before the
    // administrator's token is put back.
    QCOMPARE(f.server.requestsTo("POST", QStringLiteral("/api/auth/impersonation/end")).first().header("authorization"),
             QByteArray("Bearer ") + sample::kImpersonationToken);
    QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
    QVERIFY(!f.store.values.contains(ApiClient::kAdminTokenKey));
    QVERIFY(!f.state->session().impersonation());
    QCOMPARE(f.state->session().user()->id, 1);
    QTRY_VERIFY(!f.realtimeServer.socketIds().contains(userSocket));
    QCOMPARE(f.realtimeServer.socketIds().size(), 1);
    QTRY_VERIFY(f.realtimeServer.subscriptions(f.realtimeServer.socketIds().first())
                    .contains(QStringLiteral("private-user.1")));
  }

  // Without the administrator's token there is no session to return to, so the attempt must fail
  // and leave the running impersonation usable.
  void endingWithoutTheAdministratorTokenKeepsTheImpersonation() {
    Fixture f;
    f.signInWithPassword();
    awaitTask(f.state->session().beginImpersonation(
        toJsonObject(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                                 {QStringLiteral("impersonation"), QJsonObject{{QStringLiteral("admin_id"), 1}}},
                                 {QStringLiteral("user"), sample::profile()}})));
    // Removed directly from the store, behind the session's back, as if the entry had been lost.
    f.store.values.remove(ApiClient::kAdminTokenKey);
    try {
      awaitTask(f.state->session().endImpersonation());
      QFAIL("ended without the administrator's token");
    } catch (const ApiException &error) {
      QCOMPARE(error.message(), QStringLiteral("The original administrator session is unavailable."));
    }
    QVERIFY(f.state->session().impersonation());
    // Left as it was before, its realtime channel included.
    QTRY_VERIFY(f.realtime->isConnected());
    QCOMPARE(f.api->token(), QString::fromLatin1(sample::kImpersonationToken));
  }

  // Log in as a user, return to the administrator, and sign out then in, each with the new
  // session's refresh failing or not: afterwards the token, the user, the lists and what was
  // announced all belong to one session, the new one or the one before.
  void switchesCompleteOrLeaveTheSessionBefore_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refreshFails");
    // Three changes, with the refresh answering and failing, make six rows with names such as
    // "return, refresh fails".
    for (const char *change : {"log in as", "return", "sign out then in"}) {
      QTest::addRow("%s, refresh answers", change) << QString::fromLatin1(change) << false;
      QTest::addRow("%s, refresh fails", change) << QString::fromLatin1(change) << true;
    }
  }

  // Gives both sessions recognisable data, performs one change, and works out from the row which
  // session must be in force. All checks then follow from that one result.
  void switchesCompleteOrLeaveTheSessionBefore() {
    QFETCH(QString, change);
    QFETCH(bool, refreshFails);
    Fixture f;
    const QByteArray adminBearer = QByteArray("Bearer ") + sample::kToken;
    const QByteArray userBearer = QByteArray("Bearer ") + sample::kImpersonationToken;
    const QJsonObject marko{{QStringLiteral("id"), 57}, {QStringLiteral("name"), QStringLiteral("Marko Petrović")}};
    // The ids 301 and 302 differ only to show whose list was loaded last.
    const QJsonObject blockedByAdmin{{QStringLiteral("id"), 301}, {QStringLiteral("name"), QStringLiteral("Admin's")}};
    const QJsonObject blockedByUser{{QStringLiteral("id"), 302}, {QStringLiteral("name"), QStringLiteral("User's")}};
    const auto acting = [userBearer](const StandinRequest &request) {
      return request.header("authorization") == userBearer;
    };
    // The lambdas copy what they use, the acting check with its own copy of the bearer included,
    // so the routes do not depend on this function's variables.
    f.server.route("GET", QStringLiteral("/api/me"), [=](const StandinRequest &request) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), acting(request) ? marko : sample::profile()}});
    });
    f.server.route("GET", QStringLiteral("/api/blocked-users"), [=](const StandinRequest &request) {
      return StandinResponse::json(
          QJsonObject{{QStringLiteral("data"), QJsonArray{acting(request) ? blockedByUser : blockedByAdmin}}});
    });
    f.server.route("GET", QStringLiteral("/api/activity"), [=](const StandinRequest &request) {
      const QJsonObject item{{QStringLiteral("id"), acting(request) ? 2 : 1},
                             {QStringLiteral("action"), acting(request) ? "user.login" : "admin.login"}};
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray{item}}});
    });
    // The refresh of the session being switched to fails when asked to.
    auto failingBearer = std::make_shared<QByteArray>();
    // The value compared with starts as an empty array, which no "Bearer ..." header equals, so
    // sign-in and set-up succeed. Once it is set, only the session with that token gets the 500,
    // and restoring the other one is not disturbed.
    f.server.route("GET", QStringLiteral("/api/dashboard"), [failingBearer](const StandinRequest &request) {
      if (request.header("authorization") == *failingBearer) return json(R"({"message":"Server error"})", 500);
      return StandinResponse::json(QJsonObject{});
    });
    const JsonObject impersonation =
        toJsonObject(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                                 {QStringLiteral("impersonation"), QJsonObject{{QStringLiteral("admin_id"), 1}}},
                                 {QStringLiteral("user"), marko}});
    f.signInWithPassword();
    // Returning needs a running impersonation, so this change starts from user 57 and the other
    // two from the administrator.
    if (change == QLatin1String("return")) awaitTask(f.state->session().beginImpersonation(impersonation));
    QTRY_VERIFY(f.realtime->isConnected());
    // The settings' own lists, loaded in the session before.
    awaitTask(f.state->account().refreshActivity());
    awaitTask(f.state->account().refreshSessions());
    QVERIFY(!f.state->account().activity().isEmpty() && !f.state->account().sessions().isEmpty());
    // Both values are read before the change, since they describe the session that a failed switch
    // must bring back.
    const bool wasActing = f.state->session().impersonation().has_value();
    const QString activityBefore = f.state->account().activity().first().action;

    StateAreas announced;
    // Connected after the set-up, and combined with |= because a change may be announced in
    // several parts.
    QObject::connect(f.state.get(), &AppState::changed,
                     [&announced](const StateChanges &changes) { announced |= changes.areas(); });
    // The token of the session being entered: the user's for "log in as", the administrator's for
    // both other changes.
    const QByteArray newBearer = change == QLatin1String("log in as") ? userBearer : adminBearer;
    if (refreshFails) *failingBearer = newBearer;
    std::optional<QString> failure;
    try {
      if (change == QLatin1String("log in as")) {
        awaitTask(f.state->session().beginImpersonation(impersonation));
      } else if (change == QLatin1String("return")) {
        awaitTask(f.state->session().endImpersonation());
      } else {
        awaitTask(f.state->session().logout());
        f.signInWithPassword();
      }
    } catch (const std::exception &error) {
      failure = errorText(error);
    }
    // A failed refresh has to reach the caller in all three changes, even for the sign-in that
    // stays in force.
    QCOMPARE(failure.has_value(), refreshFails);
    // Announcements are delivered as posted events. Sending them now makes sure that everything
    // announced is collected before it is judged.
    QCoreApplication::sendPostedEvents(f.state.get(), AppState::announcementEvent());

    // Sign-out then in has no earlier session to fall back to, so it counts as switched even when
    // the refresh fails. A failing "return" gives switched false, nowActing true and the user's
    // token, so user 57 with blocked user 302 is expected. A failing sign-in gives switched true,
    // nowActing false, user 1 and no blocked users.
    const bool signInStays = change == QLatin1String("sign out then in");
    const bool switched = !refreshFails || signInStays;
    const bool nowActing = switched ? change == QLatin1String("log in as") : wasActing;
    const QByteArray bearer = switched ? newBearer : (wasActing ? userBearer : adminBearer);
    // Memory and key store are compared separately, because an undone switch has to restore both;
    // if only one were restored, the next start would open a different session.
    QCOMPARE(QByteArray("Bearer ") + f.api->token().value_or(QString()).toUtf8(), bearer);
    QCOMPARE(QByteArray("Bearer ") + f.store.values.value(ApiClient::kTokenKey).toUtf8(), bearer);
    // The administrator's token may exist only during an impersonation, so its presence must agree
    // with nowActing.
    QCOMPARE(f.store.values.contains(ApiClient::kAdminTokenKey), nowActing);
    QCOMPARE(f.state->session().impersonation().has_value(), nowActing);
    QVERIFY(f.state->session().user());
    QCOMPARE(f.state->session().user()->id, nowActing ? 57 : 1);
    // A sign-in whose refresh failed stays signed in, with nothing of the session before.
    QList<qint64> blocked;
    for (const UserProfile &user : f.state->account().blockedUsers()) blocked.append(user.id);
    const QList<qint64> expectedBlocked = signInStays && refreshFails ? QList<qint64>{}
                                          : nowActing                 ? QList<qint64>{302}
                                                                      : QList<qint64>{301};
    QCOMPARE(blocked, expectedBlocked);
    if (switched) {
      QVERIFY(announced.testFlag(StateArea::Session));
      // These lists were loaded by hand in the session before and are not reloaded by the switch,
      // so they must be empty and not show the other user's entries.
      QVERIFY(f.state->account().activity().isEmpty() && f.state->account().sessions().isEmpty());
    } else {
      // Nothing changed, so nothing was announced as changed, and the lists are the ones before.
      QVERIFY2(!announced.testAnyFlags(StateArea::Session | StateArea::Account | StateArea::ChatList),
               qPrintable(QString::number(announced.toInt(), 16)));
      // The entry's action differs between the two sessions, so this tells kept data from data
      // loaded again with the wrong token.
      QCOMPARE(f.state->account().activity().first().action, activityBefore);
      QVERIFY(!f.state->account().sessions().isEmpty());
    }
    QTRY_VERIFY(f.realtime->isConnected());
    // Whichever session it is, it goes on working: the way back from an undone return still works.
    if (!switched && wasActing) {
      *failingBearer = QByteArray();
      // The failure has been switched off just above, so this return must succeed. It shows that
      // the undone attempt did not use up the administrator's token.
      awaitTask(f.state->session().endImpersonation());
      QCOMPARE(f.state->session().user()->id, 1);
      QCOMPARE(f.api->token(), QString::fromLatin1(sample::kToken));
    }
  }

  // Collects log output, error texts and the raw preferences file while sign-ins succeed and fail,
  // then searches all of it for the secrets that were used.
  void secretsStayOutOfLogsAndThePreferencesStore() {
    // Static because Qt takes a plain function pointer as message handler, and a lambda with
    // captures does not convert to one. It therefore has to be emptied before use.
    static QStringList captured;
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { captured.append(text); });
    QStringList errors;
    {
      // Lives in an inner block so that it is destroyed while the handler is still installed, and
      // messages from its shutdown are captured too.
      Fixture f;
      // Some of it goes wrong, so that the failure paths speak too.
      f.realtimeServer.setAuthPolicy([](const QString &, const QString &) { return false; });
      try {
        awaitTask(f.state->session().loginWithPassword(QString::fromLatin1(sample::kPhone),
                                                       QStringLiteral("wrong-Secret-77")));
      } catch (const std::exception &error) {
        // Error texts are kept as well, since they may be shown to the user or logged elsewhere.
        errors.append(errorText(error));
      }
      f.signInWithPassword();
      awaitTask(f.state->preferences().setThemeMode(QStringLiteral("dark")));
      awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
      try {
        awaitTask(f.state->session().verifyOtp(QStringLiteral("000000"), QString::fromLatin1(sample::kTwoFactorCode)));
      } catch (const std::exception &error) {
        errors.append(errorText(error));
      }
      // Set after the successful sign-in, so that only the start-up below meets the failing
      // refresh.
      f.server.route("GET", QStringLiteral("/api/dashboard"), json(R"({"message":"Server error"})", 500));
      awaitTask(f.state->session().logout());
      // The sign-out has just emptied the store. Putting a token back gives bootstrap a session to
      // restore, and so the chance to mention it in a message.
      f.store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
      awaitTask(f.state->session().bootstrap());
      // The failure is written to the log and not thrown, and may come after bootstrap has
      // returned, so the test waits for the message.
      QTRY_VERIFY(captured.join(QLatin1Char('\n')).contains(QLatin1String("Unable to finish authenticated startup")));
      // Forces pending settings to disk, because the file is read as raw text next. Reading the
      // whole file also finds a secret stored under an unexpected key.
      f.settings.sync();
      QFile file(f.settingsPath);
      QVERIFY(file.open(QIODevice::ReadOnly));
      errors.append(QString::fromUtf8(file.readAll()));
    }
    qInstallMessageHandler(previous);
    // Shows that the capture worked. With an empty log the search below would pass without proving
    // anything.
    QVERIFY(captured.join(QLatin1Char('\n')).contains(QLatin1String("Unable to finish authenticated startup")));
    const QString everything = captured.join(QLatin1Char('\n')) + errors.join(QLatin1Char('\n'));
    for (const char *secret :
         {sample::kPassword, "wrong-Secret-77", sample::kToken, sample::kOtpCode, "000000", sample::kTwoFactorCode})
      QVERIFY2(!everything.contains(QLatin1String(secret)), secret);
  }
};

QTEST_MAIN(SessionStoreSignOutTest)
#include "session_store_signout_test.moc"
