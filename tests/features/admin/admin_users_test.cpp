// test-label: users
// The console's users page and the administrator's account actions against the stand-in: which
// menu entries apply to a row, the dialogs' rules, the requests with their messages and reloads,
// and logging in as a user.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/dialogs/admin_user_dialogs.h"
#include "features/admin/lists/admin_actions.h"
#include "features/admin/lists/admin_users_page.h"
#include "shared/message_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace admin_fixture;

namespace {

// Builds the model through its own JSON parsing, so a test row looks like a server answer, and a
// key left out exercises what the model does without it.
UserProfile user(const QByteArray &json) { return UserProfile::fromJson(parseJsonObject(json)); }

// Keeps the menu's order, so comparing the result with a list checks the order of the entries as
// well as which ones are on.
QStringList enabledKeys(const QList<AdminCard::Button> &menu) {
  QStringList keys;
  for (const AdminCard::Button &entry : menu)
    if (entry.enabled) keys.append(entry.key);
  return keys;
}

// Runs a dialog's ask and keeps what it gave once it closed.
template <typename T>
struct Asked {
  // Starts the ask at once and does not wait for it. The default initializer of `answer` runs
  // before this body, so `keep` gets a valid pointer although the member is declared last.
  explicit Asked(QCoro::Task<std::optional<T>> task) {
    runDetached(keep(std::move(task), answer), QStringLiteral("ask"));
  }
  // Static and with its parameters by value: the coroutine's frame holds its own share of the
  // answer, so it never reaches through `this` and can finish even after the Asked object is gone.
  static QCoro::Task<> keep(QCoro::Task<std::optional<T>> task, std::shared_ptr<std::optional<std::optional<T>>> into) {
    std::optional<T> result = co_await std::move(task);
    into->emplace(std::move(result));
  }
  // The two optionals tell three states apart: the outer one is empty while the dialog is open,
  // the inner one is empty after a cancelled dialog, and both are set once the dialog gave a
  // result.
  std::shared_ptr<std::optional<std::optional<T>>> answer = std::make_shared<std::optional<std::optional<T>>>();
};

// Runs the event loop for up to five seconds, since a dialog asked for by a detached task may
// appear later. A dialog that exists but never became visible counts as none, so the caller gets
// null.
AdminFormDialog *openDialog(QWidget *parent) {
  AdminFormDialog *dialog = nullptr;
  const bool shown =
      QTest::qWaitFor([&] { return (dialog = parent->findChild<AdminFormDialog *>()) && dialog->isVisible(); }, 5000);
  return shown ? dialog : nullptr;
}

// Gives a null string while no bar is up, so QTRY_COMPARE can poll it before the message has
// appeared.
QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// The users page of the open console with the sample users, and nothing in the log yet.
AdminUsersPage *usersPage(Fixture &f) {
  AdminScreen *screen = f.screen ? f.screen : f.open();
  screen->tabs()->setIndex(kAdminUsersTab);
  auto *page = qobject_cast<AdminUsersPage *>(screen->page(kAdminUsersTab));
  // Waits for the full sample of 25 users, not just for the end of loading. QVERIFY cannot be used
  // in a function that returns a value, so a failure is reported as null and each caller checks
  // it.
  if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->records().size() == 25; }, 10000))
    return nullptr;
  // Drops the requests of the first load, so that a later count of one GET for the users means
  // exactly one reload after the action under test.
  f.server.clearLog();
  return page;
}

// A menu entry chosen on the card of user `id`.
void choose(AdminUsersPage *page, int id, const QString &entry) {
  // Emits the list's signal directly, without going through the menu. It therefore also delivers
  // an entry that is switched off, which aUserTakesOneActionAtATime uses to show that the page
  // itself refuses it.
  Q_EMIT page->list()->buttonClicked(QString::number(id), entry);
}

// Reads the cards as the model holds them now, so it can be polled while an action starts or ends.
// An id without a card gives an empty list.
QStringList enabledEntries(AdminUsersPage *page, int id) {
  for (const AdminCard &card : page->list()->cardModel()->cards())
    if (card.key == QString::number(id)) return enabledKeys(card.menu);
  return {};
}

}  // namespace

// The private slots are the tests, run by Qt Test in the order of their declaration; a slot ending
// in `_data` supplies the rows of the test it is named after.
class AdminUsersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Runs before every test and every data row. The clock is shared static state which the ban test
  // pins to a fixed time, so without this reset the tests after it would run on that time.
  void init() {
    AdminActions::clock() = [] { return QDateTime::currentDateTimeUtc(); };
  }
  void menuFollowsTheRowAndTheAdministrator_data();
  void menuFollowsTheRowAndTheAdministrator();
  void cardOfAUserWithoutCompany();
  void mainButtonFollowsTheReason_data();
  void mainButtonFollowsTheReason();
  void logInAsClosesOnlyWhenComplete();
  void choicesStartFromTheUser();
  void banSendsTheDaysFromNowAndReloads();
  void aUserTakesOneActionAtATime();
  void refusedBanShowsTheServerAndKeepsTheConsole();
  void reasonedActionsSkipBlanksAndFallBackToTheTitle();
  void unbanIsSentAtOnce();
  void logInAsNeedsTheTokenAndComesBack();
  void usersPageLooksFinished();
};

void AdminUsersTest::menuFollowsTheRowAndTheAdministrator_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<QByteArray>("admin");
  QTest::addColumn<QStringList>("enabled");
  const QByteArray superAdmin =
      R"({"id": 900, "name": "Drita", "user_type": "admin", "admin_role": "super_admin", "company": {"id": 5}})";
  const QByteArray supportAdmin = R"({"id": 901, "name": "Luan", "user_type": "admin", "admin_role": "support_admin"})";
  // The same JSON serves as row and as administrator. Only "verify" is left, because it depends on
  // the company, which this row has.
  QTest::newRow("own row") << superAdmin << superAdmin << QStringList{"verify"};
  // No company, so no "verify"; and since the row is itself an administrator, "user_type" and
  // "impersonate" are off too.
  QTest::newRow("another administrator") << supportAdmin << superAdmin
                                         << QStringList{"ban", "sessions", "password", "2fa", "admin_role"};
  QTest::newRow("without company") << QByteArray(R"({"id": 7, "name": "Ana", "user_type": "freight_forwarder"})")
                                   << superAdmin << QStringList{"ban",        "sessions",  "password",   "2fa",
                                                                "admin_role", "user_type", "impersonate"};
  // The row has a company, so "verify" is on, but the one looking is a support_admin, so
  // "admin_role" is off.
  QTest::newRow("seen by a support administrator")
      << QByteArray(R"({"id": 4, "name": "Elira", "user_type": "freight_forwarder", "company": {"id": 104}})")
      << supportAdmin << QStringList{"verify", "ban", "sessions", "password", "2fa", "user_type", "impersonate"};
  QTest::newRow("banned")
      << QByteArray(R"({"id": 11, "name": "Dardan", "user_type": "transport_company", "banned_until": "2027-06-30"})")
      << superAdmin << QStringList{"unban", "sessions", "password", "2fa", "admin_role", "user_type", "impersonate"};
}

void AdminUsersTest::menuFollowsTheRowAndTheAdministrator() {
  QFETCH(QByteArray, row);
  QFETCH(QByteArray, admin);
  QFETCH(QStringList, enabled);
  const QList<AdminCard::Button> menu = adminUserMenu(user(row), user(admin));
  // Entries that do not apply are disabled, not removed: the own row still has eight entries with
  // one enabled. This fixed layout is what lets the check below find the ban entry at index 1.
  QCOMPARE(menu.size(), 8);
  QCOMPARE(enabledKeys(menu), enabled);
  // Comparing with a QByteArray compares the text of the tag; two plain C strings would compare
  // their addresses.
  const bool banned = QTest::currentDataTag() == QByteArray("banned");
  QCOMPARE(menu[1].tooltip, banned ? "Unban user" : "Ban user");
}

void AdminUsersTest::cardOfAUserWithoutCompany() {
  const AdminCard card =
      adminUserCard(user(R"({"id": 7, "name": "Ana Jovanović", "user_type": "freight_forwarder", "admin_role": "",
               "banned_until": "2027-06-30T00:00:00Z"})"),
                    std::nullopt);
  QCOMPARE(card.subtitles, QStringList{"Unknown company"});
  // The whole list is compared, so it also shows that an empty `admin_role` adds no chip, and that
  // a user without a company still gets the level and status chip with its defaults.
  QStringList chips;
  for (const AdminCard::Chip &chip : card.chips) chips.append(chip.text);
  QCOMPARE(chips, (QStringList{"freight_forwarder", "bronze / pending", "Banned until 30 Jun 2027"}));
  QVERIFY(card.leadingAlert);
  QCOMPARE(card.menuTooltip, "User actions");
}

// The rows sit on both sides of each limit, counted after trimming. A ban needs any text that is
// not blank; the other two dialogs need five characters, so "  abcd  " is refused with eight typed
// but four left.
void AdminUsersTest::mainButtonFollowsTheReason_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("ban blank") << "ban"
                             << "   " << false;
  QTest::newRow("ban reason") << "ban"
                              << " spam " << true;
  QTest::newRow("role four") << "role"
                             << "  abcd  " << false;
  QTest::newRow("role five") << "role"
                             << " abcde " << true;
  QTest::newRow("type four") << "type"
                             << "  abcd  " << false;
  QTest::newRow("type five") << "type"
                             << "abcde" << true;
}

void AdminUsersTest::mainButtonFollowsTheReason() {
  QFETCH(QString, dialog);
  QFETCH(QString, reason);
  QFETCH(bool, enabled);
  QWidget parent;
  const UserProfile elira = user(R"({"id": 4, "name": "Elira", "user_type": "transport_company"})");
  // Constructing an Asked opens its dialog, so the three are optionals and only the one the row
  // names is filled. They come after `parent` and so are destroyed before it.
  std::optional<Asked<AdminBanResult>> ban;
  std::optional<Asked<AdminRoleResult>> role;
  std::optional<Asked<AdminUserTypeResult>> type;
  if (dialog == "ban") ban.emplace(askBanUser(&parent));
  if (dialog == "role") role.emplace(askAdminRole(&parent, elira));
  if (dialog == "type") type.emplace(askUserType(&parent, elira));
  AdminFormDialog *form = openDialog(&parent);
  QVERIFY(form);
  // Only the ban dialog is held to starting with its button off; for the other two this check
  // passes either way.
  QVERIFY(!form->primaryButton()->isEnabled() || dialog != "ban");
  form->findChild<QPlainTextEdit *>()->setPlainText(reason);
  QCOMPARE(form->primaryButton()->isEnabled(), enabled);
  if (!enabled) return form->reject();
  if (ban) {
    // The choice is found by its stored data, the text "90", and not by its position; the result
    // below gives it back as the number 90.
    QComboBox *days = form->findChild<QComboBox *>();
    days->setCurrentIndex(days->findData("90"));
  }
  form->primaryButton()->click();
  if (ban) {
    QTRY_VERIFY(ban->answer->has_value());
    QCOMPARE((*ban->answer)->value().days, 90);
    QCOMPARE((*ban->answer)->value().reason, reason.trimmed());
  }
  if (role) {
    QTRY_VERIFY(role->answer->has_value());
    QCOMPARE((*role->answer)->value().reason, reason.trimmed());
  }
  if (type) QTRY_VERIFY(type->answer->has_value() && (*type->answer)->has_value());
}

void AdminUsersTest::logInAsClosesOnlyWhenComplete() {
  QWidget parent;
  Asked<AdminImpersonationResult> asked(
      askImpersonation(&parent, user(R"({"id": 4, "name": "Elira", "user_type": "transport_company"})")));
  AdminFormDialog *form = openDialog(&parent);
  QVERIFY(form);
  auto *reason = form->findChild<QPlainTextEdit *>();
  auto *code = form->findChild<QLineEdit *>();
  // click() does nothing on a disabled button, so the checks hold whether the dialog disables the
  // button or ignores the press. The short wait lets a dialog that did accept close before its
  // visibility is checked.
  const auto press = [&](const QString &r, const QString &c) {
    reason->setPlainText(r);
    code->setText(c);
    form->primaryButton()->click();
    QTest::qWait(20);
  };
  // Thirteen characters are typed, but nine remain after trimming, one short of the ten that the
  // last press gets through with.
  press("  123456789  ", "000000");  // nine characters
  QVERIFY(form->isVisible());
  press("1234567890", "   ");  // no code
  QVERIFY(form->isVisible());
  press(" 1234567890 ", " 000000 ");
  QTRY_VERIFY(asked.answer->has_value());
  QCOMPARE((*asked.answer)->value().reason, "1234567890");
  QCOMPARE((*asked.answer)->value().code, "000000");
}

void AdminUsersTest::choicesStartFromTheUser() {
  struct Case {
    QByteArray user;
    QString expected;
  };
  // The role of a user without one, and a stored role or business type the list does not offer,
  // which stays chosen as itself.
  const QList<Case> roles{
      {R"({"id": 1, "name": "A", "user_type": "admin"})", "support_admin"},
      {R"({"id": 1, "name": "A", "user_type": "admin", "admin_role": "finance_admin"})", "finance_admin"},
      {R"({"id": 1, "name": "A", "user_type": "admin", "admin_role": "auditor"})", "auditor"}};
  // Each case has its own parent, so openDialog cannot find the dialog of the case before.
  for (const Case &c : roles) {
    QWidget parent;
    Asked<AdminRoleResult> asked(askAdminRole(&parent, user(c.user)));
    AdminFormDialog *form = openDialog(&parent);
    // The role dialog accepts only with a reason of at least five characters; the role box is left
    // alone, so the answer shows what it started with.
    form->findChild<QPlainTextEdit *>()->setPlainText("Because of the audit");
    form->primaryButton()->click();
    QTRY_VERIFY(asked.answer->has_value());
    QCOMPARE((*asked.answer)->value().role, c.expected);
  }
  const QList<Case> types{{R"({"id": 1, "name": "A"})", "transport_company"},
                          {R"({"id": 1, "name": "A", "user_type": "admin"})", "admin"},
                          {R"({"id": 1, "name": "A", "user_type": "shipper"})", "shipper"},
                          {R"({"id": 1, "name": "A", "user_type": "freight_forwarder"})", "freight_forwarder"}};
  for (const Case &c : types) {
    QWidget parent;
    Asked<AdminUserTypeResult> asked(askUserType(&parent, user(c.user)));
    AdminFormDialog *form = openDialog(&parent);
    // The starting choice is read from the box itself, so the dialog can be cancelled without a
    // reason. The cancelled ask must then answer with an empty inner optional.
    QCOMPARE(form->findChild<QComboBox *>()->currentData().toString(), c.expected);
    form->reject();
    QTRY_VERIFY(asked.answer->has_value());
    QVERIFY(!asked.answer->value());
  }
  // A company with the model's defaults starts at bronze and pending; a level outside the list is
  // kept unless changed.
  Company platinum;
  platinum.verificationLevel = "platinum";
  QWidget parent;
  Asked<AdminVerificationResult> asked(askVerifyCompany(&parent, platinum));
  AdminFormDialog *form = openDialog(&parent);
  const QList<QComboBox *> boxes = form->findChildren<QComboBox *>();
  // The boxes are told apart by their order among the dialog's children: the second one is the
  // status.
  QCOMPARE(boxes.size(), 2);
  QCOMPARE(boxes[1]->currentData().toString(), "pending");
  form->primaryButton()->click();
  QTRY_VERIFY(asked.answer->has_value());
  QCOMPARE((*asked.answer)->value().level, "platinum");
  QCOMPARE((*asked.answer)->value().status, "pending");
}

void AdminUsersTest::banSendsTheDaysFromNowAndReloads() {
  // Pinned so that the end of the ban can be compared exactly; init() puts the real clock back for
  // the next test.
  AdminActions::clock() = [] { return QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC); };
  Fixture f;
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  QCOMPARE(page->userFor("4")->name, "Elira Hoxha");
  choose(page, 4, "ban");
  AdminFormDialog *form = openDialog(f.screen);
  QVERIFY(form);
  QComboBox *days = form->findChild<QComboBox *>();
  days->setCurrentIndex(days->findData("30"));
  form->findChild<QPlainTextEdit *>()->setPlainText("  Fake load offers  ");
  form->primaryButton()->click();
  QTRY_COMPARE(f.to("POST", "/admin/users/4/ban").size(), 1);
  const QJsonObject body = f.to("POST", "/admin/users/4/ban").first().json();
  // 30 days after 1 January 2026, 10:00 UTC is 31 January at the same hour, sent in UTC.
  QCOMPARE(body.value("until").toString(), "2026-01-31T10:00:00Z");
  QCOMPARE(body.value("reason").toString(), "Fake load offers");
  QTRY_COMPARE(shownMessage(page), "Elira Hoxha banned.");
  // The page loads again, alone, and shows the user banned.
  QTRY_VERIFY(page->userFor("4")->isBanned());
  QCOMPARE(f.to("GET", "/admin/users").size(), 1);
  QCOMPARE(f.to("GET", "/admin/reports").size(), 0);
}

void AdminUsersTest::aUserTakesOneActionAtATime() {
  Fixture f;
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  // Remembered to compare with after the dialog is cancelled: cancelling must release the user and
  // bring back precisely these entries.
  const QStringList idle = enabledEntries(page, 4);
  QVERIFY(idle.contains("ban"));
  choose(page, 4, "ban");
  AdminFormDialog *form = openDialog(f.screen);
  QVERIFY(form);
  // While the ban is asked for, the user's entries are off and a second choice opens nothing;
  // "Verify company" changes the company, which no change holds.
  QCOMPARE(enabledEntries(page, 4), QStringList{"verify"});
  // The hold is per user: user 11 keeps the entries while user 4 is busy.
  QVERIFY(enabledEntries(page, 11).contains("unban"));
  choose(page, 4, "sessions");
  // That nothing opens cannot be polled for, so the test gives a second dialog time to appear
  // before counting.
  QTest::qWait(100);
  QCOMPARE(f.screen->findChildren<AdminFormDialog *>().size(), 1);
  form->reject();
  QTRY_COMPARE(enabledEntries(page, 4), idle);
  // A cancelled ban sends nothing and does not reload the list either; the log has been empty
  // since usersPage cleared it.
  QVERIFY(f.server.requests().isEmpty());
}

void AdminUsersTest::refusedBanShowsTheServerAndKeepsTheConsole() {
  Fixture f;
  f.server.route("POST", "/api/admin/users/{id}/ban",
                 StandinResponse::json(QJsonObject{{"message", "Not allowed."}}, 403));
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  choose(page, 4, "ban");
  AdminFormDialog *form = openDialog(f.screen);
  form->findChild<QPlainTextEdit *>()->setPlainText("spam");
  form->primaryButton()->click();
  QTRY_COMPARE(shownMessage(page), "Not allowed.");
  // The list shows what the server holds: a refused change may still have been carried out.
  QTRY_COMPARE(f.to("GET", "/admin/users").size(), 1);
  // The request is logged before its answer is handled, so the test also waits until the change is
  // released and the page has loaded; until then the user's entries may still be off.
  QTRY_VERIFY(page->changes()->isIdle() && !page->isLoading());
  QVERIFY(enabledEntries(page, 4).contains("ban"));
}

void AdminUsersTest::reasonedActionsSkipBlanksAndFallBackToTheTitle() {
  Fixture f;
  // An answer without a message makes the page fall back to the action's title, which the check of
  // the message bar below expects.
  f.server.route("POST", "/api/admin/users/{id}/reset-2fa", StandinResponse::json(QJsonObject{}));
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  choose(page, 4, "sessions");
  AdminFormDialog *form = openDialog(f.screen);
  QCOMPARE(form->windowTitle(), "Log out all devices");
  form->findChild<QPlainTextEdit *>()->setPlainText("   ");
  // Unlike in the ban dialog, a blank reason does not keep this one open: it closes as if
  // accepted, and no request follows.
  form->primaryButton()->click();
  QTRY_VERIFY(!f.screen->findChild<AdminFormDialog *>());
  QTest::qWait(100);
  QCOMPARE(f.to("POST", "/admin/users/4/revoke-sessions").size(), 0);

  // The first action has to release the user before another can be chosen; a choice made earlier
  // would be ignored.
  QTRY_VERIFY(enabledEntries(page, 4).contains("2fa"));
  choose(page, 4, "2fa");
  form = openDialog(f.screen);
  form->findChild<QPlainTextEdit *>()->setPlainText("Lost phone");
  form->primaryButton()->click();
  QTRY_COMPARE(shownMessage(page), "Reset two-factor authentication");
  QCOMPARE(f.to("POST", "/admin/users/4/reset-2fa").first().json().value("reason").toString(), "Lost phone");
  QTRY_COMPARE(f.to("GET", "/admin/users").size(), 1);
}

void AdminUsersTest::unbanIsSentAtOnce() {
  Fixture f;
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  QVERIFY(page->userFor("11")->isBanned());
  // No dialog opens for this entry, so the request goes out without any further input.
  choose(page, 11, "unban");
  QTRY_COMPARE(shownMessage(page), "Dardan Kelmendi unbanned.");
  QCOMPARE(f.to("DELETE", "/admin/users/11/ban").size(), 1);
  // The message can appear before the reload has finished, so the new state is polled for, and the
  // reload is counted only after it.
  QTRY_VERIFY(!page->userFor("11")->isBanned());
  QCOMPARE(f.to("GET", "/admin/users").size(), 1);
}

void AdminUsersTest::logInAsNeedsTheTokenAndComesBack() {
  Fixture f;
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  // Waits for the entry first, because the second call may come while the refused attempt still
  // holds the user.
  const auto logInAs = [&] {
    QTRY_VERIFY(enabledEntries(page, 4).contains("impersonate"));
    choose(page, 4, "impersonate");
    AdminFormDialog *form = openDialog(f.screen);
    QVERIFY(form);
    form->findChild<QPlainTextEdit *>()->setPlainText("Ticket 4711: cannot post loads");
    form->findChild<QLineEdit *>()->setText(sample::kAdminAuthenticatorCode);
    form->primaryButton()->click();
  };
  // A successful answer with a user but no token. The session must stay with administrator 900 and
  // record no impersonation.
  f.server.route("POST", "/api/admin/users/{id}/impersonate",
                 StandinResponse::json(QJsonObject{{"user", QJsonObject{}}}));
  logInAs();
  QTRY_COMPARE(shownMessage(page), "The impersonation token was not returned.");
  QCOMPARE(f.state->session().user()->id, 900);
  QVERIFY(!f.state->session().impersonation());

  installSampleAdmin(f.server);  // the stand-in's own answer again
  MessageBar::current(page)->hide();
  logInAs();
  QTRY_VERIFY(f.state->session().impersonation().has_value());
  // The log now holds two of these requests, the refused one and this one, hence the last.
  QCOMPARE(f.to("POST", "/admin/users/4/impersonate").last().json().value("two_factor_code").toString(), "000000");
  QVERIFY(f.state->session().user()->id != 900);
  // Waits for the task to finish, so the administrator must be back in the session, with id and
  // type, as soon as it returns.
  awaitTask(f.state->session().endImpersonation());
  QCOMPARE(f.state->session().user()->id, 900);
  QCOMPARE(f.state->session().user()->userType, "admin");
}

void AdminUsersTest::usersPageLooksFinished() {
  Fixture f;
  AdminUsersPage *page = usersPage(f);
  QVERIFY(page);
  QVERIFY(page->isVisible());
  // The list's model must show a row for each of the 25 records that usersPage waited for, before
  // the picture is taken.
  QCOMPARE(page->list()->model()->rowCount(), 25);
  screenshot(&f.root, "admin_users");
}

// The test class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(AdminUsersTest)
#include "admin_users_test.moc"
