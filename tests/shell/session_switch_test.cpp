// test-label: session-switch
// A switch of session (logging in as a user, the way back, signing out and in as another
// account) as the screens that keep their own lists see it: afterwards none shows anything of
// the account before, and each list comes from a request made with the new session's token; a
// console page, which only an administrator may see, is dropped and loads nothing as anyone else.
// The privacy pane's deletion row shows the state of the account signed in, and a question about
// the user's request never goes out with the administrator's token. While a slow way back runs,
// nothing of the user's screens reaches the server with the administrator's token, and only one
// "Log in as user" runs at a time. A confirmation opened in a session that has ended sends
// nothing: it closes with the switch, and a press that reaches it before it closed is no answer.
#include "backend/sample_admin.h"
#include "backend/sample_session.h"
#include "backend/token_answers.h"
#include "core/task_util.h"
#include "features/admin/admin_screen.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/lists/admin_users_page.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/chat/composer/message_composer.h"
#include "features/chat/screen/chat_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/posts/my_posts_screen.h"
#include "features/settings/account_deletion_tile.h"
#include "features/settings/account_dialogs.h"
#include "features/settings/privacy_settings.h"
#include "features/settings/settings_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/accessible_parts.h"
#include "shared/confirm_dialog.h"
#include "shell/app_shell.h"
#include "shell/hosted_screens.h"
#include "shell/session_switch_cover.h"
#include "shell/shell_hooks.h"
#include "support/screen_checks.h"
#include "support/state_fixture.h"
#include "support/theme_switch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

namespace {

using screen_checks::shownText;

// Whose session an answer belongs to shows as a mark before its texts.
const QString kAdminMark = QStringLiteral("[admin-account]");
const QString kUserMark = QStringLiteral("[acted-as-user]");
const QString kOtherMark = QStringLiteral("[other-account]");

QByteArray bearer(const char *token) { return QByteArray("Bearer ") + token; }

enum class Screen { Advertising, Feedback, SettingsSupport, MyPosts, Team, ActivityLog, Devices, Users, Tickets };
enum class Switch { LogInAsUser, ReturnToAdmin, SignOutAndIn };

struct Fixture {
  // `withRealtime`: the realtime stand-in too, with the real realtime client.
  explicit Fixture(bool withRealtime = false) : f(withRealtime) {
    installAccessibleParts();
    // Screenshots are taken with the program's own theme, as the root applies it.
    if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) applyThemeLive(false);
    token_answers::markAnswers(f.server, QString::fromLatin1(sample::kAdminToken), kAdminMark);
    token_answers::markAnswers(f.server, QString::fromLatin1(sample::kImpersonationToken), kUserMark);
    token_answers::markAnswers(f.server, QString::fromLatin1(sample::kToken), kOtherMark);
    new AppLocalizationsScope(&root);
    AppState::provide(&root, f.state.get());
    auto *layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    root.resize(1200, 800);
    awaitTask(state().session().loginWithPassword(QString::fromLatin1(sample::kAdminPhone),
                                                  QString::fromLatin1(sample::kAdminPassword)));
    const JsonObject users = awaitTask(state().api()->get(QStringLiteral("/admin/users")));
    const qint64 id =
        users.value(QStringLiteral("data")).toArray().at(0).toMap().value(QStringLiteral("id")).toInteger();
    impersonatePath = QStringLiteral("/admin/users/%1/impersonate").arg(id);
  }

  AppState &state() { return *f.state; }

  // "Log in as user" as the console asks for it: the console's request and the switch.
  QCoro::Task<> logInAsUser() {
    const QJsonObject body{{"reason", "Support ticket"},
                           {"two_factor_code", QString::fromLatin1(sample::kAdminAuthenticatorCode)}};
    return state().session().impersonate(impersonatePath, body);
  }

  // The screen, made and shown as the program shows it; what it shows is in the widget returned.
  QWidget *open(Screen screen) {
    QWidget *content = nullptr;
    QWidget *shown = nullptr;
    SettingsScreen *settings = nullptr;
    const auto inSettings = [&](SettingsSubPage page) {
      settings = new SettingsScreen({}, {}, makeSettingsSubPage, &root);
      content = settings;
      root.layout()->addWidget(content);
      root.show();
      settings->openSubPage(page);
      return settings->subPage();
    };
    switch (screen) {
      case Screen::Advertising:
        content = new AdvertisementsScreen({}, false, &root);
        break;
      case Screen::Feedback:
        content = new FeedbackScreen({}, false, &root);
        break;
      case Screen::SettingsSupport:
        shown = inSettings(SettingsSubPage::Support);
        break;
      case Screen::MyPosts:
        content = new MyPostsScreen({}, &root);
        break;
      case Screen::Team:
        shown = inSettings(SettingsSubPage::CompanyTeam);
        break;
      case Screen::ActivityLog:
        shown = inSettings(SettingsSubPage::ActivityLog);
        break;
      case Screen::Devices: {
        // The settings load the devices before they open the dialog.
        awaitTask(state().account().refreshSessions());
        auto *dialog = new SessionsDialog(&state(), &root);
        root.show();
        static_cast<QWidget *>(dialog)->show();
        return dialog;
      }
      case Screen::Users:
        content = new AdminUsersPage(&root);
        break;
      case Screen::Tickets:
        content = new AdminSupportPage(&root);
        break;
    }
    if (!settings) root.layout()->addWidget(content);
    root.show();
    return shown ? shown : content;
  }

  StateFixture f;
  QWidget root;
  QString impersonatePath;
};

}  // namespace

class SessionSwitchTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void screensShowOnlyTheSessionSwitchedTo_data();
  void screensShowOnlyTheSessionSwitchedTo();
  void theConsoleLoadsNothingAsTheUser();
  void theDeletionRowFollowsTheAccount_data();
  void theDeletionRowFollowsTheAccount();
  void nothingOfTheUserGoesOutWithTheAdministratorsTokenDuringASlowReturn();
  void oneLogInAsUserAtATime();
  void aConfirmationOfTheSessionLeftSendsNothing_data();
  void aConfirmationOfTheSessionLeftSendsNothing();
  void aSwitchLoadsEachStartUpListOnce_data();
  void aSwitchLoadsEachStartUpListOnce();
  void draftsBelongToTheirAccount();
};

void SessionSwitchTest::screensShowOnlyTheSessionSwitchedTo_data() {
  QTest::addColumn<Screen>("screen");
  QTest::addColumn<QString>("listPath");
  QTest::addColumn<Switch>("change");
  const QList<std::tuple<const char *, Screen, const char *>> screens{
      {"advertising", Screen::Advertising, "/api/advertisements"},
      {"feedback", Screen::Feedback, "/api/feedback"},
      {"support in settings", Screen::SettingsSupport, "/api/support/tickets"},
      {"my posts", Screen::MyPosts, "/api/my/loads"},
      {"company team", Screen::Team, "/api/company/members"},
      {"activity log", Screen::ActivityLog, "/api/activity"},
      {"devices dialog", Screen::Devices, "/api/sessions"},
      {"console users", Screen::Users, "/api/admin/users"},
      {"console tickets", Screen::Tickets, "/api/admin/support-tickets"},
  };
  const QList<std::pair<const char *, Switch>> changes{{"log in as user", Switch::LogInAsUser},
                                                       {"return to admin", Switch::ReturnToAdmin},
                                                       {"sign out and in", Switch::SignOutAndIn}};
  for (const auto &[screenName, screen, path] : screens)
    for (const auto &[changeName, change] : changes)
      QTest::addRow("%s, %s", screenName, changeName) << screen << QString::fromLatin1(path) << change;
}

void SessionSwitchTest::screensShowOnlyTheSessionSwitchedTo() {
  QFETCH(Screen, screen);
  QFETCH(QString, listPath);
  QFETCH(Switch, change);
  Fixture f;
  if (change == Switch::ReturnToAdmin) awaitTask(f.logInAsUser());
  const QString before = change == Switch::ReturnToAdmin ? kUserMark : kAdminMark;
  const QString after = change == Switch::LogInAsUser     ? kUserMark
                        : change == Switch::ReturnToAdmin ? kAdminMark
                                                          : kOtherMark;
  const QByteArray afterBearer = change == Switch::LogInAsUser     ? bearer(sample::kImpersonationToken)
                                 : change == Switch::ReturnToAdmin ? bearer(sample::kAdminToken)
                                                                   : bearer(sample::kToken);
  QWidget *shown = f.open(screen);
  QTRY_VERIFY2(shownText(shown).contains(before), qPrintable(shownText(shown)));

  switch (change) {
    case Switch::LogInAsUser:
      awaitTask(f.logInAsUser());
      break;
    case Switch::ReturnToAdmin:
      awaitTask(f.state().session().endImpersonation());
      break;
    case Switch::SignOutAndIn:
      awaitTask(f.state().session().logout());
      QVERIFY2(!shownText(shown).contains(before), qPrintable(shownText(shown)));
      awaitTask(f.state().session().loginWithPassword(QString::fromLatin1(sample::kPhone),
                                                      QString::fromLatin1(sample::kPassword)));
      break;
  }
  const qsizetype switched = screen_checks::requestLogMark(f.f.server);
  // Nothing of the account before stays on screen, not even while the new list loads.
  QVERIFY2(!shownText(shown).contains(before), qPrintable(shownText(shown)));
  // The console is only an administrator's: as anyone else its pages stay dropped and ask nothing.
  const bool forAdministrators = screen == Screen::Users || screen == Screen::Tickets;
  if (forAdministrators && change != Switch::ReturnToAdmin) {
    QTest::qWait(300);
    QVERIFY2(!shownText(shown).contains(before), qPrintable(shownText(shown)));
    QVERIFY2(!shownText(shown).contains(after), qPrintable(shownText(shown)));
    QStringList asked;
    for (const QString &request : screen_checks::requestsWithToken(f.f.server, switched, afterBearer.mid(7)))
      if (request.endsWith(listPath)) asked << request;
    QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
    return;
  }
  // The new account's list (or its refusal, for a console page opened under a user's token) shows.
  QTRY_VERIFY2(shownText(shown).contains(after), qPrintable(shownText(shown)));
  QVERIFY2(!shownText(shown).contains(before), qPrintable(shownText(shown)));
  const QList<StandinRequest> asked = f.f.server.requestsTo("GET", listPath);
  QVERIFY(!asked.isEmpty());
  QCOMPARE(asked.last().header("authorization"), afterBearer);
}

// "Log in as user" from the console, as the program runs it: the console goes with the switch, and
// none of its pages loads again with the user's token before it goes.
void SessionSwitchTest::theConsoleLoadsNothingAsTheUser() {
  Fixture f;
  ShellHooks::reset();
  ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
  auto *shell = new AppShell(&f.root);
  f.root.layout()->addWidget(shell);
  f.root.show();
  QVERIFY(QTest::qWaitFor([shell] { return shell->isWired(); }, 5000));
  shell->setSection(ShellSection::Admin);
  auto *console = qobject_cast<AdminScreen *>(shell->content());
  QVERIFY(console);
  // Every page has loaded once; the Users page, where the action is, stays on screen.
  for (int tab = 0; tab < kAdminPageCount; ++tab) {
    console->tabs()->setIndex(tab);
    QTest::qWait(100);
  }
  console->tabs()->setIndex(kAdminUsersTab);
  QTRY_VERIFY(shownText(console).contains(kAdminMark));
  const qsizetype before = screen_checks::requestLogMark(f.f.server);
  awaitTask(f.logInAsUser());
  QTRY_VERIFY(!shell->findChild<AdminScreen *>());
  QTest::qWait(300);
  QStringList asked;
  for (const QString &request :
       screen_checks::requestsWithToken(f.f.server, before, QByteArray(sample::kImpersonationToken)))
    if (request.contains(QLatin1String("/api/admin/"))) asked << request;
  QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
  ShellHooks::reset();
}

// The privacy pane stays open from "Log in as user" to "Return to admin": the row shows the
// user's request sent meanwhile, then the administrator's own state, loaded with the
// administrator's token; a question about the user's request still open at the return goes
// with it, and no withdrawal of it is ever sent with the administrator's token.
void SessionSwitchTest::theDeletionRowFollowsTheAccount_data() {
  QTest::addColumn<bool>("questionOpen");
  QTest::newRow("nothing open at the return") << false;
  QTest::newRow("Cancel's question open at the return") << true;
}

void SessionSwitchTest::theDeletionRowFollowsTheAccount() {
  QFETCH(bool, questionOpen);
  Fixture f;
  awaitTask(f.logInAsUser());
  auto *settings = new SettingsScreen({}, {}, makeSettingsSubPage, &f.root);
  f.root.layout()->addWidget(settings);
  f.root.show();
  settings->openSection(SettingsSection::Privacy);
  auto *privacy = qobject_cast<PrivacySettings *>(settings->sectionPane());
  QVERIFY(privacy);
  AccountDeletionTile *tile = privacy->deletionTile();
  QTRY_VERIFY(!tile->loading());
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Request"));
  tile->actionButton()->click();
  QDialog *asking = nullptr;
  QTRY_VERIFY((asking = tile->findChild<QDialog *>()) && asking->isVisible());
  for (QPushButton *button : asking->findChildren<QPushButton *>())
    if (button->text() == QStringLiteral("Send request")) button->click();
  QTRY_VERIFY(tile->pending() && !tile->busy());
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Cancel"));
  if (questionOpen) {
    tile->actionButton()->click();
    ConfirmDialog *confirm = nullptr;
    QTRY_VERIFY((confirm = tile->findChild<ConfirmDialog *>()) && confirm->isVisible());
  }

  const qsizetype returned = screen_checks::requestLogMark(f.f.server);
  awaitTask(f.state().session().endImpersonation());
  // Were the question still open, its answer would go out now, as the administrator.
  if (QPointer<ConfirmDialog> still = tile->findChild<ConfirmDialog *>(); still && still->isVisible())
    still->confirmButton()->click();
  QTRY_VERIFY(!tile->loading());
  QTest::qWait(200);
  QCOMPARE(tile->title(), QStringLiteral("Delete account and data"));
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Request"));
  const QStringList reloaded = screen_checks::requestsWithToken(f.f.server, returned, sample::kAdminToken);
  QVERIFY2(reloaded.contains(QStringLiteral("GET /api/account/deletion-request")), qPrintable(reloaded.join(", ")));
  for (const StandinRequest &request : f.f.server.requestsTo("DELETE", QStringLiteral("/api/account/deletion-request")))
    QCOMPARE(request.header("authorization"), bearer(sample::kImpersonationToken));
  // The user's request is still pending on the server.
  QCOMPARE(f.f.server.requestsTo("DELETE", QStringLiteral("/api/account/deletion-request")).size(), 0);
}

// With the administrator's answers slow, the user's open chat is written to and a room action
// pressed while "Return to admin" runs: the window takes no input meanwhile, and whatever still
// reaches the server for the user's chat carries the user's token, never the administrator's.
void SessionSwitchTest::nothingOfTheUserGoesOutWithTheAdministratorsTokenDuringASlowReturn() {
  Fixture f;
  ShellHooks::reset();
  ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
  MessageComposer::timings() = {std::chrono::milliseconds(300), std::chrono::milliseconds(100)};
  awaitTask(f.logInAsUser());
  auto *shell = new AppShell(&f.root);
  f.root.layout()->addWidget(shell);
  f.root.show();
  QVERIFY(QTest::qWaitFor([shell] { return shell->isWired(); }, 5000));
  shell->setSection(ShellSection::Chats);
  auto *chats = qobject_cast<ChatScreen *>(shell->content());
  QVERIFY(chats);
  QTRY_VERIFY(!f.state().chats().list().isEmpty());
  const ChatRoom chat = f.state().chats().list().first();
  f.state().chats().selectChat(chat.id);
  MessageComposer *composer = chats->composer();
  QTRY_VERIFY(composer->isVisible());
  // A draft typed just before the switch goes with the user's token.
  QTest::keyClicks(composer->field(), QStringLiteral("before the switch"));

  token_answers::answerSlowly(f.f.server, QString::fromLatin1(sample::kAdminToken), 1500);
  bool returned = false;
  auto returning = [&]() -> QCoro::Task<> {
    co_await f.state().session().endImpersonation();
    returned = true;
  };
  QCoro::Task<> running = returning();
  QTRY_VERIFY(f.state().session().switching());
  QTest::qWait(50);
  // Busy: the content takes no input and says so.
  QVERIFY(shell->switchCover()->isVisible());
  QVERIFY(!composer->field()->isEnabled());
  saveLook(&f.root, QStringLiteral("session-switch-busy"));
  QTest::keyClicks(composer->field(), QStringLiteral(" typed during the switch"));
  QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
  QTest::keyClick(composer->field(), Qt::Key_Return);
  // What a press that got through would send: a message and a room action.
  runDetached(f.state().chats().sendMessage(chat.id, QStringLiteral("sent during the switch")),
              QStringLiteral("send during the switch"));
  runDetached(chats->togglePinChat(chats, chat), QStringLiteral("pin during the switch"));
  QVERIFY(QTest::qWaitFor([&] { return returned; }, 10000));
  awaitTask(std::move(running));
  QCOMPARE(f.state().session().user()->id, sample::adminProfile().value("id").toInteger());
  QTRY_VERIFY(!shell->switchCover()->isVisible());
  QVERIFY(shell->content()->isEnabled());
  QTest::qWait(400);

  const QString chatPath = QStringLiteral("/api/chats/%1").arg(chat.id);
  int userWrites = 0;
  for (const StandinRequest &request : f.f.server.requests()) {
    if (request.method == "GET" || !request.path.startsWith(chatPath)) continue;
    QVERIFY2(request.header("authorization") != bearer(sample::kAdminToken),
             qPrintable(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path));
    QCOMPARE(request.header("authorization"), bearer(sample::kImpersonationToken));
    ++userWrites;
  }
  // The draft, the message and the pin went, as the user; nothing typed into the busy window.
  QVERIFY(userWrites >= 3);
  for (const StandinRequest &request : f.f.server.requestsTo("POST", chatPath + QStringLiteral("/messages")))
    QVERIFY(!request.json().value(QStringLiteral("body")).toString().contains(QLatin1String("typed during")));
  MessageComposer::timings() = {};
  ShellHooks::reset();
}

// A second "Log in as user" while the first runs sends nothing, so no impersonation stays open
// on the server behind the one shown.
void SessionSwitchTest::oneLogInAsUserAtATime() {
  Fixture f;
  token_answers::answerSlowly(f.f.server, QString::fromLatin1(sample::kImpersonationToken), 300);
  f.f.server.clearLog();
  QCoro::Task<> first = f.logInAsUser();
  QCoro::Task<> second = f.logInAsUser();
  awaitTask(std::move(second));
  awaitTask(std::move(first));
  int asked = 0;
  for (const StandinRequest &request : f.f.server.requests())
    if (request.method == "POST" && request.path.endsWith(QLatin1String("/impersonate"))) ++asked;
  QCOMPARE(asked, 1);
  QVERIFY(f.state().session().impersonation());
  QCOMPARE(f.state().api()->token(), QString::fromLatin1(sample::kImpersonationToken));
  QCOMPARE(f.f.server.requestsTo("POST", QStringLiteral("/api/auth/impersonation/end")).size(), 0);
}

void SessionSwitchTest::aConfirmationOfTheSessionLeftSendsNothing_data() {
  QTest::addColumn<bool>("pressedAtOnce");
  // Between the switch and its announcement, before anything could close the dialog.
  QTest::newRow("confirmed as the switch begins") << true;
  QTest::newRow("left open until the switch has ended") << false;
}

void SessionSwitchTest::aConfirmationOfTheSessionLeftSendsNothing() {
  QFETCH(bool, pressedAtOnce);
  Fixture f;
  f.root.show();
  QTRY_VERIFY(!f.state().chats().list().isEmpty());
  const qint64 chatId = f.state().chats().list().first().id;
  // Built as the room actions are: the confirmation, then the change.
  std::optional<bool> answer;
  auto clearing = [&]() -> QCoro::Task<> {
    QCoro::Task<bool> asking = confirmAction(&f.root, QStringLiteral("Clear chat?"), QStringLiteral("For you only."),
                                             QStringLiteral("Clear"), QStringLiteral("Cancel"));
    answer = co_await std::move(asking);
    if (!*answer) co_return;
    QCoro::Task<> sending = f.state().chats().clearChat(chatId);
    co_await std::move(sending);
  };
  QCoro::Task<> running = clearing();
  ConfirmDialog *dialog = nullptr;
  QTRY_VERIFY((dialog = f.root.findChild<ConfirmDialog *>()) && dialog->isVisible());
  QPointer<ConfirmDialog> open(dialog);

  QCoro::Task<> leaving = f.state().session().logout();
  if (pressedAtOnce) dialog->confirmButton()->click();
  awaitTask(std::move(leaving));
  QTRY_VERIFY(answer.has_value());
  QVERIFY(!*answer);
  QTRY_VERIFY(!open);
  awaitTask(std::move(running));
  QTest::qWait(100);
  QCOMPARE(f.f.server.requestsTo("POST", QStringLiteral("/api/chats/%1/clear").arg(chatId)).size(), 0);
}

// The switch fetches every list of the new session before it shows it; the channels it then
// subscribes answer with acknowledgements, which bring no second sweep of the same lists. Any
// other event still does.
void SessionSwitchTest::aSwitchLoadsEachStartUpListOnce_data() {
  QTest::addColumn<Switch>("change");
  QTest::newRow("log in as user") << Switch::LogInAsUser;
  QTest::newRow("return to admin") << Switch::ReturnToAdmin;
}

void SessionSwitchTest::aSwitchLoadsEachStartUpListOnce() {
  QFETCH(Switch, change);
  Fixture f(true);
  constexpr std::chrono::milliseconds kPause{200};
  f.state().setRealtimeDelays({.fullRefresh = kPause, .chatRefresh = kPause});
  RealtimeStandin &realtime = f.f.realtimeServer;
  // Every channel of the session shown is acknowledged, and what that brought has ended.
  const auto settled = [&] {
    const QStringList sockets = realtime.socketIds();
    return sockets.size() == 1 &&
           realtime.subscriptions(sockets.first()).size() == 2 + f.state().chats().list().size() &&
           !f.state().refreshPending();
  };
  // The administrator's sign-in connected the channel.
  QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
  if (change == Switch::ReturnToAdmin) {
    awaitTask(f.logInAsUser());
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
  }
  QTest::qWait(int(3 * kPause.count()));
  const qsizetype mark = screen_checks::requestLogMark(f.f.server);
  if (change == Switch::LogInAsUser)
    awaitTask(f.logInAsUser());
  else
    awaitTask(f.state().session().endImpersonation());
  QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
  QTest::qWait(int(3 * kPause.count()));
  QVERIFY(!f.state().refreshPending());
  QMap<QString, int> gets;
  const QList<StandinRequest> log = f.f.server.requests().mid(mark);
  for (const StandinRequest &request : log)
    if (request.method == "GET") ++gets[request.path];
  QVERIFY(gets.value(QStringLiteral("/api/me")) == 1);
  QStringList twice;
  for (auto it = gets.cbegin(); it != gets.cend(); ++it)
    if (it.value() > 1) twice << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
  QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));

  // Another event of the new session still sweeps the lists again.
  const qsizetype profiles = f.f.server.requestsTo("GET", QStringLiteral("/api/me")).size();
  const qint64 user = f.state().session().user()->id;
  QCOMPARE(realtime.trigger(QStringLiteral("private-user.%1").arg(user), QStringLiteral("profile.changed")), 1);
  QTRY_COMPARE(f.f.server.requestsTo("GET", QStringLiteral("/api/me")).size(), profiles + 1);
}

// A chat's draft is the account's: the administrator's and the user's drafts of the same
// conversation are kept apart, and what was typed as the user stays on the server, not in the
// administrator's settings, neither a chat draft nor a post draft (which would also have taken
// the place of the administrator's own).
void SessionSwitchTest::draftsBelongToTheirAccount() {
  Fixture f;
  QSettings &settings = f.f.settings;
  const auto heldTexts = [&settings] {
    QStringList held;
    for (const QString &key : settings.allKeys()) held << key + QStringLiteral("=") + settings.value(key).toString();
    return held.join(QLatin1Char('\n'));
  };
  const qint64 admin = f.state().session().user()->id;
  awaitTask(f.state().chats().saveChatDraft(42, QStringLiteral("Admin's own note"), std::nullopt));
  awaitTask(f.state().ownPosts().saveDraft(QStringLiteral("load"), QJsonObject{{"notes", "Admin's own load"}}));
  const QString adminDraft = QStringLiteral("draft:user:%1:chat:42").arg(admin);
  QVERIFY2(settings.value(adminDraft).toString().contains(QStringLiteral("Admin's own note")), qPrintable(heldTexts()));

  awaitTask(f.logInAsUser());
  QVERIFY(f.state().session().user()->id != admin);
  awaitTask(f.state().chats().saveChatDraft(42, QStringLiteral("Typed as the user"), std::nullopt));
  awaitTask(f.state().ownPosts().saveDraft(QStringLiteral("load"), QJsonObject{{"notes", "The user's load"}}));
  QCOMPARE(f.f.to("PUT", QStringLiteral("/chats/42/draft")).last().json().value("body").toString(),
           QStringLiteral("Typed as the user"));
  awaitTask(f.state().session().endImpersonation());
  QVERIFY(!f.state().session().impersonation());

  QVERIFY2(!heldTexts().contains(QStringLiteral("Typed as the user")), qPrintable(heldTexts()));
  QVERIFY2(!heldTexts().contains(QStringLiteral("The user's load")), qPrintable(heldTexts()));
  QVERIFY2(settings.value(adminDraft).toString().contains(QStringLiteral("Admin's own note")), qPrintable(heldTexts()));
  QVERIFY2(heldTexts().contains(QStringLiteral("Admin's own load")), qPrintable(heldTexts()));
  // The administrator's own chat draft goes when deleted.
  awaitTask(f.state().chats().deleteChatDraft(42));
  QVERIFY(!settings.contains(adminDraft));
}

QTEST_MAIN(SessionSwitchTest)
#include "session_switch_test.moc"
