// test-label: my-posts
// My posts against the stand-in's sample account: the status field and its scopes, the
// search, the menus and what their actions send, overlapping refreshes, paging, the empty
// panel and pull-to-refresh.
#include "features/posts/my_posts_screen.h"
#include "backend/sample_state.h"
#include "features/posts/post_actions.h"
#include "features/posts/post_list.h"
#include "l10n/app_localizations_scope.h"
#include "shared/confirm_dialog.h"
#include "shared/date_time_picker.h"
#include "shared/pull_to_refresh.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <tuple>

namespace {

// Each test builds its own sample account, host window and screen here, so requests and edits of
// one test do not reach the next. What is process-wide, such as the replaced dialogs, has to be
// put back by hand.
struct Fixture {
  Fixture() {
    // The dialog hooks are static and tests fill them with lambdas that capture their own locals,
    // so they are reset before and after each test. Replace a hook after constructing the Fixture,
    // or this line discards the replacement.
    MyPostsScreen::resetDialogs();
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1100, 760);
  }
  ~Fixture() { MyPostsScreen::resetDialogs(); }

  // Clears the log first, so requests made while signing in do not count. After open() the log
  // holds the screen's own first refresh, with one GET for the loads, and tests count on from that
  // 1.
  MyPostsScreen *open() {
    chats.server.clearLog();
    // The screen is a child of root, which deletes it. The callback counts presses of the create
    // button.
    screen = new MyPostsScreen([this] { ++createCalls; }, &root);
    screen->resize(root.size());
    root.show();
    settle();
    return screen;
  }
  // Until the screen's refresh has ended.
  void settle() {
    // The wait checks its condition before anything else, so call this after a step that has
    // already started a refresh, or it returns at once. A timeout marks the test as failed but
    // leaves just this helper; the test itself runs on.
    QVERIFY2(QTest::qWaitFor([this] { return !screen->isLoading(); }, 5000), "refresh did not end");
  }
  // Paths are given here without the "/api" prefix, while log() and route() use the full path:
  // "/my/loads" here is "/api/my/loads" there.
  QList<StandinRequest> to(const QByteArray &method, const QString &path) const { return chats.to(method, path); }
  QStringList log() const {
    QStringList out;
    for (const StandinRequest &r : chats.server.requests()) out.append(QString::fromLatin1(r.method) + u' ' + r.path);
    return out;
  }
  // Signs the sample account in again with a profile lacking the company-wide permission.
  void withoutCompanyPermission() {
    // The inserted array replaces the whole permission list of the sample profile, leaving one
    // unrelated permission. The new route has no effect until refreshAll() reads the profile
    // again, so call this before open() for the first refresh to run without the permission.
    chats.server.route("GET", "/api/me", [](const StandinRequest &) {
      QJsonObject me = sample::profile();
      me.insert("company_permissions", QJsonArray{"company.profile.manage"});
      return StandinResponse::json(QJsonObject{{"data", me}});
    });
    awaitTask(chats.state->refreshAll());
  }
  // Returns the first post with this status, judging deletion by whether deletedAt is set and not
  // by the status text. The pointer leads into the list passed in, so copy the post or its id
  // before an action reloads that list. Null means no match.
  template <typename Post>
  static const Post *find(const QList<Post> &posts, const QString &status, bool deleted) {
    for (const Post &post : posts)
      if (post.status == status && post.deletedAt.has_value() == deleted) return &post;
    return nullptr;
  }

  // Members are destroyed in reverse order, so root and the screen below it go before the state
  // and server they use. Keep chats declared ahead of root.
  ChatFixture chats;
  QWidget root;
  MyPostsScreen *screen = nullptr;
  int createCalls = 0;
};

QStringList values(const QList<MyPostsScreen::FilterOption> &options) {
  QStringList out;
  for (const auto &o : options) out.append(o.value);
  return out;
}

// Keeps the order of the actions, so comparisons check the order of the menu as well as its
// content.
QStringList labels(const QList<PostAction> &actions) {
  QStringList out;
  for (const PostAction &a : actions) out.append(a.label);
  return out;
}

// Builds a list answer for either tab, despite the name. Passing no total leaves "meta" out
// altogether, which makes the tab fall back on the number of items received. The delay lets tests
// decide which of two answers arrives first.
StandinResponse loadsPage(QJsonArray items, std::optional<int> total, int delayMs = 0) {
  QJsonObject body{{"data", items}};
  if (total) body.insert("meta", QJsonObject{{"total", *total}, {"current_page", 1}, {"last_page", 1}});
  StandinResponse response = StandinResponse::json(body);
  response.delayMs = delayMs;
  return response;
}

// Carries no status or expiry. The id also makes the reference, so id 2 gives "R-2".
QJsonObject loadJson(qint64 id, const QString &origin) {
  return QJsonObject{{"id", id},
                     {"reference_number", QStringLiteral("R-%1").arg(id)},
                     {"origin_city", origin},
                     {"destination_city", "Wien"},
                     {"equipment_type", "Reefer"}};
}

// Reads the shared state rather than the list widget, so it shows what a refresh stored.
QList<qint64> loadIds(const AppState &state) {
  QList<qint64> ids;
  for (const FreightLoad &l : state.ownPosts().loads()) ids.append(l.id);
  return ids;
}

}  // namespace

class MyPostsScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void withoutPermissionNoScopesAndScopeMine();
  void scopesAndStatusesPerTab();
  void searchGoesWithTheNextRefreshAndClearRefreshes();
  void menuTable_data();
  void menuTable();
  void deletedPostMenuOffersOnlyRestore();
  void actionsSendTheirRequestThenRefresh_data();
  void actionsSendTheirRequestThenRefresh();
  void reopenAndDeleteAskFirst();
  void reopenPickerIsTitled();
  void failedActionLogsOnceAndRefreshes();
  void overlappingRefreshesFollowTheNewest();
  void cardTextsAndTabTotals();
  void pagingAndPullToRefresh();
  void emptyPanelStates();
  void screenshotWithMenuOpen();
  void menuOpensFromTheWindowAndItsRowsAct();
};

void MyPostsScreenTest::withoutPermissionNoScopesAndScopeMine() {
  Fixture f;
  f.withoutCompanyPermission();
  MyPostsScreen *screen = f.open();
  QVERIFY(!screen->mayManageCompanyPosts());
  // Without the permission the field starts with the empty value, which stands for all statuses,
  // and has no scope entries.
  QCOMPARE(values(screen->filterOptions()),
           (QStringList{"", "open", "reserved", "completed", "expired", "cancelled", "deleted"}));
  QCOMPARE(screen->statusField()->itemText(0), QStringLiteral("All posts"));
  QCOMPARE(screen->selectedFilter(), QString());
  screen->setFilter("open");
  f.settle();
  screen->selectTab(1);
  QCOMPARE(values(screen->filterOptions()),
           (QStringList{"", "available", "reserved", "unavailable", "expired", "deleted"}));
  screen->setFilter("unavailable");
  f.settle();
  const QList<StandinRequest> loads = f.to("GET", "/my/loads");
  // Three refreshes: opening the screen, "open" on the loads tab and "unavailable" on the vehicles
  // tab. Switching the tab sends nothing, and a status chosen for vehicles reloads the loads too.
  QCOMPARE(loads.size(), 3);
  for (const StandinRequest &r : loads + f.to("GET", "/my/vehicles"))
    QCOMPARE(r.query.queryItemValue("scope"), QStringLiteral("mine"));
  // The loads keep "open" although the last choice was made on the other tab, so each list is
  // asked with its own status.
  QCOMPARE(loads.last().query.queryItemValue("status"), QStringLiteral("open"));
  QCOMPARE(f.to("GET", "/my/vehicles").last().query.queryItemValue("status"), QStringLiteral("unavailable"));
}

void MyPostsScreenTest::scopesAndStatusesPerTab() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  // With the permission, the two scope entries take the place of the empty "all" entry and the
  // statuses follow them.
  QCOMPARE(values(screen->filterOptions()).mid(0, 3), (QStringList{"scope:mine", "scope:company", "open"}));
  QCOMPARE(screen->statusField()->currentText(), QStringLiteral("All posts - Mine"));
  const auto loadQueries = [&f] { return f.to("GET", "/my/loads").size(); };

  // The current scope without statuses: nothing.
  screen->setFilter("scope:mine");
  QCOMPARE(loadQueries(), 1);
  screen->setFilter("scope:company");
  f.settle();
  QCOMPARE(loadQueries(), 2);
  QCOMPARE(f.to("GET", "/my/loads").last().query.queryItemValue("scope"), QStringLiteral("company"));
  QCOMPARE(screen->statusField()->currentText(), QStringLiteral("All posts - Company"));
  // Colleagues' posts show with the company scope.
  QVERIFY(f.chats.state->ownPosts().loadsTotal() > 30);

  // Each tab keeps its own status; the current status again does nothing.
  screen->setFilter("expired");
  f.settle();
  screen->setFilter("expired");
  screen->tabBar()->setCurrentIndex(1);
  QCOMPARE(screen->tabIndex(), 1);
  // The vehicles tab has no status yet, so the field falls back on the scope, which both tabs
  // share.
  QCOMPARE(screen->selectedFilter(), QStringLiteral("scope:company"));
  screen->setFilter("reserved");
  f.settle();
  // The four are opening, "scope:company", "expired" and "reserved". Choosing "expired" a second
  // time and changing the tab added none.
  QCOMPARE(loadQueries(), 4);
  QCOMPARE(screen->loadStatus(), QStringLiteral("expired"));
  QCOMPARE(screen->vehicleStatus(), QStringLiteral("reserved"));
  const StandinRequest last = f.to("GET", "/my/loads").last();
  QCOMPARE(last.query.queryItemValue("status"), QStringLiteral("expired"));
  QCOMPARE(f.to("GET", "/my/vehicles").last().query.queryItemValue("status"), QStringLiteral("reserved"));

  // The current scope with a status set clears both statuses and refreshes.
  screen->setFilter("scope:company");
  f.settle();
  QCOMPARE(loadQueries(), 5);
  QVERIFY(screen->loadStatus().isEmpty() && screen->vehicleStatus().isEmpty());
  // With no status set the parameter is left out of the query, not sent as an empty value.
  QVERIFY(!f.to("GET", "/my/loads").last().query.hasQueryItem("status"));
  QCOMPARE(screen->statusField()->currentText(), QStringLiteral("All posts - Company"));
}

void MyPostsScreenTest::searchGoesWithTheNextRefreshAndClearRefreshes() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  QVERIFY(!screen->clearSearchAction()->isVisible());
  QTest::keyClicks(screen->searchField(), "  Wien ");
  QVERIFY(screen->clearSearchAction()->isVisible());
  // Gives a request set off by typing time to show up. The count staying at 1 proves that typing
  // alone does not search.
  QTest::qWait(50);
  QCOMPARE(f.to("GET", "/my/loads").size(), 1);
  screen->setFilter("open");
  f.settle();
  // The text typed was "  Wien ", so the blanks around it are cut before it is sent, and both
  // lists get the same search.
  QCOMPARE(f.to("GET", "/my/loads").last().query.queryItemValue("search"), QStringLiteral("Wien"));
  QCOMPARE(f.to("GET", "/my/vehicles").last().query.queryItemValue("search"), QStringLiteral("Wien"));
  screen->clearSearchAction()->trigger();
  QVERIFY(screen->searchField()->text().isEmpty());
  f.settle();
  // Opening, the "open" filter and the clear action make three. Clearing refreshes at once, unlike
  // typing.
  QCOMPARE(f.to("GET", "/my/loads").size(), 3);
  QVERIFY(!f.to("GET", "/my/loads").last().query.hasQueryItem("search"));
  // Drops the "open" status left from above, so the search by reference below is not narrowed by
  // it.
  screen->setFilter("scope:mine");
  f.settle();
  QTest::keyClicks(screen->searchField(), "KT-2026-0611");
  QTest::keyClick(screen->searchField(), Qt::Key_Return);
  f.settle();
  // Pressing Return starts the search, and the full reference leaves exactly one load of the
  // sample account.
  QCOMPARE(loadIds(*f.chats.state), QList<qint64>{611});
}

// Each row names a status and the labels its menu must show, in order. Loads and vehicles have
// separate rows because the same status can lead to different entries.
void MyPostsScreenTest::menuTable_data() {
  QTest::addColumn<bool>("vehicle");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QStringList>("entries");
  // Every row starts with these two, whatever the status; the rows add what differs.
  const QStringList common{"Edit", "Duplicate"};
  QTest::newRow("load open") << false << "open"
                             << common + QStringList{"Mark reserved", "Complete", "Expire now", "Cancel", "Delete"};
  QTest::newRow("load reserved") << false << "reserved"
                                 << common + QStringList{"Set open", "Complete", "Expire now", "Cancel", "Delete"};
  QTest::newRow("load expired") << false << "expired" << common + QStringList{"Reopen", "Delete"};
  QTest::newRow("load completed") << false << "completed" << common + QStringList{"Delete"};
  QTest::newRow("load cancelled") << false << "cancelled" << common + QStringList{"Delete"};
  // A status the menu has no case for gets the same short menu as a completed or cancelled load,
  // without any change of status.
  QTest::newRow("load odd status") << false << "draft" << common + QStringList{"Delete"};
  QTest::newRow("vehicle available") << true << "available"
                                     << common +
                                            QStringList{"Mark reserved", "Set unavailable", "Expire now", "Delete"};
  QTest::newRow("vehicle reserved") << true << "reserved"
                                    << common + QStringList{"Set available", "Set unavailable", "Expire now", "Delete"};
  QTest::newRow("vehicle unavailable") << true << "unavailable"
                                       << common + QStringList{"Set unavailable", "Expire now", "Delete"};
  QTest::newRow("vehicle expired") << true << "expired" << common + QStringList{"Reopen", "Delete"};
}

// Works on bare post objects without a Fixture, since the menu entries depend on nothing but the
// post.
void MyPostsScreenTest::menuTable() {
  QFETCH(bool, vehicle);
  QFETCH(QString, status);
  QFETCH(QStringList, entries);
  if (vehicle) {
    VehiclePost post;
    post.status = status;
    QCOMPARE(labels(vehicleActions(post)), entries);
    // Setting deletedAt while the status stays the same must reduce the menu to "Restore", so
    // deletion outranks the status in each row.
    post.deletedAt = QStringLiteral("2026-12-01T10:00:00Z");
    QCOMPARE(labels(vehicleActions(post)), QStringList{"Restore"});
  } else {
    FreightLoad post;
    post.status = status;
    QCOMPARE(labels(loadActions(post)), entries);
    post.deletedAt = QStringLiteral("2026-12-01T10:00:00Z");
    QCOMPARE(labels(loadActions(post)), QStringList{"Restore"});
  }
}

void MyPostsScreenTest::deletedPostMenuOffersOnlyRestore() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  screen->setFilter("deleted");
  f.settle();
  QVERIFY(!f.chats.state->ownPosts().loads().isEmpty());
  // The arguments are the tab and the row. The menu is built without being shown, and the test
  // deletes it at the end.
  QMenu *menu = screen->makeMenu(0, 0);
  QVERIFY(menu);
  QCOMPARE(menu->actions().size(), 1);
  QCOMPARE(menu->actions().first()->text(), QStringLiteral("Restore"));
  // Row 0 of the list is the post the menu was made for. Its id is read before the trigger, as the
  // refresh afterwards takes the post out of the list.
  const qint64 id = f.chats.state->ownPosts().loads().first().id;
  f.chats.server.clearLog();
  menu->actions().first()->trigger();
  // Triggering returns before the request has arrived, so the test polls for it before waiting for
  // the refresh to end.
  QTRY_VERIFY(!f.to("POST", QStringLiteral("/my/loads/%1/restore").arg(id)).isEmpty());
  f.settle();
  // The restored load left the deleted list.
  QTRY_VERIFY(!loadIds(*f.chats.state).contains(id));
  delete menu;
}

// The value column is the key an action is run by, not its label. Each row needs a sample post
// that has the status given and is not deleted.
void MyPostsScreenTest::actionsSendTheirRequestThenRefresh_data() {
  QTest::addColumn<bool>("vehicle");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("request");  // "%1" is the post's id
  QTest::addColumn<QJsonObject>("body");
  QTest::newRow("duplicate load") << false << "completed"
                                  << "duplicate"
                                  << "POST /api/my/loads/%1/duplicate" << QJsonObject{};
  QTest::newRow("reserve load") << false << "open"
                                << "reserve"
                                << "POST /api/my/loads/%1/status" << QJsonObject{{"status", "reserved"}};
  // The one key "unreserve" serves both kinds of post: a load goes back to "open", a vehicle to
  // "available".
  QTest::newRow("set open") << false << "reserved"
                            << "unreserve"
                            << "POST /api/my/loads/%1/status" << QJsonObject{{"status", "open"}};
  QTest::newRow("complete") << false << "open"
                            << "complete"
                            << "POST /api/my/loads/%1/status" << QJsonObject{{"status", "completed"}};
  QTest::newRow("expire load") << false << "reserved"
                               << "expire"
                               << "POST /api/my/loads/%1/status" << QJsonObject{{"status", "expired"}};
  QTest::newRow("cancel") << false << "open"
                          << "cancel"
                          << "POST /api/my/loads/%1/status" << QJsonObject{{"status", "cancelled"}};
  QTest::newRow("duplicate vehicle") << true << "available"
                                     << "duplicate"
                                     << "POST /api/my/vehicles/%1/duplicate" << QJsonObject{};
  QTest::newRow("reserve vehicle") << true << "available"
                                   << "reserve"
                                   << "POST /api/my/vehicles/%1/status" << QJsonObject{{"status", "reserved"}};
  QTest::newRow("set available") << true << "reserved"
                                 << "unreserve"
                                 << "POST /api/my/vehicles/%1/status" << QJsonObject{{"status", "available"}};
  // Starts from a vehicle that is already unavailable, and the request is still expected to go
  // out.
  QTest::newRow("set unavailable") << true << "unavailable"
                                   << "unavailable"
                                   << "POST /api/my/vehicles/%1/status" << QJsonObject{{"status", "unavailable"}};
  QTest::newRow("expire vehicle") << true << "available"
                                  << "expire"
                                  << "POST /api/my/vehicles/%1/status" << QJsonObject{{"status", "expired"}};
  // An empty request marks the rows that open an editor; the test then checks the recorded ids
  // instead of a first request.
  QTest::newRow("edit load") << false << "open"
                             << "edit"
                             << "" << QJsonObject{};
  QTest::newRow("edit vehicle") << true << "reserved"
                                << "edit"
                                << "" << QJsonObject{};
}

void MyPostsScreenTest::actionsSendTheirRequestThenRefresh() {
  QFETCH(bool, vehicle);
  QFETCH(QString, status);
  QFETCH(QString, value);
  QFETCH(QString, request);
  QFETCH(QJsonObject, body);
  Fixture f;
  QList<qint64> edited;
  // Takes the place of the load editor: it notes which load it was given and ends at once, as if
  // the user had closed it. The action then goes on to its refresh without a window to operate.
  MyPostsScreen::dialogs().editLoad = [&edited](QWidget *, FreightLoad load) -> QCoro::Task<> {
    edited.append(load.id);
    co_return;
  };
  MyPostsScreen::dialogs().editVehicle = [&edited](QWidget *, VehiclePost post) -> QCoro::Task<> {
    edited.append(post.id);
    co_return;
  };
  MyPostsScreen *screen = f.open();
  qint64 id = 0;
  f.chats.server.clearLog();
  if (vehicle) {
    const VehiclePost *post = Fixture::find(f.chats.state->ownPosts().vehicles(), status, false);
    QVERIFY(post);
    // The id is copied now because the action ends in a refresh, after which the pointer into the
    // old list may no longer be valid.
    id = post->id;
    // Waits for the whole action, including the refresh at its end, so the log is complete when it
    // is read below.
    awaitTask(screen->vehicleAction(*post, value));
  } else {
    const FreightLoad *post = Fixture::find(f.chats.state->ownPosts().loads(), status, false);
    QVERIFY(post);
    id = post->id;
    awaitTask(screen->loadAction(*post, value));
  }
  const QStringList log = f.log();
  if (request.isEmpty()) {
    // Comparing with a list of one id also proves that the editor was opened once and for the
    // right post.
    QCOMPARE(edited, QList<qint64>{id});
  } else {
    // The action's own request must come first. With an empty log, value(0) gives an empty string,
    // so the comparison fails instead of reading past the end.
    QCOMPARE(log.value(0), request.arg(id));
    QCOMPARE(f.chats.server.requests().first().json(), body);
  }
  // The screen's own refresh closes every action.
  QCOMPARE(log.last().startsWith(QLatin1String("GET /api/my/")), true);
  QVERIFY(!screen->isLoading());
}

// The program's own date picker for Reopen has a title, which also names its calendar.
void MyPostsScreenTest::reopenPickerIsTitled() {
  // Records each title and answers with no date, which counts as a dismissal, so the action ends
  // without needing a user.
  struct Recorder : DateTimePicker {
    QStringList titles;
    QCoro::Task<std::optional<QDate>> pickDate(QWidget *, QString title, QDate, QDate, QDate) override {
      titles.append(title);
      co_return std::nullopt;
    }
    QCoro::Task<std::optional<QTime>> pickTime(QWidget *, QString, QTime) override { co_return std::nullopt; }
  } recorder;
  // The pickDate hook is left alone in this test, so the request for a date reaches this picker by
  // the program's own route.
  DateTimePicker::setCurrent(&recorder);
  Fixture f;
  MyPostsScreen *screen = f.open();
  const FreightLoad expired = *Fixture::find(f.chats.state->ownPosts().loads(), "expired", false);
  awaitTask(screen->loadAction(expired, "reopen"));
  // Taken back before the comparison, because a failing QCOMPARE returns at once and would leave
  // the global pointer aimed at a destroyed local.
  DateTimePicker::setCurrent(nullptr);
  QCOMPARE(recorder.titles, QStringList{QStringLiteral("Post expires")});
}

void MyPostsScreenTest::reopenAndDeleteAskFirst() {
  Fixture f;
  QList<QList<QDate>> asked;
  // Starts empty, which is the dismissed case. The hook below captures it by reference, so
  // assigning a date later changes what the next question returns.
  std::optional<QDate> answer;
  MyPostsScreen::dialogs().pickDate = [&](QWidget *, QDate first, QDate initial,
                                          QDate last) -> QCoro::Task<std::optional<QDate>> {
    asked.append({first, initial, last});
    co_return answer;
  };
  MyPostsScreen *screen = f.open();
  // A copy, because the lists reload after each action while this load is used for two reopen
  // attempts.
  const FreightLoad expired = *Fixture::find(f.chats.state->ownPosts().loads(), "expired", false);

  // Dismissed: nothing sent, and the lists still reload.
  f.chats.server.clearLog();
  awaitTask(screen->loadAction(expired, "reopen"));
  QVERIFY(f.to("POST", QStringLiteral("/my/loads/%1/status").arg(expired.id)).isEmpty());
  QCOMPARE(f.to("GET", "/my/loads").size(), 1);
  const QDate today = QDate::currentDate();
  // The range runs from tomorrow to 1 January five years on, with a week ahead preselected. On 9
  // March 2026 that is 10 March 2026, 16 March 2026 and 1 January 2031.
  QCOMPARE(asked.value(0), (QList<QDate>{today.addDays(1), today.addDays(7), QDate(today.year() + 5, 1, 1)}));

  answer = QDate(2027, 3, 9);
  awaitTask(screen->loadAction(expired, "reopen"));
  // The log was not cleared after the dismissed attempt, but that attempt sent no POST, so the
  // first one found is from this call.
  const QJsonObject sent = f.to("POST", QStringLiteral("/my/loads/%1/status").arg(expired.id)).value(0).json();
  // The picker gives a day alone; the request carries it to the last minute, so the post stays up
  // through the chosen date.
  QCOMPARE(sent, (QJsonObject{{"status", "open"}, {"expires_at", "2027-03-09 23:59:00"}}));
  const VehiclePost *expiredTruck = Fixture::find(f.chats.state->ownPosts().vehicles(), "expired", false);
  QVERIFY(expiredTruck);
  // Copied before the action reloads the vehicles and replaces the list that expiredTruck points
  // into.
  const VehiclePost truck = *expiredTruck;
  awaitTask(screen->vehicleAction(truck, "reopen"));
  QCOMPARE(f.to("POST", QStringLiteral("/my/vehicles/%1/status").arg(truck.id)).value(0).json(),
           (QJsonObject{{"status", "available"}, {"expires_at", "2027-03-09 23:59:00"}}));

  // The delete question: "no" sends nothing but still refreshes; "yes" deletes.
  const FreightLoad open = *Fixture::find(f.chats.state->ownPosts().loads(), "open", false);
  // "No" has to come first, since "yes" deletes the load that both rounds ask about.
  for (const bool yes : {false, true}) {
    f.chats.server.clearLog();
    bool done = false;
    // The action is started without being awaited by the test, because it pauses at the question
    // until a button is clicked further down. The flag tells when it has run to its end.
    auto run = [&]() -> QCoro::Task<> {
      co_await screen->loadAction(open, "delete");
      done = true;
    };
    auto task = run();
    ConfirmDialog *dialog = nullptr;
    // The dialog appears some time after the action starts, so the search is repeated until one is
    // found and visible.
    QTRY_VERIFY((dialog = screen->findChild<ConfirmDialog *>()) && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete load?"));
    (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    QTRY_VERIFY(done);
    // Deleting goes to "/loads/{id}", not to the "/my/loads" path the other actions use.
    QCOMPARE(f.to("DELETE", QStringLiteral("/loads/%1").arg(open.id)).size(), yes ? 1 : 0);
    QVERIFY(!f.to("GET", "/my/loads").isEmpty());
  }
}

void MyPostsScreenTest::failedActionLogsOnceAndRefreshes() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  // Set after opening, so the lists load normally and just the change of status fails.
  f.chats.server.route("POST", "/api/my/loads/{id}/status",
                       StandinResponse::json(QJsonObject{{"message", "Server error"}}, 500));
  const FreightLoad open = *Fixture::find(f.chats.state->ownPosts().loads(), "open", false);
  // The screen shows loads in the order of the state, so the index there is also the row for
  // makeMenu().
  const int row = int(f.chats.state->ownPosts().loads().indexOf(open));
  QMenu *menu = screen->makeMenu(0, row);
  // Found by the key in the action's data, not by its label, so the test does not depend on the
  // wording.
  QAction *reserve = nullptr;
  for (QAction *a : menu->actions())
    if (a->data().toString() == QLatin1String("reserve")) reserve = a;
  QVERIFY(reserve);
  f.chats.server.clearLog();
  // Must be registered before the trigger. The test fails if this exact message never comes, and
  // the message holds the server's own text.
  QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Unable to reserve load %1: Server error").arg(open.id)));
  reserve->trigger();
  // The lists load again, as the server may have carried the change out after all.
  QTRY_VERIFY(f.log().size() >= 3 && !screen->isLoading());
  // Extra time in which a second attempt would reach the log, so the check for further POSTs below
  // means something.
  QTest::qWait(200);
  QCOMPARE(f.log().first(), QStringLiteral("POST /api/my/loads/%1/status").arg(open.id));
  QCOMPARE(f.log().mid(1).filter(QStringLiteral("POST")), QStringList());
  QVERIFY(f.log().contains(QStringLiteral("GET /api/my/loads")));
  delete menu;
}

void MyPostsScreenTest::overlappingRefreshesFollowTheNewest() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  // "old" answers late: first successfully, then with a failure.
  for (const bool oldFails : {false, true}) {
    // The flag is captured by value because the handler stays with the server after this round of
    // the loop. The search text decides the answer: "new" gives load 2 at once, "old" answers
    // after 500 ms with load 1 or with an error.
    f.chats.server.route("GET", "/api/my/loads", [oldFails](const StandinRequest &r) {
      if (r.query.queryItemValue("search") != QLatin1String("old")) return loadsPage({loadJson(2, "new")}, 1);
      if (!oldFails) return loadsPage({loadJson(1, "old")}, 1, 500);
      StandinResponse failure = StandinResponse::json(QJsonObject{{"message", "Too late"}}, 500);
      failure.delayMs = 500;
      return failure;
    });
    // Setting the text sends nothing; the click starts a refresh that carries "old". The second
    // click follows while that answer is still on its way.
    screen->searchField()->setText("old");
    screen->refreshButton()->click();
    QVERIFY(screen->progressBar()->isVisible());
    screen->searchField()->setText("new");
    screen->refreshButton()->click();
    // Loading ends with the newest refresh and does not wait for the older one.
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(loadIds(*f.chats.state), QList<qint64>{2});
    // The old answer lands now and changes nothing.
    QTest::qWait(700);
    // The wait of 700 ms outlasts the delay of 500 ms, so the late answer has arrived by now. Load
    // 2 staying proves it was dropped.
    QCOMPARE(loadIds(*f.chats.state), QList<qint64>{2});
    QVERIFY(!screen->progressBar()->isVisible());
    // In the second round the late answer is a failure, which must not turn up as an error over
    // the good result.
    QVERIFY(!screen->error());
  }

  // A slow newer refresh keeps the bar while an older one ends first.
  f.chats.server.route("GET", "/api/my/loads", [](const StandinRequest &r) {
    // Here the older request is the quick one: "fast" needs 100 ms, "slow" 600 ms.
    return r.query.queryItemValue("search") == QLatin1String("slow") ? loadsPage({loadJson(3, "slow")}, 1, 600)
                                                                     : loadsPage({loadJson(4, "fast")}, 1, 100);
  });
  screen->searchField()->setText("fast");
  screen->refreshButton()->click();
  screen->searchField()->setText("slow");
  screen->refreshButton()->click();
  // 350 ms falls between the two delays, so "fast" has been answered while "slow" is still open.
  QTest::qWait(350);
  QVERIFY(screen->isLoading());
  QVERIFY(screen->progressBar()->isVisible());
  // Load 2 is left from the loop above. Seeing it instead of 4 shows that an overtaken answer is
  // dropped even when it arrives first.
  QCOMPARE(loadIds(*f.chats.state), QList<qint64>{2});
  QTRY_VERIFY(!screen->isLoading());
  QCOMPARE(loadIds(*f.chats.state), QList<qint64>{3});
}

void MyPostsScreenTest::cardTextsAndTabTotals() {
  VehiclePost anywhere;
  anywhere.truckType = QStringLiteral("Reefer");
  anywhere.currentCity = QStringLiteral("Prizren");
  // The text functions are checked on bare posts first; the Fixture further down then covers what
  // arrives from the server.
  QCOMPARE(post_texts::vehicleTitle(anywhere), QStringLiteral("Reefer in Prizren"));
  QCOMPARE(post_texts::vehicleSubtitle(anywhere), QStringLiteral("Any destination | Expires not set"));
  // A preference the server sends empty reads as a missing one.
  anywhere.destinationPreference = QStringLiteral(" ");
  QCOMPARE(post_texts::vehicleSubtitle(anywhere), QStringLiteral("Any destination | Expires not set"));
  FreightLoad load;
  load.referenceNumber = QStringLiteral("KT-1");
  load.equipmentType = QStringLiteral("Flatbed");
  // The day is shown as written in the text, with no shift of time zone: 23:30 at -05:00 is
  // already 2 December in UTC but must read 1 December. Text that is no date counts as not set.
  for (const auto &[text, shown] : QList<QPair<QString, QString>>{{"2026-12-01T23:30:00-05:00", "1 Dec 2026"},
                                                                  {"2027-03-09 23:59:00", "9 Mar 2027"},
                                                                  {"2027-01-02", "2 Jan 2027"},
                                                                  {"soon", "not set"}}) {
    load.expiresAt = text;
    QCOMPARE(post_texts::loadSubtitle(load), QStringLiteral("KT-1 | Flatbed | Expires ") + shown);
  }
  // A part the load was posted without is left out, separator and all.
  load.expiresAt.reset();
  // A reference made of blanks counts as missing, like an empty one. The expiry part stays even
  // when both others are gone.
  for (const auto &[reference, equipment, shown] :
       QList<std::tuple<QString, QString, QString>>{{"", "Flatbed", "Flatbed | Expires not set"},
                                                    {" ", "", "Expires not set"},
                                                    {"KT-1", "", "KT-1 | Expires not set"}}) {
    load.referenceNumber = reference;
    load.equipmentType = equipment;
    QCOMPARE(post_texts::loadSubtitle(load), shown);
  }

  Fixture f;
  // Two loads arrive with a total of 42, so "Loads 42" can come from the server's total alone, not
  // from counting rows.
  f.chats.server.route("GET", "/api/my/loads", loadsPage({loadJson(1, "a"), loadJson(2, "b")}, 42));
  // This answer has no total, so the tab has to count the one vehicle it received.
  f.chats.server.route(
      "GET", "/api/my/vehicles",
      loadsPage({QJsonObject{{"id", 5}, {"truck_type", "Van"}, {"current_city", "Skopje"}}}, std::nullopt));
  MyPostsScreen *screen = f.open();
  QCOMPARE(screen->tabBar()->tabText(0), QStringLiteral("Loads 42"));
  QCOMPARE(screen->tabBar()->tabText(1), QStringLiteral("Vehicles 1"));
  // The vehicle came without a destination or an expiry, so its card must show the same fallback
  // texts as the bare post above.
  const QModelIndex vehicleRow = screen->page(1)->list()->model()->index(0, 0);
  QCOMPARE(vehicleRow.data(PostListModel::SubtitleRole).toString(),
           QStringLiteral("Any destination | Expires not set"));
}

void MyPostsScreenTest::pagingAndPullToRefresh() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  PostsPage *loads = screen->page(0);
  // The first page holds 20 posts, and the button for more exists because the total is higher.
  QCOMPARE(loads->list()->postModel()->postCount(), 20);
  QVERIFY(loads->loadMoreButton());
  f.chats.server.clearLog();
  // Reaching the end of the list is enough to fetch the next page; the button is not pressed.
  loads->list()->verticalScrollBar()->setValue(loads->list()->verticalScrollBar()->maximum());
  QVERIFY(f.chats.state->ownPosts().loadsTotal() > 20);
  QTRY_COMPARE(loads->list()->postModel()->postCount(), int(f.chats.state->ownPosts().loadsTotal()));
  // One more request has to bring all remaining loads, so this test relies on the sample account
  // filling no more than two pages.
  QCOMPARE(f.to("GET", "/my/loads").size(), 1);
  QCOMPARE(f.to("GET", "/my/loads").first().query.queryItemValue("page"), QStringLiteral("2"));
  QTRY_VERIFY(!loads->list()->postModel()->hasFooter());

  // Pulling the list down past its top refreshes it once.
  loads->list()->verticalScrollBar()->setValue(0);
  f.chats.server.clearLog();
  QWidget *viewport = loads->list()->viewport();
  // Each event is one wheel notch upwards (120 units) with the list already at its top, so it
  // pulls instead of scrolling. Three notches are enough to start the refresh.
  for (int i = 0; i < 3; ++i) {
    QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  QVERIFY(loads->listPull()->isRefreshing());
  QTRY_VERIFY(!loads->listPull()->isRefreshing());
  // Three notches still give a single request, and it asks for page 1, so the list is loaded
  // afresh rather than extended.
  QCOMPARE(f.to("GET", "/my/loads").size(), 1);
  QCOMPARE(f.to("GET", "/my/loads").first().query.queryItemValue("page"), QStringLiteral("1"));
}

void MyPostsScreenTest::emptyPanelStates() {
  Fixture f;
  // The delay of 400 ms keeps the first refresh running while the panel is looked at.
  StandinResponse slow = loadsPage({}, 0, 400);
  f.chats.server.route("GET", "/api/my/loads", slow);
  f.chats.server.route("GET", "/api/my/vehicles", slow);
  f.chats.server.clearLog();
  // Built by hand because open() waits for the refresh to end, and the state during loading is
  // what has to be seen here.
  auto *screen = new MyPostsScreen({}, &f.root);
  // settle() works on this member, so it must be set before the first call.
  f.screen = screen;
  screen->resize(f.root.size());
  f.root.show();
  PostsEmptyPanel *panel = screen->page(0)->emptyPanel();
  QVERIFY(screen->page(0)->currentWidget() == screen->page(0)->emptyArea());
  QCOMPARE(panel->text(), QStringLiteral("No posts match these filters."));
  // Visibility is asked relative to the panel, so the answer is about the button itself and not
  // about whether the window is showing.
  QVERIFY(!panel->refreshButton()->isVisibleTo(panel));
  f.settle();

  // Only the vehicles fail, yet the loads page shows the message too: the error belongs to the
  // refresh as a whole.
  f.chats.server.route("GET", "/api/my/vehicles", StandinResponse::json(QJsonObject{{"message", "Offline"}}, 503));
  screen->refreshButton()->click();
  f.settle();
  QCOMPARE(*screen->error(), QStringLiteral("Offline"));
  QCOMPARE(panel->text(), QStringLiteral("Offline"));
  QVERIFY(panel->refreshButton()->isVisibleTo(panel));
  f.chats.server.route("GET", "/api/my/vehicles", loadsPage({}, 0));
  f.chats.server.clearLog();
  // The panel's button runs the refresh for both lists, so it also repeats the vehicles request
  // that failed and thereby clears the error.
  panel->refreshButton()->click();
  f.settle();
  QCOMPARE(f.to("GET", "/my/loads").size(), 1);
  QVERIFY(!screen->error());
  QCOMPARE(panel->text(), QStringLiteral("No posts match these filters."));
  QCOMPARE(f.createCalls, 0);
}

void MyPostsScreenTest::screenshotWithMenuOpen() {
  // The theme, palette and style sheet apply to the whole application, so they are set before the
  // screen is built.
  const VemtorTheme theme = buildVemtorTheme();
  VemtorTheme::setCurrent(theme);
  qApp->setPalette(theme.palette());
  qApp->setStyleSheet(theme.styleSheet(DesktopPreferenceTextScaler()));
  Fixture f;
  MyPostsScreen *screen = f.open();
  screen->createButton()->click();
  QCOMPARE(f.createCalls, 1);
  const FreightLoad reserved = *Fixture::find(f.chats.state->ownPosts().loads(), "reserved", false);
  const int row = int(f.chats.state->ownPosts().loads().indexOf(reserved));
  PostListView *list = screen->page(0)->list();
  // The rectangle is in viewport coordinates, which is also what the click on the viewport
  // expects.
  const QRect rowRect = list->visualRect(list->model()->index(row, 0));
  QSignalSpy opened(list, &PostListView::menuRequested);
  // The menu button's place is computed from the row's rectangle by the delegate, so the click
  // goes to a point in the list rather than to a button widget.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PostCardDelegate::menuButtonRect(rowRect).center());
  QCOMPARE(opened.size(), 1);
  QMenu *menu = nullptr;
  QTRY_VERIFY((menu = screen->findChild<QMenu *>("postActionsMenu")) && menu->isVisible());
  QStringList shown;
  for (QAction *a : menu->actions()) shown.append(a->text());
  QCOMPARE(shown, labels(loadActions(reserved)));

  // The menu is a window of its own and is missing from a picture of root, so it is grabbed
  // separately and painted in at its position, converted from screen to root coordinates.
  QImage image = f.root.grab().toImage();
  {
    QPainter painter(&image);
    painter.drawImage(f.root.mapFromGlobal(menu->pos()), menu->grab().toImage());
  }
  // The picture goes to the folder in the environment variable, or to the temporary folder if that
  // is unset.
  const QString dir = qEnvironmentVariable("VEMTOR_SCREENSHOTS", QDir::tempPath());
  QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("my_posts.png"))));
  menu->close();
  // Removes the application-wide style sheet, so it does not shape the tests that follow.
  qApp->setStyleSheet(QString());
}

// As a user opens it: the press and release go to the window, which finds the widget under the
// pointer; the menu opens, and choosing a row runs its action.
void MyPostsScreenTest::menuOpensFromTheWindowAndItsRowsAct() {
  Fixture f;
  MyPostsScreen *screen = f.open();
  // Input sent to a native window needs that window to be exposed first.
  QVERIFY(QTest::qWaitForWindowExposed(&f.root));
  const FreightLoad open = *Fixture::find(f.chats.state->ownPosts().loads(), "open", false);
  const int row = int(f.chats.state->ownPosts().loads().indexOf(open));
  PostListView *list = screen->page(0)->list();
  // Brings the row into view; otherwise its button could lie outside the window and the click
  // would miss it.
  list->scrollTo(list->model()->index(row, 0));
  // Lets pending layout and scroll events run before the row's rectangle is read, as the click
  // depends on its final position.
  QApplication::processEvents();
  const QRect rowRect = list->visualRect(list->model()->index(row, 0));
  // Root is the top-level widget, so its coordinates are also those of the window that receives
  // the mouse events.
  const QPoint button = list->viewport()->mapTo(&f.root, PostCardDelegate::menuButtonRect(rowRect).center());
  QWindow *window = f.root.windowHandle();
  QTest::mouseMove(window, button);
  QTest::mouseClick(window, Qt::LeftButton, {}, button);
  QMenu *menu = nullptr;
  QTRY_VERIFY((menu = screen->findChild<QMenu *>("postActionsMenu")) && menu->isVisible());
  QAction *reserve = nullptr;
  for (QAction *a : menu->actions())
    if (a->data().toString() == QLatin1String("reserve")) reserve = a;
  QVERIFY(reserve);
  // Cleared with the menu open, so what follows in the log comes from choosing the row.
  f.chats.server.clearLog();
  // The open menu has its own native window, and its rows are measured in that window's
  // coordinates, so no mapping is needed.
  const QPoint entry = menu->actionGeometry(reserve).center();
  QTest::mouseMove(menu->windowHandle(), entry);
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, entry);
  QTRY_COMPARE(f.to("POST", QStringLiteral("/my/loads/%1/status").arg(open.id)).size(), 1);
}

// Supplies main() with a QApplication, which the widgets here need, and runs the test slots in the
// order they are declared.
QTEST_MAIN(MyPostsScreenTest)
#include "my_posts_screen_test.moc"
