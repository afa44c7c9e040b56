// test-label: exchange
#include "paged_list_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

class ExchangeStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test calls this once before the other slots. Test mode points the writable standard
  // locations at separate test directories, so a run leaves the user's real settings and data
  // alone.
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
    // The caller's per_page 100 and page 9 give way to the page argument 2 and the fixed 20, and
    // both keys move behind search.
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

  void boardRefreshSendsTheFiltersInOrderAndShowsTheirResults() {
    Fixture f;
    const QueryMap loadFilters{{"search", "VT"}, {"origin", "Prishtinë"}, {"urgent_only", "1"}};
    // The two arguments are separate queries: the first goes to /loads, the second to /vehicles,
    // so city must not turn up among the load keys.
    awaitTask(f.state->exchange().refreshExchangeBoard(loadFilters, QueryMap{{"city", "Skopje"}}));
    const StandinRequest loads = f.to("GET", "/loads").value(0);
    // Comparing the keys as a list also checks their order: the filters as given, then page and
    // per_page.
    QCOMPARE(keysOf(loads.query), (QStringList{"search", "origin", "urgent_only", "page", "per_page"}));
    // FullyDecoded undoes percent-encoding, so the comparison holds however the ë travelled in the
    // URL.
    QCOMPARE(loads.query.queryItemValue("origin", QUrl::FullyDecoded), QStringLiteral("Prishtinë"));
    QCOMPARE(keysOf(f.to("GET", "/vehicles").value(0).query), (QStringList{"city", "page", "per_page"}));
    QCOMPARE(f.to("GET", "/advertisements/banners").size(), 1);
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{501});
    QCOMPARE(f.state->exchange().vehicles().size(), 1);
    // The stored filters equal what the caller passed, without the page and per_page that were
    // added to the request.
    QCOMPARE(f.state->exchange().loadBoardFilters(), loadFilters);
    QVERIFY(!f.state->exchange().boardHasUpdates());
  }

  void slowAnswerOfAnOlderBoardQueryIsDropped() {
    Fixture f;
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      const QString origin = r.query.queryItemValue("origin");
      // The first query answers last.
      return origin == "old" ? loadPage({load(1, "old")}, 1, 1, 400) : loadPage({load(2, "new")}, 1, 1);
    });
    bool oldDone = false;
    // A QCoro task starts running when called, so the old request is under way before the newer
    // one is issued. The captures live in the lambda object, not in the coroutine frame, which is
    // why the lambda is a named local that outlives the task.
    auto older = [&]() -> QCoro::Task<> {
      const QueryMap filters{{QStringLiteral("origin"), QStringLiteral("old")}};
      co_await f.state->exchange().refreshExchangeBoard(filters, std::nullopt);
      oldDone = true;
    };
    auto olderTask = older();
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{{"origin", "new"}}, std::nullopt));
    // At this point only the newer answer has been applied. The same check after the wait is the
    // one that proves the drop, because by then the older answer has arrived as well.
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{2});
    QVERIFY(QTest::qWaitFor([&] { return oldDone; }, 5000));
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{2});
    QCOMPARE(f.state->exchange().loadBoardFilters(), (QueryMap{{"origin", "new"}}));
  }

  void loadMorePageOfTheOldListNeverJoinsARefreshedList() {
    Fixture f;
    // The ids tell the answers apart: 10 is page 1 without filters, 30 is page 1 with an origin,
    // and 20 is the held-back page 2 of the old list.
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      if (r.query.queryItemValue("page") == "2") return loadPage({load(20, "page 2")}, 2, 3, 400);
      return loadPage({load(r.query.hasQueryItem("origin") ? 30 : 10, "page 1")}, 1, 3);
    });
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{}, std::nullopt));
    // Created after the first refresh, so that refresh's own delivered signals stay out of the
    // count.
    QSignalSpy changes(f.state.get(), &AppState::changed);
    bool moreDone = false;
    auto more = [&]() -> QCoro::Task<> {
      co_await f.state->exchange().loadMoreExchangeLoads();
      moreDone = true;
    };
    auto moreTask = more();
    // No event loop has run since the task was started, so the flag must be set before the
    // coroutine first suspends.
    QVERIFY(f.state->exchange().loadingMoreLoads());
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{{"origin", "X"}}, std::nullopt));
    QVERIFY(QTest::qWaitFor([&] { return moreDone; }, 5000));
    // Only 30 may remain: 10 was replaced by the refresh, and 20 belongs to a list that no longer
    // exists. For the same reason the page number stays 1 although a page 2 answer came in.
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{30});
    QCOMPARE(f.state->exchange().loadsPage(), 1);
    QVERIFY(!f.state->exchange().loadingMoreLoads());
    deliverStateAnnouncements();
    QVERIFY(changes.size() >= 3);  // loading on, refreshed, loading off
  }

  void fullRefreshDropsBoardPagesOvertakenByANewerBoardQuery() {
    Fixture f;
    // The full refresh asks for loads without an origin, so it gets load 1 late, while the board
    // query gets load 2 at once. Overwriting 2 with 1 would show loads that don't match the
    // filters now in force.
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
    QVERIFY(QTest::qWaitFor([&] { return refreshed; }, 5000));
    QCOMPARE(ids(f.state->exchange().loads()), QList<qint64>{2});
  }

  void pagingMergesByIdentifierAndStopsAtTheLastPage() {
    Fixture f;
    // Page 2 repeats load 2 with a new city and gives neither a total nor a last page, which makes
    // the store work from what it already holds.
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      if (r.query.queryItemValue("page") == "2")
        return StandinResponse::json(QJsonObject{{"data", QJsonArray{load(2, "again"), load(3, "c")}},
                                                 {"meta", QJsonObject{{"current_page", 2}}}});
      return loadPage({load(1, "a"), load(2, "b")}, 1, 2);
    });
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{}, std::nullopt));
    awaitTask(f.state->exchange().loadMoreExchangeLoads());
    // Merging [1, 2] with [2, 3] gives [1, 2, 3]: load 2 keeps its place but takes the newer
    // content, and load 3 is appended.
    QCOMPARE(ids(f.state->exchange().loads()), (QList<qint64>{1, 2, 3}));
    QCOMPARE(f.state->exchange().loads()[1].originCity, QStringLiteral("again"));
    QCOMPARE(f.state->exchange().loadsTotal(), 3);  // no total: the merged list's length
    QCOMPARE(f.state->exchange().loadsPage(), 2);
    // The log is emptied so that a single further request would show. Page 2 was the last page
    // announced by the first answer, so loading more must finish without asking the server.
    f.server.clearLog();
    awaitTask(f.state->exchange().loadMoreExchangeLoads());
    QVERIFY(f.to("GET", "/loads").isEmpty());
  }

  void failedLoadMoreClearsItsFlagAndFails() {
    Fixture f;
    // Only page 2 fails, so the board fills normally first and the error comes from loading more.
    f.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      if (r.query.queryItemValue("page") == "2")
        return StandinResponse::json(QJsonObject{{"message", "Server busy"}}, 503);
      return loadPage({load(1, "a")}, 1, 2);
    });
    awaitTask(f.state->exchange().refreshExchangeBoard(QueryMap{}, std::nullopt));
    QCOMPARE(failureOf(f.state->exchange().loadMoreExchangeLoads()), QStringLiteral("Server busy"));
    // A flag left set after the error would go on reporting a load that has already ended.
    QVERIFY(!f.state->exchange().loadingMoreLoads());
  }

  void ensureExchangeLoadUsesTheBoardOrFetches() {
    Fixture f;
    // Read before anything is fetched, because fetching a missing load can raise the total.
    const qint64 shownTotal = f.state->exchange().loadsTotal();
    // Load 501 is already on the fixture's board, so it is returned without a request. Load 612 is
    // not, so it is fetched and appended to the end of the list.
    QCOMPARE(awaitTask(f.state->exchange().ensureExchangeLoad(501)).id, 501);
    QVERIFY(f.server.requests().isEmpty());
    const FreightLoad fetched = awaitTask(f.state->exchange().ensureExchangeLoad(612));
    QCOMPARE(fetched.referenceNumber, QStringLiteral("KT-2026-0612"));
    QCOMPARE(f.state->exchange().loads().last().id, 612);
    // The total is only raised to the list's length, which the sample board's total exceeds.
    QCOMPARE(f.state->exchange().loadsTotal(), std::max<qint64>(shownTotal, f.state->exchange().loads().size()));
    QVERIFY(!failureOf(f.state->exchange().ensureExchangeVehicle(9999)).isEmpty());
  }

  void savedLoadFiltersChangeOnlyAfterTheServerAnswers() {
    Fixture f;
    awaitTask(f.state->exchange().saveLoadFilter(QJsonObject{{"origin", "Durrës"}, {"destination", "Bari"}},
                                                 "Albania → Italy", true));
    const QJsonObject sent = f.to("POST", "/saved-load-filters").value(0).json();
    QCOMPARE(sent.value("filters").toObject(), (QJsonObject{{"origin", "Durrës"}, {"destination", "Bari"}}));
    // The newly saved filter is expected at the front of the list, and the steps below rely on
    // first() to reach it.
    QCOMPARE(f.state->exchange().savedLoadFilters().first().name, QStringLiteral("Albania → Italy"));
    const SavedLoadFilter saved = f.state->exchange().savedLoadFilters().first();
    awaitTask(f.state->exchange().updateSavedLoadFilterPush(saved, false));
    QCOMPARE(f.to("PUT", QStringLiteral("/saved-load-filters/%1").arg(saved.id)).value(0).json().value("push_enabled"),
             QJsonValue(false));
    QVERIFY(!f.state->exchange().savedLoadFilters().first().pushEnabled);
    // A copy to compare against: deleting the unknown id 777 still sends its request, but must
    // leave the list as it was.
    const auto before = f.state->exchange().savedLoadFilters();
    awaitTask(f.state->exchange().deleteSavedLoadFilter(777));
    QCOMPARE(f.to("DELETE", "/saved-load-filters/777").size(), 1);
    QCOMPARE(f.state->exchange().savedLoadFilters(), before);
    // The {id} pattern covers the saved filter's real id. When the server refuses, the entry has
    // to stay, since it still exists there.
    f.server.route("DELETE", "/api/saved-load-filters/{id}",
                   StandinResponse::json(QJsonObject{{"message", "no"}}, 500));
    QVERIFY(!failureOf(f.state->exchange().deleteSavedLoadFilter(saved.id)).isEmpty());
    QCOMPARE(f.state->exchange().savedLoadFilters(), before);
  }

  void citySearchNeedsTwoCharacters() {
    Fixture f;
    // The length is counted after trimming: " p " has three characters but only one that counts,
    // so the result is empty and nothing is sent.
    QVERIFY(awaitTask(f.state->exchange().searchCities(" p ")).isEmpty());
    QVERIFY(f.server.requests().isEmpty());
    const QList<LocationOption> cities = awaitTask(f.state->exchange().searchCities("  pr "));
    QCOMPARE(f.to("GET", "/locations/cities").value(0).query.queryItemValue("query"), QStringLiteral("pr"));
    QCOMPARE(cities.size(), 3);  // Prishtinë, Prizren, Praha
    QCOMPARE(cities.first().countryName, QStringLiteral("Kosovo"));
    // Unlike the list reader, which logs and skips bad items, city search fails as a whole when
    // the answer contains entries it cannot read.
    f.server.route("GET", "/api/locations/cities",
                   StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}}, "Wien"}}}));
    QVERIFY(!failureOf(f.state->exchange().searchCities("wi")).isEmpty());
  }

  void contactingAPosterOpensTheConversation() {
    Fixture f;
    // Leaves a chat search in force, so that the checks below can show that contacting a poster
    // clears it and reloads the chats without it.
    awaitTask(f.state->chats().refreshChats(QStringLiteral("elira")));
    f.server.clearLog();
    // The inner ensureExchangeLoad finds 501 on the board and sends nothing, which is why the POST
    // can be expected as the first log entry.
    awaitTask(f.state->exchange().contactLoad(awaitTask(f.state->exchange().ensureExchangeLoad(501))));
    QCOMPARE(f.log().value(0), QStringLiteral("POST /api/chats/contact-load/501"));
    QCOMPARE(f.state->chats().activeChatId(), std::optional<qint64>(41));
    QCOMPARE(f.hooks.activeConversations.value(0), std::optional<qint64>(41));
    QVERIFY(f.state->chats().chatSearch().isEmpty());
    QVERIFY(!f.to("GET", "/chats").value(0).query.hasQueryItem("search"));
    // The server refuses contacting one's own post.
    FreightLoad own;
    // The id is all that is filled in; the refusal comes from the server's answer, whose message
    // becomes the failure text.
    own.id = 611;
    QCOMPARE(failureOf(f.state->exchange().contactLoad(own)), QStringLiteral("You cannot contact yourself."));
  }
};

QTEST_MAIN(ExchangeStoreTest)
#include "exchange_store_test.moc"
