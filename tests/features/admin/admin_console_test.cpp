// test-label: console
// The administration console against the stand-in's administrator: the sign-in that reaches it,
// the grouped navigation and its badges, a tab's failed load, the refresh that keeps the tab,
// reloads only the page on screen and leaves the others stale, and the badge poll.
#include "backend/sample_session.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/lists/admin_users_page.h"
#include "shared/load_state_pages.h"
#include "shell/app_shell.h"
#include "shell/desktop_rail.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace admin_fixture;

namespace {

QJsonObject list(const QJsonArray &items) { return QJsonObject{{"data", items}}; }

AdminNavigationChip *chip(AdminScreen *screen, const QString &name) {
  return screen->findChild<AdminNavigationChip *>(name);
}

}  // namespace

class AdminConsoleTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { AdminScreen::timings() = {}; }
  void cleanup() { AdminScreen::timings() = {}; }
  void administratorSignsInByPhoneCodeAndSeesTheRailEntry();
  void consoleShowsTheSampleListsAndBadges();
  void groupAndDestinationCountsAddUp();
  void badgeTextCapsAtNinetyNine_data();
  void badgeTextCapsAtNinetyNine();
  void groupsRememberTheirDestination();
  void everyChipTapRefreshesTheBadgesOnce();
  void unreadableUsersShowTheirErrorInTheirTab_data();
  void unreadableUsersShowTheirErrorInTheirTab();
  void refreshKeepsTheTabAndItsPage();
  void aStaleConsoleTabReloadsOnItsNextShow();
  void pollStopsWithTheScreen();
  void openingAndRefreshLoadOnlyThePageOnScreen();
  void listThatIsNoListIsAFailure_data();
  void listThatIsNoListIsAFailure();
  void chipPressNavigatesAndChipsComeBeforeThePage();
};

void AdminConsoleTest::administratorSignsInByPhoneCodeAndSeesTheRailEntry() {
  StateFixture f;
  AppState &state = *f.state;
  awaitTask(state.session().bootstrap());
  awaitTask(state.session().requestOtp(QString::fromLatin1(sample::kAdminPhone)));
  awaitTask(state.session().verifyOtp(QString::fromLatin1(sample::kOtpCode), QString()));
  QVERIFY(state.session().user());
  QCOMPARE(state.session().user()->userType, "admin");
  QCOMPARE(state.session().user()->adminRole, std::optional<QString>("super_admin"));
  QCOMPARE(f.store.values.value(ApiClient::kTokenKey), QString::fromLatin1(sample::kAdminToken));

  // The shell offers the administrator the console, and the console answers to that session.
  QWidget root;
  new AppLocalizationsScope(&root);
  AppState::provide(&root, &state);
  root.resize(1280, 860);
  auto *shell = new AppShell(&root);
  shell->resize(root.size());
  root.show();
  QVERIFY(QTest::qWaitFor([shell] { return shell->isWired(); }, 5000));
  QVERIFY(shell->rail()->entry("admin")->isVisible());
  QTest::mouseClick(shell->rail()->entry("admin"), Qt::LeftButton);
  QCOMPARE(shell->section(), ShellSection::Admin);
  auto *console = qobject_cast<AdminScreen *>(shell->content());
  QVERIFY(console);
  QVERIFY(QTest::qWaitFor([console] { return !console->badgeCounts().isEmpty(); }, 10000));
  console->tabs()->setIndex(kAdminUsersTab);
  auto *users = qobject_cast<AdminUsersPage *>(console->page(kAdminUsersTab));
  QVERIFY(users);
  QTRY_COMPARE(users->records().size(), 25);
}

void AdminConsoleTest::consoleShowsTheSampleListsAndBadges() {
  Fixture f;
  AdminScreen *screen = f.open();
  f.screenshot(&f.root, "admin_console");
  screen->navigation()->selectGroup(1);
  QTRY_COMPARE(screen->tabs()->index(), 4);
  auto *users = qobject_cast<AdminUsersPage *>(screen->page(kAdminUsersTab));
  QVERIFY(users);
  QTRY_COMPARE(users->records().size(), 25);
  f.screenshot(&f.root, "admin_console_accounts");
  QCOMPARE(screen->findChild<QLabel *>("adminTitle")->text(), "Admin");
  QCOMPARE(screen->findChild<QToolButton *>("adminRefresh")->toolTip(), "Refresh");
  // Eighteen pages in tab order, the overview first.
  for (int tab = 0; tab < kAdminPageCount; ++tab) QVERIFY(screen->page(tab));
  QCOMPARE(screen->page(0)->objectName(), "admin-page-overview");
  QCOMPARE(screen->page(17)->objectName(), "admin-page-documentation");
  QCOMPARE(chip(screen, "admin-nav-group-accounts")->accessibleName(), "Accounts, 6 unresolved");
}

void AdminConsoleTest::groupAndDestinationCountsAddUp() {
  Fixture f;
  f.answer("/admin/navigation-badges",
           QJsonObject{{"data", QJsonObject{{"counts", QJsonObject{{"failed_jobs", 2}, {"system_warnings", "3"}}}}}});
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(3);
  QTRY_VERIFY(chip(screen, "admin-nav-item-health"));
  QCOMPARE(chip(screen, "admin-nav-item-health")->count(), 5);
  QCOMPARE(chip(screen, "admin-nav-item-health")->accessibleName(), "Health, 5 unresolved");
  QCOMPARE(chip(screen, "admin-nav-item-health")->badgeKey(), "admin-navigation-badge-5");
  QCOMPARE(chip(screen, "admin-nav-group-dashboard")->accessibleName(), "Dashboard, 5 unresolved");
  QCOMPARE(chip(screen, "admin-nav-item-overview")->accessibleName(), "Overview");
  QCOMPARE(chip(screen, "admin-nav-item-overview")->badgeKey(), QString());
  QCOMPARE(chip(screen, "admin-nav-group-finance")->count(), 0);
  QVERIFY(chip(screen, "admin-nav-item-health")->isSelected());
  QVERIFY(!chip(screen, "admin-nav-item-overview")->isSelected());
}

void AdminConsoleTest::badgeTextCapsAtNinetyNine_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("text");
  QTest::newRow("99") << 99 << "99";
  QTest::newRow("100") << 100 << "99+";
  QTest::newRow("250") << 250 << "99+";
}

void AdminConsoleTest::badgeTextCapsAtNinetyNine() {
  QFETCH(int, count);
  QFETCH(QString, text);
  QCOMPARE(adminBadgeText(count), text);
  AdminNavigationChip chip("Reports", "flag");
  chip.setCount(count);
  QCOMPARE(chip.accessibleName(), QStringLiteral("Reports, %1 unresolved").arg(count));
}

void AdminConsoleTest::groupsRememberTheirDestination() {
  Fixture f;
  AdminScreen *screen = f.open();
  AdminGroupedNavigation *nav = screen->navigation();
  QCOMPARE(screen->tabs()->index(), 0);
  nav->selectGroup(2);
  QCOMPARE(screen->tabs()->index(), 8);
  QTRY_VERIFY(chip(screen, "admin-nav-item-payments"));
  chip(screen, "admin-nav-item-payments")->click();
  QCOMPARE(screen->tabs()->index(), 9);
  chip(screen, "admin-nav-group-accounts")->click();
  QCOMPARE(screen->tabs()->index(), 4);
  chip(screen, "admin-nav-group-finance")->click();
  QCOMPARE(screen->tabs()->index(), 9);
  // A change of the tab from elsewhere moves the selection and is remembered too.
  screen->tabs()->setIndex(16);
  QCOMPARE(nav->currentGroup(), 4);
  QTRY_VERIFY(chip(screen, "admin-nav-item-audit") && chip(screen, "admin-nav-item-audit")->isSelected());
  chip(screen, "admin-nav-group-dashboard")->click();
  chip(screen, "admin-nav-group-system")->click();
  QCOMPARE(screen->tabs()->index(), 16);
}

void AdminConsoleTest::everyChipTapRefreshesTheBadgesOnce() {
  Fixture f;
  AdminScreen *screen = f.open();
  chip(screen, "admin-nav-group-dashboard")->click();  // already selected
  QTRY_COMPARE(f.to("GET", "/admin/navigation-badges").size(), 1);
  QTRY_VERIFY(chip(screen, "admin-nav-item-overview"));
  chip(screen, "admin-nav-item-overview")->click();
  QTRY_COMPARE(f.to("GET", "/admin/navigation-badges").size(), 2);
  QTest::qWait(100);
  QCOMPARE(f.to("GET", "/admin/navigation-badges").size(), 2);
  QCOMPARE(f.to("GET", "/admin/users").size(), 0);
}

void AdminConsoleTest::unreadableUsersShowTheirErrorInTheirTab_data() {
  QTest::addColumn<QJsonObject>("answer");
  QTest::addColumn<QString>("error");
  QTest::newRow("no list") << QJsonObject{{"data", QJsonObject{{"id", 1}}}} << "unexpected form";
  QTest::newRow("a user of the wrong types")
      << list({QJsonObject{{"id", 1}, {"name", "Ana"}}, QJsonObject{{"id", 2}, {"name", QJsonArray{"B"}}}})
      << "Unexpected value";
}

void AdminConsoleTest::unreadableUsersShowTheirErrorInTheirTab() {
  QFETCH(QJsonObject, answer);
  QFETCH(QString, error);
  Fixture f;
  f.answer("/admin/users", answer);
  f.answer("/admin/navigation-badges", QJsonObject{{"message", "Server Error"}}, 500);
  AdminScreen *screen = f.open();
  QVERIFY(screen->badgeCounts().isEmpty());
  screen->navigation()->selectGroup(1);
  auto *users = qobject_cast<AdminUsersPage *>(screen->page(kAdminUsersTab));
  QVERIFY(users);
  QTRY_VERIFY(users->retryButton());
  QVERIFY2(users->error()->contains(error), qPrintable(*users->error()));
  QVERIFY(screen->findChild<QToolButton *>("adminRefresh")->isEnabled());
  f.screenshot(&f.root, "admin_console_error");
  // The navigation stays usable, and the other tabs load as ever.
  chip(screen, "admin-nav-group-support")->click();
  QCOMPARE(screen->tabs()->index(), kAdminSupportTab);
  chip(screen, "admin-nav-group-accounts")->click();
  f.answer("/admin/users", list({}));
  users->retryButton()->click();
  QTRY_VERIFY(!users->isLoading());
  QVERIFY(!users->error());
  QCOMPARE(users->body()->page(), LoadStatePages::Page::Content);
  QCOMPARE(users->messageLabel()->text(), "No users");
}

void AdminConsoleTest::refreshKeepsTheTabAndItsPage() {
  Fixture f;
  AdminScreen *screen = f.open();
  auto *refresh = screen->findChild<QToolButton *>("adminRefresh");
  // On once the overview on screen has loaded.
  QTRY_VERIFY(refresh->isEnabled());
  screen->navigation()->selectGroup(1);
  QCOMPARE(screen->tabs()->index(), kAdminUsersTab);
  QPointer<AdminUsersPage> users = qobject_cast<AdminUsersPage *>(screen->page(kAdminUsersTab));
  QTRY_VERIFY(users && !users->isLoading());
  f.settle();
  f.answer("/admin/users", QJsonObject{{"data", QJsonArray{}}}, 200, 300);
  // A badge request that hangs keeps nobody from refreshing: the refresh waits for the page only.
  f.answer("/admin/navigation-badges", QJsonObject{}, 200, 3000);
  f.server.clearLog();
  refresh->click();
  QVERIFY(users->isLoading());
  QVERIFY(!refresh->isEnabled());
  QTRY_VERIFY(!users->isLoading());
  QVERIFY(screen->isLoading());
  QVERIFY(refresh->isEnabled());
  // The same page, loaded again in place; the tab and its chip stay.
  QCOMPARE(screen->page(kAdminUsersTab), users.data());
  QCOMPARE(users->records().size(), 0);
  QCOMPARE(screen->tabs()->index(), kAdminUsersTab);
  QCOMPARE(screen->findChild<QStackedWidget *>()->currentIndex(), kAdminUsersTab);
  QVERIFY(chip(screen, "admin-nav-item-users")->isSelected());
  QCOMPARE(f.to("GET", "/admin/users").size(), 1);
}

// The refresh loads the page on screen; the pages shown before it are stale and load again, once,
// when they are next shown, instead of showing their first load. A page first shown after the
// refresh loads once, as ever.
void AdminConsoleTest::aStaleConsoleTabReloadsOnItsNextShow() {
  Fixture f;
  AdminScreen *screen = f.open();
  auto *companies = qobject_cast<AdminListPage *>(screen->page(kAdminCompaniesTab));
  auto *users = qobject_cast<AdminListPage *>(screen->page(kAdminUsersTab));
  QVERIFY(companies && users);
  screen->tabs()->setIndex(kAdminCompaniesTab);
  QTRY_VERIFY(!companies->isLoading());
  QVERIFY(companies->records().size() > 1);
  screen->tabs()->setIndex(kAdminUsersTab);
  QTRY_VERIFY(!users->isLoading());

  // The companies change on the server; the refresh on the users asks nothing of the companies.
  f.answer("/admin/companies", list({QJsonObject{{"id", 9101}, {"company_name", "Neu Spedition GmbH"}}}));
  f.server.clearLog();
  screen->findChild<QToolButton *>("adminRefresh")->click();
  QTRY_VERIFY(!users->isLoading());
  QTest::qWait(100);
  QCOMPARE(f.to("GET", "/admin/companies").size(), 0);

  // Shown again, the companies load again and show what the server has now.
  screen->tabs()->setIndex(kAdminCompaniesTab);
  QVERIFY(companies->isLoading());
  QTRY_VERIFY(!companies->isLoading());
  QCOMPARE(companies->records().size(), 1);
  QCOMPARE(companies->records().first().value(QLatin1StringView("company_name")).toString(), "Neu Spedition GmbH");
  QCOMPARE(f.to("GET", "/admin/companies").size(), 1);

  // Fresh now: shown once more without a refresh, they keep what they have.
  screen->tabs()->setIndex(kAdminUsersTab);
  screen->tabs()->setIndex(kAdminCompaniesTab);
  // A page shown for the first time after the refresh sends its first load alone.
  screen->tabs()->setIndex(kAdminPaymentsTab);
  QTest::qWait(300);
  QCOMPARE(f.to("GET", "/admin/companies").size(), 1);
  QCOMPARE(f.to("GET", "/admin/payments").size(), 1);
  QCOMPARE(f.to("GET", "/admin/users").size(), 1);
}

void AdminConsoleTest::pollStopsWithTheScreen() {
  AdminScreen::timings().badgePoll = std::chrono::milliseconds(100);
  Fixture f;
  f.answer("/admin/navigation-badges",
           QJsonObject{{"data", QJsonObject{{"tasks",
                                             QJsonArray{QJsonObject{{"key", "feedback_unresolved"}, {"count", 3}}}}}}});
  AdminScreen *screen = f.open();
  QTRY_VERIFY(f.to("GET", "/admin/navigation-badges").size() >= 2);
  QCOMPARE(screen->badgeCounts().value("feedback_unresolved"), 3);
  // A failed poll keeps the counts.
  f.answer("/admin/navigation-badges", QJsonObject{{"message", "down"}}, 500);
  const qsizetype before = f.to("GET", "/admin/navigation-badges").size();
  QTRY_VERIFY(f.to("GET", "/admin/navigation-badges").size() > before);
  QTest::qWait(50);
  QCOMPARE(screen->badgeCounts().value("feedback_unresolved"), 3);
  delete screen;
  QTest::qWait(50);
  f.server.clearLog();
  QTest::qWait(400);
  QCOMPARE(f.to("GET", "/admin/navigation-badges").size(), 0);
}

QTEST_MAIN(AdminConsoleTest)
namespace {

QStringList gets(const StandinServer &server) {
  QStringList paths;
  for (const StandinRequest &request : server.requests())
    if (request.method == "GET") paths.append(request.path);
  paths.sort();
  return paths;
}

}  // namespace

void AdminConsoleTest::openingAndRefreshLoadOnlyThePageOnScreen() {
  Fixture f;
  f.server.clearLog();
  f.screen = new AdminScreen(&f.root);
  f.screen->setGeometry(f.root.rect());
  f.root.show();
  f.settle();
  QTest::qWait(300);  // what a page would start after the first events
  // The badges and the overview on screen; the tabs not opened send nothing.
  const QStringList opening{"/api/admin/navigation-badges", "/api/admin/overview", "/api/admin/platform-settings",
                            "/api/admin/tasks"};
  QCOMPARE(gets(f.server), opening);

  // Refresh on the overview: its three requests and the badges.
  f.server.clearLog();
  f.screen->findChild<QToolButton *>("adminRefresh")->click();
  QTest::qWait(300);
  QCOMPARE(gets(f.server), (QStringList{"/api/admin/navigation-badges", "/api/admin/overview",
                                        "/api/admin/platform-settings", "/api/admin/tasks"}));

  // A tab loads when it is first opened, and its refresh loads it alone: the users, reports and
  // audit log as every other list.
  const QList<std::pair<int, QString>> tabs{{kAdminCompaniesTab, "/api/admin/companies"},
                                            {kAdminUsersTab, "/api/admin/users"},
                                            {kAdminReportsTab, "/api/admin/reports"},
                                            {kAdminAuditTab, "/api/admin/audit-logs"}};
  for (const auto &[tab, path] : tabs) {
    f.server.clearLog();
    f.screen->tabs()->setIndex(tab);
    QTRY_COMPARE(gets(f.server), QStringList{path});
    QTRY_VERIFY(!static_cast<AdminListPage *>(f.screen->page(tab))->isLoading());
    f.server.clearLog();
    f.screen->findChild<QToolButton *>("adminRefresh")->click();
    QTest::qWait(300);
    QStringList expected{path, "/api/admin/navigation-badges"};
    expected.sort();
    QCOMPARE(gets(f.server), expected);
  }
}

void AdminConsoleTest::listThatIsNoListIsAFailure_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("path");
  QTest::newRow("companies") << kAdminCompaniesTab << "/admin/companies";
  QTest::newRow("verification documents") << kAdminVerificationTab << "/admin/verification-documents";
  QTest::newRow("plans") << kAdminPlansTab << "/admin/plans";
  QTest::newRow("reports") << kAdminReportsTab << "/admin/reports";
  QTest::newRow("audit") << kAdminAuditTab << "/admin/audit-logs";
}

void AdminConsoleTest::listThatIsNoListIsAFailure() {
  QFETCH(int, tab);
  QFETCH(QString, path);
  Fixture f;
  f.answer(path, QJsonObject{{"data", QJsonObject{{"id", 1}}}});
  AdminScreen *screen = f.open();
  screen->tabs()->setIndex(tab);
  QWidget *page = screen->page(tab);
  QVERIFY(page);
  // The page names the failure instead of "No … found".
  const auto failed = [page] {
    for (QPushButton *button : page->findChildren<QPushButton *>())
      if (button->isVisible() && button->text().contains("unexpected form")) return true;
    for (QLabel *label : page->findChildren<QLabel *>())
      if (label->isVisible() && label->text().contains("unexpected form")) return true;
    return false;
  };
  QTRY_VERIFY(failed());
}

void AdminConsoleTest::chipPressNavigatesAndChipsComeBeforeThePage() {
  Fixture f;
  AdminScreen *screen = f.open();
  const auto press = [](QWidget *chip) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chip);
    QVERIFY(accessible && accessible->actionInterface());
    const QStringList actions = accessible->actionInterface()->actionNames();
    QVERIFY2(actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(actions.join(", ")));
    QVERIFY(!actions.contains(QAccessibleActionInterface::toggleAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  };
  // A press clicks as a pointer would (after the button's short pressed look).
  press(chip(screen, "admin-nav-group-finance"));
  QTRY_COMPARE(screen->tabs()->index(), kAdminAccessTab);
  QTRY_VERIFY(chip(screen, "admin-nav-item-payments"));
  press(chip(screen, "admin-nav-item-payments"));
  QTRY_COMPARE(screen->tabs()->index(), kAdminPaymentsTab);
  press(chip(screen, "admin-nav-item-payments"));  // again: still the payments, still selected
  QTest::qWait(300);
  QCOMPARE(screen->tabs()->index(), kAdminPaymentsTab);
  QVERIFY(chip(screen, "admin-nav-item-payments")->isSelected());
  int selected = 0;
  for (AdminNavigationChip *c : screen->findChildren<AdminNavigationChip *>())
    selected += c->isVisible() && c->isSelected() ? 1 : 0;
  QCOMPARE(selected, 2);  // the group and its destination
  // Tab goes from the last group to the group's destinations, then to the page.
  QList<AdminNavigationChip *> destinations;
  for (AdminNavigationChip *c : screen->findChildren<AdminNavigationChip *>())
    if (c->isVisible() && c->objectName().startsWith("admin-nav-item-")) destinations.append(c);
  QWidget *next = chip(screen, "admin-nav-group-system");
  for (int i = 0; i < destinations.size(); ++i) {
    do next = next->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible());
    QVERIFY2(destinations.contains(next), qPrintable(next->objectName()));
  }
}

#include "admin_console_test.moc"
