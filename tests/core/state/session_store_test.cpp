// test-label: session state
// Opening sessions against the stand-in back end: the order of each sign-in's steps (password,
// code, passkey, second step), the device identifier and the forced password reset.

#include "session_fixture.h"

// Runs sign-ins and password changes through an AppState wired to the fixture's server, settings,
// passkey authenticator and realtime connection, then checks what was sent, stored and announced.
// Each test builds its own Fixture, calls the session's coroutine-like tasks through awaitTask,
// and reads the outcome from three places: the ordered timeline, the recorded request bodies and
// the session's getters. Failures are expected as exceptions thrown out of awaitTask. Tests that
// need a special answer replace a server route before the call that uses it.
class SessionStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Registration is the one row that expects no push registration; the three sign-ins of an
  // existing user each expect exactly one.
  void signInRunsItsStepsInOrder_data() {
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("registersPush");
    QTest::newRow("password") << Path::Password << true;
    QTest::newRow("passkey") << Path::Passkey << true;
    QTest::newRow("one-time code") << Path::Code << true;
    QTest::newRow("registration") << Path::Registration << false;
  }

  // Checks the order by searching the timeline step by step, each search starting from the
  // position of the step before. The strict comparisons then demand: opening request, saved token,
  // preferences, profile, realtime authorisation. Moving any of these ahead of its predecessor
  // breaks the chain, and the failure message prints the whole timeline.
  void signInRunsItsStepsInOrder() {
    QFETCH(Path, path);
    QFETCH(bool, registersPush);
    Fixture f;
    QList<bool> busy;
    // Samples the busy flag at each announcement, not at each write, so the flag has to be up
    // while an announcement is delivered for the check further down to find a true.
    connect(f.state.get(), &AppState::changed, this, [&] { busy.append(f.state->session().busy()); });

    // The result is a timeline entry made of method and path. Cutting its first five characters,
    // "POST ", later leaves the path under which the request body is looked up.
    const QString opening = signInBy(f, path);

    const int opened = f.at(opening);
    const int saved = f.atAfter(kSavedToken, opened);
    const int applied = f.atAfter(QStringLiteral("preferences"), saved);
    const int refreshed = f.atAfter(QStringLiteral("GET /api/me"), applied);
    const int connected = f.atAfter(QStringLiteral("POST /broadcasting/auth"), refreshed);
    QVERIFY2(opened >= 0 && saved > opened && applied > saved && refreshed > applied && connected > refreshed,
             qPrintable(f.timeline.join(QStringLiteral(", "))));
    QCOMPARE(f.at(QStringLiteral("GET /api/me")), refreshed);  // nothing read the profile earlier
    if (registersPush) {
      QVERIFY(f.atAfter(QStringLiteral("push register"), connected) > connected);
    } else {
      QVERIFY(!f.timeline.contains(QStringLiteral("push register")));
    }
    QCOMPARE(f.hooks.registrations, registersPush ? 1 : 0);

    QCOMPARE(f.api->token(), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.state->session().user()->id, 1);
    QVERIFY(!f.state->chats().list().isEmpty());
    QVERIFY(f.realtime->isConnected());
    // The subscription reaches the server some time after the connection is up, so this check
    // polls while the ones before it read the state directly.
    QTRY_VERIFY(f.realtimeServer.subscriptions(f.realtimeServer.socketIds().value(0))
                    .contains(QStringLiteral("private-user.1")));
    // The code state ends with the session it opened.
    QVERIFY(!f.state->session().otpChallengeId() && !f.state->session().otpRequestState() &&
            !f.state->session().otpDebugCode());
    // The flag must have been seen raised at least once during the sign-in and be down again at
    // the end.
    QVERIFY(busy.contains(true));
    QVERIFY(!f.state->session().busy());

    // How the client names itself, and the install's device identifier where it belongs.
    const QJsonObject sent = f.body(opening.mid(5));
    QCOMPARE(sent.value(QStringLiteral("platform")).toString(), QStringLiteral("macos"));
    QCOMPARE(sent.value(QStringLiteral("client_type")).toString(), QStringLiteral("native"));
    // Registration sends no device name: a missing member reads as an empty string, which is what
    // this row compares with.
    QCOMPARE(sent.value(QStringLiteral("device_name")).toString(),
             path == Path::Registration ? QString() : SessionStore::kDeviceName);
    const QString deviceId = f.settings.value(SessionStore::kDeviceIdKey).toString();
    if (path == Path::Code || path == Path::Registration) {
      // The 28 characters are the four of "vtx_" plus 24 generated ones.
      QCOMPARE(deviceId.size(), 28);
      QVERIFY(deviceId.startsWith(QLatin1String("vtx_")));
      QCOMPARE(sent.value(QStringLiteral("device_id")).toString(), deviceId);
      // The code request and the request that opens the session must carry the same identifier, so
      // it has to be stored before the first of the two goes out or at least reused by the second.
      QCOMPARE(f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString(), deviceId);
    } else {
      // Password and passkey sign-ins must neither send an identifier nor create one in the
      // settings as a side effect.
      QVERIFY(deviceId.isEmpty());
      QVERIFY(!sent.contains(QStringLiteral("device_id")));
    }
  }

  void passwordIdentifierGoesUnderItsKind_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("sent");
    // The kind of identifier decides the member name, and the blanks around it are cut: "
    // +38344123456 " has to arrive as "+38344123456" under "phone".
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
    awaitTask(f.state->session().loginWithPassword(typed, QString::fromLatin1(sample::kPassword)));
    const QJsonObject body = f.body(QStringLiteral("/api/auth/login"));
    QCOMPARE(body.value(member).toString(), sent);
    // The five members are the identifier, the password, platform, client_type and device_name.
    // The exact count rules out sending both "email" and "phone", or a device_id.
    QCOMPARE(body.size(), 5);
    QCOMPARE(body.value(QStringLiteral("password")).toString(), QString::fromLatin1(sample::kPassword));
  }

  // Walks one session through a refused verification, a refused request, a passed risk challenge
  // and a plain request. The steps share one fixture on purpose of the last check: it needs the
  // debug code and retry time left by the step before it.
  void codeRequestsAndVerification() {
    Fixture f;
    // Verification before any request fails at once and leaves the busy flag alone.
    QSignalSpy changes(f.state.get(), &AppState::changed);
    try {
      awaitTask(f.state->session().verifyOtp(QStringLiteral("123456"), QString()));
      // Reached only if the awaited task did not throw; the same pattern guards each expected
      // failure here.
      QFAIL("verification without a request succeeded");
    } catch (const ApiException &error) {
      QCOMPARE(error.message(), QStringLiteral("Request a verification code first."));
    }
    QCOMPARE(changes.size(), 0);
    // The refusal is decided on the client, so no request may have gone out.
    QCOMPARE(f.server.requests().size(), 0);

    // The risky number must pass a risk challenge first.
    QString riskId;
    try {
      awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kRiskyPhone)));
      QFAIL("the risky number got a code");
    } catch (const ApiException &error) {
      // The refusal itself carries the identifier of the challenge to pass, nested under
      // "anti_spam" in the error's data. Both following calls depend on it.
      riskId =
          error.data().value(QStringLiteral("anti_spam")).toMap().value(QStringLiteral("risk_challenge_id")).toString();
    }
    QVERIFY(!f.state->session().busy());
    // A refused request must not leave a challenge behind, or a later verification would get past
    // the check for a missing request.
    QVERIFY(!f.state->session().otpChallengeId());
    QCOMPARE(awaitTask(f.state->session().getOtpRiskChallenge(riskId)).challengeStatus, QStringLiteral("passed"));
    awaitTask(f.state->session().requestOtpWithRiskChallenge(QString::fromLatin1(sample::kRiskyPhone),
                                                             QStringLiteral("login"), riskId));
    // Two requests have gone to this path by now; the one that matters is the second, which
    // carries the challenge identifier.
    const QJsonObject request = f.body(QStringLiteral("/api/auth/otp/request"));
    QCOMPARE(request.value(QStringLiteral("risk_challenge_id")).toString(), riskId);
    QCOMPARE(request.value(QStringLiteral("purpose")).toString(), QStringLiteral("login"));
    QVERIFY(f.state->session().otpChallengeId());
    QCOMPARE(f.state->session().otpDebugCode(), QString::fromLatin1(sample::kOtpCode));
    QCOMPARE(f.state->session().otpRequestState()->retryAfterSeconds, 45);
    QCOMPARE(f.state->session().otpRequestState()->channelUsed, QStringLiteral("sms"));
    QCOMPARE(f.state->session().otpRequestState()->failedChannel, QStringLiteral("whatsapp"));

    // A later answer without a debug code clears the earlier one.
    f.server.route("POST", QStringLiteral("/api/auth/otp/request"), json(R"({"challenge_id": 9917})"));
    awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
    // The server answers with the number 9917, and the session holds it as text.
    QCOMPARE(f.state->session().otpChallengeId(), QStringLiteral("9917"));
    QVERIFY(!f.state->session().otpDebugCode());
    // The retry time is optional. An answer without one has to leave it unset, not keep the 45
    // seconds of the earlier answer.
    QVERIFY(!f.state->session().otpRequestState()->retryAfterSeconds);
  }

  void deviceIdentifierIsMadeOncePerInstall() {
    Fixture f;
    awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
    const QString first = f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString();
    // Pins the form as well as the length: the prefix, then exactly 24 letters, digits,
    // underscores or hyphens, with nothing after them.
    QVERIFY(QRegularExpression(QStringLiteral("^vtx_[A-Za-z0-9_-]{24}$")).match(first).hasMatch());
    QCOMPARE(f.settings.value(SessionStore::kDeviceIdKey).toString(), first);
    // After a restart the stored identifier is read back, not made anew.
    AppState restarted(f.api.get(), nullptr, nullptr, nullptr, &f.settings);
    // The second state shares only the API client and the settings with the first, so a matching
    // identifier must come from the settings. Asking for a registration code also shows that both
    // kinds of request use the same one.
    awaitTask(restarted.session().requestRegistrationOtp(QStringLiteral("+38344555666")));
    QCOMPARE(f.body(QStringLiteral("/api/auth/otp/request")).value(QStringLiteral("device_id")).toString(), first);
    // Another install gets another one.
    QTemporaryDir otherDir;
    // Declared between the directory and the state that uses it, so destruction runs in the safe
    // order: the state first, then the settings, which write pending changes when destroyed, then
    // the directory.
    QSettings other(otherDir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    AppState elsewhere(f.api.get(), nullptr, nullptr, nullptr, &other);
    awaitTask(elsewhere.session().requestOtp(QString::fromLatin1(sample::kPhone)));
    QVERIFY(other.value(SessionStore::kDeviceIdKey).toString() != first);
  }

  void secondStepCodeIsSentOnlyWhenTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QJsonValue>("sent");
    // Undefined is what QJsonObject returns for a member that is not there. It differs from null
    // and from an empty string, so these rows require the member to be left out entirely.
    QTest::newRow("empty") << QString() << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("blanks") << "   " << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("with blanks around") << " 246810 " << QJsonValue(QStringLiteral("246810"));
  }

  void secondStepCodeIsSentOnlyWhenTyped() {
    QFETCH(QString, typed);
    QFETCH(QJsonValue, sent);
    Fixture f;
    awaitTask(f.state->session().requestOtp(QString::fromLatin1(sample::kPhone)));
    // Copied before verifying, because a successful sign-in clears the challenge from the session.
    const QString challenge = *f.state->session().otpChallengeId();
    awaitTask(f.state->session().verifyOtp(QString::fromLatin1(sample::kOtpCode), typed));
    const QJsonObject body = f.body(QStringLiteral("/api/auth/otp/verify"));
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
    // Accepts whatever credential arrives, so the outcome depends on the checks of the recorded
    // request below.
    f.server.route("POST", QStringLiteral("/api/auth/passkeys/verify"), [](const StandinRequest &) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                               {QStringLiteral("user"), sample::profile()}});
    });
    awaitTask(f.state->session().loginWithPasskey());
    QCOMPARE(f.passkeys.requests.size(), 1);
    const QJsonArray allowed = f.passkeys.requests[0].value(QStringLiteral("allowCredentials")).toArray();
    // Of the two entries, "stray" is plain text and not a descriptor, so it must be dropped and
    // one remains.
    QCOMPARE(allowed.size(), 1);
    QCOMPARE(allowed[0].toObject().value(QStringLiteral("transports")).toArray(), QJsonArray());
    QCOMPARE(f.passkeys.requests[0].value(QStringLiteral("challenge")).toString(), QStringLiteral("Y2hhbGxlbmdl"));
    const QJsonObject verify = f.body(QStringLiteral("/api/auth/passkeys/verify"));
    // Compared as a JSON value, so the identifier has to return as the number 4711; the text
    // "4711" would fail.
    QCOMPARE(verify.value(QStringLiteral("challenge_id")), QJsonValue(4711));
    const QJsonObject credential = verify.value(QStringLiteral("credential")).toObject();
    QCOMPARE(credential.value(QStringLiteral("id")).toString(), QString::fromLatin1(sample::kPasskeyId));
    QVERIFY(!credential.value(QStringLiteral("response"))
                 .toObject()
                 .value(QStringLiteral("signature"))
                 .toString()
                 .isEmpty());
    QCOMPARE(f.state->session().user()->id, 1);
  }

  void passkeyFailuresReachTheCaller_data() {
    QTest::addColumn<bool>("onThisComputer");
    QTest::addColumn<QString>("message");
    QTest::newRow("prompt dismissed") << false << "The passkey request was cancelled.";
    QTest::newRow("no authenticator on Linux") << true << "Passkeys are not available on this computer.";
  }

  // Both rows must end in a PasskeyError with its own message; another exception type would not be
  // caught here. Afterwards the session has to be idle, without a user, and no credential may have
  // been sent for verification.
  void passkeyFailuresReachTheCaller() {
    QFETCH(bool, onThisComputer);
    QFETCH(QString, message);
    Fixture f;
    f.passkeys.cancel = true;
    // Without an authenticator the cancel flag set above plays no part, which is why the two rows
    // give different messages.
    if (onThisComputer) f.state->session().setPasskeyAuthenticator(nullptr);
    try {
      awaitTask(f.state->session().loginWithPasskey());
      QFAIL("the passkey sign-in succeeded");
    } catch (const PasskeyError &error) {
      QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    QVERIFY(!f.state->session().busy());
    QVERIFY(!f.state->session().user());
    QCOMPARE(f.count("POST", QStringLiteral("/api/auth/passkeys/verify")), 0);
  }

  void forcedResetDefersTheRestUntilThePasswordIsSaved_data() {
    QTest::addColumn<Path>("path");
    QTest::newRow("password") << Path::Password;
    QTest::newRow("passkey") << Path::Passkey;
    QTest::newRow("one-time code") << Path::Code;
  }

  // Signs in as a user flagged for a reset and checks that the token is in place while profile,
  // dashboard, realtime and push all wait. Saving the new password then has to run the waiting
  // steps once.
  void forcedResetDefersTheRestUntilThePasswordIsSaved() {
    QFETCH(Path, path);
    Fixture f;
    // Shared by the route handlers and held by value in each. The fixture is declared earlier and
    // so outlives this local, which means a handler capturing a plain local by reference could be
    // left pointing at a dead variable.
    auto mustReset = std::make_shared<bool>(true);
    const auto signedIn = [mustReset](const StandinRequest &) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                               {QStringLiteral("user"), withReset(sample::profile(), *mustReset)}});
    };
    f.server.route("POST", QStringLiteral("/api/auth/login"), signedIn);
    f.server.route("POST", QStringLiteral("/api/auth/passkeys/verify"), signedIn);
    f.server.route("POST", QStringLiteral("/api/auth/otp/verify"), signedIn);
    f.server.route("GET", QStringLiteral("/api/me"), [mustReset](const StandinRequest &) {
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), withReset(sample::profile(), *mustReset)}});
    });
    // An empty or missing current_password clears the flag and any other value sets it, so the
    // profile comes back unflagged only if the forced reset was sent without a current password.
    f.server.route("PUT", QStringLiteral("/api/account/password"), [mustReset](const StandinRequest &request) {
      *mustReset = !request.json().value(QStringLiteral("current_password")).toString().isEmpty();
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Password updated.")}});
    });

    signInBy(f, path);
    QVERIFY(f.state->session().user()->mustResetPassword);
    QCOMPARE(f.api->token(), QString::fromLatin1(sample::kToken));
    QCOMPARE(f.count("GET", QStringLiteral("/api/me")), 0);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 0);
    QCOMPARE(f.count("POST", QStringLiteral("/broadcasting/auth")), 0);
    QVERIFY(!f.realtime->isConnected());
    QCOMPARE(f.hooks.registrations, 0);
    QVERIFY(!f.state->session().otpChallengeId());

    // The user was never asked for the old password on a passkey or code sign-in, so the forced
    // reset passes an empty one.
    awaitTask(f.state->session().updatePassword(QString(), QStringLiteral("Neues-Passwort-2026")));
    const QJsonObject sent = f.server.requestsTo("PUT", QStringLiteral("/api/account/password")).first().json();
    QCOMPARE(sent.value(QStringLiteral("current_password")).toString(), QString());
    QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("Neues-Passwort-2026"));
    QCOMPARE(sent.value(QStringLiteral("password_confirmation")).toString(), QStringLiteral("Neues-Passwort-2026"));
    QVERIFY(!f.state->session().user()->mustResetPassword);
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 1);
    QVERIFY(f.realtime->isConnected());
    QCOMPARE(f.hooks.registrations, 1);
    // The dashboard may load only after the password is saved, and push registration has to follow
    // the realtime authorisation, as in an ordinary sign-in.
    QVERIFY(f.at(QStringLiteral("PUT /api/account/password")) < f.at(QStringLiteral("GET /api/dashboard")));
    QVERIFY(f.at(QStringLiteral("POST /broadcasting/auth")) < f.at(QStringLiteral("push register")));

    // A later change of a signed-in user's password runs none of it again.
    awaitTask(
        f.state->session().updatePassword(QStringLiteral("Neues-Passwort-2026"), QStringLiteral("Noch-ein-Passwort")));
    // Both counts stay at 1: the waiting steps belong to the forced reset, not to each password
    // change.
    QCOMPARE(f.count("GET", QStringLiteral("/api/dashboard")), 1);
    QCOMPARE(f.hooks.registrations, 1);
  }
};

// The Q_OBJECT class is defined in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(SessionStoreTest)
#include "session_store_test.moc"
