// test-label: exchange
#include "paged_list_fixture.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

// Covers the user's own loads and vehicles in AppState: the filters behind the two lists, the
// requests that change a post, and the drafts of posts not yet sent. A change goes out first, then
// the own posts are refreshed and, for most operations, the whole state after them; the
// table-driven test checks this order in the request log. Drafts live both on the server and in
// the local settings, and the draft tests settle which copy counts and for whom. Every test builds
// a fresh Fixture, so no state passes between them.
class OwnPostsStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before the tests and moves Qt's standard writable locations to test directories,
  // away from the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void ownPostsQueryFollowsTheStoredFilters() {
    Fixture f;
    // The arguments are search, scope, load status and vehicle status. "  Pej " is trimmed, and
    // the blank scope ends up as "mine", as checked next.
    awaitTask(f.state->ownPosts().refreshMyPosts(QStringLiteral("  Pej "), QStringLiteral("   "),
                                                 QStringLiteral("expired"), std::nullopt));
    QCOMPARE(f.state->ownPosts().scope(), QStringLiteral("mine"));
    const StandinRequest loads = f.to("GET", "/my/loads").value(0);
    QCOMPARE(keysOf(loads.query), (QStringList{"search", "scope", "status", "page", "per_page"}));
    QCOMPARE(loads.query.queryItemValue("search"), QStringLiteral("Pej"));
    // Search and scope are shared by both kinds, but the status was given for loads only, so the
    // vehicle query has none.
    QCOMPARE(keysOf(f.to("GET", "/my/vehicles").value(0).query), (QStringList{"search", "scope", "page", "per_page"}));
    QCOMPARE(ids(f.state->ownPosts().loads()), QList<qint64>{612});
    // An empty status clears that kind's filter; omitted values stay.
    awaitTask(f.state->ownPosts().refreshMyPosts(std::nullopt, QStringLiteral("company"), QString(), std::nullopt));
    QCOMPARE(f.state->ownPosts().loadsQuery(), (QueryMap{{"search", "Pej"}, {"scope", "company"}}));
  }

  void olderOwnPostsAnswerNeverLandsOverANewerOne() {
    Fixture f;
    f.server.route("GET", "/api/my/loads", [](const StandinRequest &r) {
      return r.query.queryItemValue("search") == "old" ? loadPage({load(1, "old")}, 1, 1, 400)
                                                       : loadPage({load(2, "new")}, 1, 1);
    });
    bool oldDone = false;
    // Calling the lambda starts the old search at once, and its answer is held back. The lambda
    // stays alive as a local because the running coroutine still uses its captures.
    auto older = [&]() -> QCoro::Task<> {
      co_await f.state->ownPosts().refreshMyPosts(QStringLiteral("old"));
      oldDone = true;
    };
    auto olderTask = older();
    awaitTask(f.state->ownPosts().refreshMyPosts(QStringLiteral("new")));
    // The event loop has to run until the old answer has been handled; checking sooner would pass
    // without testing anything.
    QVERIFY(QTest::qWaitFor([&] { return oldDone; }, 5000));
    QCOMPARE(ids(f.state->ownPosts().loads()), QList<qint64>{2});
  }

  void postChangesSendTheirRequestAndRefresh_data() {
    // Each row carries its operation as a function of AppState, because the state it acts on is
    // only created when the row runs.
    QTest::addColumn<std::function<QCoro::Task<>(AppState &)>>("operation");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("refreshesOwnPosts");
    QTest::addColumn<bool>("refreshesAll");
    using Op = std::function<QCoro::Task<>(AppState &)>;
    // A new post shows in the open own posts at once, as an edited one does.
    QTest::newRow("create load") << Op([](AppState &s) {
      return s.ownPosts().createLoad({{"origin_city", "Prizren"}});
    }) << "POST /api/loads" << QJsonObject{{"origin_city", "Prizren"}}
                                 << true << true;
    QTest::newRow("create vehicle") << Op([](AppState &s) {
      return s.ownPosts().createVehicle({{"truck_type", "Reefer"}});
    }) << "POST /api/vehicles" << QJsonObject{{"truck_type", "Reefer"}}
                                    << true << true;
    QTest::newRow("update load") << Op([](AppState &s) {
      return s.ownPosts().updateLoad(611, {{"notes", "n"}});
    }) << "PUT /api/loads/611" << QJsonObject{{"notes", "n"}}
                                 << true << true;
    QTest::newRow("update vehicle") << Op([](AppState &s) {
      return s.ownPosts().updateVehicle(351, {{"capacity", 20}});
    }) << "PUT /api/vehicles/351" << QJsonObject{{"capacity", 20}}
                                    << true << true;
    QTest::newRow("delete load") << Op([](AppState &s) { return s.ownPosts().deleteLoad(611); })
                                 << "DELETE /api/loads/611" << QJsonObject{} << true << true;
    QTest::newRow("delete vehicle") << Op([](AppState &s) { return s.ownPosts().deleteVehicle(351); })
                                    << "DELETE /api/vehicles/351" << QJsonObject{} << true << true;
    // Reopening passes a date, which is sent as expires_at. The vehicle row after it gives none,
    // and its body then has no such key at all.
    QTest::newRow("reopen load") << Op([](AppState &s) {
      return s.ownPosts().transitionLoad(612, "open", "2027-01-10");
    }) << "POST /api/my/loads/612/status"
                                 << QJsonObject{{"status", "open"}, {"expires_at", "2027-01-10"}} << true << true;
    QTest::newRow("vehicle unavailable") << Op([](AppState &s) {
      return s.ownPosts().transitionVehicle(351, "unavailable");
    }) << "POST /api/my/vehicles/351/status"
                                         << QJsonObject{{"status", "unavailable"}} << true << true;
    // Restoring and duplicating refresh the own posts only, so GET /api/me must not appear for
    // these two rows.
    QTest::newRow("restore load") << Op([](AppState &s) { return s.ownPosts().restoreLoad(611); })
                                  << "POST /api/my/loads/611/restore" << QJsonObject{} << true << false;
    QTest::newRow("duplicate vehicle") << Op([](AppState &s) { return s.ownPosts().duplicateVehicle(351); })
                                       << "POST /api/my/vehicles/351/duplicate" << QJsonObject{} << true << false;
  }

  void postChangesSendTheirRequestAndRefresh() {
    QFETCH(std::function<QCoro::Task<>(AppState &)>, operation);
    QFETCH(QString, request);
    QFETCH(QJsonObject, body);
    QFETCH(bool, refreshesOwnPosts);
    QFETCH(bool, refreshesAll);
    Fixture f;
    awaitTask(operation(*f.state));
    const QStringList log = f.log();
    // The change has to be the very first request, since a refresh sent before it would bring back
    // the old post.
    QCOMPARE(log.value(0), request);
    QCOMPARE(f.server.requests().first().json(), body);
    QCOMPARE(log.contains("GET /api/my/loads"), refreshesOwnPosts);
    // GET /api/me serves as the sign of a full refresh.
    QCOMPARE(log.contains("GET /api/me"), refreshesAll);
    // The own posts come before the full refresh, so the list the user is working in is updated
    // first.
    if (refreshesAll) QVERIFY(log.indexOf("GET /api/my/loads") < log.indexOf("GET /api/me"));
  }

  void acceptedCreateCountsAsDoneWhenTheRefreshFails() {
    Fixture f;
    // Gives the create a draft to clean up, on the server and in the local settings.
    awaitTask(f.state->ownPosts().saveDraft("load", QJsonObject{{"origin_city", "Prizren"}}));
    // Both follow-up steps are made to fail, the refresh through the dashboard and the draft's
    // removal through its DELETE. The create itself is accepted, so the task must still succeed;
    // an error here could lead the user to post the same load twice.
    f.server.route("GET", "/api/dashboard", StandinResponse::json(QJsonObject{{"message", "down"}}, 500));
    f.server.route("DELETE", "/api/drafts/load/default", StandinResponse::json(QJsonObject{{"message", "x"}}, 500));
    f.server.clearLog();
    awaitTask(f.state->ownPosts().createLoad(QJsonObject{{"origin_city", "Prizren"}, {"urgent", true}}));
    QCOMPARE(f.to("POST", "/loads").value(0).json().value("origin_city").toString(), QStringLiteral("Prizren"));
    QCOMPARE(f.to("DELETE", "/drafts/load/default").size(), 1);
    // The local draft goes even though the server refused to delete its copy.
    QVERIFY(!f.settings.contains("draft:load"));
    // indexOf gives -1 for a missing entry, so this also fails if the full refresh never started.
    QVERIFY(f.log().indexOf("DELETE /api/drafts/load/default") < f.log().indexOf("GET /api/me"));
    // A refused create is still a failure.
    f.server.route("POST", "/api/vehicles", StandinResponse::json(QJsonObject{{"message", "Invalid city"}}, 422));
    QCOMPARE(failureOf(f.state->ownPosts().createVehicle(QJsonObject{})), QStringLiteral("Invalid city"));
  }

  void draftsPreferTheServerAndKeepTheLocalCopyPerUser() {
    Fixture f;
    // Nothing anywhere: an empty object.
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("vehicle")), std::optional<QJsonObject>(QJsonObject{}));
    awaitTask(f.state->ownPosts().saveDraft("vehicle", QJsonObject{{"truck_type", "Reefer"}}));
    // On the server the draft is wrapped in "payload". The local entry checked next is JSON text
    // that also records the owner's id.
    QCOMPARE(f.to("PUT", "/drafts/vehicle/default").value(0).json(),
             (QJsonObject{{"payload", QJsonObject{{"truck_type", "Reefer"}}}}));
    const QJsonObject entry = QJsonDocument::fromJson(f.settings.value("draft:vehicle").toString().toUtf8()).object();
    QCOMPARE(entry.value("owner_id").toInteger(), 1);
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("vehicle"))->value("truck_type").toString(),
             QStringLiteral("Reefer"));

    // A server payload that is no object: the local copy.
    f.server.route("GET", "/api/drafts/vehicle/default",
                   StandinResponse::json(QJsonObject{{"data", QJsonObject{{"payload", "broken"}}}}));
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("vehicle"))->value("truck_type").toString(),
             QStringLiteral("Reefer"));

    // Another user's local entry is not shown.
    f.settings.setValue("draft:load", R"({"owner_id": 99, "payload": {"notes": "theirs"}})");
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load")), std::optional<QJsonObject>(QJsonObject{}));
  }

  void signedOutDraftsReadOnlyAnEntryWithoutOwner() {
    // The false argument gives a fixture without a signed-in user, and the last check confirms
    // that nothing below contacts the server.
    Fixture f(false);
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load")), std::nullopt);
    // An entry with an owner stays hidden while nobody is signed in, even though its id 1 is that
    // of the fixture's usual user.
    f.settings.setValue("draft:load", R"({"owner_id": 1, "payload": {"notes": "mine"}})");
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load")), std::nullopt);
    // Without an owner_id the whole object is taken as the draft itself, not as a wrapper around a
    // payload.
    f.settings.setValue("draft:load", R"({"notes": "legacy"})");
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load"))->value("notes").toString(), QStringLiteral("legacy"));
    // Unreadable text is reported as a failure and not passed off as a missing draft.
    f.settings.setValue("draft:load", "{not json");
    QVERIFY(!failureOf(f.state->ownPosts().loadDraft("load")).isEmpty());
    // Saving while signed out completes without error but stores nothing, neither in the settings
    // nor on the server.
    awaitTask(f.state->ownPosts().saveDraft("vehicle", QJsonObject{{"truck_type", "Box"}}));
    QVERIFY(!f.settings.contains("draft:vehicle"));
    QVERIFY(f.server.requests().isEmpty());
  }
};

QTEST_MAIN(OwnPostsStoreTest)
#include "own_posts_store_test.moc"
