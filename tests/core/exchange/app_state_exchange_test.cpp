// test-label: exchange
#include "support/state_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

namespace {

// The sample account signed in (or not) against the stand-in with its exchange sample data.
struct Fixture : StateFixture {
  // The log is cleared after signing in, so that a test sees just the requests it causes itself.
  // With signIn false no session is restored, for the signed-out cases. A failed sign-in is only
  // warned about here; the test's own checks then have to fail.
  explicit Fixture(bool signIn = true) {
    if (!signIn) return;
    if (!restoreSampleSession()) qWarning("The sample account did not sign in");
    server.clearLog();
  }

  // The paths of every request since the log was cleared, as "METHOD /path".
  QStringList log() const {
    // Keeps the order in which the requests arrived, which tests use to check that one request
    // came before another.
    QStringList out;
    for (const StandinRequest &r : server.requests()) out.append(QString::fromLatin1(r.method) + u' ' + r.path);
    return out;
  }
};

// queryItems() keeps the order of the query string, so comparing this list checks the order of the
// parameters as well as their names.
QStringList keysOf(const QUrlQuery &query) {
  QStringList out;
  for (const auto &[key, value] : query.queryItems()) out.append(key);
  return out;
}

QJsonObject load(qint64 id, const QString &origin) {
  return QJsonObject{{"id", id}, {"reference_number", QStringLiteral("R-%1").arg(id)}, {"origin_city", origin}};
}

// A board page of the given loads with explicit paging.
StandinResponse loadPage(const QJsonArray &loads, int current, int last, int delayMs = 0) {
  // The total is 45 however few loads are given, so a test that needs a total to match its list
  // has to build its own answer. delayMs makes this page arrive after one that was requested
  // later.
  StandinResponse response = StandinResponse::json(QJsonObject{
      {"data", loads}, {"meta", QJsonObject{{"total", 45}, {"current_page", current}, {"last_page", last}}}});
  response.delayMs = delayMs;
  return response;
}

QList<qint64> ids(const QList<FreightLoad> &loads) {
  QList<qint64> out;
  for (const FreightLoad &l : loads) out.append(l.id);
  return out;
}

// Runs the task to its end and returns the text of the error it threw, or an empty string when it
// succeeded. Tests compare the text, or check that it is not empty when just the failure matters.
// The task is moved in because it cannot be copied.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const std::exception &error) {
    return errorText(error);
  }
  return {};
}

}  // namespace

class AppStateExchangeTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Sends QStandardPaths to test locations, so that the run does not touch the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void exchangeQueryPutsPagingAfterTheFilters_data() {
    QTest::addColumn<QueryMap>("filters");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QueryMap>("expected");
    QTest::newRow("search only") << QueryMap{{"search", "tir"}} << qint64(3)
                                 << QueryMap{{"search", "tir"}, {"page", "3"}, {"per_page", "20"}};
    QTest::newRow("given order kept")
        << QueryMap{{"origin", "A"}, {"destination", "B"}, {"equipment", "Reefer"}} << qint64(1)
        << QueryMap{{"origin", "A"}, {"destination", "B"}, {"equipment", "Reefer"}, {"page", "1"}, {"per_page", "20"}};
    // Paging keys among the filters lose both their value and their place: per_page=100, page=9,
    // search=x asked for page 2 gives search=x, page=2, per_page=20.
    QTest::newRow("paging in the filters overwritten")
        << QueryMap{{"per_page", "100"}, {"page", "9"}, {"search", "x"}} << qint64(2)
        << QueryMap{{"search", "x"}, {"page", "2"}, {"per_page", "20"}};
    QTest::newRow("no filters") << QueryMap{} << qint64(1) << QueryMap{{"page", "1"}, {"per_page", "20"}};
  }
  void exchangeQueryPutsPagingAfterTheFilters() {
    QFETCH(QueryMap, filters);
    QFETCH(qint64, page);
    QFETCH(QueryMap, expected);
    QCOMPARE(pageQuery(filters, page), expected);
  }

  // One refresh asks for loads, vehicles and banners. The loads and the vehicles each get their
  // own filters, followed by the paging keys.
  void boardRefreshSendsTheFiltersInOrderAndShowsTheirResults() {
    Fixture f;
    const QueryMap loadFilters{{"search", "VT"}, {"origin", "Prishtinë"}, {"urgent_only", "1"}};
    awaitTask(f.state->exchange().refreshExchangeBoard(loadFilters, QueryMap{{"city", "Skopje"}}));
    const StandinRequest loads = f.to("GET", "/loads").value(0);
    QCOMPARE(keysOf(loads.query), (QStringList{"search", "origin", "urgent_only", "page", "per_page"}));
    // The letter ë travels percent-encoded, so the value has to be read fully decoded to compare
    // with the plain text.
    QCOMPARE(loads.query.queryItemValue("origin", QUrl::FullyDecoded), QStringLiteral("Prishtinë"));
    QCOMPARE(keysOf(f.to("GET", "/vehicles").value(0).query), (QStringList{"city", "page", "per_page"}));
    QCOMPARE(f.to("GET", "/advertisements/banners").size(), 1);
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{501});
    QCOMPARE(f.state->exchange().vehicles().size(), 1);
    // The filters are kept as they were given, without the paging keys that were added to the
    // request.
    QCOMPARE(f.state->exchange().loadBoardFilters(), loadFilters);
    QVERIFY(!f.state->exchange().boardHasUpdates());
  }

  // Two board queries overlap and the first one is answered 400 ms late. The newer result must
  // stay, both in the list and in the stored filters, whichever answer lands last.
  void slowAnswerOfAnOlderBoardQueryIsDropped() {
    Fixture f;
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      const QString origin = r.query.queryItemValue("origin");
      // The first query answers last.
      return origin == "old" ? loadPage({load(1, "old")}, 1, 1, 400) : loadPage({load(2, "new")}, 1, 1);
    });
    bool oldDone = false;
    // The lambda has a name because its coroutine reaches the captures through the lambda object,
    // which must live until the coroutine has ended. oldDone tells when that is, without awaiting
    // the task.
    auto older = [&]() -> QCoro::Task<> {
      const QueryMap filters{{QStringLiteral("origin"), QStringLiteral("old")}};
      co_await f.state->exchange().refreshExchangeBoard(filters, std::nullopt);
      oldDone = true;
    };
    // A QCoro task starts running when it is called, so the older query is under way before the
    // newer one begins. No event loop turn is needed in between.
    auto olderTask = older();
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{{"origin", "new"}}, std::nullopt));
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{2});
    // The list is compared before and after this wait: first to see that the newer answer was
    // shown, then to see that the late one did not replace it.
    QVERIFY(QTest::qWaitFor([&] { return oldDone; }, 5000));
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{2});
    QCOMPARE(f.state->exchange().loadBoardFilters(), (QueryMap{{"origin", "new"}}));
  }

  // A further page is on its way when the board is refreshed with other filters. Page 2 belongs to
  // the old list, so its load 20 must not be appended to the new list, which holds load 30.
  void loadMorePageOfTheOldListNeverJoinsARefreshedList() {
    Fixture f;
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      if (r.query.queryItemValue("page") == "2") return loadPage({load(20, "page 2")}, 2, 3, 400);
      // The identifier tells which query was answered: 10 without an origin, 30 with one. Three
      // pages are announced, so that there is a next page to ask for.
      return loadPage({load(r.query.hasQueryItem("origin") ? 30 : 10, "page 1")}, 1, 3);
    });
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{}, std::nullopt));
    QSignalSpy changes(f.state.get(), &AppState::changed);
    bool moreDone = false;
    auto more = [&]() -> QCoro::Task<> {
      co_await f.state->exchange().loadMoreExchangeLoads();
      moreDone = true;
    };
    auto moreTask = more();
    // The flag is already up when the call returns at its first suspension, before an answer has
    // come.
    QVERIFY(f.state->exchange().loadingMoreLoads());
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{{"origin", "X"}}, std::nullopt));
    QVERIFY(QTest::qWaitFor([&] { return moreDone; }, 5000));
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{30});
    // The dropped page must not move the page counter either: the new list is still at page 1.
    QCOMPARE(f.state->exchange().loadsPage(), 1);
    // Dropping the page still has to lower the flag that its request raised.
    QVERIFY(!f.state->exchange().loadingMoreLoads());
    deliverStateAnnouncements();
    QVERIFY(changes.size() >= 3);  // loading on, refreshed, loading off
  }

  // The full refresh asks for the board too, without an origin here, and gets its answer 400 ms
  // late. The board query started after it wins, so load 2 stays and the older load 1 is dropped.
  void fullRefreshDropsBoardPagesOvertakenByANewerBoardQuery() {
    Fixture f;
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      return r.query.hasQueryItem("origin") ? loadPage({load(2, "new")}, 1, 1) : loadPage({load(1, "old")}, 1, 1, 400);
    });
    bool refreshed = false;
    auto full = [&]() -> QCoro::Task<> {
      co_await f.state->refreshAll();
      refreshed = true;
    };
    auto fullTask = full();
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{{"origin", "new"}}, std::nullopt));
    // The full refresh must still run to its end when its board page is dropped.
    QVERIFY(QTest::qWaitFor([&] { return refreshed; }, 5000));
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{2});
  }

  // Page 1 holds loads 1 and 2, page 2 holds 2 and 3. Merging gives 1, 2, 3: load 2 keeps its
  // position but takes the newer content, and load 3 goes to the end.
  void pagingMergesByIdentifierAndStopsAtTheLastPage() {
    Fixture f;
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      // This page names neither a total nor a last page, unlike those from loadPage, so the state
      // has to manage without them.
      if (r.query.queryItemValue("page") == "2")
        return StandinResponse::json(QJsonObject{{"data", QJsonArray{load(2, "again"), load(3, "c")}},
                                                 {"meta", QJsonObject{{"current_page", 2}}}});
      return loadPage({load(1, "a"), load(2, "b")}, 1, 2);
    });
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{}, std::nullopt));
    awaitTask(f.state->exchange().loadMoreExchangeLoads());
    QCOMPARE(ids(f.state->exchange().loads()), (QList<qint64>{1, 2, 3}));
    QCOMPARE(f.state->exchange().loads()[1].originCity, QStringLiteral("again"));
    QCOMPARE(f.state->exchange().loadsTotal(), 3);  // no total: the merged list's length
    QCOMPARE(f.state->exchange().loadsPage(), 2);
    // Page 2 was the last one, so another call must end without sending a request. Clearing the
    // log first makes an empty result mean just that.
    f.server.clearLog();
    awaitTask(f.state->exchange().loadMoreExchangeLoads());
    QVERIFY(f.to("GET", "/loads").isEmpty());
  }

  // The first page works and the second is refused with 503. The caller gets the server's message
  // as the error, and the loading flag is lowered on this path too.
  void failedLoadMoreClearsItsFlagAndFails() {
    Fixture f;
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      if (r.query.queryItemValue("page") == "2")
        return StandinResponse::json(QJsonObject{{"message", "Server busy"}}, 503);
      return loadPage({load(1, "a")}, 1, 2);
    });
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{}, std::nullopt));
    QCOMPARE(failureOf(f.state->exchange().loadMoreExchangeLoads()), QStringLiteral("Server busy"));
    QVERIFY(!f.state->exchange().loadingMoreLoads());
  }

  void ensureExchangeLoadUsesTheBoardOrFetches() {
    Fixture f;
    const qint64 shownTotal = f.state->exchange().loadsTotal();
    // Load 501 is on the sample board, so it is returned from there and no request is sent.
    QCOMPARE(awaitTask(f.state->exchange().ensureExchangeLoad(501)).id, 501);
    QVERIFY(f.server.requests().isEmpty());
    // Load 612 is not on the board: it is fetched, returned and added at the end of the list.
    const FreightLoad fetched = awaitTask(f.state->exchange().ensureExchangeLoad(612));
    QCOMPARE(fetched.referenceNumber, QStringLiteral("KT-2026-0612"));
    QCOMPARE(f.state->exchange().loads().last().id, 612);
    // The total is only raised to the list's length, which the sample board's total exceeds.
    QCOMPARE(f.state->exchange().loadsTotal(), std::max<qint64>(shownTotal, f.state->exchange().loads().size()));
    // An identifier that cannot be found ends in an error instead of an empty vehicle.
    QVERIFY(!failureOf(f.state->exchange().ensureExchangeVehicle(9999)).isEmpty());
  }

  // The arguments are search, scope, load status and vehicle status. What is given is stored, and
  // what is omitted keeps its stored value, so a later call can change a single filter.
  void ownPostsQueryFollowsTheStoredFilters() {
    Fixture f;
    // The search is trimmed to "Pej", and a scope of blanks becomes "mine". The status "expired"
    // is given for loads alone, so the vehicle query below carries no status key.
    awaitTask(f.state->ownPosts().refreshMyPosts(QStringLiteral("  Pej "), QStringLiteral("   "),
                                                 QStringLiteral("expired"), std::nullopt));
    QCOMPARE(f.state->ownPosts().scope(), QStringLiteral("mine"));
    const StandinRequest loads = f.to("GET", "/my/loads").value(0);
    QCOMPARE(keysOf(loads.query), (QStringList{"search", "scope", "status", "page", "per_page"}));
    QCOMPARE(loads.query.queryItemValue("search"), QStringLiteral("Pej"));
    QCOMPARE(keysOf(f.to("GET", "/my/vehicles").value(0).query), (QStringList{"search", "scope", "page", "per_page"}));
    QCOMPARE(ids(f.state->ownPosts().loads()), QList<qint64>{612});
    // An empty status clears that kind's filter; omitted values stay.
    awaitTask(f.state->ownPosts().refreshMyPosts(std::nullopt, QStringLiteral("company"), QString(), std::nullopt));
    QCOMPARE(f.state->ownPosts().loadsQuery(), (QueryMap{{"search", "Pej"}, {"scope", "company"}}));
  }

  // The same race as on the board, for the user's own posts: the search "old" is answered 400 ms
  // after "new" but must not replace its load 2.
  void olderOwnPostsAnswerNeverLandsOverANewerOne() {
    Fixture f;
    f.server.route("GET", "/api/my/loads", [](const StandinRequest &r) {
      return r.query.queryItemValue("search") == "old" ? loadPage({load(1, "old")}, 1, 1, 400)
                                                       : loadPage({load(2, "new")}, 1, 1);
    });
    bool oldDone = false;
    auto older = [&]() -> QCoro::Task<> {
      co_await f.state->ownPosts().refreshMyPosts(QStringLiteral("old"));
      oldDone = true;
    };
    auto olderTask = older();
    awaitTask(f.state->ownPosts().refreshMyPosts(QStringLiteral("new")));
    QVERIFY(QTest::qWaitFor([&] { return oldDone; }, 5000));
    QCOMPARE(ids(f.state->ownPosts().loads()), QList<qint64>{2});
  }

  // Each row holds an operation, the request it must send first with its JSON body, and which
  // refreshes must follow. The operation is a function because it needs the state, which is not
  // built until the row runs.
  void postChangesSendTheirRequestAndRefresh_data() {
    QTest::addColumn<std::function<QCoro::Task<>(AppState &)>>("operation");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("refreshesOwnPosts");
    QTest::addColumn<bool>("refreshesAll");
    using Op = std::function<QCoro::Task<>(AppState &)>;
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
    QTest::newRow("reopen load") << Op([](AppState &s) {
      return s.ownPosts().transitionLoad(612, "open", "2027-01-10");
    }) << "POST /api/my/loads/612/status"
                                 << QJsonObject{{"status", "open"}, {"expires_at", "2027-01-10"}} << true << true;
    QTest::newRow("vehicle unavailable") << Op([](AppState &s) {
      return s.ownPosts().transitionVehicle(351, "unavailable");
    }) << "POST /api/my/vehicles/351/status"
                                         << QJsonObject{{"status", "unavailable"}} << true << true;
    // Restoring and duplicating refresh the user's own posts but not the whole state, unlike the
    // rows above.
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
    // The change itself must be the first request; a refresh sent earlier would show the posts as
    // they were before it.
    QCOMPARE(log.value(0), request);
    // A request without a body reads as an empty object, which is what the rows for deleting,
    // restoring and duplicating expect.
    QCOMPARE(f.server.requests().first().json(), body);
    QCOMPARE(log.contains("GET /api/my/loads"), refreshesOwnPosts);
    QCOMPARE(log.contains("GET /api/me"), refreshesAll);
    // The own posts are read before the full refresh starts. indexOf finds the first occurrence,
    // so a second read during the full refresh does not matter.
    if (refreshesAll) QVERIFY(log.indexOf("GET /api/my/loads") < log.indexOf("GET /api/me"));
  }

  // Once the server has accepted a new load, failures in the steps after it must not reach the
  // caller, who would take the load for not created. Here both deleting the draft and reading the
  // dashboard fail, and createLoad still completes.
  void acceptedCreateCountsAsDoneWhenTheRefreshFails() {
    Fixture f;
    // Puts a draft in place, so that there is a local entry for the create to remove.
    awaitTask(f.state->ownPosts().saveDraft("load", QJsonObject{{"origin_city", "Prizren"}}));
    // A later route wins over the sample's route of the same pattern, so these two failures
    // replace the sample answers.
    f.server.route("GET", "/api/dashboard", StandinResponse::json(QJsonObject{{"message", "down"}}, 500));
    f.server.route("DELETE", "/api/drafts/load/default", StandinResponse::json(QJsonObject{{"message", "x"}}, 500));
    f.server.clearLog();
    awaitTask(f.state->ownPosts().createLoad(QJsonObject{{"origin_city", "Prizren"}, {"urgent", true}}));
    QCOMPARE(f.to("POST", "/loads").value(0).json().value("origin_city").toString(), QStringLiteral("Prizren"));
    QCOMPARE(f.to("DELETE", "/drafts/load/default").size(), 1);
    // The local draft is gone although the server refused to delete its copy.
    QVERIFY(!f.settings.contains("draft:load"));
    QVERIFY(f.log().indexOf("DELETE /api/drafts/load/default") < f.log().indexOf("GET /api/me"));
    // A refused create is still a failure.
    f.server.route("POST", "/api/vehicles", StandinResponse::json(QJsonObject{{"message", "Invalid city"}}, 422));
    QCOMPARE(failureOf(f.state->ownPosts().createVehicle(QJsonObject{})), QStringLiteral("Invalid city"));
  }

  // A saved draft is written to the server and to the settings. Reading takes the server's payload
  // when it is an object and otherwise falls back to the local entry, provided that entry belongs
  // to the signed-in user.
  void draftsPreferTheServerAndKeepTheLocalCopyPerUser() {
    Fixture f;
    // Nothing anywhere: an empty object.
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("vehicle")), std::optional<QJsonObject>(QJsonObject{}));
    awaitTask(f.state->ownPosts().saveDraft("vehicle", QJsonObject{{"truck_type", "Reefer"}}));
    QCOMPARE(f.to("PUT", "/drafts/vehicle/default").value(0).json(),
             (QJsonObject{{"payload", QJsonObject{{"truck_type", "Reefer"}}}}));
    const QJsonObject entry = QJsonDocument::fromJson(f.settings.value("draft:vehicle").toString().toUtf8()).object();
    // The local entry names its owner, user 1 here, which is what the check at the end of this
    // test relies on.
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

  // Without a session drafts are read from the settings alone. "Nothing there" is std::nullopt
  // here, while a signed-in user gets an empty object.
  void signedOutDraftsReadOnlyAnEntryWithoutOwner() {
    Fixture f(false);
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load")), std::nullopt);
    // An entry with an owner is hidden when nobody is signed in, even though it is there and
    // readable.
    f.settings.setValue("draft:load", R"({"owner_id": 1, "payload": {"notes": "mine"}})");
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load")), std::nullopt);
    // An entry with no owner_id is itself the draft, not a wrapper with a payload, so notes is
    // read from its top level.
    f.settings.setValue("draft:load", R"({"notes": "legacy"})");
    QCOMPARE(awaitTask(f.state->ownPosts().loadDraft("load"))->value("notes").toString(), QStringLiteral("legacy"));
    // Text that does not parse is an error, not a missing draft.
    f.settings.setValue("draft:load", "{not json");
    QVERIFY(!failureOf(f.state->ownPosts().loadDraft("load")).isEmpty());
    // Saving while signed out completes without an error but stores nothing, neither in the
    // settings nor on the server.
    awaitTask(f.state->ownPosts().saveDraft("vehicle", QJsonObject{{"truck_type", "Box"}}));
    QVERIFY(!f.settings.contains("draft:vehicle"));
    QVERIFY(f.server.requests().isEmpty());
  }

  // The list follows what the server has confirmed: a saved filter appears, its push switch
  // changes, and a refused deletion leaves the list as it was.
  void savedLoadFiltersChangeOnlyAfterTheServerAnswers() {
    Fixture f;
    awaitTask(f.state->exchange().saveLoadFilter(QJsonObject{{"origin", "Durrës"}, {"destination", "Bari"}},
                                                 "Albania → Italy", true));
    const QJsonObject sent = f.to("POST", "/saved-load-filters").value(0).json();
    QCOMPARE(sent.value("filters").toObject(), (QJsonObject{{"origin", "Durrës"}, {"destination", "Bari"}}));
    // The new filter is first in the list, which the next steps use to pick it up again.
    QCOMPARE(f.state->exchange().savedLoadFilters().first().name, QStringLiteral("Albania → Italy"));
    const SavedLoadFilter saved = f.state->exchange().savedLoadFilters().first();
    awaitTask(f.state->exchange().updateSavedLoadFilterPush(saved, false));
    QCOMPARE(f.to("PUT", QStringLiteral("/saved-load-filters/%1").arg(saved.id)).value(0).json().value("push_enabled"),
             QJsonValue(false));
    QVERIFY(!f.state->exchange().savedLoadFilters().first().pushEnabled);
    const auto before = f.state->exchange().savedLoadFilters();
    // Identifier 777 is not in the list: the request is still sent, and the list stays the same.
    awaitTask(f.state->exchange().deleteSavedLoadFilter(777));
    QCOMPARE(f.to("DELETE", "/saved-load-filters/777").size(), 1);
    QCOMPARE(f.state->exchange().savedLoadFilters(), before);
    f.server.route("DELETE", "/api/saved-load-filters/{id}",
                   StandinResponse::json(QJsonObject{{"message", "no"}}, 500));
    QVERIFY(!failureOf(f.state->exchange().deleteSavedLoadFilter(saved.id)).isEmpty());
    // The refused deletion names a filter that is listed, so a list changed ahead of the answer
    // would differ from the copy here.
    QCOMPARE(f.state->exchange().savedLoadFilters(), before);
  }

  void citySearchNeedsTwoCharacters() {
    Fixture f;
    // Length counts after trimming: " p " is one character and gives an empty result without a
    // request, while "  pr " is sent as "pr".
    QVERIFY(awaitTask(f.state->exchange().searchCities(" p ")).isEmpty());
    QVERIFY(f.server.requests().isEmpty());
    const QList<LocationOption> cities = awaitTask(f.state->exchange().searchCities("  pr "));
    QCOMPARE(f.to("GET", "/locations/cities").value(0).query.queryItemValue("query"), QStringLiteral("pr"));
    QCOMPARE(cities.size(), 3);  // Prishtinë, Prizren, Praha
    QCOMPARE(cities.first().countryName, QStringLiteral("Kosovo"));
    // A malformed list of cities makes the search fail as a whole; it does not come back
    // shortened.
    f.server.route("GET", "/api/locations/cities",
                   StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}}, "Wien"}}}));
    QVERIFY(!failureOf(f.state->exchange().searchCities("wi")).isEmpty());
  }

  // Contacting the poster of a load sends the request, makes the answered conversation the active
  // one and reads the chat list again without a search.
  void contactingAPosterOpensTheConversation() {
    Fixture f;
    // Sets a search on the chat list first, so that the checks below can tell that contacting
    // clears it. A search left in place could hide the conversation just opened.
    awaitTask(f.state->chats().refreshChats(QStringLiteral("elira")));
    f.server.clearLog();
    // Load 501 comes from the board without a request, which is why the contact request is the
    // first in the log.
    awaitTask(f.state->exchange().contactLoad(awaitTask(f.state->exchange().ensureExchangeLoad(501))));
    QCOMPARE(f.log().value(0), QStringLiteral("POST /api/chats/contact-load/501"));
    QCOMPARE(f.state->chats().activeChatId(), std::optional<qint64>(41));
    // The hook must be told of the active conversation as well, and 41 is the first value it gets.
    QCOMPARE(f.hooks.activeConversations.value(0), std::optional<qint64>(41));
    QVERIFY(f.state->chats().chatSearch().isEmpty());
    QVERIFY(!f.to("GET", "/chats").value(0).query.hasQueryItem("search"));
    // The server refuses contacting one's own post.
    FreightLoad own;
    // The identifier is enough: the refusal comes from the server, and its message reaches the
    // caller unchanged.
    own.id = 611;
    QCOMPARE(failureOf(f.state->exchange().contactLoad(own)), QStringLiteral("You cannot contact yourself."));
  }
};

QTEST_MAIN(AppStateExchangeTest)
#include "app_state_exchange_test.moc"
