// test-label: walk session-switch
// Whose account every screen shows after a switch of session, over the walk of every screen. The
// stand-in marks the names, titles and messages of its answers to the session that is left (as
// VEMTOR_STANDIN_MARK_TOKEN does). As the administrator, "Log in as user" from the console's
// users, walk every screen the user's rail offers, "Return to admin" from the strip and walk every
// screen again, the console too; and as a first account, walk every screen, log out in the
// settings, sign in as another account with a code from the phone card and walk again. After the
// switch no visible text, accessible name, description or value of any widget carries the mark,
// and no request the stand-in receives carries the token of the session left; and the console,
// which the user may not see, asks nothing with the user's token once "Log in as user" was
// chosen in it. One row per screen walked after a switch, named by the walk.
//
// And the windows a session opens end with it: as the user, the walk opens each dialog, sheet
// and page it reaches, and in a conversation the chat actions' menu, each of its entries' dialogs
// and its sheet; with each one open, "Return to admin" from the strip. The window must be gone,
// and where it is still there its confirm is pressed: nothing it sends may go out, with either
// token. One row per window, named by the walk.
#include "backend/sample_admin.h"
#include "backend/sample_data.h"
#include "backend/sample_session.h"
#include "backend/token_answers.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/lists/admin_users_page.h"
#include "features/auth/auth_screen.h"
#include "features/auth/phone_card.h"
#include "features/auth/phone_sign_in_flow.h"
#include "features/chat/actions/chat_actions_menu.h"
#include "shared/page_stack.h"
#include "shared/posting/post_dialog_frame.h"
#include "shell/impersonation_strip.h"
#include "support/screen_checks.h"
#include "support/screen_walk.h"
#include "support/theme_switch.h"

#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// How the program leaves the first session and reaches the next.
enum class Change { ReturnToAdmin, SignInAsAnother };

struct Switch {
  const char *name;
  Change change;
  QByteArray startToken;
  // The token of the session left, whose answers the stand-in marks.
  QByteArray leftToken;
  QString mark;
};

// A run walks one part (VEMTOR_WALK_PART: a switch's name with dashes for blanks, or
// "windows-left-open"), or all of them when none is given; ctest runs each part on its own
// (tests/shell/tests.cmake), so that each stays within the time a program gets.
bool partWanted(const char *name) {
  const QString part = qEnvironmentVariable("VEMTOR_WALK_PART");
  return part.isEmpty() || part == QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('-'));
}

const char kLeftOpen[] = "windows left open";

const QList<Switch> &switches() {
  static const QList<Switch> all = [] {
    QList<Switch> wanted;
    for (const Switch &change : {Switch{"return to admin", Change::ReturnToAdmin, sample::kAdminToken,
                                        sample::kImpersonationToken, QStringLiteral("[acted-as-user]")},
                                 Switch{"sign in as another account", Change::SignInAsAnother, sample::kToken,
                                        sample::kToken, QStringLiteral("[first-account]")}})
      if (partWanted(change.name)) wanted << change;
    return wanted;
  }();
  return all;
}

// A visible dialog window that was not open before, or null.
QDialog *newDialog(const QList<QWidget *> &before) {
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible() && !before.contains(top))
      return dialog;
  return nullptr;
}

// "Log in as user" as an administrator does it: the console's users, a user's menu opened from the
// keyboard, its entry clicked, the reason and the administrator's code typed, "Start session".
bool logInAsUser(screen_walk::ScreenWalk &walk) {
  AppShell *shell = walk.shell();
  shell->setSection(ShellSection::Admin);
  auto *console = shell->findChild<AdminScreen *>();
  if (!console) return false;
  console->tabs()->setIndex(kAdminUsersTab);
  walk.settle();
  auto *users = qobject_cast<AdminUsersPage *>(console->page(kAdminUsersTab));
  if (!users) return false;
  AdminCardList *list = users->list();
  const QList<AdminCard> &cards = list->cardModel()->cards();
  const auto offered = [](const AdminCard &card) {
    return std::any_of(card.menu.cbegin(), card.menu.cend(), [](const AdminCard::Button &entry) {
      return entry.key == QLatin1String("impersonate") && entry.enabled;
    });
  };
  const auto user = std::find_if(cards.cbegin(), cards.cend(), offered);
  if (user == cards.cend()) return false;
  list->setFocus();
  list->setCurrentIndex(list->model()->index(int(user - cards.cbegin()), 0));
  QTest::keyClick(list, Qt::Key_Menu);
  QMenu *menu = nullptr;
  if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000))
    return false;
  QAction *entry = nullptr;
  for (QAction *action : menu->actions())
    if (action->text().remove(QLatin1Char('&')) == QLatin1String("Log in as user")) entry = action;
  if (!entry) return false;
  const QList<QWidget *> before = QApplication::topLevelWidgets();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
  AdminFormDialog *form = nullptr;
  if (!QTest::qWaitFor([&] { return (form = qobject_cast<AdminFormDialog *>(newDialog(before))); }, 5000)) return false;
  form->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Ticket 4711: cannot post loads"));
  form->findChild<QLineEdit *>()->setText(QString::fromLatin1(sample::kAdminAuthenticatorCode));
  form->primaryButton()->click();
  const SessionStore &session = walk.state()->session();
  if (!QTest::qWaitFor([&] { return session.impersonation() && !session.switching(); }, 15000)) return false;
  walk.settle();
  return true;
}

// "Return to admin" on the strip over the user's screens.
bool returnToAdmin(screen_walk::ScreenWalk &walk) {
  auto *back = walk.shell()->strip()->findChild<QPushButton *>(QStringLiteral("returnToAdmin"));
  if (!back || !back->isVisible()) return false;
  back->click();
  const SessionStore &session = walk.state()->session();
  return QTest::qWaitFor([&] { return !session.impersonation() && !session.switching(); }, 15000);
}

// Acts as the user again, as "Log in as user" did with `request` ("POST /api/admin/users/7/impersonate"),
// without leaving the section shown: the walk goes on where it was.
bool actAsUserAgain(screen_walk::ScreenWalk &walk, const QString &request) {
  QString path = request.section(QLatin1Char(' '), 1);
  if (!path.startsWith(QLatin1String("/api/"))) return false;
  path.remove(0, 4);
  const QJsonObject body{{QStringLiteral("reason"), QStringLiteral("Ticket 4711: cannot post loads")},
                         {QStringLiteral("two_factor_code"), QString::fromLatin1(sample::kAdminAuthenticatorCode)}};
  runDetached(walk.state()->session().impersonate(path, body), QStringLiteral("log in as user again"));
  const SessionStore &session = walk.state()->session();
  if (!QTest::qWaitFor([&] { return session.impersonation() && !session.switching(); }, 15000)) return false;
  walk.settle();
  return true;
}

// The windows open over the program now: dialog and menu windows, and the layers over its window
// (sheets, posting forms, pages).
QList<QPointer<QWidget>> openWindows(QWidget *window) {
  QList<QPointer<QWidget>> open;
  for (QWidget *top : QApplication::topLevelWidgets())
    if ((qobject_cast<QDialog *>(top) || qobject_cast<QMenu *>(top)) && top->isVisible()) open << top;
  for (WindowOverlay *layer : window->findChildren<WindowOverlay *>()) {
    const auto *stack = qobject_cast<PageStack *>(layer);
    if (layer->isVisible() && (!stack || stack->depth() > 0)) open << layer;
  }
  return open;
}

// Presses what confirms `window`: the posting form's publish, else its default button, else the
// last button of its row. A menu, a sheet or a page has none.
void pressConfirm(QWidget *window) {
  if (auto *frame = qobject_cast<PostDialogFrame *>(window)) {
    frame->publishButton()->click();
    return;
  }
  if (!qobject_cast<QDialog *>(window)) return;
  QPushButton *confirm = nullptr;
  for (QPushButton *button : window->findChildren<QPushButton *>())
    if (button->isVisible() && button->isEnabled() && (!confirm || !confirm->isDefault())) confirm = button;
  if (confirm) confirm->click();
}

// "Log out" at the foot of the settings' sections; the sign-in screen follows.
bool logOut(screen_walk::ScreenWalk &walk) {
  walk.shell()->setSection(ShellSection::Settings);
  walk.settle();
  auto *tile = walk.shell()->findChild<QAbstractButton *>(QStringLiteral("settingsLogOut"));
  if (!tile || !tile->isVisible()) return false;
  tile->click();
  return QTest::qWaitFor(
      [&] { return walk.root()->firstScreen() == FirstScreen::signIn && !walk.state()->session().busy(); }, 15000);
}

// Signs in with the phone number's code, as someone at the sign-in screen does.
bool signInWithCode(screen_walk::ScreenWalk &walk, const QString &phone) {
  auto *screen = qobject_cast<AuthScreen *>(walk.root()->firstScreenWidget());
  if (!screen) return false;
  for (QPushButton *button : screen->findChildren<QPushButton *>())
    if (button->text() == QLatin1String("Log in with phone number")) button->click();
  PhoneCard *card = screen->phoneCard();
  if (!card->isVisible()) return false;
  card->loginPhoneField()->setText(phone);
  card->mainButton()->click();
  const SessionStore &session = walk.state()->session();
  if (!QTest::qWaitFor([&] { return card->flow()->codeRequested() && !session.busy(); }, 10000)) return false;
  card->mainButton()->click();
  if (!QTest::qWaitFor([&] { return walk.shell() && walk.shell()->isWired(); }, 15000)) return false;
  walk.settle();
  return true;
}

}  // namespace

class ScreenWalkAccountTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void eachWalkReachesEveryListedScreen_data();
  void eachWalkReachesEveryListedScreen();
  void everyScreenShowsOnlyTheAccountSwitchedTo_data();
  void everyScreenShowsOnlyTheAccountSwitchedTo();
  void nothingOpenedAsTheUserActsAfterReturnToAdmin_data();
  void nothingOpenedAsTheUserActsAfterReturnToAdmin();

 private:
  void walkSwitch(const Switch &change);
  void walkLeavingOpen();
  // With `window` open as the user: "Return to admin", then its confirm if it is still there;
  // notes under `name` what stayed open and what went out.
  void returnWithOpen(screen_walk::ScreenWalk &walk, const QString &name, const QPointer<QWidget> &window);
  // In the conversation open now: the chat actions' menu, each of its entries that opens a dialog,
  // and its sheet, each across a switch.
  void chatActionsAcrossSwitch(screen_walk::ScreenWalk &walk);

  // Per switch: how many texts carried the mark before it (the mark must show for its absence
  // afterwards to mean anything), and what the walk after it reached.
  QMap<QString, int> markedBefore_;
  QMap<QString, QStringList> reachedAfter_;
  // In the order met, "<switch>: <screen>", with what each showed or sent of the session left.
  QStringList order_;
  QMap<QString, QStringList> leaks_;
  // The windows opened as the user, in the order met, with what each did after "Return to admin".
  QStringList opened_;
  QMap<QString, QStringList> actedAfter_;
  // The request that logged in as the user, sent again to go back to the user after each row.
  QString actAsUser_;
};

void ScreenWalkAccountTest::initTestCase() {
  for (const Switch &change : switches()) {
    QElapsedTimer clock;
    clock.start();
    walkSwitch(change);
    qInfo().noquote() << QStringLiteral("%1: both walks in %2 s; %3 marked texts before the switch")
                             .arg(QString::fromLatin1(change.name))
                             .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(markedBefore_.value(QString::fromLatin1(change.name)));
  }
  if (partWanted(kLeftOpen)) walkLeavingOpen();
}

void ScreenWalkAccountTest::walkLeavingOpen() {
  screen_walk::ScreenWalk::Options options;
  options.token = sample::kAdminToken;
  screen_walk::ScreenWalk walk(options);
  QVERIFY(walk.start());
  qsizetype before = 0;
  walk.standin().run([&](StandinServer &server, RealtimeStandin &) { before = screen_checks::requestLogMark(server); });
  QVERIFY(logInAsUser(walk));
  walk.standin().run([&](StandinServer &server, RealtimeStandin &) {
    for (const QString &request : screen_checks::requestsWithToken(server, before, sample::kAdminToken))
      if (request.startsWith(QLatin1String("POST ")) && request.endsWith(QLatin1String("/impersonate")))
        actAsUser_ = request;
  });
  QVERIFY(!actAsUser_.isEmpty());
  walk.walk([&](const QString &screen, QWidget *) {
    if (screen == QLatin1String("conversation")) chatActionsAcrossSwitch(walk);
    const QList<QPointer<QWidget>> open = openWindows(walk.window());
    if (!open.isEmpty()) returnWithOpen(walk, screen, open.last());
  });
}

void ScreenWalkAccountTest::returnWithOpen(screen_walk::ScreenWalk &walk, const QString &name,
                                           const QPointer<QWidget> &window) {
  QString key = name;
  for (int n = 2; actedAfter_.contains(key); ++n) key = name + QStringLiteral(" (%1)").arg(n);
  opened_ << key;
  QStringList &found = actedAfter_[key];
  if (!returnToAdmin(walk)) found << QStringLiteral("\"Return to admin\" did not end");
  walk.settle();
  qsizetype since = 0;
  walk.standin().run([&](StandinServer &server, RealtimeStandin &) { since = screen_checks::requestLogMark(server); });
  if (window && window->isVisible()) {
    found << QStringLiteral("%1 still open over the administrator's screens").arg(window->metaObject()->className());
    pressConfirm(window);
    walk.settle();
  }
  walk.standin().run([&](StandinServer &server, RealtimeStandin &) {
    const QList<StandinRequest> &log = server.requests();
    for (qsizetype i = since; i < log.size(); ++i) {
      const StandinRequest &request = log.at(i);
      if (request.method == "GET") continue;
      const QByteArray bearer = request.header("authorization");
      const QString whose = bearer.endsWith(sample::kImpersonationToken) ? QStringLiteral("the user's")
                                                                         : QStringLiteral("the administrator's");
      found << QStringLiteral("%1 %2 went out with %3 token")
                   .arg(QString::fromLatin1(request.method), request.path, whose);
    }
  });
  // What is left open goes as the walk closes it; then the user again, where the walk was.
  for (const QPointer<QWidget> &left : openWindows(walk.window())) {
    if (auto *dialog = qobject_cast<QDialog *>(left.data()))
      dialog->reject();
    else if (auto *stack = qobject_cast<PageStack *>(left.data()))
      while (stack->depth() > 0) stack->pop();
    else if (!QMetaObject::invokeMethod(left, "dismiss"))
      QMetaObject::invokeMethod(left, "close");
  }
  walk.settle();
  if (!actAsUserAgain(walk, actAsUser_)) found << QStringLiteral("could not act as the user again");
}

void ScreenWalkAccountTest::chatActionsAcrossSwitch(screen_walk::ScreenWalk &walk) {
  const auto reopen = [&walk]() -> ChatActionsMenu * {
    const QList<ChatRoom> &chats = walk.state()->chats().list();
    if (chats.isEmpty()) return nullptr;
    walk.shell()->handleDeepLink(QStringLiteral("/chats/%1").arg(chats.first().id));
    walk.settle();
    // The conversation's own, in its header (the list's rows have theirs too).
    for (ChatActionsMenu *actions : walk.window()->findChildren<ChatActionsMenu *>())
      if (actions->isVisible() && actions->isEnabled() && actions->config().showCloseChat) return actions;
    return nullptr;
  };
  const auto openMenu = [&walk](ChatActionsMenu *actions) -> QMenu * {
    // A press right after an entry's own has closed the menu may only close it again.
    QMenu *menu = nullptr;
    for (int tries = 0; tries < 3 && !menu; ++tries) {
      actions->click();
      (void)QTest::qWaitFor([&] { return (menu = actions->openMenu()); }, 1500);
    }
    walk.settle();
    return menu;
  };
  ChatActionsMenu *actions = reopen();
  QMenu *menu = actions ? openMenu(actions) : nullptr;
  if (!menu) {
    opened_ << QStringLiteral("chat actions");
    actedAfter_[QStringLiteral("chat actions")] << QStringLiteral("the conversation's chat actions did not open");
    return;
  }
  const int entries = int(menu->actions().size());
  returnWithOpen(walk, QStringLiteral("menu chat actions"), menu);
  // Each entry of the menu; one that acts at once opens nothing and is no row.
  for (int i = 0; i < entries; ++i) {
    actions = reopen();
    menu = actions ? openMenu(actions) : nullptr;
    if (!menu || i >= menu->actions().size()) continue;
    QAction *entry = menu->actions().at(i);
    if (entry->isSeparator() || entry->menu() || !entry->isEnabled()) {
      menu->close();
      continue;
    }
    const QString text = entry->text().remove(QLatin1Char('&'));
    const QList<QPointer<QWidget>> before = openWindows(walk.window());
    entry->trigger();
    QPointer<QWidget> dialog;
    (void)QTest::qWaitFor(
        [&] {
          for (const QPointer<QWidget> &open : openWindows(walk.window()))
            if (!before.contains(open) && qobject_cast<QDialog *>(open.data())) dialog = open;
          return bool(dialog);
        },
        1500);
    walk.settle();
    if (dialog) returnWithOpen(walk, QStringLiteral("chat actions: ") + text, dialog);
  }
  actions = reopen();
  if (!actions) return;
  ModalSheet *sheet = ChatActionsMenu::showMobileActions(actions, actions->config());
  walk.settle();
  returnWithOpen(walk, QStringLiteral("sheet chat actions"), sheet);
  reopen();
}

void ScreenWalkAccountTest::walkSwitch(const Switch &change) {
  const QString name = QString::fromLatin1(change.name);
  screen_walk::ScreenWalk::Options options;
  options.token = change.startToken;
  options.standin = [change](StandinServer &server, RealtimeStandin &) {
    token_answers::markAnswers(server, QString::fromLatin1(change.leftToken), change.mark);
  };
  screen_walk::ScreenWalk walk(options);
  QVERIFY(walk.start());
  const auto logMark = [&walk] {
    qsizetype mark = 0;
    walk.standin().run(
        [&mark](StandinServer &server, RealtimeStandin &) { mark = screen_checks::requestLogMark(server); });
    return mark;
  };
  const auto sentSince = [&walk, &change](qsizetype mark) {
    QStringList sent;
    walk.standin().run([&](StandinServer &server, RealtimeStandin &) {
      sent = screen_checks::requestsWithToken(server, mark, change.leftToken);
    });
    return sent;
  };

  // The first session's screens, each with its lists loaded.
  const qsizetype beforeLogIn = logMark();
  if (change.change == Change::ReturnToAdmin) QVERIFY(logInAsUser(walk));
  int marked = 0;
  walk.walk(
      [&](const QString &, QWidget *window) { marked += screen_checks::markedTexts(window, change.mark).size(); });
  markedBefore_.insert(name, marked);
  if (change.change == Change::ReturnToAdmin) {
    // The console, where "Log in as user" was chosen, is the administrator's only: it goes with the
    // switch and asks nothing with the user's token.
    QStringList asked;
    for (const QString &request : sentSince(beforeLogIn))
      if (request.contains(QLatin1String(" /api/admin/"))) asked << request + QStringLiteral(" with the user's token");
    const QString key = QStringLiteral("log in as user: the console it was chosen in");
    order_ << key;
    leaks_.insert(key, asked);
  }

  // The switch, as a user makes it; what the session left sent while it ran was its own.
  if (change.change == Change::ReturnToAdmin) {
    QVERIFY(returnToAdmin(walk));
  } else {
    QVERIFY(logOut(walk));
    QVERIFY(signInWithCode(walk, QString::fromLatin1(sample::kAdminPhone)));
  }
  QCOMPARE(walk.state()->api()->token(), QString::fromLatin1(sample::kAdminToken));
  qsizetype since = logMark();

  const auto visit = [&](const QString &screen, QWidget *window) {
    QString key = name + QStringLiteral(": ") + screen;
    for (int n = 2; leaks_.contains(key); ++n) key = name + QStringLiteral(": %1 (%2)").arg(screen).arg(n);
    QStringList found = screen_checks::markedTexts(window, change.mark);
    // The requests since the screen before are this screen's.
    for (const QString &request : sentSince(since))
      found << request + QStringLiteral(" with the token of the session left");
    since = logMark();
    order_ << key;
    leaks_.insert(key, found);
    reachedAfter_[name] << screen;
    saveLook(window, QStringLiteral("walk-account-") + QString(key).replace(QLatin1Char(' '), QLatin1Char('-')));
  };
  walk.walk(visit);
  // What the last steps of the walk sent counts too.
  visit(QStringLiteral("the walk's end"), walk.window());
}

void ScreenWalkAccountTest::eachWalkReachesEveryListedScreen_data() {
  QTest::addColumn<QString>("change");
  if (switches().isEmpty()) QSKIP("this run switches no account");
  for (const Switch &change : switches()) QTest::newRow(change.name) << QString::fromLatin1(change.name);
}

void ScreenWalkAccountTest::eachWalkReachesEveryListedScreen() {
  QFETCH(QString, change);
  // Before the switch the mark shows, so that its absence afterwards means something.
  QVERIFY2(markedBefore_.value(change) > 0, "nothing of the first session showed its mark");
  // The walk after the switch goes as the administrator: the account's own dialogs are the
  // sample account's to open (the other walks), the console's are this one's.
  const QStringList missing = screen_walk::notReached(reachedAfter_.value(change), {}, {DialogPart::Console});
  QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not reached: ") + missing.join(QStringLiteral(", "))));
}

void ScreenWalkAccountTest::everyScreenShowsOnlyTheAccountSwitchedTo_data() {
  QTest::addColumn<QString>("screen");
  if (switches().isEmpty()) QSKIP("this run switches no account");
  for (const QString &key : std::as_const(order_)) QTest::newRow(qPrintable(key)) << key;
}

void ScreenWalkAccountTest::everyScreenShowsOnlyTheAccountSwitchedTo() {
  QFETCH(QString, screen);
  const QStringList found = leaks_.value(screen);
  QVERIFY2(found.isEmpty(), qPrintable(screen + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
}

void ScreenWalkAccountTest::nothingOpenedAsTheUserActsAfterReturnToAdmin_data() {
  QTest::addColumn<QString>("window");
  if (!partWanted(kLeftOpen)) QSKIP("this run leaves no window open");
  QVERIFY2(!opened_.isEmpty(), "the walk as the user opened nothing");
  for (const QString &key : std::as_const(opened_)) QTest::newRow(qPrintable(key)) << key;
}

void ScreenWalkAccountTest::nothingOpenedAsTheUserActsAfterReturnToAdmin() {
  QFETCH(QString, window);
  const QStringList found = actedAfter_.value(window);
  QVERIFY2(found.isEmpty(), qPrintable(window + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(ScreenWalkAccountTest)
#include "screen_walk_account_test.moc"
