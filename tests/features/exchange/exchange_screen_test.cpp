// test-label: board
// The exchange board screen against the stand-in's sample account: layouts by window width,
// the debounced board query with the client-side narrowing, live updates, paging and the
// deep-linked post.
#include "features/exchange/exchange_screen.h"
#include "backend/sample_long_texts.h"
#include "core/state/app_state.h"
#include "features/exchange/board_column.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_parts.h"
#include "features/exchange/board_post_model.h"
#include "features/exchange/post_card_view.h"
#include "features/posts/my_posts_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_canvas.h"
#include "shared/busy_spinner.h"
#include "shared/collapsing_mobile_header.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "shell/hosted_screens.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using Mode = ExchangeScreen::Mode;

namespace {

struct BoardFixture {
  explicit BoardFixture(bool realtime = false) : chats(realtime) {
    // The timings are shared by all screens of the process, so they are set before a screen exists
    // and put back in the destructor. Without that, a test's short delays would carry over into
    // the next one.
    ExchangeScreen::timings() = ExchangeScreen::Timings{150ms, 20ms, 4000ms};
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    auto *layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes any width, as the program's canvas does.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    root.resize(1280, 900);
  }
  ~BoardFixture() { ExchangeScreen::timings() = ExchangeScreen::Timings{}; }

  // Fills in the two callbacks that a test leaves empty, so a test can pass its own and keep the
  // rest. The window gets its width before the screen is built, and the screen belongs to the
  // window, which deletes it. Pending events are handled before returning, so callers can read the
  // layout straight away.
  ExchangeScreen *makeScreen(ExchangeScreen::Options options = {}, int width = 1280) {
    if (!options.onOpenChats) options.onOpenChats = [this] { ++chatsOpened; };
    // The chats of the docked pane, as the shell hands them down.
    if (!options.makeChatPane) options.makeChatPane = makeBoardChatPane;
    root.resize(width, 900);
    screen = new ExchangeScreen(std::move(options), &root);
    root.layout()->addWidget(screen);
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) qWarning("The board window was not exposed");
    QCoreApplication::processEvents();
    return screen;
  }
  QList<StandinRequest> boardQueries() const { return chats.to("GET", "/loads"); }
  QScrollBar *scrollBar(Mode mode) const { return screen->column(mode)->scrollArea()->verticalScrollBar(); }
  // Returns null while no shared post is open; tests use that to check that a sheet is closed or
  // was never opened.
  ModalSheet *sheet() const { return root.findChild<ModalSheet *>(QStringLiteral("sharedPostSheet")); }

  ChatFixture chats;
  QWidget root;
  ExchangeScreen *screen = nullptr;
  int chatsOpened = 0;
};

// The company name is the one text given, so a search in these tests matches or misses by that
// name alone. The company gets an id of its own, 91 for load 1.
QJsonObject companyLoad(qint64 id, const QString &company) {
  return QJsonObject{{"id", id}, {"company", QJsonObject{{"id", 90 + id}, {"company_name", company}}}};
}

// With the default of one page the board has nothing further to load, so scrolling adds no
// requests to those a test counts.
StandinResponse loadsAnswer(const QJsonArray &loads, int delayMs = 0, int lastPage = 1) {
  StandinResponse r = StandinResponse::json(QJsonObject{
      {"data", loads}, {"meta", QJsonObject{{"total", loads.size()}, {"current_page", 1}, {"last_page", lastPage}}}});
  r.delayMs = delayMs;
  return r;
}

QList<qint64> shownIds(const BoardFilterProxy *proxy) {
  QList<qint64> out;
  for (int row : proxy->rows()) out.append(proxy->posts()->keys()[row].id);
  return out;
}

}  // namespace

class ExchangeScreenTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Sends the standard paths to test locations, so that a run does not read or overwrite the
  // user's own settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // On the program's canvas the board takes the layout of the size it is given at once, every
  // time, and a text size too large for a card's route at that width takes the narrower form.
  void layoutFollowsTheCanvas_data() {
    // The first width is the size the window opens with and the others are applied in turn, so a
    // row checks the layout after a change and not just after a start. 1250 would be wide at
    // normal text size, and 1600 would have the pane.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<double>("systemScale");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("pane");
    QTest::newRow("1590 to 1000") << QList<int>{1590, 1000} << 1.0 << false << false;
    QTest::newRow("1000 to 1400") << QList<int>{1000, 1400} << 1.0 << true << false;
    QTest::newRow("1400 to 1600") << QList<int>{1000, 1400, 1600} << 1.0 << true << true;
    QTest::newRow("1600 to 1400") << QList<int>{1600, 1400} << 1.0 << true << false;
    QTest::newRow("1600, large text: no pane") << QList<int>{1600} << 2.0 << true << false;
    QTest::newRow("1250, large text: pager") << QList<int>{1250} << 2.0 << false << false;
  }
  void layoutFollowsTheCanvas() {
    QFETCH(QList<int>, widths);
    QFETCH(double, systemScale);
    QFETCH(bool, wide);
    QFETCH(bool, pane);
    BoardFixture f;
    auto *canvas = new AppCanvas;
    f.root.layout()->addWidget(canvas);
    // This test builds its screen inside the canvas and not through makeScreen, so the fixture's
    // screen pointer stays null and its scrollBar helper cannot be used here.
    auto *screen = new ExchangeScreen({}, canvas->box());
    canvas->setRoute(screen);
    f.root.resize(widths.first(), 900);
    f.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.root));
    // The text size changes alone, as the root applies a new preference.
    canvas->setTextScaler(DesktopPreferenceTextScaler(systemScale, 1.25));
    for (int width : widths) {
      f.root.resize(width, 900);
      // The canvas has to know the new width as soon as resize returns, because the layout checks
      // after the loop run before any further event is handled.
      QCOMPARE(canvas->media().size.width(), double(width));
    }
    // At once: no later event puts it right.
    QCOMPARE(screen->isWideLayout(), wide);
    QCOMPARE(screen->isChatPaneShown(), pane);
    QCoreApplication::processEvents();
    QCOMPARE(screen->isWideLayout(), wide);
    QCOMPARE(screen->isChatPaneShown(), pane);
  }

  // Before the boards' first answer the columns show that they load: no "0/0", no empty-board
  // text and no banner placeholder.
  void loadingUntilTheFirstAnswer_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("narrow") << 1000;
  }
  void loadingUntilTheFirstAnswer() {
    QFETCH(int, width);
    BoardFixture f;
    // A second state over the same server that has not asked for the board yet. The fixture's own
    // state already holds the sample posts, so the loading form would not show with it.
    AppState fresh(f.chats.api.get(), &f.chats.hooks, nullptr, &f.chats.host, &f.chats.settings);
    AppState::provide(&f.root, &fresh);
    ExchangeScreen *screen = f.makeScreen({}, width);
    BoardColumn *column = screen->column(Mode::loads);
    QVERIFY(column->loadingSpinner()->isVisible());
    QVERIFY(!column->noMatch()->isVisible());
    // "0/0" would tell the user that the board is empty when nothing is known yet.
    QVERIFY(!column->summary()->text().contains(QStringLiteral("0/0")));
    QVERIFY(!column->bannerSlot()->isVisible());
    awaitTask(fresh.exchange().refreshExchangeBoard());
    QTRY_VERIFY(!column->loadingSpinner()->isVisible());
    QVERIFY(column->shownCount() > 0);
    QVERIFY(column->bannerSlot()->isVisible());
    QVERIFY(column->summary()->text().contains(QString::number(column->shownCount())));
    // The fresh state is declared after the fixture and so is destroyed before it, while the
    // screen lives on under the window. Handing back the fixture's state keeps the screen from
    // reading one that is gone.
    AppState::provide(&f.root, f.chats.state.get());
  }

  void layoutFollowsTheWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("pane");
    // The rows sit on both sides of the two limits: the wide layout starts at 1080 and the docked
    // pane at 1500.
    QTest::newRow("1079: pager") << 1079 << false << false;
    QTest::newRow("1080: wide") << 1080 << true << false;
    QTest::newRow("1499: wide, no pane") << 1499 << true << false;
    QTest::newRow("1500: docked pane") << 1500 << true << true;
  }
  void layoutFollowsTheWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(bool, pane);
    BoardFixture f;
    ExchangeScreen *screen = f.makeScreen({}, width);
    QCOMPARE(screen->isWideLayout(), wide);
    QCOMPARE(screen->isChatPaneShown(), pane);
    // The mobile header exists in the narrow form alone and is null in the wide one, so it may be
    // used only after checking the layout.
    QCOMPARE(bool(screen->mobileHeader()), !wide);
    if (!wide) {
      QVERIFY(screen->mobileModeBar()->isVisible());
      QVERIFY(screen->column(Mode::loads)->isNarrow() && screen->column(Mode::vehicles)->isNarrow());
      QCOMPARE(screen->column(Mode::loads)->summary()->text(), QStringLiteral("Available loads · 20/45"));
      return;
    }
    QCOMPARE(screen->column(Mode::loads)->summary()->text(), QStringLiteral("20 of 45 shown"));
    if (pane) {
      QCOMPARE(screen->chatPane()->width(), ExchangeScreen::kChatPaneWidth);
      // Closing the pane and pressing "Chats" brings it back, without leaving the section.
      QTest::mouseClick(screen->chatPane()->findChild<QToolButton *>(QStringLiteral("chatPaneClose")), Qt::LeftButton);
      QVERIFY(!screen->isChatPaneShown());
    }
    // The same button does two things. Where the pane fits, it reopens the closed pane and the
    // callback count stays 0; where it does not fit, it calls onOpenChats once and no pane
    // appears.
    QTest::mouseClick(screen->chatsButton(), Qt::LeftButton);
    QCOMPARE(screen->isChatPaneShown(), pane);
    QCOMPARE(f.chatsOpened, pane ? 0 : 1);
    // Narrowing the window switches to the pager, keeping the board's values.
    screen->setFilterText(ExchangeScreen::TextFilter::search, QStringLiteral("reefer"));
    f.root.resize(1000, 900);
    QTRY_VERIFY(!screen->isWideLayout());
    QCOMPARE(screen->searchField()->text(), QStringLiteral("reefer"));
    QVERIFY(!screen->isChatPaneShown());
  }

  void wideBoardScreenshot() {
    BoardFixture f;
    ExchangeScreen *screen = f.makeScreen({}, 1500);
    screen->toggleStats();
    QCoreApplication::processEvents();
    const QString path = QDir::temp().filePath(QStringLiteral("exchange_board_wide.png"));
    QVERIFY(f.root.grab().save(path));
    qInfo("wide board: %s", qPrintable(path));
    BoardStatsStrip *stats = screen->column(Mode::loads)->stats();
    QVERIFY(stats->isVisible());
    // The strip decides by its own width and not by the window's, since the docked pane takes part
    // of the window: four figures in a row from 980 pixels, two below that.
    QCOMPARE(stats->perRow(), stats->width() >= 980 ? 4 : 2);
    // Narrow form too, scrolled a little so that the compact title shows.
    f.root.resize(1000, 900);
    QTRY_VERIFY(!screen->isWideLayout());
    f.scrollBar(Mode::loads)->setValue(60);
    QVERIFY(screen->isCompactTitle());
    QCoreApplication::processEvents();
    QVERIFY(f.root.grab().save(QDir::temp().filePath(QStringLiteral("exchange_board_narrow.png"))));
  }

  void typingSendsOneQueryAndNarrowsAtEachLetter() {
    BoardFixture f;
    f.chats.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      const QString search = r.query.queryItemValue("search");
      // "Abz Late" fits "ab" but not "abc". If this late answer were to replace the newer one, the
      // state would hold two loads where one is expected.
      if (search == QStringLiteral("ab"))  // slow, and overtaken by the next query
        return loadsAnswer({companyLoad(1, "Abc Cargo"), companyLoad(9, "Abz Late")}, 700);
      if (search == QStringLiteral("abc")) return loadsAnswer({companyLoad(1, "Abc Cargo")});
      return loadsAnswer({companyLoad(1, "Abc Cargo"), companyLoad(2, "Abd Trans"), companyLoad(3, "Axe Freight"),
                          companyLoad(4, "Zulu")});
    });
    // Replaces the sample posts with the four of this route before the screen exists, so the
    // expected rows below are known exactly.
    awaitTask(f.chats.state->exchange().refreshExchangeBoard(QueryMap{}, QueryMap{}));
    ExchangeScreen *screen = f.makeScreen();
    const BoardFilterProxy *shown = screen->shownPosts(Mode::loads);
    QCOMPARE(shownIds(shown), (QList<qint64>{4, 3, 2, 1}));
    f.chats.server.clearLog();
    QLineEdit *field = screen->searchField();
    // Of the four companies, "a" drops Zulu, "ab" drops Axe Freight and "abc" leaves Abc Cargo.
    // Each step is compared right after the key, before any query is sent, so the narrowing comes
    // from the client's filter.
    const QList<QList<qint64>> narrowed{{3, 2, 1}, {2, 1}, {1}};
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(field, QLatin1Char("abc"[i]).toLatin1());
      QCOMPARE(shownIds(shown), narrowed[i]);
      QTest::qWait(60);
    }
    // Three waits of 60 ms make 180 ms since the first key, longer than the 150 ms set by the
    // fixture, and still nothing was sent. Each key therefore has to start the wait anew.
    QVERIFY(f.boardQueries().isEmpty());
    QTRY_COMPARE(f.boardQueries().size(), 1);
    QCOMPARE(f.boardQueries().first().query.queryItemValue("search"), QStringLiteral("abc"));
    QTest::qWait(300);
    QCOMPARE(f.boardQueries().size(), 1);

    // A slow answer to an older query never replaces the newer rows.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTRY_COMPARE(f.boardQueries().size(), 2);  // "ab", answered late
    QTest::keyClick(field, 'c');
    QTRY_COMPARE(f.boardQueries().size(), 3);  // "abc", answered at once
    QTRY_COMPARE(f.chats.state->exchange().loads().size(), 1);
    // Waits past the 700 ms of the slow answer. The state's loads are the telling check: the shown
    // rows would be right even after a wrong replacement, because the filter hides "Abz Late"
    // under "abc".
    QTest::qWait(900);
    QCOMPARE(f.chats.state->exchange().loads().size(), 1);
    QCOMPARE(shownIds(shown), QList<qint64>{1});
  }

  void liveUpdatesRefreshNearTheTopAndBannerFurtherDown() {
    BoardFixture f(true);
    ExchangeScreen *screen = f.makeScreen({}, 1280);
    QScrollBar *bar = f.scrollBar(Mode::loads);
    QTRY_VERIFY(bar->maximum() > 900);
    // Sends the event through the realtime server and waits until the state has counted it, so
    // that the checks after it do not run before the event has arrived.
    const auto announce = [&] {
      const int before = f.chats.state->exchange().boardUpdateCount();
      f.chats.realtimeServer.trigger("public-exchange-board", "exchange.board.updated");
      QTRY_COMPARE(f.chats.state->exchange().boardUpdateCount(), before + 1);
    };

    // 96 is the last scroll position that counts as near the top, where the board refreshes by
    // itself. At 97 the reader would lose their place, so the banner is shown and no query is
    // sent.
    bar->setValue(96);
    f.chats.server.clearLog();
    announce();
    QTRY_COMPARE(f.boardQueries().size(), 1);
    QVERIFY(!screen->isUpdatePending());
    QTRY_VERIFY(!f.chats.state->exchange().boardHasUpdates());

    bar->setValue(97);
    f.chats.server.clearLog();
    announce();
    QTRY_VERIFY(screen->isUpdatePending());
    QVERIFY(screen->updateBanner()->isVisible());
    QCOMPARE(screen->updateBanner()->y(), 248);
    // The same counter value again is not acted on twice.
    Q_EMIT f.chats.state->changed(StateChanges::everything());
    QTest::qWait(50);
    QVERIFY(f.boardQueries().isEmpty());
    // Scrolling back near the top refreshes and hides the banner.
    bar->setValue(40);
    QVERIFY(!screen->isUpdatePending());
    QVERIFY(!screen->updateBanner()->isVisible());
    QTRY_COMPARE(f.boardQueries().size(), 1);
    // The extra wait would reveal a second query, as scrolling on near the top must not refresh
    // again for an update already handled.
    QTest::qWait(100);
    QCOMPARE(f.boardQueries().size(), 1);

    // A tap on the banner refreshes too.
    bar->setValue(300);
    announce();
    QTRY_VERIFY(screen->updateBanner()->isVisible());
    // Cleared after the banner shows and before the click, so the one query counted below comes
    // from the click.
    f.chats.server.clearLog();
    QTest::mouseClick(screen->updateBanner(), Qt::LeftButton);
    QVERIFY(!screen->updateBanner()->isVisible());
    QTRY_COMPARE(f.boardQueries().size(), 1);
  }

  // Typing and a new message in a chat change nothing the board or the own posts show: neither
  // fills its lists again. A board update does.
  void chatEventsRebuildNeitherBoardNorOwnPosts() {
    BoardFixture f(true);
    f.chats.server.route("POST", "/api/chats/{id}/delivered", StandinResponse::json(QJsonObject{}));
    ExchangeScreen *screen = f.makeScreen({}, 1280);
    auto *posts = new MyPostsScreen({}, &f.root);
    QTRY_VERIFY(!posts->isLoading());
    QTest::qWait(100);
    // Both screens count how often they fill their lists. The counts are taken once loading has
    // settled, so later differences come from the events sent below.
    const int columns = screen->columnUpdates();
    const int postLists = posts->rebuildCount();

    f.chats.realtimeServer.trigger(
        "private-chat.41", "typing",
        QJsonObject{{"chat_room_id", 41}, {"user_id", 21}, {"typing", true}, {"name", "Elira"}});
    f.chats.realtimeServer.trigger(
        "private-chat.41", "message.sent",
        QJsonObject{{"message", chat_json::message(9901, 41, 21, "2026-12-14T10:00:00Z")}, {"conversation_id", 41}});
    QTRY_COMPARE(f.chats.state->chats().typingNamesForChat(41), QStringList{"Elira"});
    QTRY_COMPARE(f.chats.room(41)->messages.last().id, qint64(9901));
    // The two checks above prove that both events reached the state. The wait then gives a
    // needless rebuild time to happen before the counts are compared.
    QTest::qWait(100);
    QCOMPARE(screen->columnUpdates(), columns);
    QCOMPARE(posts->rebuildCount(), postLists);

    f.chats.realtimeServer.trigger("public-exchange-board", "exchange.board.updated");
    QTRY_VERIFY(screen->columnUpdates() > columns);
    // The board update concerns the board's columns; the list of own posts keeps its count even
    // then.
    QCOMPARE(posts->rebuildCount(), postLists);
  }

  void pagingNearTheEndAsksOnceAndInsertsRows() {
    BoardFixture f;
    ExchangeScreen *screen = f.makeScreen({}, 1280);
    QScrollBar *bar = f.scrollBar(Mode::loads);
    QTRY_VERIFY(bar->maximum() > 1000);
    // The second page answers slowly, so that the scrolling below happens while it loads.
    f.chats.server.route("GET", "/api/loads", [](const StandinRequest &r) {
      QJsonArray loads;
      // Twenty loads, 100 down to 81, none of them on the first page, so 20 rows grow to 40.
      for (qint64 id = 100; id > 80; --id) loads.append(companyLoad(id, "Page two"));
      StandinResponse response = StandinResponse::json(QJsonObject{
          {"data", loads},
          {"meta",
           QJsonObject{{"total", 45}, {"current_page", r.query.queryItemValue("page").toInt()}, {"last_page", 3}}}});
      response.delayMs = 300;
      return response;
    });
    f.chats.server.clearLog();
    // 800 pixels before the end is still too far away to ask for more, while 650 is near enough,
    // so the limit lies between the two.
    bar->setValue(bar->maximum() - 800);
    QTest::qWait(50);
    QVERIFY(f.boardQueries().isEmpty());
    QSignalSpy resets(screen->shownPosts(Mode::loads), &QAbstractItemModel::modelReset);
    const int position = bar->maximum() - 650;
    bar->setValue(position);
    // Five more steps within the range that asks for a page, all while the first request is under
    // way. They have to add no request, and the log must hold one.
    for (int step = 1; step <= 5; ++step) bar->setValue(position + step * 20);
    QTRY_VERIFY(!f.chats.state->exchange().loadingMoreLoads());
    QCOMPARE(f.boardQueries().size(), 1);
    QCOMPARE(f.boardQueries().first().query.queryItemValue("page"), QStringLiteral("2"));
    QCOMPARE(screen->shownPosts(Mode::loads)->rowCount(), 40);
    QCOMPARE(resets.size(), 0);
    // The new rows must not move the reader: the bar stays at the last of the five steps, 100
    // pixels past the first.
    QCOMPARE(bar->value(), position + 100);
  }

  void deepLinkedPost_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<std::optional<qint64>>("loadId");
    QTest::addColumn<std::optional<qint64>>("vehicleId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");
    QTest::newRow("both ids: the load only")
        << 1280 << std::optional<qint64>(499) << std::optional<qint64>(301) << "Shared load" << int(Mode::loads);
    QTest::newRow("a load not on the page is fetched")
        << 1280 << std::optional<qint64>(460) << std::optional<qint64>() << "Shared load" << int(Mode::loads);
    QTest::newRow("a vehicle switches the board and the pager")
        << 1000 << std::optional<qint64>() << std::optional<qint64>(301) << "Shared vehicle" << int(Mode::vehicles);
    QTest::newRow("an unknown post shows the message bar")
        << 1280 << std::optional<qint64>(9999) << std::optional<qint64>() << "" << int(Mode::loads);
  }
  void deepLinkedPost() {
    QFETCH(int, width);
    QFETCH(std::optional<qint64>, loadId);
    QFETCH(std::optional<qint64>, vehicleId);
    QFETCH(QString, title);
    QFETCH(int, mode);
    BoardFixture f;
    int cleared = 0;
    ExchangeScreen::Options options;
    options.targetNonce = 1;
    options.sharedLoadId = loadId;
    options.sharedVehicleId = vehicleId;
    options.onClearTarget = [&cleared] { ++cleared; };
    // Cleared before the screen is built, because the screen starts on its target by itself and
    // the requests it makes for it belong to the check on the vehicle.
    f.chats.server.clearLog();
    ExchangeScreen *screen = f.makeScreen(options, width);
    QTRY_COMPARE(cleared, 1);
    QCOMPARE(int(screen->mode()), mode);
    // Pager pages carry the same numbers as the modes, so the narrow form has to show the page of
    // the mode the link switched to.
    if (!screen->isWideLayout()) QCOMPARE(screen->pagerPage(), mode);
    // Holds for every row: with both ids the vehicle is ignored, and in the vehicle's own row the
    // post is found without a request of its own.
    QVERIFY(f.chats.to("GET", "/vehicles/301").isEmpty());
    if (title.isEmpty()) {
      QTRY_VERIFY(MessageBar::current(screen));
      QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("This shared post is no longer available."));
      QCOMPARE(MessageBar::current(screen)->duration(), 4000ms);
      QVERIFY(!f.sheet());
      return;
    }
    QTRY_VERIFY(f.sheet());
    QCOMPARE(f.sheet()->findChild<QLabel *>(QStringLiteral("sharedPostTitle"))->text(), title);
    QVERIFY(f.sheet()->panel()->height() <= qRound(f.root.height() * ExchangeScreen::kSheetHeightFraction));
    // The post itself shows, not just the sheet's handle; Escape closes it.
    auto *card = f.sheet()->findChild<PostCardView *>();
    QVERIFY(card && card->isVisible());
    QVERIFY(card->visibleRegion().boundingRect().height() > 100);
    // The key goes to whichever widget has the focus, so this also checks that opening the sheet
    // moved the focus to where Escape is handled.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!f.sheet());
    // A new request with the same ids opens the post again once the sheet is closed.
    options.targetNonce = 2;
    screen->setOptions(options);
    QTRY_COMPARE(screen->openedPosts().size(), 2);
    QTRY_VERIFY(f.sheet());
  }

  // An answer whose "data" is null names no post: the link fails as for an unknown post, and
  // no empty load joins the board.
  void aNullAnswerIsNoPost() {
    BoardFixture f;
    f.chats.server.route("GET", "/api/loads/{id}", StandinResponse::json(QJsonObject{{"data", QJsonValue::Null}}));
    ExchangeScreen::Options options;
    options.targetNonce = 1;
    options.sharedLoadId = 8888;
    ExchangeScreen *screen = f.makeScreen(options);
    QTRY_VERIFY(MessageBar::current(screen));
    QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("This shared post is no longer available."));
    QVERIFY(!f.sheet());
    // A load made from an empty object would have the id 0, so that value shows whether one
    // slipped into the board.
    for (const FreightLoad &load : f.chats.state->exchange().loads()) QVERIFY(load.id != 0);
  }

  void leavingWhileThePostLoadsShowsNothing() {
    BoardFixture f;
    f.chats.server.route("GET", "/api/loads/{id}", chat_json::failure(300, 404));
    ExchangeScreen::Options options;
    options.targetNonce = 1;
    options.sharedLoadId = 777;
    ExchangeScreen *screen = f.makeScreen(options);
    QTRY_COMPARE(f.chats.to("GET", "/loads/777").size(), 1);
    // Deleted while its request is still open. The answer then has no screen to report to, and
    // from here on the fixture's screen pointer must not be used.
    delete screen;
    QTest::qWait(500);
    // Looked up from the window, since the screen is gone, after a wait that leaves the failed
    // answer time to arrive.
    QVERIFY(!MessageBar::current(&f.root));
    QVERIFY(!f.sheet());
  }

  void narrowSearchOpensFocusedAndClosesEmpty() {
    BoardFixture f;
    ExchangeScreen *screen = f.makeScreen({}, 1000);
    screen->toggleMobileSearch();
    QVERIFY(screen->isMobileSearchOpen());
    QVERIFY(!screen->mobileModeBar()->isVisible());
    QVERIFY(!screen->mobileHeader()->largeTitleShown());
    QTRY_VERIFY(screen->searchField()->hasFocus());
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
    // The rows are gone right after typing, by the client's filter and without waiting for the
    // server.
    QCOMPARE(screen->shownPosts(Mode::loads)->rowCount(), 0);
    BoardColumn *loads = screen->column(Mode::loads);
    QVERIFY(loads->noMatch()->isVisible());
    QCOMPARE(loads->noMatch()->text(), QStringLiteral("No loads match the selected filters."));
    QVERIFY(!loads->loadMoreControl()->isVisible());
    screen->closeMobileSearch();
    // Closing has to empty both the field and the filter value. A filter left behind would keep
    // hiding posts with no field on screen to show why.
    QCOMPARE(screen->searchField()->text(), QString());
    QCOMPARE(screen->filterValues().search, QString());
    QVERIFY(screen->mobileModeBar()->isVisible());
    QCOMPARE(screen->shownPosts(Mode::loads)->rowCount(), 20);
    // The mode bar moves the pager.
    QTest::mouseClick(screen->mobileModeBar()->findChild<QAbstractButton *>(QStringLiteral("vehiclesModeItem")),
                      Qt::LeftButton);
    QCOMPARE(screen->mode(), Mode::vehicles);
    QCOMPARE(screen->pagerPage(), 1);
    QCOMPARE(screen->mobileHeader()->largeTitleLabel()->text(), QStringLiteral("Vehicles"));
  }

  // A vehicle card lays its tags out as with short texts whatever a city or a destination holds
  // (a pasted log after "Skopje"): every tag stays, each on one line inside the card's text column,
  // and the short ones keep their own widths.
  void vehicleCardKeepsItsTagsWithTextsOfAnyLength_data() {
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("destination");
    // The long texts are built once and shared by the rows; copies of a QString share their data,
    // so passing them along costs little.
    const QString longCity = sample_long_texts::lengthened(QStringLiteral("Skopje"), 1200000);
    const QString longDestination = sample_long_texts::lengthened(QStringLiteral("Germany, Austria"), 1200000);
    QTest::newRow("short texts") << QStringLiteral("Skopje") << QStringLiteral("Germany, Austria");
    QTest::newRow("long city") << longCity << QStringLiteral("Germany, Austria");
    QTest::newRow("long destination") << QStringLiteral("Skopje") << longDestination;
    QTest::newRow("both long") << longCity << longDestination;
  }
  void vehicleCardKeepsItsTagsWithTextsOfAnyLength() {
    QFETCH(QString, city);
    QFETCH(QString, destination);
    const auto vehicle = [](const QString &city, const QString &destination) {
      VehiclePost post;
      post.id = 1;
      post.truckType = QStringLiteral("Mega trailer");
      post.currentCity = city;
      post.destinationPreference = destination;
      post.capacity = 24;
      post.availableDate = QStringLiteral("2025-06-12T08:00:00Z");
      post.company.companyName = QStringLiteral("Trans Kosova");
      return BoardPost(post);
    };
    const BoardPost post = vehicle(city, destination);
    PostCardView view(post, {});
    // As wide as a card on the board in a window of 1280 pixels.
    view.resize(900, view.sizeHint().height());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    saveLook(&view, QStringLiteral("vehicle-card-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    const PostCardStyle style = PostCardStyle::of(&view);
    const QRect card = view.rect();
    const QList<QRect> tags = postCardTags(card, post, style);
    // The same card, style and width with short texts gives the rectangles to compare with, so the
    // test needs no fixed pixel values and holds for any font.
    const QList<QRect> shortTags =
        postCardTags(card, vehicle(QStringLiteral("Skopje"), QStringLiteral("Germany, Austria")), style);
    // Place, date, capacity and destination, left to right inside the card's text column (which
    // ends before the share button).
    QCOMPARE(tags.size(), 4);
    QCOMPARE(shortTags.size(), 4);
    // The column's width is the left edge of the share button, so its last pixel lies just before
    // the button and a tag reaching under the button fails.
    const QRect textColumn(card.left(), card.top(), postCardButtons(card, post, style).share.left(), card.height());
    for (int i = 0; i < tags.size(); ++i) {
      QVERIFY2(textColumn.contains(tags[i]), qPrintable(QStringLiteral("tag %1 leaves the card").arg(i)));
      // An equal top and height show that a long text was cut to its line and neither wrapped nor
      // pushed a tag down to another row.
      QCOMPARE(tags[i].top(), shortTags[i].top());
      QCOMPARE(tags[i].height(), shortTags[i].height());
      // QRect's right edge is the last pixel inside: a tag at 0 with a width of 10 ends at 9, and
      // the next may start at 10 but not overlap.
      if (i > 0) QVERIFY(tags[i].left() > tags[i - 1].right());
    }
    // The date and the capacity are as wide as with short texts.
    QCOMPARE(tags[1].width(), shortTags[1].width());
    QCOMPARE(tags[2].width(), shortTags[2].width());
  }
};

QTEST_MAIN(ExchangeScreenTest)
#include "exchange_screen_test.moc"
