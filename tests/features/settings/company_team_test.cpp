// test-label: team
// The company team page against the stand-in: what the load shows (the merged invitations, the
// member limit, the fallback to the user's own invitations), which member actions the user may
// take, and that each action sends its request only once the user has answered, then reloads.
#include "backend/sample_session.h"
#include "features/settings/company_team_cards.h"
#include "features/settings/company_team_dialogs.h"
#include "features/settings/company_team_settings.h"
#include "shared/confirm_dialog.h"
#include "shared/fixed_date_format.h"
#include "shared/load_state_pages.h"
#include "shared/page_header.h"

#include "settings_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using settings_fixture::Fixture;
using settings_fixture::waitForDialog;

namespace {

// One member entry as the team answer holds it, with the id both outside and inside the user
// object. Without a phone the key is still there, with an empty text.
QJsonObject member(qint64 id, const QString &name, const QString &role, const QString &phone = QString()) {
  return QJsonObject{
      {"user_id", id}, {"role", role}, {"user", QJsonObject{{"id", id}, {"name", name}, {"phone", phone}}}};
}

// Has no name on purpose; tests that need one insert it. The role is fixed to dispatcher.
QJsonObject invitation(qint64 id, const QString &phone,
                       const QString &company = QStringLiteral("Dukagjini Transport")) {
  return QJsonObject{{"id", id}, {"phone", phone}, {"company_name", company}, {"role", "dispatcher"}};
}

// Replaces the whole team answer. A key the caller leaves out, such as usage or
// pending_invitations, is missing from it and not filled in from the sample.
void serveMembers(Fixture &f, const QJsonObject &data) {
  f.chats.server.route("GET", "/api/company/members", StandinResponse::json(QJsonObject{{"data", data}}));
}

// Opens the page and waits for its first load to end. The log is cleared last, so request counts
// in the tests start from zero and cover only what happens afterwards. The page is null if another
// sub page is shown.
CompanyTeamSettings *openTeam(Fixture &f) {
  if (!f.screen) f.open();
  f.screen->openSubPage(SettingsSubPage::CompanyTeam);
  auto *page = qobject_cast<CompanyTeamSettings *>(f.screen->subPage());
  // The result is dropped: after three seconds the page is handed back even if it is still
  // loading, and the caller's own checks have to notice.
  if (page) (void)QTest::qWaitFor([&] { return !page->isLoading(); }, 3000);
  f.chats.server.clearLog();
  return page;
}

// Finds a card by its object name, for example "member62", and gives null if there is none. Look
// the card up again after a reload rather than keep the pointer, since the reload may have built
// new cards.
TeamMemberCard *card(CompanyTeamSettings *page, qint64 userId) {
  for (TeamMemberCard *c : page->memberCards())
    if (c->objectName() == QStringLiteral("member%1").arg(userId)) return c;
  return nullptr;
}

// Keeps the order of the cards, so comparing the result checks the order as well as the titles.
QStringList titles(const QList<TeamInvitationCard *> &cards) {
  QStringList out;
  for (TeamInvitationCard *c : cards) out << c->title();
  return out;
}

}  // namespace

class CompanyTeamTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void showsTheSampleTeam();
  void memberLimit_data();
  void memberLimit();
  void mergesInvitationsAndNamesMembers();
  void menuFollowsTheUsersRole_data();
  void menuFollowsTheUsersRole();
  void actionsSendOnlyOnceAnswered();
  void transferRefreshesThenReloads();
  void userWithoutCompanyJoins();
  void failedLoadWithoutInvitationsOffersRetry();
  void showsOnlyTheTeamOfTheSessionShown();
  void screenshots();
};

void CompanyTeamTest::showsTheSampleTeam() {
  Fixture f;
  CompanyTeamSettings *page = openTeam(f);
  QVERIFY(page);
  QVERIFY(!page->error());
  QCOMPARE(page->countText(), QStringLiteral("5 / 10 members"));
  QCOMPARE(page->roleText(), QStringLiteral("Owner"));
  QCOMPARE(page->memberCards().size(), 5);
  QCOMPARE(titles(page->invitationCards()), QStringList({"Arta Shala", "Gent Rama"}));
  QVERIFY(!page->showsNoInvitations());
  // Asked relative to the page, so the answer doesn't depend on whether the window itself is on
  // screen.
  QVERIFY(page->inviteButton()->isVisibleTo(page));
  QVERIFY(page->header()->refreshButton()->isEnabled());
  // The time goes through the shared date helper, so the expected text follows that helper's
  // format instead of repeating it here.
  QCOMPARE(card(page, 62)->subtitle(),
           QStringLiteral("Dispatcher · +38344200302 · last active ") +
               fixedDateOrText(QStringLiteral("2026-12-15T07:05:00Z"), FixedDatePattern::dayAndTime));
  // Refresh is off while a load runs.
  f.chats.server.route("GET", "/api/company/members", [](const StandinRequest &) {
    // The answer carries no members, limit or invitations, so the page has to drop what it showed
    // before. The delay keeps the load running long enough for the disabled button to be seen.
    StandinResponse slow = StandinResponse::json(QJsonObject{{"data", QJsonObject{}}});
    slow.delayMs = 300;
    return slow;
  });
  page->header()->refreshButton()->click();
  QTRY_VERIFY(page->isLoading());
  QVERIFY(!page->header()->refreshButton()->isEnabled());
  QTRY_VERIFY(!page->isLoading());
  QVERIFY(page->header()->refreshButton()->isEnabled());
  QVERIFY(page->showsNoInvitations());
  QCOMPARE(page->countText(), QStringLiteral("0 members"));
}

void CompanyTeamTest::memberLimit_data() {
  QTest::addColumn<QJsonValue>("usage");
  QTest::addColumn<QString>("count");
  QTest::newRow("a number") << QJsonValue(QJsonObject{{"member_limit", 5}}) << "3 / 5 members";
  // A limit sent as text counts like a number: "5" gives "3 / 5 members".
  QTest::newRow("a text") << QJsonValue(QJsonObject{{"member_limit", "5"}}) << "3 / 5 members";
  // A fraction is not rounded. With 5.5 the limit is ignored and only the number of members is
  // shown.
  QTest::newRow("a fraction") << QJsonValue(QJsonObject{{"member_limit", 5.5}}) << "3 members";
  QTest::newRow("an empty text") << QJsonValue(QJsonObject{{"member_limit", ""}}) << "3 members";
  // A null value stands for the missing key: memberLimit() then leaves usage out of the answer
  // altogether.
  QTest::newRow("no usage") << QJsonValue() << "3 members";
  QTest::newRow("usage not an object") << QJsonValue(10) << "3 members";
}

void CompanyTeamTest::memberLimit() {
  QFETCH(QJsonValue, usage);
  QFETCH(QString, count);
  Fixture f;
  // Three members in each row, which is where the 3 in the expected texts comes from.
  QJsonObject data{{"members", QJsonArray{member(1, "Arben Krasniqi", "owner"), member(61, "Drita", "dispatcher"),
                                          member(62, "Besnik", "viewer")}}};
  if (!usage.isNull()) data.insert("usage", usage);
  serveMembers(f, data);
  QCOMPARE(openTeam(f)->countText(), count);
}

void CompanyTeamTest::mergesInvitationsAndNamesMembers() {
  Fixture f;
  // Invitation 90 is served twice, here among the user's own and again in the team answer, where
  // it has a name. Invitation 91 is in the team answer only, so three entries have to become two
  // cards.
  f.chats.server.route("GET", "/api/company/invitations/pending",
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{invitation(90, "+38344111222")}}}));
  QJsonObject both = invitation(90, "+38344111222");
  both.insert("name", "Shown once");
  QJsonObject other = invitation(91, "+38344333444");
  other.insert("name", "Other");
  // Member 70 has an empty name but a phone; member 71 has no user object at all. They take the
  // title down its fallbacks: name, then phone, then the word "Member".
  serveMembers(f, QJsonObject{{"members", QJsonArray{member(70, "", "viewer", "+38344999000"),
                                                     QJsonObject{{"user_id", 71}, {"role", "viewer"}}}},
                              {"pending_invitations", QJsonArray{both, other}}});
  CompanyTeamSettings *page = openTeam(f);
  // The user's own copy comes first and stands for both; it has no name, so its phone titles it.
  QCOMPARE(titles(page->invitationCards()), QStringList({"+38344111222", "Other"}));
  QCOMPARE(card(page, 70)->title(), QStringLiteral("+38344999000"));
  // There is no name to take letters from, and the phone isn't used in its place, so the avatar
  // shows a question mark.
  QCOMPARE(card(page, 70)->avatarText(), QStringLiteral("?"));
  QCOMPARE(card(page, 71)->title(), QStringLiteral("Member"));
  // The entry gives just the role key, which is shown as it stands, in lower case.
  QCOMPARE(card(page, 71)->subtitle(), QStringLiteral("viewer"));
}

void CompanyTeamTest::menuFollowsTheUsersRole_data() {
  QTest::addColumn<QString>("userRole");
  QTest::addColumn<qint64>("memberId");
  QTest::addColumn<QList<bool>>("enabled");  // change role, transfer, remove
  // All three actions are off on the user's own card, the owner's included.
  QTest::newRow("the owner's own card") << "owner" << qint64(1) << QList<bool>{false, false, false};
  QTest::newRow("another member seen by the owner") << "owner" << qint64(62) << QList<bool>{true, true, true};
  // Differs from the owner's row in one place: a company admin can change roles and remove members
  // but can't hand over the ownership.
  QTest::newRow("another member seen by a company admin")
      << "company_admin" << qint64(62) << QList<bool>{true, false, true};
}

void CompanyTeamTest::menuFollowsTheUsersRole() {
  QFETCH(QString, userRole);
  QFETCH(qint64, memberId);
  QFETCH(QList<bool>, enabled);
  Fixture f;
  // The role is given in the team answer and the profile is left alone, so the rights have to
  // follow current_user_role. The sample's user is an owner, so the admin row would fail if that
  // role were used.
  serveMembers(f, QJsonObject{{"members", QJsonArray{member(1, "Arben Krasniqi", "owner"),
                                                     member(62, "Besnik Gashi", "dispatcher")}},
                              {"current_user_role", userRole}});
  TeamMemberCard *shown = card(openTeam(f), memberId);
  QVERIFY(shown->menuButton());
  QCOMPARE(shown->menuButton()->toolTip(), QStringLiteral("Member actions"));
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  QCOMPARE((QList<bool>{shown->changeRoleAction()->isEnabled(), shown->transferAction()->isEnabled(),
                        shown->removeAction()->isEnabled()}),
           enabled);
}

void CompanyTeamTest::actionsSendOnlyOnceAnswered() {
  Fixture f;
  CompanyTeamSettings *page = openTeam(f);
  // Counts the team loads since openTeam() cleared the log. It starts at 0 and has to reach 4 by
  // the end, one for each action that sends a request.
  const auto reloads = [&f] { return f.to("GET", "/company/members").size(); };

  // The member's own role sends nothing; another one is sent and shows after the reload.
  card(page, 62)->changeRoleAction()->trigger();
  // Dispatcher is the role member 62 already has, so choosing it must not lead to a request.
  waitForDialog<ChooseRoleDialog>(&f.root)->choose("dispatcher");
  // There is no event to wait for when nothing should be sent, so a short fixed wait gives a wrong
  // request time to show up.
  QTest::qWait(100);
  QCOMPARE(f.to("PUT", "/company/members/62/role").size(), 0);
  card(page, 62)->changeRoleAction()->trigger();
  waitForDialog<ChooseRoleDialog>(&f.root)->choose("viewer");
  // The reload has to be seen first and its end waited for second. The other way round, the check
  // could pass before the reload had even started.
  QTRY_COMPARE(reloads(), 1);
  QTRY_VERIFY(!page->isLoading());
  // The whole body is compared, so an extra key would fail as well as a wrong role.
  QCOMPARE(f.to("PUT", "/company/members/62/role").value(0).json(), QJsonObject({{"role", "viewer"}}));
  QVERIFY(card(page, 62)->subtitle().startsWith("Viewer"));

  // Removing asks first; a cancel sends nothing.
  card(page, 64)->removeAction()->trigger();
  auto *confirm = waitForDialog<ConfirmDialog>(&f.root);
  QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Remove"));
  confirm->cancelButton()->click();
  QTest::qWait(100);
  QCOMPARE(f.to("DELETE", "/company/members/64").size(), 0);
  card(page, 64)->removeAction()->trigger();
  waitForDialog<ConfirmDialog>(&f.root)->confirmButton()->click();
  QTRY_COMPARE(reloads(), 2);
  QTRY_VERIFY(!page->isLoading());
  QCOMPARE(f.to("DELETE", "/company/members/64").size(), 1);
  // The sample team has five members, so four are left once the removal has been loaded again.
  QCOMPARE(page->memberCards().size(), 4);

  // The invitation goes out as typed, trimmed, with the chosen role.
  page->inviteButton()->click();
  auto *invite = waitForDialog<InviteMemberDialog>(&f.root);
  QCOMPARE(invite->roleChoice()->currentData().toString(), QStringLiteral("dispatcher"));
  // Only the outer blanks are cut: " +383 44 555 777 " is sent as "+383 44 555 777", with the
  // spaces between the digits kept.
  invite->phoneField()->setText(" +383 44 555 777 ");
  invite->nameField()->setText(" Arta Krasniqi ");
  // The entry is found by its role key, so neither the order nor the wording of the list matters.
  // Viewer is not the preset choice, so the body shows that the choice was used.
  invite->roleChoice()->setCurrentIndex(invite->roleChoice()->findData("viewer"));
  invite->accept();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Invitation sent."));
  QCOMPARE(f.to("POST", "/company/invitations").value(0).json(),
           QJsonObject({{"phone", "+383 44 555 777"}, {"name", "Arta Krasniqi"}, {"role", "viewer"}}));
  // Not polled: by the time the message shows, the team must already have been asked for again and
  // the new invitation shown, which makes three with the sample's two.
  QCOMPARE(reloads(), 3);
  QCOMPARE(page->invitationCards().size(), 3);

  // A refused action shows the server's text, and the team is loaded again: the server may have
  // carried the change out after all.
  f.chats.server.route("PUT", "/api/company/members/{user_id}/role",
                       StandinResponse::json(QJsonObject{{"message", "Roles are locked."}}, 422));
  // The refusal still has to raise the count from 3 to 4, and the member's menu has to be usable
  // again afterwards.
  card(page, 61)->changeRoleAction()->trigger();
  waitForDialog<ChooseRoleDialog>(&f.root)->choose("viewer");
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Roles are locked."));
  QTRY_COMPARE(reloads(), 4);
  QTRY_VERIFY(!page->isLoading());
  QVERIFY(card(page, 61)->menuButton()->isEnabled());
}

void CompanyTeamTest::transferRefreshesThenReloads() {
  Fixture f;
  CompanyTeamSettings *page = openTeam(f);
  card(page, 61)->transferAction()->trigger();
  auto *confirm = waitForDialog<ConfirmDialog>(&f.root);
  QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Transfer"));
  confirm->confirmButton()->click();
  // Waits for the request before waiting for the load to end, since the page isn't loading yet
  // while the transfer and the refresh are under way.
  QTRY_COMPARE(f.to("GET", "/company/members").size(), 1);
  QTRY_VERIFY(!page->isLoading());
  // The body carries a fixed confirmation word besides the new owner's id; the user only presses
  // the button and doesn't type it.
  QCOMPARE(f.to("POST", "/company/transfer-ownership").value(0).json(),
           QJsonObject({{"user_id", 61}, {"confirmation", "TRANSFER"}}));
  // The full refresh comes before the reload, so the page shows the new rights.
  QStringList order;
  // The log is cut down to these two paths, since other requests don't matter for the order. Each
  // has to appear exactly once, the profile first.
  for (const StandinRequest &r : f.chats.server.requests())
    if (r.path == "/api/me" || r.path == "/api/company/members") order << r.path;
  QCOMPARE(order, QStringList({"/api/me", "/api/company/members"}));
  // The user has dropped from owner to company admin, and the page has to follow without being
  // reopened; the transfer action is therefore off even for member 62, for whom it was not the
  // subject of this transfer.
  QCOMPARE(page->roleText(), QStringLiteral("Company admin"));
  QVERIFY(card(page, 61)->subtitle().startsWith("Owner"));
  QVERIFY(!card(page, 62)->transferAction()->isEnabled());
}

void CompanyTeamTest::userWithoutCompanyJoins() {
  Fixture f;
  // Takes the company and the rights that go with it out of the profile. The phone is the same
  // number as in the invitation below, only written with spaces.
  f.serveProfile(QJsonObject{{"phone", "+383 44 123 456"}},
                 {"company", "company_role", "company_role_label", "company_permissions"});
  f.chats.server.route("GET", "/api/company/invitations/pending",
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{invitation(95, "+38344123456")}}}));
  // The team load is refused with 403. Since there is an invitation to show instead, the page must
  // not treat this as an error.
  f.chats.server.route("GET", "/api/company/members",
                       StandinResponse::json(QJsonObject{{"message", "You do not belong to a company."}}, 403));
  f.chats.server.route("POST", "/api/company/invitations/{id}/accept",
                       StandinResponse::json(QJsonObject{{"message", "Joined."}}));
  CompanyTeamSettings *page = openTeam(f);
  QVERIFY(!page->error());
  QCOMPARE(page->memberCards().size(), 0);
  // An invitation of the user's own is titled with the company to join, not with the invited
  // phone.
  QCOMPARE(titles(page->invitationCards()), QStringList({"Join Dukagjini Transport"}));
  QVERIFY(!page->inviteButton()->isVisibleTo(page));
  QCOMPARE(page->roleText(), QStringLiteral("Company member"));
  QPushButton *join = page->invitationCards().first()->joinButton();
  QVERIFY(join);
  join->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Joined Dukagjini Transport."));
  // The request has an empty JSON object as its body, not an empty body.
  QCOMPARE(f.to("POST", "/company/invitations/95/accept").value(0).body, QByteArray("{}"));
  // Accepting refreshes the profile once, since joining a company changes what the user may do.
  QCOMPARE(f.to("GET", "/me").size(), 1);
  QCOMPARE(f.to("GET", "/company/invitations/pending").size(), 2);  // the reload and its fallback
}

void CompanyTeamTest::failedLoadWithoutInvitationsOffersRetry() {
  Fixture f;
  f.chats.server.route("GET", "/api/company/members",
                       StandinResponse::json(QJsonObject{{"message", "The team is unavailable."}}, 503));
  CompanyTeamSettings *page = openTeam(f);
  // value_or() turns a missing error into an empty text, so the comparison fails plainly instead
  // of reading an empty optional.
  QCOMPARE(page->error().value_or(QString()), QStringLiteral("The team is unavailable."));
  QCOMPARE(page->body()->page(), LoadStatePages::Page::Error);
  // The route is changed before the press, so the retry finds a working answer and the page goes
  // from its error to its content.
  serveMembers(f, QJsonObject{{"members", QJsonArray{member(1, "Arben Krasniqi", "owner")}}});
  page->body()->retryButton()->click();
  QTRY_COMPARE(page->body()->page(), LoadStatePages::Page::Content);
  QCOMPARE(page->memberCards().size(), 1);
}

// A team asked for before a switch of session never shows after it: the new account's loads.
void CompanyTeamTest::showsOnlyTheTeamOfTheSessionShown() {
  Fixture f;
  CompanyTeamSettings *page = openTeam(f);
  QVERIFY(page);
  // The header the new session will send. Both routes compare it to tell which account is asking.
  const QByteArray acting = QByteArray("Bearer ") + sample::kImpersonationToken;
  // The account before the switch gets two members and the new one gets one, so the count on the
  // page tells whose team is shown.
  f.chats.server.route("GET", "/api/company/members", [acting](const StandinRequest &request) {
    const bool user = request.header("authorization") == acting;
    QJsonArray members{member(1, "Arben Krasniqi", "owner")};
    if (!user) members.append(member(61, "Drita", "dispatcher"));
    return StandinResponse::json(QJsonObject{{"data", QJsonObject{{"members", members}}}});
  });
  f.chats.server.route("GET", "/api/company/invitations/pending", [acting](const StandinRequest &request) {
    const bool user = request.header("authorization") == acting;
    StandinResponse answer = StandinResponse::json(
        QJsonObject{{"data", user ? QJsonArray{} : QJsonArray{invitation(7, "+38344100100", "Before")}}});
    // The account before the switch answers late.
    answer.delayMs = user ? 0 : 400;
    return answer;
  });
  page->header()->refreshButton()->click();
  // The switch has to happen while the old account's load is still running; its invitations are
  // held for 400 ms, which leaves the time for that.
  QTRY_VERIFY(page->isLoading());
  const JsonObject answer = toJsonObject(QJsonObject{{"token", QString::fromLatin1(sample::kImpersonationToken)},
                                                     {"impersonation", QJsonObject{{"admin_id", 900}}},
                                                     {"user", sample::profile()}});
  awaitTask(f.chats.state->session().beginImpersonation(answer));
  QTRY_COMPARE(page->countText(), QStringLiteral("1 members"));
  // Longer than the 400 ms delay, so the late answer for the old account has arrived by now. The
  // same checks afterwards show that it changed nothing, neither the count nor the invitations.
  QTest::qWait(500);
  QCOMPARE(page->countText(), QStringLiteral("1 members"));
  QCOMPARE(page->memberCards().size(), 1);
  QVERIFY(page->showsNoInvitations());
}

void CompanyTeamTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  Fixture f;
  CompanyTeamSettings *page = openTeam(f);
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("team"));
  page->inviteButton()->click();
  auto *invite = waitForDialog<InviteMemberDialog>(&f.root);
  QTest::qWait(200);
  saveLook(invite, QStringLiteral("team-invite-dialog"));
  // Closed before the next dialog is opened, so that the page is free again for the role picture.
  invite->reject();
  card(page, 62)->changeRoleAction()->trigger();
  auto *role = waitForDialog<ChooseRoleDialog>(&f.root);
  QTest::qWait(200);
  saveLook(role, QStringLiteral("team-role-dialog"));
  role->reject();
}

QTEST_MAIN(CompanyTeamTest)
#include "company_team_test.moc"
