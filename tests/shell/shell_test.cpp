// test-label: shell
// The signed-in shell against the stand-in's sample account: deep-link routing, the first
// frame's pending links, sections, the in-app banner and the impersonation strip.
#include "backend/sample_chats.h"
#include "backend/sample_session.h"
#include "backend/sample_state.h"
#include "core/state/app_state.h"
#include "features/admin/admin_screen.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/message_thread.h"
#include "features/exchange/exchange_banner_ad.h"
#include "features/exchange/exchange_screen.h"
#include "features/notifications/notification_inbox_screen.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/confirm_dialog.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shell/app_shell.h"
#include "shell/desktop_rail.h"
#include "shell/impersonation_strip.h"
#include "shell/in_app_notification_banner.h"
#include "shell/shell_hooks.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Holds the window, the sample account's state and the shell for one test. A test constructs it,
// installs the hooks and server routes that start-up must meet, and only then calls makeShell(),
// which returns after the shell has been wired. Hooks that are consulted later, such as those for
// the post dialogs, may be installed afterwards.
struct ShellFixture {
  ShellFixture() {
    // The hooks are one shared instance for the whole process, so a hook left by an earlier test
    // would otherwise still run here.
    ShellHooks::reset();
    // An empty answer lets banners through. Only an explicit false, as in
    // bannerIgnoredInNotificationsSection(), holds them back.
    ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
    // The timings are static and the tests' waits are built on them: 700 ms for the category
    // "message", 500 ms for other categories. Changing either number means recalculating the waits
    // in bannerTimesAndReplacement().
    AppShell::bannerTimings() = AppShell::BannerTimings{std::chrono::milliseconds(700), std::chrono::milliseconds(500),
                                                        std::chrono::milliseconds(20), std::chrono::milliseconds(20)};
    // Strings and state are attached to the root before any shell exists, because the shell is
    // built as the root's child and finds both there.
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 800);
  }
  // Test hooks capture locals by reference, so they must be gone before the next test could call
  // them.
  ~ShellFixture() { ShellHooks::reset(); }

  // Sizes the shell by hand because no layout on the root does it, so a test that wants another
  // width resizes the root first. The event loop then runs for up to five seconds until the shell
  // reports that it is wired.
  AppShell *makeShell() {
    shell = new AppShell(&root);
    shell->resize(root.size());
    root.show();
    QTest::qWaitFor([this] { return shell->isWired(); }, 5000);
    return shell;
  }
  // Counts requests to the conversation itself and to anything below it, such as its messages. The
  // slash in the prefix keeps ids apart: for id 4, "/api/chats/4/messages" counts but
  // "/api/chats/42" does not.
  int chatRequests(qint64 id) const {
    int count = 0;
    for (const StandinRequest &r : chats.server.requests())
      if (r.path == QStringLiteral("/api/chats/%1").arg(id) ||
          r.path.startsWith(QStringLiteral("/api/chats/%1/").arg(id)))
        ++count;
    return count;
  }

  // Declared before the root so that it is destroyed after it: the widgets go first, while the
  // state they refer to is still alive.
  ChatFixture chats;
  QWidget root;
  // Not owned here; the root deletes the shell as its child.
  AppShell *shell = nullptr;
};

// Builds a notification with just the fields the banner tests need. The link is set unless it is a
// null string, so a blank one such as two spaces does reach the shell as a link.
AppNotification notification(const QString &id, const QString &category, const QString &link = {}) {
  AppNotification n;
  n.id = id;
  n.category = category;
  n.title = QStringLiteral("Title ") + id;
  n.body = QStringLiteral("Body");
  if (!link.isNull()) n.deepLink = link;
  return n;
}

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test pairs each function with the one of the same name ending in _data and runs it once for
  // every row, so a row's values must follow the order of its columns.
  void idsFromPaths_data();
  void idsFromPaths();
  void routesLinks_data();
  void routesLinks();
  void sameExchangeLinkOpensPostAgain();
  void pendingAppLinkThenPushLink();
  void notificationActionReachesTheState();
  void sectionChangeMakesFreshScreen();
  void aScreenOpeningAnotherGivesItTheKeyboard();
  void theBannersChatOpensTheAdvertisersConversation_data();
  void theBannersChatOpensTheAdvertisersConversation();
  void railFollowsStateAndOpensDialogs();
  void bannerTimesAndReplacement();
  void bannerIgnoredInNotificationsSection();
  void bannerPressRoutesOrOpensInbox();
  void impersonationStrip();
  void failedReturnToAdminIsShownAndChangesNothing();
  void inboxListsMarksAndDeletes();
  void inboxTileClick_data();
  void inboxTileClick();
  void inboxPullsToRefreshAndBellFollowsTheme();
  void inboxShowsAFailedLoadWithRetry();
  void bannerFollowsSidewaysDrag();
  void railSaysUnreadCountToScreenReaders();
};

// Each row holds a path and the ids expected from it. At most one of the three is set, since a
// link names either a conversation, a load or a vehicle.
void ShellTest::idsFromPaths_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<std::optional<qint64>>("chat");
  QTest::addColumn<std::optional<qint64>>("load");
  QTest::addColumn<std::optional<qint64>>("vehicle");
  const std::optional<qint64> none;
  QTest::newRow("chat") << "/chats/42" << std::optional<qint64>(42) << none << none;
  // The prefix selects the base, so 0x1F is read as 1 * 16 + 15 = 31.
  QTest::newRow("chat hex") << "/chats/0x1F" << std::optional<qint64>(31) << none << none;
  // The parser keeps the sign; it does not turn a negative number into "no id".
  QTest::newRow("chat signed") << "/chats/-3" << std::optional<qint64>(-3) << none << none;
  QTest::newRow("chat text") << "/chats/abc" << none << none << none;
  QTest::newRow("chats alone") << "/chats" << none << none << none;
  QTest::newRow("load") << "/exchange/loads/17" << none << std::optional<qint64>(17) << none;
  // Both "load" and "loads" are accepted, and segments after the id are ignored.
  QTest::newRow("load singular, extra") << "/exchange/load/5/x" << none << std::optional<qint64>(5) << none;
  QTest::newRow("vehicle") << "/exchange/vehicle/9" << none << none << std::optional<qint64>(9);
  // An unknown kind yields no id even though a number follows it.
  QTest::newRow("trucks") << "/exchange/trucks/9" << none << none << none;
  // The first segment has to match as a whole, so "exchanges" is not taken for "exchange".
  QTest::newRow("exchanges") << "/exchanges/loads/5" << none << none << none;
}

// Both parsers get every path, which also proves that a chat link yields no exchange id and the
// other way round.
void ShellTest::idsFromPaths() {
  QFETCH(QString, path);
  QFETCH(std::optional<qint64>, chat);
  QFETCH(std::optional<qint64>, load);
  QFETCH(std::optional<qint64>, vehicle);
  QCOMPARE(deep_links::chatIdFromLink(path), chat);
  const std::optional<ExchangeDeepLinkTarget> target = deep_links::exchangeTargetFromLink(path);
  // A missing target and a target without ids both become nullopt here, so the rows say nothing
  // about which of the two the parser returns.
  QCOMPARE(target ? target->loadId : std::nullopt, load);
  QCOMPARE(target ? target->vehicleId : std::nullopt, vehicle);
}

// Each row gives a link, the section shown afterwards, the conversation that must be fetched (0
// for none) and the post the exchange board must open.
void ShellTest::routesLinks_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<int>("section");
  QTest::addColumn<qint64>("chatFetched");
  QTest::addColumn<QString>("opened");  // "" or "load 17" / "vehicle 9"
  // routesLinks() starts in Settings, so this is the section expected when a link is ignored.
  const int settings = int(ShellSection::Settings);
  QTest::newRow("/chats/42") << "/chats/42" << int(ShellSection::Chats) << qint64(42) << "";
  QTest::newRow("/chats") << "/chats" << int(ShellSection::Chats) << qint64(0) << "";
  QTest::newRow("/chats/abc") << "/chats/abc" << int(ShellSection::Chats) << qint64(0) << "";
  // Zero parses as a number but names no conversation: the section opens and nothing is fetched.
  QTest::newRow("/chats/0") << "/chats/0" << int(ShellSection::Chats) << qint64(0) << "";
  QTest::newRow("/exchange/loads/17") << "/exchange/loads/17" << int(ShellSection::Exchange) << qint64(0) << "load 17";
  QTest::newRow("/exchange/vehicle/9") << "/exchange/vehicle/9" << int(ShellSection::Exchange) << qint64(0)
                                       << "vehicle 9";
  // Without a usable id the board still opens, only without a post.
  QTest::newRow("/exchange/trucks/9") << "/exchange/trucks/9" << int(ShellSection::Exchange) << qint64(0) << "";
  QTest::newRow("/settings ignored") << "/settings" << settings << qint64(0) << "";
  QTest::newRow("/admin ignored") << "/admin" << settings << qint64(0) << "";
  // A path that merely begins with "/profile" is enough to open the Profile.
  QTest::newRow("/profile-x") << "/profile-x" << int(ShellSection::Profile) << qint64(0) << "";
  QTest::newRow("/my-posts") << "/my-posts" << int(ShellSection::MyPosts) << qint64(0) << "";
  // In a link with the app's own scheme the part right after "://" names the section.
  QTest::newRow("vemtor link") << "vemtor://advertisements/3" << int(ShellSection::Advertisements) << qint64(0) << "";
}

// Follows one link from handleDeepLink() to its effects: the section changes at once, while the
// conversation's request and the opened post come later through the event loop and are polled for.
void ShellTest::routesLinks() {
  QFETCH(QString, link);
  QFETCH(int, section);
  QFETCH(qint64, chatFetched);
  QFETCH(QString, opened);
  ShellFixture f;
  AppShell *shell = f.makeShell();
  // Start away from both targets, so that a link has to switch the section.
  shell->setSection(ShellSection::Settings);
  // Taken after start-up, so that only requests caused by the link count.
  const int before = f.chatRequests(42);
  shell->handleDeepLink(link);
  QCOMPARE(int(shell->section()), section);
  if (chatFetched) {
    QTRY_VERIFY(f.chatRequests(chatFetched) > before);
  } else {
    // That nothing was sent can only be seen after giving a request time to go out.
    QTest::qWait(50);
    QCOMPARE(f.chatRequests(42), before);
    QCOMPARE(f.chatRequests(0), 0);
  }
  // Applies only to rows that end on the exchange board; for other sections the cast gives null
  // and the block is skipped.
  if (auto *board = qobject_cast<ExchangeScreen *>(shell->content())) {
    if (opened.isEmpty()) {
      QTest::qWait(20);
      QVERIFY(board->openedPosts().isEmpty());
    } else {
      const bool vehicle = opened.startsWith(QLatin1String("vehicle"));
      // The text after the space is the id: "vehicle 9" becomes {true, 9} and "load 17" becomes
      // {false, 17}.
      const ExchangeScreen::OpenedPost expected{vehicle, opened.section(QLatin1Char(' '), 1).toLongLong()};
      QTRY_COMPARE(board->openedPosts().size(), 1);
      QCOMPARE(board->openedPosts().first(), expected);
      // The board handed the target back; the counter stays.
      QVERIFY(!board->options().sharedLoadId && !board->options().sharedVehicleId);
    }
  }
}

// Following the same link twice leaves the target's id unchanged, so the id alone could not tell
// the board to open the post again. The shell's counter rises with each link and makes the second
// one count.
void ShellTest::sameExchangeLinkOpensPostAgain() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  shell->handleDeepLink(QStringLiteral("/exchange/loads/17"));
  auto *board = qobject_cast<ExchangeScreen *>(shell->content());
  QVERIFY(board);
  QTRY_COMPARE(board->openedPosts().size(), 1);
  shell->handleDeepLink(QStringLiteral("/exchange/loads/17"));
  // The screen is kept, not rebuilt; otherwise its list of opened posts would start again from
  // empty and never reach two.
  QCOMPARE(shell->content(), board);
  QTRY_COMPARE(board->openedPosts().size(), 2);
  const ExchangeScreen::OpenedPost load17{false, 17};
  QCOMPARE(board->openedPosts().last(), load17);
  // One step for each of the two links.
  QCOMPARE(shell->exchangeTargetNonce(), 2);
}

// Checks the order in which start-up collects links, and then that links arriving later through
// the hooks' signals take the same route.
void ShellTest::pendingAppLinkThenPushLink() {
  ShellFixture f;
  QStringList order;
  ShellHooks *hooks = ShellHooks::instance();
  // These three hooks run during start-up, so they are installed before makeShell(). Each notes
  // its name, which makes the order itself comparable.
  hooks->startDeepLinkHandling = [&order] { order << QStringLiteral("host handler"); };
  hooks->consumePendingAppLinks = [&order] {
    order << QStringLiteral("app links");
    return QStringList{QStringLiteral("/my-posts")};
  };
  hooks->consumePendingPushLink = [&order](AppState *) {
    order << QStringLiteral("push link");
    return std::optional<QString>(QStringLiteral("/chats/42"));
  };
  AppShell *shell = f.makeShell();
  // The host handler comes first, before either kind of pending link is collected.
  QCOMPARE(order, (QStringList{"host handler", "app links", "push link"}));
  // Both were routed, the push link last, so its section is shown.
  QCOMPARE(shell->section(), ShellSection::Chats);
  QTRY_VERIFY(f.chatRequests(42) > 0);
  // Live links from every source reach the routing.
  Q_EMIT hooks->appLink(QStringLiteral("/profile"));
  QCOMPARE(shell->section(), ShellSection::Profile);
  Q_EMIT hooks->pushDeepLink(QStringLiteral("/exchange"));
  QCOMPARE(shell->section(), ShellSection::Exchange);
  Q_EMIT hooks->desktopDeepLink(QStringLiteral("vemtor://chats"));
  QCOMPARE(shell->section(), ShellSection::Chats);
  QVariantMap received;
  // The map is taken by value because a coroutine can outlive the call that started it; a
  // reference might then refer to a map that is gone.
  hooks->handleNotificationAction = [&received](AppState *, QVariantMap action) -> QCoro::Task<> {
    received = action;
    // The co_return after this is never reached, but it is what makes the lambda a coroutine.
    // Without it the exception would leave the call itself instead of being stored in the task.
    throw std::runtime_error("refused");  // a failure is ignored
    co_return;
  };
  Q_EMIT hooks->desktopNotificationAction(QVariantMap{{"action", "CHAT_MARK_READ"}});
  // Comparing without a wait works because the task runs straight away up to its throw, which
  // comes after the assignment.
  QCOMPARE(received.value("action").toString(), QStringLiteral("CHAT_MARK_READ"));
}

// Without test hooks a desktop notification's action is carried out by the state: a mark-read
// for conversation 42 marks it read on the server.
void ShellTest::notificationActionReachesTheState() {
  ShellFixture f;
  f.makeShell();
  // All values travel as strings, the conversation id included, so the state has to convert "42"
  // before it can address the conversation.
  Q_EMIT ShellHooks::instance()->desktopNotificationAction(
      QVariantMap{{"action", "CHAT_MARK_READ"}, {"conversation_id", "42"}, {"reply_text", ""}});
  QTRY_VERIFY(f.chatRequests(42) > 0);
  // Let the answer come back before the state goes away.
  QTest::qWait(300);
}

// Leaving a section destroys its screen and coming back builds a new one, so nothing held only in
// a screen survives the change. An announcement from the state, by contrast, must not rebuild it.
void ShellTest::sectionChangeMakesFreshScreen() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  // A QPointer turns null when its widget is deleted, which is how the test sees the old board go.
  QPointer<QWidget> board = shell->content();
  QCOMPARE(board->objectName(), QStringLiteral("exchangeScreen"));
  shell->openChats();
  QCOMPARE(shell->content()->objectName(), QStringLiteral("chatScreen"));
  shell->setSection(ShellSection::Exchange);
  // Polled because the old screen may be deleted only on a later turn of the event loop.
  QTRY_VERIFY(!board);
  QCOMPARE(shell->content()->objectName(), QStringLiteral("exchangeScreen"));
  // A change of the state keeps the section's screen.
  QPointer<QWidget> current = shell->content();
  // Announces every part of the state as changed, the widest case a screen has to live through.
  Q_EMIT f.chats.state->changed(StateChanges::everything());
  QCOMPARE(shell->content(), current.data());
}

void ShellTest::aScreenOpeningAnotherGivesItTheKeyboard() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  // Qt gives a widget the focus only in an active window, so the checks below would be meaningless
  // before this.
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
  shell->setSection(ShellSection::Settings);
  SettingsScreen *settings = nullptr;
  // The assignment sits inside the polled condition so that the content is looked up afresh on
  // each try.
  QTRY_VERIFY((settings = qobject_cast<SettingsScreen *>(shell->content())) && settings->isVisible());
  // Space on the settings' profile entry opens the Profile: the keyboard goes into it, not to the
  // rail, where the burst's next Space would open a section nobody chose.
  settings->profileSummary()->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(settings->profileSummary()->hasFocus());
  QTest::keyClick(settings->profileSummary(), Qt::Key_Space);
  QTRY_COMPARE(shell->section(), ShellSection::Profile);
  QTRY_VERIFY(shell->content()->isAncestorOf(QApplication::focusWidget()));
  QVERIFY(!shell->rail()->isAncestorOf(QApplication::focusWidget()));
  // A section chosen on the rail leaves the keyboard there: the user is going through the rail.
  QPointer<QWidget> railButton;
  // Takes the first button that is visible and reachable by Tab. Hidden entries, such as the
  // console's for this user, cannot hold the focus.
  for (QAbstractButton *button : shell->rail()->findChildren<QAbstractButton *>())
    if (!railButton && button->isVisible() && (button->focusPolicy() & Qt::TabFocus)) railButton = button;
  QVERIFY(railButton);
  railButton->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(railButton->hasFocus());
  shell->setSection(ShellSection::Chats);
  // Gives a late focus change time to happen, so that the check below would catch it.
  QTest::qWait(50);
  QVERIFY(shell->rail()->isAncestorOf(QApplication::focusWidget()));
}

// The same press is tried at two window widths: at 1200 the conversation opens in the chats
// section, at 1600 in a pane docked in the window.
void ShellTest::theBannersChatOpensTheAdvertisersConversation_data() {
  QTest::addColumn<int>("width");
  QTest::newRow("chats section") << 1200;
  QTest::newRow("docked pane") << 1600;
}

void ShellTest::theBannersChatOpensTheAdvertisersConversation() {
  QFETCH(int, width);
  ShellFixture f;
  // Has to come before makeShell(), which copies the root's size to the shell.
  f.root.resize(width, 900);
  f.makeShell();
  ExchangeBannerAd *banner = nullptr;
  QTRY_VERIFY((banner = f.root.findChild<ExchangeBannerAd *>()) && banner->isVisible());
  QTest::mouseClick(banner->chatButton(), Qt::LeftButton);
  // The advertiser's conversation, with its history and not only the newest line the list holds.
  QTRY_COMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(sample::kAdvertiserChatId));
  ChatScreen *screen = nullptr;
  // The chat screen is searched for in the whole window because in the docked case it is not the
  // shell's content. Only a visible one counts.
  QTRY_VERIFY([&] {
    for (ChatScreen *s : f.root.findChildren<ChatScreen *>())
      if (s->isVisible()) screen = s;
    return screen != nullptr;
  }());
  // The conversation holds two messages. A count of one would mean that only the list's newest
  // line is shown and the history was not loaded.
  QTRY_COMPARE(screen->thread()->shownMessageCount(), 2);
  QCOMPARE(f.chats.room(sample::kAdvertiserChatId)->messages.first().id, sample::kAdvertiserIntroId);
}

// Checks both directions: the rail's selection, badge and tooltip follow the state and the
// section, and its entries change the section or open a dialog.
void ShellTest::railFollowsStateAndOpensDialogs() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  DesktopRail *rail = shell->rail();
  QVERIFY(rail->entry("exchange")->isSelected());
  QCOMPARE(rail->entry("notifications")->badge(), f.chats.state->inbox().unreadNotificationCount());
  // The sample user is no administrator: the console is neither offered nor shown, as when an
  // administrator logs in as a user while it is open.
  QVERIFY(!rail->entry("admin")->isVisible());
  // Asking for the console directly, past the hidden entry, must be refused as well; the shell
  // ends on the exchange board.
  shell->setSection(ShellSection::Admin);
  QCOMPARE(shell->section(), ShellSection::Exchange);
  QVERIFY(!shell->findChild<AdminScreen *>());
  QVERIFY(rail->entry("exchange")->isSelected());
  QCOMPARE(rail->avatarButton()->toolTip(), plainToolTip(f.chats.state->session().user()->company.companyName));
  QTest::mouseClick(rail->entry("notifications"), Qt::LeftButton);
  QCOMPARE(shell->section(), ShellSection::Notifications);
  QVERIFY(rail->entry("notifications")->isSelected());
  QTest::mouseClick(rail->avatarButton(), Qt::LeftButton);
  QCOMPARE(shell->section(), ShellSection::Profile);
  int loads = 0, vehicles = 0;
  // With these hooks set, the entries only count a call and no real dialog opens to block the
  // test. They are looked up at the click, so setting them after start-up is early enough.
  ShellHooks::instance()->showPostLoadDialog = [&loads](QWidget *) { ++loads; };
  ShellHooks::instance()->showPostVehicleDialog = [&vehicles](QWidget *) { ++vehicles; };
  QTest::mouseClick(rail->entry("postLoad"), Qt::LeftButton);
  QTest::mouseClick(rail->entry("postVehicle"), Qt::LeftButton);
  QCOMPARE(loads, 1);
  QCOMPARE(vehicles, 1);
  // Opening a dialog leaves the section alone; it is still the one the avatar opened.
  QCOMPARE(shell->section(), ShellSection::Profile);
  // The create sheet's entries close it and open the dialog.
  shell->showCreateSheet();
  // The sheet is placed in the window rather than inside the shell, so the search starts at the
  // window.
  auto *sheet = shell->window()->findChild<QWidget *>(QStringLiteral("modalSheet"));
  QVERIFY(sheet);
  QPushButton *entry = nullptr;
  // The entry is found by its English label, so a change to that text breaks the lookup.
  for (QPushButton *b : sheet->findChildren<QPushButton *>())
    if (b->text() == QStringLiteral("Post vehicle")) entry = b;
  QVERIFY(entry);
  QTest::mouseClick(entry, Qt::LeftButton);
  // The rail's click made it one and the sheet's entry adds the second.
  QCOMPARE(vehicles, 2);
  QTRY_VERIFY(!shell->window()->findChild<QWidget *>(QStringLiteral("modalSheet")));
}

// Follows a banner through replacement, expiry and closing. The shell holds one banner at a time,
// and both its timer and its dismissal must concern that banner alone.
void ShellTest::bannerTimesAndReplacement() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  shell->showInAppNotification(notification("a", "message"));
  QVERIFY(shell->banner());
  QVERIFY(shell->banner()->newMessagesLabel()->isVisibleTo(shell->banner()));
  QCOMPARE(shell->banner()->avatar()->findChild<QWidget *>("categoryIcon") != nullptr, true);
  // Two arrivals apart: the second replaces the first and keeps its own full time.
  QTest::qWait(300);
  shell->showInAppNotification(notification("b", "Message"));
  QCOMPARE(shell->banner()->notification().id, QStringLiteral("b"));
  // Another letter case: the shorter time, but the message label and icon.
  QVERIFY(shell->banner()->isMessage());
  QCOMPARE(InAppNotificationBanner::icon("Message"), QStringLiteral("chat_bubble_outline"));
  // The first banner came at 0 ms and would end at 700; the second came at 300 and ends at 800.
  // This wait leads to about 750, when the second must still be there, so a timer left from the
  // first would be caught.
  QTest::qWait(450);  // past the first one's 700 ms
  QVERIFY(shell->banner());
  // About 50 ms of the second banner's time are left; the rest of the limit is slack for a slow
  // machine.
  QTRY_VERIFY_WITH_TIMEOUT(!shell->banner(), 400);
  // A close from a replaced banner never hides the newer one.
  shell->showInAppNotification(notification("c", "support"));
  // Dismissal names the notification it is meant for, and an id other than the shown one is
  // ignored.
  shell->dismissInAppNotification(QStringLiteral("a"));
  QVERIFY(shell->banner());
  QTest::mouseClick(shell->banner()->closeButton(), Qt::LeftButton);
  QVERIFY(!shell->banner());
}

// Two conditions drop an arriving notification: the inbox is open, or the application is not
// active. A dropped one must not disturb the banner already shown, so "a" stays throughout. There
// is no waiting in between, as "a" would expire after 500 ms.
void ShellTest::bannerIgnoredInNotificationsSection() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  shell->showInAppNotification(notification("a", "support"));
  shell->setSection(ShellSection::Notifications);
  shell->showInAppNotification(notification("b", "support"));
  QCOMPARE(shell->banner()->notification().id, QStringLiteral("a"));
  shell->setSection(ShellSection::Exchange);
  ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(false); };
  shell->showInAppNotification(notification("c", "support"));
  QCOMPARE(shell->banner()->notification().id, QStringLiteral("a"));
}

// Pressing a banner follows its link if it has one, and otherwise opens the inbox and marks the
// notification read.
void ShellTest::bannerPressRoutesOrOpensInbox() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  // A real entry of the sample inbox is needed, because the mark-read request is addressed by its
  // id.
  const QString id = f.chats.state->inbox().notifications().value(0).id;
  QVERIFY(!id.isEmpty());
  // Two spaces are a link that is present but blank, which has to count as no link.
  shell->showInAppNotification(notification(id, "message", QStringLiteral("  ")));
  QTest::mouseClick(shell->banner(), Qt::LeftButton, {}, QPoint(60, 40));
  QCOMPARE(shell->section(), ShellSection::Notifications);
  QVERIFY(!shell->banner());
  // Either verb is accepted, but the two counts must add up to one, so that the entry is marked
  // once and not by both.
  QTRY_COMPARE(f.chats.server.requestsTo("POST", QStringLiteral("/api/notifications/%1/read").arg(id)).size() +
                   f.chats.server.requestsTo("PATCH", QStringLiteral("/api/notifications/%1/read").arg(id)).size(),
               1);
  shell->setSection(ShellSection::Exchange);  // no banner while the inbox is open
  // The id "x" is not in the inbox; the link is routed all the same.
  shell->showInAppNotification(notification("x", "message", QStringLiteral("/chats/12")));
  QTest::mouseClick(shell->banner(), Qt::LeftButton, {}, QPoint(60, 40));
  QCOMPARE(shell->section(), ShellSection::Chats);
  QTRY_VERIFY(f.chatRequests(12) > 0);
}

// The texts and colours are checked on a strip of its own, fed directly, because the shell's strip
// stays hidden while nobody is impersonated.
void ShellTest::impersonationStrip() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  QVERIFY(!shell->strip()->isVisible());
  ImpersonationStrip &strip = *new ImpersonationStrip(&f.root);
  UserProfile user;
  user.name = QStringLiteral("Goran Petrovski");
  strip.update(user, toJsonObject(QJsonObject{{"admin_name", "Ana"}}));
  QCOMPARE(strip.title(), QStringLiteral("Viewing as Goran Petrovski"));
  // Without a reason the separator remains, with nothing after it.
  QCOMPARE(strip.subtitle(), QStringLiteral("Admin: Ana · "));
  // Without a user the title falls back to a general wording instead of an empty name.
  strip.update(std::nullopt, toJsonObject(QJsonObject{{"admin_name", "Ana"}, {"reason", "Ticket 7"}}));
  QCOMPARE(strip.title(), QStringLiteral("Viewing as another user"));
  QCOMPARE(strip.subtitle(), QStringLiteral("Admin: Ana · Ticket 7"));
  QSignalSpy back(&strip, &ImpersonationStrip::returnToAdmin);
  QTest::mouseClick(strip.returnButton(), Qt::LeftButton);
  QCOMPARE(back.size(), 1);

  // The way back reads in the strip's own text colour on its red, never in the primary green.
  strip.resize(700, strip.sizeHint().height());
  strip.show();
  // Both themes are checked, since the button's colour has to follow a live switch and not only
  // the theme it was built under.
  for (const bool dark : {false, true}) {
    applyThemeLive(dark);
    const ColorScheme &scheme = VemtorTheme::current().scheme;
    QTest::qWait(20);
    QVERIFY2(pixelsNear(strip.returnButton(), scheme.onErrorContainer) > 20, dark ? "dark" : "light");
    QCOMPARE(pixelsNear(strip.returnButton(), scheme.primary, 40), 0);
  }
  // The theme belongs to the whole application, so later tests would otherwise run in the dark
  // one.
  applyThemeLive(false);
}

// Returning to the administrator either completes or leaves everything as it was. The test first
// makes the administrator's data fail to load and finds strip, impersonation and token unchanged,
// then lets it load and repeats the same click.
void ShellTest::failedReturnToAdminIsShownAndChangesNothing() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  AppState *state = f.chats.state.get();
  awaitTask(state->session().beginImpersonation(
      toJsonObject(QJsonObject{{"token", QString::fromLatin1(sample::kImpersonationToken)},
                               {"impersonation", QJsonObject{{"admin_name", "Ana"}}},
                               {"user", sample::profile()}})));
  QTRY_VERIFY(shell->strip()->isVisible());
  // The administrator's data cannot be loaded: the way back fails and says so.
  const QByteArray admin = QByteArray("Bearer ") + sample::kToken;
  // The answer depends on whose token the request carries: the administrator's load fails with 500
  // while the impersonated user's requests still succeed. Only the way back is therefore affected.
  f.chats.server.route("GET", "/api/dashboard", [admin](const StandinRequest &request) {
    if (request.header("authorization") == admin)
      return StandinResponse::json(QJsonObject{{"message", "Server error"}}, 500);
    return StandinResponse::json(QJsonObject{});
  });
  QTest::mouseClick(shell->strip()->returnButton(), Qt::LeftButton);
  // There may be no message bar yet; an empty text stands in for it until one appears, so the
  // polling does not dereference null.
  QTRY_COMPARE(MessageBar::current(shell) ? MessageBar::current(shell)->text() : QString(),
               QStringLiteral("Server error"));
  QVERIFY(shell->strip()->isVisible());
  // The end of the switch reaches the shell with the state's next announcement, which may follow
  // the message by a turn of the event loop.
  QTRY_VERIFY(shell->strip()->isEnabled());
  QVERIFY(state->session().impersonation());
  // The token must still be the impersonated user's, or later requests would run under a different
  // account from the one the strip names.
  QCOMPARE(state->api()->token(), QString::fromLatin1(sample::kImpersonationToken));
  // Once it can, the same way back completes.
  f.chats.server.route("GET", "/api/dashboard", StandinResponse::json(QJsonObject{}));
  QTest::mouseClick(shell->strip()->returnButton(), Qt::LeftButton);
  QTRY_VERIFY(!shell->strip()->isVisible());
  QVERIFY(!state->session().impersonation());
  QCOMPARE(state->api()->token(), QString::fromLatin1(sample::kToken));
}

// Walks through the inbox in the order a user might: mark all read, cancel a deletion, then
// confirm one. Each step relies on the state the previous one left.
void ShellTest::inboxListsMarksAndDeletes() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  shell->setSection(ShellSection::Notifications);
  auto *inbox = qobject_cast<NotificationInboxScreen *>(shell->content());
  QVERIFY(inbox);
  QTRY_VERIFY(f.chats.to("GET", "/notifications").size() >= 2);  // the refresh and the screen's reload
  // The sample inbox holds two unread entries and one read one.
  const int unread = f.chats.state->inbox().unreadNotificationCount();
  QCOMPARE(unread, 2);
  // Two unread and one read entry make three tiles.
  QCOMPARE(inbox->tiles().size(), 3);
  QVERIFY(inbox->markAllReadButton()->isEnabled());
  QVERIFY(inbox->unreadLabel()->isVisibleTo(inbox));
  QCOMPARE(inbox->unreadLabel()->text(), QStringLiteral("2 unread"));
  QTest::mouseClick(inbox->markAllReadButton(), Qt::LeftButton);
  // At zero the label disappears instead of reading "0 unread".
  QTRY_VERIFY(!inbox->unreadLabel()->isVisibleTo(inbox));
  QVERIFY(!inbox->markAllReadButton()->isEnabled());
  // A read entry is normal weight on the surface colour.
  QCOMPARE(inbox->tiles().first()->titleFont().weight(), QFont::Normal);
  // Delete all is off until the inbox holds the answer, then asks first; cancelling deletes
  // nothing.
  QTRY_VERIFY(inbox->deleteAllButton()->isEnabled());
  QTest::mouseClick(inbox->deleteAllButton(), Qt::LeftButton);
  auto *dialog = shell->window()->findChild<ConfirmDialog *>();
  QVERIFY(dialog);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  QTest::qWait(50);
  QVERIFY(!inbox->tiles().isEmpty());
  QTest::mouseClick(inbox->deleteAllButton(), Qt::LeftButton);
  // The dialog is searched for again because the pointer from the first round belongs to the
  // cancelled one, which may already be deleted.
  QTRY_VERIFY((dialog = shell->window()->findChild<ConfirmDialog *>()) && dialog->isVisible());
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  QTRY_VERIFY(inbox->tiles().isEmpty());
  QVERIFY(inbox->emptyState()->isVisibleTo(inbox));
  QVERIFY(!inbox->deleteAllButton()->isEnabled());
}

void ShellTest::inboxTileClick_data() {
  QTest::addColumn<QString>("link");  // the tile's link; empty for a tile without one
  QTest::addColumn<bool>("readFails");
  QTest::addColumn<int>("section");  // where the shell is afterwards
  QTest::newRow("marks read, then opens the link") << "/chats/41" << false << int(ShellSection::Chats);
  // If the server refuses the mark, the click stops there: the link is not followed and the inbox
  // stays open.
  QTest::newRow("a refused mark opens nothing") << "/chats/41" << true << int(ShellSection::Notifications);
  QTest::newRow("no link: marks read only") << "" << false << int(ShellSection::Notifications);
}

// A click on a tile first asks the server to mark the entry read and follows the link only after
// that succeeded. The routes are set before makeShell() because start-up already loads the inbox.
void ShellTest::inboxTileClick() {
  QFETCH(QString, link);
  QFETCH(bool, readFails);
  QFETCH(int, section);
  ShellFixture f;
  const QString plainId = QStringLiteral("9a8b7c6d-0000-4000-8000-000000000900");
  if (link.isEmpty()) {
    // One system notice without a link.
    const QJsonObject notice{{"id", plainId},           {"category", "system"},
                             {"title", "Maintenance"},  {"body", "The exchange pauses at 02:00."},
                             {"read_at", QJsonValue()}, {"created_at", "2026-12-14T09:00:00Z"}};
    f.chats.server.route("GET", QStringLiteral("/api/notifications"), [notice](const StandinRequest &) {
      return StandinResponse::json(
          QJsonObject{{"data", QJsonArray{notice}}, {"meta", QJsonObject{{"total", 1}, {"unread_count", 1}}}});
    });
    // The answer to the mark is the same notice with its read time filled in.
    QJsonObject read = notice;
    read.insert("read_at", "2026-12-14T09:05:00Z");
    f.chats.server.route("POST", QStringLiteral("/api/notifications/%1/read").arg(plainId),
                         StandinResponse::json(QJsonObject{{"data", read}}));
  }
  // The pattern covers every id, since which tile will be clicked is known only once the inbox has
  // loaded.
  if (readFails)
    f.chats.server.route("POST", QStringLiteral("/api/notifications/{id}/read"),
                         StandinResponse::json(QJsonObject{{"message", "Server error"}}, 500));
  AppShell *shell = f.makeShell();
  shell->setSection(ShellSection::Notifications);
  auto *inbox = qobject_cast<NotificationInboxScreen *>(shell->content());
  QVERIFY(inbox);
  NotificationTile *tile = nullptr;
  // A tile without a link compares as an empty string, so the same search finds the plain notice
  // in the "no link" row.
  QTRY_VERIFY([&] {
    for (NotificationTile *t : inbox->tiles())
      if (t->notification().deepLink.value_or(QString()) == link) tile = t;
    return tile != nullptr;
  }());
  // Copied before the click, since following a link replaces the section's screen and the tile
  // goes with it.
  const QString id = tile->notification().id;
  // The click goes to the tile itself: wait until the shell has shown and laid out the inbox.
  QTRY_VERIFY(tile->isVisible() && tile->height() > 0);
  QTest::mouseClick(tile, Qt::LeftButton);
  const QString readPath = QStringLiteral("/api/notifications/%1/read").arg(id);
  QTRY_COMPARE(f.chats.server.requestsTo("POST", readPath).size(), 1);
  if (ShellSection(section) == ShellSection::Chats) {
    QTRY_COMPARE(shell->section(), ShellSection::Chats);
    QTRY_VERIFY(f.chatRequests(41) > 0);
    // The mark went out before the link was followed.
    const QList<StandinRequest> all = f.chats.server.requests();
    // Gives the position of the first match, or the list's size if there is none. Both requests
    // are known to have arrived by now, so each position is a real one.
    const auto firstOf = [&all](const std::function<bool(const StandinRequest &)> &test) {
      return std::find_if(all.cbegin(), all.cend(), test) - all.cbegin();
    };
    const auto markAt = firstOf([&](const StandinRequest &r) { return r.path == readPath; });
    const auto chatAt = firstOf([](const StandinRequest &r) { return r.path.startsWith(u"/api/chats/41"); });
    // On failure the two positions are printed, which shows which request came first.
    QVERIFY2(markAt < chatAt, qPrintable(QStringLiteral("%1 %2").arg(markAt).arg(chatAt)));
  } else {
    // Waits long enough for a wrongly followed link to change the section or fetch the
    // conversation.
    QTest::qWait(200);
    QCOMPARE(shell->section(), ShellSection(section));
    QCOMPARE(f.chatRequests(41), 0);
  }
}

void ShellTest::inboxPullsToRefreshAndBellFollowsTheme() {
  ShellFixture f;
  // An empty inbox.
  f.chats.server.route("GET", QStringLiteral("/api/notifications"), [](const StandinRequest &) {
    return StandinResponse::json(
        QJsonObject{{"data", QJsonArray{}}, {"meta", QJsonObject{{"total", 0}, {"unread_count", 0}}}});
  });
  // Switches the theme for the running application: the current theme first, then the palette and
  // style sheet made from it. Processing events lets the widgets react before the next check.
  const auto apply = [](const VemtorTheme &theme) {
    VemtorTheme::setCurrent(theme);
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet(DesktopPreferenceTextScaler()));
    QCoreApplication::processEvents();
  };
  apply(buildVemtorTheme());
  AppShell *shell = f.makeShell();
  shell->setSection(ShellSection::Notifications);
  auto *inbox = qobject_cast<NotificationInboxScreen *>(shell->content());
  QVERIFY(inbox);
  QTRY_VERIFY(inbox->tiles().isEmpty() && inbox->emptyState()->isVisibleTo(inbox));
  auto *bell = inbox->findChild<QLabel *>(QStringLiteral("emptyBell"));
  QVERIFY(bell);
  // Reads the icon's colour from its first fully opaque pixel, going row by row. Pixels on
  // smoothed edges are partly transparent and are passed over. Without an opaque pixel the result
  // is 0, which no opaque colour equals.
  const auto bellInk = [bell] {
    const QImage image = bell->pixmap().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y).rgb();
    return QRgb(0);
  };
  QCOMPARE(bellInk(), buildVemtorTheme().muted.rgb());
  apply(buildVemtorDarkTheme());
  QCOMPARE(bellInk(), buildVemtorDarkTheme().muted.rgb());
  // Puts the light theme back, because it outlives this test.
  apply(buildVemtorTheme());

  // Scrolling up at the top of the list reloads it once.
  QTRY_VERIFY(f.chats.to("GET", "/notifications").size() >= 2);
  // Lets the answers to the first loads arrive, so that the reload below is not mixed up with
  // them.
  QTest::qWait(100);
  const int before = f.chats.to("GET", "/notifications").size();
  QWidget *viewport = inbox->findChild<QScrollArea *>()->viewport();
  const QPointF at(viewport->width() / 2.0, 40);
  // Four notches in quick succession stand for one long scroll, and together they must cause a
  // single reload.
  for (int i = 0; i < 4; ++i) {
    // An angle delta of 120 is one notch of an ordinary wheel, and a positive value scrolls up.
    // The event goes straight to the viewport, so the pointer's real position does not matter.
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &up);
  }
  QTRY_COMPARE(f.chats.to("GET", "/notifications").size(), before + 1);
}

// The card moves with the pointer while dragged. Released after a short distance it returns to its
// place, and the release must not count as a press that opens the inbox.
void ShellTest::bannerFollowsSidewaysDrag() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  shell->showInAppNotification(notification("a", "support"));
  QPointer<InAppNotificationBanner> banner = shell->banner();
  QVERIFY(banner);
  QTest::qWait(100);  // past the slide-in
  const int rest = banner->x();
  const QPoint start(60, 40);
  QTest::mousePress(banner.data(), Qt::LeftButton, {}, start);
  // Built by hand so that the event carries the held left button and ends exactly 50 pixels to the
  // right of the press.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(50, 0)),
                   banner->mapToGlobal(QPointF(start + QPoint(50, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(banner.data(), &move);
  QCOMPARE(banner->x(), rest + 50);
  // Let go short of the dismiss distance: the card comes back and nothing opens.
  QTest::mouseRelease(banner.data(), Qt::LeftButton, {}, start);
  QVERIFY(banner);
  QCOMPARE(banner->x(), rest);
  QCOMPARE(shell->section(), ShellSection::Exchange);
}

// The entry's name stays constant and the count is given in its description. With nothing unread
// the description is empty rather than "0 unread".
void ShellTest::railSaysUnreadCountToScreenReaders() {
  ShellFixture f;
  AppShell *shell = f.makeShell();
  RailButton *entry = shell->rail()->entry("notifications");
  QCOMPARE(f.chats.state->inbox().unreadNotificationCount(), 2);
  QCOMPARE(entry->accessibleName(), QStringLiteral("Notifications"));
  QCOMPARE(entry->accessibleDescription(), QStringLiteral("2 unread"));
  awaitTask(f.chats.state->inbox().markAllNotificationsRead());
  QTRY_VERIFY(entry->accessibleDescription().isEmpty());
}

void ShellTest::inboxShowsAFailedLoadWithRetry() {
  ShellFixture f;
  // The route reads this flag at each request, so one route can refuse the first loads and answer
  // the retry.
  bool failing = true;
  f.chats.server.route("GET", QStringLiteral("/api/notifications"), [&failing](const StandinRequest &) {
    if (failing) return StandinResponse::json(QJsonObject{{"message", "Notifications are unavailable."}}, 503);
    return StandinResponse::json(QJsonObject{
        {"data", QJsonArray{QJsonObject{{"id", "n-1"}, {"title", "Load accepted"}, {"category", "system"}}}},
        {"meta", QJsonObject{{"total", 1}, {"unread_count", 1}}}});
  });
  AppShell *shell = f.makeShell();
  shell->setSection(ShellSection::Notifications);
  auto *inbox = qobject_cast<NotificationInboxScreen *>(shell->content());
  QVERIFY(inbox);
  // The failure is shown in place of the list, not only logged.
  QTRY_COMPARE(inbox->body()->page(), LoadStatePages::Page::Error);
  QCOMPARE(inbox->body()->errorLabel()->text(), QStringLiteral("Notifications are unavailable."));
  QVERIFY(inbox->body()->retryButton()->isVisibleTo(inbox));
  saveLook(inbox, "inbox-failed");
  // Counted just before the retry, so that the comparison below shows one press causing exactly
  // one request.
  const qsizetype loads = f.chats.to("GET", "/notifications").size();
  failing = false;
  inbox->body()->retryButton()->click();
  QTRY_COMPARE(inbox->tiles().size(), 1);
  QCOMPARE(inbox->body()->page(), LoadStatePages::Page::Content);
  QCOMPARE(f.chats.to("GET", "/notifications").size(), loads + 1);
  QTest::qWait(100);
  saveLook(inbox, "inbox-loaded");
}

// Provides main() with a QApplication, which widgets need. The moc file is included below because
// the test class is declared in this source file and not in a header.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
