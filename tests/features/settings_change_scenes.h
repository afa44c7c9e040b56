// The sample user's actions that send a change from the settings and the profile, each as a
// scene against the stand-in: devices, blocked users, passkeys, the company team and profile.
#pragma once

#include "core/notifications/notification_service.h"
#include "features/change_scenes.h"
#include "features/profile/image_crop_dialog.h"
#include "features/profile/profile_hero.h"
#include "features/profile/profile_screen.h"
#include "features/profile/verification_section.h"
#include "features/settings/account_deletion_tile.h"
#include "features/settings/business_tools_settings.h"
#include "features/settings/documents_fixture.h"
#include "features/settings/general_settings.h"
#include "features/settings/notification_settings.h"
#include "features/settings/two_factor_dialogs.h"
#include "platform/fake_push_messaging.h"
#include "shared/modal_sheet.h"
#include "shared/segmented_selector.h"
#include "support/software_passkey_authenticator.h"

namespace change_scenes {

// The device to log out is the second session in the account's list. With others set, the scene
// presses the button that ends all sessions but this one; otherwise it presses that device's own
// button. Both variants use the same closures, which look the button up at each call.
inline std::unique_ptr<Scene> deviceLogOut(bool others) {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->sectionTile(SettingsSection::Account)->click();
  s->f.pane<AccountSettings>()->devicesEntry()->click();
  SessionsDialog *dialog = settings_fixture::waitForDialog<SessionsDialog>(&s->f.root);
  // Copied before the press, because a finished log-out takes this session off the list. The
  // set-up needs at least two sessions for index 1 to exist.
  const DeviceSession other = s->f.chats.state->account().sessions().at(1);
  // Opening the dialog may have sent requests of its own; clearing here leaves the log to the
  // press.
  s->f.chats.server.clearLog();
  s->method = "DELETE";
  s->route = others ? "/api/sessions/others" : "/api/sessions/{id}";
  // The route is the pattern with its placeholder and the path is what is really requested, so the
  // single log-out puts the session's id in. For the others the two are the same text.
  s->path = others ? QStringLiteral("/api/sessions/others") : QString(QStringLiteral("/api/sessions/") + other.id);
  // Takes the dialog as an argument so that the second dialog below is searched in the same way as
  // the first. The cast gives both branches one type, and the result is null once the device's row
  // has gone.
  const auto control = [others, id = other.id](SessionsDialog *d) {
    return others ? static_cast<QAbstractButton *>(d->revokeOthersButton()) : d->revokeButton(id);
  };
  s->press = [dialog, control] {
    if (QAbstractButton *button = control(dialog)) button->click();
  };
  s->locate = [dialog, control] { return centreOf(control(dialog)); };
  // The devices dialog closed and opened again while the log-out is out: the device is busy there.
  s->pressElsewhere = [s = s.get(), control] {
    // This dialog lives on the stack and is destroyed when the closure returns. The wait after the
    // click keeps it alive for 50 ms, long enough for a second request to show up in the log if
    // the click sent one.
    SessionsDialog again(s->f.chats.state.get(), &s->f.root);
    again.setVisible(true);
    QCoreApplication::processEvents();
    if (QAbstractButton *button = control(&again)) button->click();
    QTest::qWait(50);
  };
  // Logging out the others leaves one row, this device, and the button has to be usable again.
  // Logging out one device is finished when that device has no button left.
  s->settled = [dialog, others, id = other.id] {
    return others ? dialog->rows().size() == 1 && dialog->revokeOthersButton()->isEnabled() : !dialog->revokeButton(id);
  };
  s->after = [dialog, id = other.id] {
    QVERIFY(!dialog->revokeButton(id));
    QCOMPARE(shownMessage(dialog), QString());
  };
  return s;
}

// Unblocks user 57 while user 21 stays blocked. The set-up returns null when either wait runs past
// five seconds, so a caller has to check the scene before using it.
inline std::unique_ptr<Scene> unblock() {
  auto s = std::make_unique<SettingsScene>();
  // A second user blocked from a chat, listed after the one unblocked: its card takes the place of
  // the one that goes.
  AppState *state = s->f.chats.state.get();
  // Started without waiting for it to end, so the wait below watches the server's log for the
  // request instead.
  runDetached(state->account().blockUser(21), QStringLiteral("block a second user"));
  if (!QTest::qWaitFor([s = s.get()] { return !s->f.chats.server.requestsTo("POST", "/api/users/21/block").isEmpty(); },
                       5000))
    return nullptr;
  // Loaded after the block has reached the server; a refresh sent earlier could come back with
  // user 57 alone, and the count of two would not be met.
  runDetached(state->refreshAll(), QStringLiteral("load the blocked users"));
  if (!QTest::qWaitFor([state] { return state->account().blockedUsers().size() == 2; }, 5000)) return nullptr;
  s->f.screen->openSection(SettingsSection::Privacy);
  auto *pane = s->f.pane<PrivacySettings>();
  // Drops the set-up's own block request and refresh, so that what is logged from here on comes
  // from the scene.
  s->f.chats.server.clearLog();
  s->method = "DELETE";
  s->route = "/api/users/{id}/block";
  s->path = "/api/users/57/block";
  // Searches by object name at every call and keeps no pointer, since the card is gone after the
  // unblock. A missing card gives null, which the press skips.
  const auto button = [pane]() -> QPushButton * {
    auto *card = pane->blockedList()->findChild<QWidget *>("blockedUser57");
    return card ? card->findChild<QPushButton *>("unblock") : nullptr;
  };
  s->press = [button] {
    if (QPushButton *unblock = button()) unblock->click();
  };
  s->locate = [button] { return centreOf(button()); };
  s->settled = [pane] { return !pane->blockedList()->findChild<QWidget *>("blockedUser57"); };
  // The neighbour's card must survive: the unblock removes one entry and not the whole list.
  s->after = [pane] { QVERIFY(pane->blockedList()->findChild<QWidget *>("blockedUser21")); };
  return s;
}

// The press opens a confirmation first, and the DELETE follows from the answer, so this scene also
// sets how many dialogs are open and how each is confirmed.
inline std::unique_ptr<Scene> passkeyDelete() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->sectionTile(SettingsSection::Account)->click();
  s->f.pane<AccountSettings>()->passkeysEntry()->click();
  // A press that closes the dialog by mistake (a key's repeats reaching its Close) fails the
  // scene rather than reaching a dialog that is gone.
  QPointer<PasskeysDialog> dialog = settings_fixture::waitForDialog<PasskeysDialog>(&s->f.root);
  (void)QTest::qWaitFor([dialog] { return !dialog->loading(); });
  s->f.chats.server.clearLog();
  const QString id = QString::fromLatin1(sample::kHomePasskeyId);
  s->method = "DELETE";
  s->route = "/api/passkeys/{id}";
  s->path = "/api/passkeys/" + id;
  // The guarded pointer turns null when the dialog is destroyed, and the press then does nothing.
  s->press = [dialog, id] {
    if (QAbstractButton *button = dialog ? dialog->deleteButton(id) : nullptr) button->click();
  };
  s->locate = [dialog, id] { return centreOf(dialog ? dialog->deleteButton(id) : nullptr); };
  s->dialogs = countOf<ConfirmDialog>(&s->f.root);
  s->answer = confirmEach(&s->f.root);
  // A dialog that has gone does not count as settled, although its delete button is gone with it.
  s->settled = [dialog, id] { return dialog && !dialog->deleteButton(id); };
  s->after = [dialog] { QVERIFY(dialog && dialog->errorText().isEmpty()); };
  return s;
}

inline CompanyTeamSettings *openTeam(SettingsScene *s) {
  s->f.screen->openSubPage(SettingsSubPage::CompanyTeam);
  auto *page = qobject_cast<CompanyTeamSettings *>(s->f.screen->subPage());
  (void)QTest::qWaitFor([page] { return !page->isLoading(); }, 3000);
  // Cleared after the first load, so a later GET of the members in the log means that the page has
  // loaded them again.
  s->f.chats.server.clearLog();
  return page;
}

// Finds a card by its object name, so user 62 is looked up as "member62". Returns null when no
// such card is listed, which is also how a removed member is recognised.
inline TeamMemberCard *memberCard(CompanyTeamSettings *page, qint64 userId) {
  for (TeamMemberCard *card : page->memberCards())
    if (card->objectName() == QStringLiteral("member%1").arg(userId)) return card;
  return nullptr;
}

// The entry of a member's menu, opened under its button.
inline Control memberMenuEntry(CompanyTeamSettings *page, qint64 userId, QAction *(TeamMemberCard::*entry)() const) {
  // Asking for the entry's position has a side effect: it opens the member's menu with a real
  // click. Any missing piece, be it card, button, menu or action, gives an empty control.
  TeamMemberCard *card = memberCard(page, userId);
  if (!card || !card->menuButton()) return {};
  user_clicks::click(card->menuButton());
  QMenu *menu = openMenu();
  // The caller passes the getter as a member pointer, so one helper serves the role, remove and
  // transfer entries.
  QAction *action = (card->*entry)();
  if (!menu || !action) return {};
  // The action's rectangle is in the menu's own coordinates, so the menu has to be the widget that
  // goes with the point.
  return {menu, menu->actionGeometry(action).center()};
}

inline std::unique_ptr<Scene> teamRole() {
  auto s = std::make_unique<SettingsScene>();
  CompanyTeamSettings *page = openTeam(s.get());
  s->method = "PUT";
  s->route = "/api/company/members/{user_id}/role";
  s->path = "/api/company/members/62/role";
  // Triggers the action directly without opening the menu; the located variant below goes through
  // the menu as a user would.
  s->press = [page] {
    if (TeamMemberCard *card = memberCard(page, 62)) card->changeRoleAction()->trigger();
  };
  s->locate = [page] { return memberMenuEntry(page, 62, &TeamMemberCard::changeRoleAction); };
  s->dialogs = countOf<ChooseRoleDialog>(&s->f.root);
  s->answer = answerEach<ChooseRoleDialog>(&s->f.root, [](ChooseRoleDialog *d) { d->choose("viewer"); });
  // Not loading is also true before the reload has begun. Requiring a GET of the members, counted
  // from the log cleared in openTeam, makes the scene wait for the list that carries the new role.
  s->settled = [s = s.get(), page] {
    return !page->isLoading() && !s->server().requestsTo("GET", "/api/company/members").isEmpty();
  };
  // The answer chose "viewer", so the reloaded card's subtitle must begin with that role's label.
  s->after = [page] { QVERIFY(memberCard(page, 62)->subtitle().startsWith("Viewer")); };
  return s;
}

// Removes member 64 after a confirmation. It is settled when the page has finished loading and the
// lookup for "member64" comes back null.
inline std::unique_ptr<Scene> teamRemove() {
  auto s = std::make_unique<SettingsScene>();
  CompanyTeamSettings *page = openTeam(s.get());
  s->method = "DELETE";
  s->route = "/api/company/members/{user_id}";
  s->path = "/api/company/members/64";
  s->press = [page] {
    if (TeamMemberCard *card = memberCard(page, 64)) card->removeAction()->trigger();
  };
  s->locate = [page] { return memberMenuEntry(page, 64, &TeamMemberCard::removeAction); };
  s->dialogs = countOf<ConfirmDialog>(&s->f.root);
  s->answer = confirmEach(&s->f.root);
  s->settled = [page] { return !page->isLoading() && !memberCard(page, 64); };
  s->after = [page] { QVERIFY(!memberCard(page, 64)); };
  return s;
}

// The company profile, shown twice: as the rail's section and, beside it, as the settings host it.
struct ProfileScene : SettingsScene {
  // The base class has already built the settings and their root by the time this body runs, so
  // the profile can be laid over the whole root. The log is cleared last to leave out what showing
  // the screen requested.
  ProfileScene() {
    screen = new ProfileScreen({}, false, &f.root);
    screen->setGeometry(f.root.rect());
    screen->show();
    QCoreApplication::processEvents();
    f.chats.server.clearLog();
  }
  ProfileScreen *screen = nullptr;
};

// Saves the profile unchanged: no field is edited, and the scene is about the one PUT that the
// save button sends.
inline std::unique_ptr<Scene> profileSave() {
  auto s = std::make_unique<ProfileScene>();
  ProfileScreen *screen = s->screen;
  s->method = "PUT";
  s->route = "/api/company";
  s->path = "/api/company";
  s->presses([screen] { return screen->saveButton(); });
  s->pressElsewhere = [s = s.get()] {
    // A second profile screen, built with the other value of the flag, presses its own save while
    // the first is out. It is destroyed when the closure ends, after 50 ms in which a second PUT
    // could reach the log.
    ProfileScreen other({}, true, &s->f.root);
    other.show();
    QCoreApplication::processEvents();
    other.saveButton()->click();
    QTest::qWait(50);
  };
  // Both conditions are needed: the save has come back and the button can be pressed again.
  s->settled = [screen] { return !screen->saving() && screen->saveButton()->isEnabled(); };
  s->after = [screen] { QCOMPARE(shownMessage(screen), "Profile saved."); };
  return s;
}

// ---- The account pane: password, two-step verification, passkeys.

inline AccountSettings *openAccount(SettingsScene *s) {
  s->f.screen->sectionTile(SettingsSection::Account)->click();
  return s->f.pane<AccountSettings>();
}

// True when at least one dialog of this type is open under the root. It searches again at each
// call, so scenes can use it for dialogs that do not exist yet when the scene is built.
template <typename Dialog>
inline bool shown(QWidget *root) {
  return !openDialogs<Dialog>(root).isEmpty();
}

// The press opens the password dialog and the answer fills and confirms it, which is what sends
// the PUT.
inline std::unique_ptr<Scene> passwordChange() {
  auto s = std::make_unique<SettingsScene>();
  AccountSettings *pane = openAccount(s.get());
  QWidget *root = &s->f.root;
  s->method = "PUT";
  s->route = "/api/account/password";
  s->path = "/api/account/password";
  s->presses([pane] { return pane->passwordEntry(); });
  s->dialogs = countOf<PasswordDialog>(root);
  s->answer = answerEach<PasswordDialog>(root, [](PasswordDialog *d) {
    d->currentField()->setText("vemtor-demo");
    // The new password and its confirmation are given the same text, while the current one differs
    // from both.
    d->newField()->setText("vemtor-demo-2");
    d->confirmField()->setText("vemtor-demo-2");
    confirm(d->updateButton());
  });
  // Read from the pane's entry and not from the dialog, so it stays valid after the dialog has
  // closed.
  s->settled = [pane] { return pane->passwordEntry()->isEnabled(); };
  return s;
}

// Two-step verification turned on at the stand-in, as a set-up before the scene did.
inline void enableTwoFactor(SettingsScene *s) {
  // Each step is awaited in turn, since the code is verified against the set-up that the first
  // call began. The client's paths leave out the "/api" that the scenes' routes carry.
  ApiClient *api = s->f.chats.state->api();
  (void)awaitTask(api->post(QStringLiteral("/auth/2fa/enable"), QJsonObject{}));
  (void)awaitTask(api->post(QStringLiteral("/auth/2fa/verify"), QJsonObject{{"code", "000000"}}));
  // The account pane works from the app's state, so the state is refreshed before a caller presses
  // the two-step entry. With the feature on, that entry leads to the management dialog and not to
  // the set-up.
  awaitTask(s->f.chats.state->refreshAll());
}

// Covers the first half of turning two-step verification on: pressing the entry asks the server to
// begin, and the scene ends when the set-up dialog appears. Entering the code is the next scene.
inline std::unique_ptr<Scene> twoFactorEnable() {
  auto s = std::make_unique<SettingsScene>();
  AccountSettings *pane = openAccount(s.get());
  QWidget *root = &s->f.root;
  s->method = "POST";
  s->route = "/api/auth/2fa/enable";
  s->path = "/api/auth/2fa/enable";
  s->presses([pane] { return pane->twoFactorEntry(); });
  s->settled = [root] { return shown<TwoFactorSetupDialog>(root); };
  return s;
}

// Starts where the enabling scene ends. The set-up dialog is opened and its code typed in advance,
// so the scene's press is the verify button alone. Returns null if the dialog does not appear.
inline std::unique_ptr<Scene> twoFactorVerify() {
  auto s = std::make_unique<SettingsScene>();
  AccountSettings *pane = openAccount(s.get());
  QWidget *root = &s->f.root;
  pane->twoFactorEntry()->click();
  auto *setup = settings_fixture::waitForDialog<TwoFactorSetupDialog>(root);
  if (!setup) return nullptr;
  setup->codeField()->setText("000000");
  // Opening the set-up dialog sent the enabling request, which does not belong to this scene.
  s->f.chats.server.clearLog();
  s->method = "POST";
  s->route = "/api/auth/2fa/verify";
  s->path = "/api/auth/2fa/verify";
  // Guarded because the dialog may close once the code is accepted; the press and the lookup then
  // find nothing instead of using a destroyed object.
  QPointer<TwoFactorSetupDialog> dialog(setup);
  s->press = [dialog] {
    if (dialog) dialog->verifyButton()->click();
  };
  s->locate = [dialog] { return centreOf(dialog ? dialog->verifyButton() : nullptr); };
  // Success shows in another dialog, the recovery codes, so it is looked for from the root.
  s->settled = [root] { return shown<RecoveryCodesDialog>(root); };
  return s;
}

// A choice of the two-step management dialog, answered with the fixed code.
inline std::unique_ptr<Scene> twoFactorManagement(TwoFactorManagementDialog::Choice choice, const QString &action) {
  auto s = std::make_unique<SettingsScene>();
  // Has to come before the entry is pressed below, or the set-up dialog would open and the wait
  // for the management dialog would fail.
  enableTwoFactor(s.get());
  AccountSettings *pane = openAccount(s.get());
  QWidget *root = &s->f.root;
  pane->twoFactorEntry()->click();
  auto *management = settings_fixture::waitForDialog<TwoFactorManagementDialog>(root);
  if (!management) return nullptr;
  s->f.chats.server.clearLog();
  s->method = "POST";
  // The caller has to pass an action that belongs to the choice: the choice picks the button,
  // while the action names the last part of the address expected.
  s->route = QStringLiteral("/api/auth/2fa/") + action;
  s->path = s->route;
  QPointer<TwoFactorManagementDialog> dialog(management);
  s->press = [dialog, choice] {
    // A programmatic click works on a hidden button too, so visibility is checked first to keep
    // the press to what a user could reach.
    if (dialog && dialog->isVisible()) dialog->entry(choice)->click();
  };
  s->locate = [dialog, choice] { return centreOf(dialog ? dialog->entry(choice) : nullptr); };
  s->dialogs = countOf<SecurityCodePrompt>(root);
  s->answer = answerEach<SecurityCodePrompt>(root, [](SecurityCodePrompt *d) {
    d->field()->setText("000000");
    d->accept();
  });
  // Turning the feature off ends with the code prompt gone. The other choice handled here ends
  // with recovery codes on show.
  s->settled = [root, choice] {
    return choice == TwoFactorManagementDialog::Choice::Disable ? !shown<SecurityCodePrompt>(root)
                                                                : shown<RecoveryCodesDialog>(root);
  };
  return s;
}

// One press sends two POSTs in a row, and the flag picks which of them the scene is about: the
// options request when true, the registration when false.
inline std::unique_ptr<Scene> passkeyCreate(bool options) {
  struct PasskeyScene : SettingsScene {
    // The session holds a plain pointer to the authenticator below. This body runs before the
    // members are destroyed, so the session lets go of it while it still exists.
    ~PasskeyScene() override { f.chats.state->session().setPasskeyAuthenticator(nullptr); }
    SoftwarePasskeyAuthenticator authenticator{QStringLiteral("bmV3LXRydWNrLWNhYi1wYXNza2V5")};
  };
  auto s = std::make_unique<PasskeyScene>();
  // Set before the dialog is opened, so that the dialog finds an authenticator from the start.
  s->f.chats.state->session().setPasskeyAuthenticator(&s->authenticator);
  openAccount(s.get())->passkeysEntry()->click();
  // A press that closes the dialog by mistake fails the scene rather than reaching a dialog that
  // is gone.
  QPointer<PasskeysDialog> dialog = settings_fixture::waitForDialog<PasskeysDialog>(&s->f.root);
  if (!dialog) return nullptr;
  (void)QTest::qWaitFor([dialog] { return !dialog->loading(); });
  s->f.chats.server.clearLog();
  // One press asks for the options, then registers what the authenticator made of them.
  s->method = "POST";
  s->route = options ? "/api/passkeys/register/options" : "/api/passkeys/register";
  s->path = s->route;
  const QString other = options ? "/api/passkeys/register" : "/api/passkeys/register/options";
  // The request the scene is not about is still expected. With options true, the route is the
  // options address and the registration is listed here; with false they swap.
  s->alongside = {{"POST", other, other}};
  s->presses([dialog] { return dialog ? dialog->createButton() : nullptr; });
  QWidget *root = &s->f.root;
  s->dialogs = countOf<PasskeyNamePrompt>(root);
  s->answer = answerEach<PasskeyNamePrompt>(root, [](PasskeyNamePrompt *d) {
    d->field()->setText("Dispatch laptop");
    confirm(d->continueButton());
  });
  // Not the button's state alone: a busy button that holds the keyboard stays on.
  s->settled = [dialog] {
    // A dialog that has gone is not settled, and neither the list's loading nor the creation may
    // still be running.
    return dialog && !dialog->loading() && !dialog->creating() && dialog->createButton()->isEnabled();
  };
  return s;
}

// ---- Team: an invitation, a handed-over ownership, an invitation joined.

inline std::unique_ptr<Scene> teamInvite() {
  // Sends an invitation from the team page. The dialog is filled with a phone number and a name
  // and accepted, and its role is left as it opens.
  auto s = std::make_unique<SettingsScene>();
  CompanyTeamSettings *page = openTeam(s.get());
  QWidget *root = &s->f.root;
  s->method = "POST";
  s->route = "/api/company/invitations";
  s->path = "/api/company/invitations";
  s->presses([page] { return page->inviteButton(); });
  s->dialogs = countOf<InviteMemberDialog>(root);
  s->answer = answerEach<InviteMemberDialog>(root, [](InviteMemberDialog *d) {
    d->phoneField()->setText("+383 44 555 777");
    d->nameField()->setText("Arta Krasniqi");
    d->accept();
  });
  // The list has finished loading and the invite button can be pressed again.
  s->settled = [page] { return !page->isLoading() && page->inviteButton()->isEnabled(); };
  return s;
}

// Hands the company to member 61 after a confirmation, reached through that member's menu.
inline std::unique_ptr<Scene> teamTransfer() {
  auto s = std::make_unique<SettingsScene>();
  CompanyTeamSettings *page = openTeam(s.get());
  s->method = "POST";
  s->route = "/api/company/transfer-ownership";
  s->path = "/api/company/transfer-ownership";
  s->press = [page] {
    if (TeamMemberCard *card = memberCard(page, 61)) card->transferAction()->trigger();
  };
  s->locate = [page] { return memberMenuEntry(page, 61, &TeamMemberCard::transferAction); };
  s->dialogs = countOf<ConfirmDialog>(&s->f.root);
  s->answer = confirmEach(&s->f.root);
  // The card is looked up again each time and may be absent for a moment, hence the null check.
  // The label "Owner" on member 61 shows that the change has reached the list.
  s->settled = [page] {
    TeamMemberCard *card = memberCard(page, 61);
    return !page->isLoading() && card && card->subtitle().startsWith("Owner");
  };
  return s;
}

inline std::unique_ptr<Scene> teamJoin() {
  auto s = std::make_unique<SettingsScene>();
  const QJsonObject invitation{
      {"id", 95}, {"phone", "+38344123456"}, {"company_name", "Dukagjini Transport"}, {"role", "dispatcher"}};
  // The profile's number and the invitation's are the same once the spaces are taken out.
  s->f.serveProfile(QJsonObject{{"phone", "+383 44 123 456"}},
                    {"company", "company_role", "company_role_label", "company_permissions"});
  s->f.chats.server.route("GET", "/api/company/invitations/pending",
                          StandinResponse::json(QJsonObject{{"data", QJsonArray{invitation}}}));
  // The members are refused with a 403, as for someone outside any company, so the page has the
  // invitation to show instead of a team.
  s->f.chats.server.route("GET", "/api/company/members",
                          StandinResponse::json(QJsonObject{{"message", "You do not belong to a company."}}, 403));
  s->f.chats.server.route("POST", "/api/company/invitations/{id}/accept",
                          StandinResponse::json(QJsonObject{{"message", "Joined."}}));
  CompanyTeamSettings *page = openTeam(s.get());
  s->method = "POST";
  s->route = "/api/company/invitations/{id}/accept";
  s->path = "/api/company/invitations/95/accept";
  // Null when no invitation is listed, which the press and the lookup both allow for. The first
  // card is the one served above, with id 95, as in the path.
  const auto join = [page]() -> QPushButton * {
    return page->invitationCards().isEmpty() ? nullptr : page->invitationCards().first()->joinButton();
  };
  s->press = [join] {
    if (QPushButton *button = join()) button->click();
  };
  s->locate = [join] { return centreOf(join()); };
  // The server's reply is just "Joined.", so the awaited text, with the company's name from the
  // invitation, is put together by the app.
  s->settled = [s = s.get(), page] {
    return !page->isLoading() && shownMessage(page) == "Joined Dukagjini Transport.";
  };
  return s;
}

// ---- Privacy: blocking, the account's deletion.

inline std::unique_ptr<Scene> accountDeletion(bool request) {
  // With request true the scene asks for the account's deletion; with false it withdraws a request
  // that was made beforehand.
  auto s = std::make_unique<SettingsScene>();
  // Filed and awaited before the privacy section opens, so that the tile loads with a request
  // already pending.
  if (!request) {
    (void)awaitTask(s->f.chats.state->api()->post(QStringLiteral("/account/deletion-request"),
                                                  QJsonObject{{"confirm", true}, {"reason", ""}}));
  }
  s->f.screen->openSection(SettingsSection::Privacy);
  AccountDeletionTile *tile = s->f.pane<PrivacySettings>()->deletionTile();
  (void)QTest::qWaitFor([tile] { return !tile->loading(); }, 5000);
  // Removes the tile's load and, for the withdrawal, the POST that prepared it.
  s->f.chats.server.clearLog();
  QWidget *root = &s->f.root;
  s->method = request ? "POST" : "DELETE";
  s->route = "/api/account/deletion-request";
  s->path = "/api/account/deletion-request";
  s->presses([tile] { return tile->actionButton(); });
  if (request) {
    // Counted by window title, each match adding one, so other dialogs that are open do not count.
    s->dialogs = [root] {
      int open = 0;
      for (QDialog *d : openDialogs<QDialog>(root)) open += d->windowTitle() == "Request account deletion";
      return open;
    };
    // Waits for a dialog and then finds the button by its visible text, so rewording either the
    // title or this button means changing the scene.
    s->answer = [root] {
      QVERIFY(QTest::qWaitFor([root] { return !openDialogs<QDialog>(root).isEmpty(); }, 5000));
      for (QDialog *d : openDialogs<QDialog>(root))
        for (QPushButton *button : d->findChildren<QPushButton *>())
          if (button->text() == "Send request") confirm(button);
    };
  } else {
    s->dialogs = countOf<ConfirmDialog>(root);
    s->answer = confirmEach(root);
  }
  // The flag is also the state expected at the end: pending after a request, not pending after a
  // withdrawal.
  s->settled = [tile, request] { return !tile->busy() && tile->pending() == request; };
  return s;
}

// ---- Preferences and notification settings: one switch each.

inline std::unique_ptr<Scene> preferencesSwitch() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->openSection(SettingsSection::General);
  auto *pane = s->f.pane<GeneralSettings>();
  s->f.chats.server.clearLog();
  // Read before the press, so the scene works from either starting position: if the switch was
  // off, it must end on.
  const bool was = pane->keepRunningSwitch()->isOn();
  s->method = "PUT";
  s->route = "/api/preferences";
  s->path = "/api/preferences";
  s->presses([pane] { return pane->keepRunningSwitch(); });
  s->settled = [pane, was] {
    return pane->keepRunningSwitch()->isOn() != was && pane->keepRunningSwitch()->isEnabled();
  };
  // Checks the stored preference and not just the switch, so a switch that moved without the
  // change being kept is caught.
  s->after = [s = s.get(), was] { QCOMPARE(s->f.chats.state->preferences().current().minimizeToSystemTray, !was); };
  return s;
}

// Flips the e-mail switch of the notification settings. The server's key "email_enabled" finds the
// switch, and the emailEnabled field of the stored preferences is checked at the end.
inline std::unique_ptr<Scene> notificationSwitch() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->sectionTile(SettingsSection::Notifications)->click();
  auto *pane = s->f.pane<NotificationSettings>();
  s->f.chats.server.clearLog();
  const bool was = pane->flagSwitch("email_enabled")->isOn();
  s->method = "PUT";
  s->route = "/api/notification-preferences";
  s->path = "/api/notification-preferences";
  s->presses([pane] { return pane->flagSwitch("email_enabled"); });
  s->settled = [pane, was] {
    ToggleSwitch *toggle = pane->flagSwitch("email_enabled");
    return toggle->isOn() != was && toggle->isEnabled();
  };
  s->after = [s = s.get(), was] {
    QCOMPARE(s->f.chats.state->preferences().notificationPreferences().emailEnabled, !was);
  };
  return s;
}

inline std::unique_ptr<Scene> pushRegistration() {
  struct PushScene : SettingsScene {
    PushScene() {
      // Set before the service is built from these timings, with a single pass of 5 ms to keep the
      // scene short.
      timings.enablePasses = {std::chrono::milliseconds(5)};
      // The scene keeps no pointer to the service; it sees its work through the pane's button and
      // message and the server's log.
      new NotificationService(&f.chats.settings, &messaging, timings, {}, {}, f.chats.state.get());
    }
    FakePushMessaging messaging;
    NotificationService::Timings timings;
  };
  auto s = std::make_unique<PushScene>();
  s->f.screen->sectionTile(SettingsSection::Notifications)->click();
  auto *pane = s->f.pane<NotificationSettings>();
  s->f.chats.server.clearLog();
  s->method = "POST";
  s->route = "/api/device-tokens";
  s->path = "/api/device-tokens";
  s->presses([pane] { return pane->enableButton(); });
  s->settled = [pane] { return pane->enableButton()->isEnabled(); };
  // An enabled button alone could also follow a failure, so the message is what tells that the
  // registration succeeded.
  s->after = [pane] { QCOMPARE(shownMessage(pane), "Notifications are enabled on this device."); };
  return s;
}

// ---- Business tools: a saved filter's push alerts.

inline std::unique_ptr<Scene> savedFilterPush() {
  // Turns on push alerts for filter 2. The sample data must have them off at the start, since the
  // scene settles on the switch being on.
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->openSection(SettingsSection::BusinessTools);
  auto *pane = s->f.pane<BusinessToolsSettings>();
  s->f.chats.server.clearLog();
  // Searches the current cards at each call, so no pointer is held if the list is rebuilt. Null
  // means that the filter is not listed.
  const auto card = [pane]() -> SavedFilterCard * {
    for (SavedFilterCard *c : pane->filterCards())
      if (c->objectName() == QLatin1String("savedFilter2")) return c;
    return nullptr;
  };
  s->method = "PUT";
  s->route = "/api/saved-load-filters/{id}";
  s->path = "/api/saved-load-filters/2";
  s->press = [card] {
    if (SavedFilterCard *c = card()) c->pushSwitch()->click();
  };
  s->locate = [card] { return centreOf(card() ? card()->pushSwitch() : nullptr); };
  s->settled = [card] { return card() && card()->pushSwitch()->isOn() && card()->pushSwitch()->isEnabled(); };
  return s;
}

// The settings' list of saved filters: the next filter's card takes the place of the one deleted.
inline std::unique_ptr<Scene> savedFilterDeleteInSettings() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->openSection(SettingsSection::BusinessTools);
  auto *pane = s->f.pane<BusinessToolsSettings>();
  s->f.chats.server.clearLog();
  // Takes the name because two cards matter here: the one deleted, and the one that must remain.
  const auto card = [pane](const char *name) -> SavedFilterCard * {
    for (SavedFilterCard *c : pane->filterCards())
      if (c->objectName() == QLatin1String(name)) return c;
    return nullptr;
  };
  s->method = "DELETE";
  s->route = "/api/saved-load-filters/{id}";
  s->path = "/api/saved-load-filters/3";
  s->press = [card] {
    if (SavedFilterCard *c = card("savedFilter3")) c->deleteButton()->click();
  };
  s->locate = [card] { return centreOf(card("savedFilter3") ? card("savedFilter3")->deleteButton() : nullptr); };
  // A second list of the filters, opened while the delete is out.
  s->pressElsewhere = [s = s.get()] {
    // Lives on the stack like the other second views: it shows its own card for filter 3, presses
    // delete there and stays for 50 ms.
    BusinessToolsSettings again({}, {}, {}, &s->f.root);
    again.show();
    QCoreApplication::processEvents();
    for (SavedFilterCard *c : again.filterCards())
      if (c->objectName() == QLatin1String("savedFilter3")) c->deleteButton()->click();
    QTest::qWait(50);
  };
  // The card has to be gone and the app's state must hold one filter, so neither the screen nor
  // the data may lag behind.
  s->settled = [card, state = s->f.chats.state.get()] {
    return !card("savedFilter3") && state->exchange().savedLoadFilters().size() == 1;
  };
  s->after = [card] { QVERIFY(card("savedFilter2")); };
  return s;
}

// ---- The company's pictures and documents: the profile's uploads and the settings' list.

struct UploadScene : Scene {
  // Works on the documents fixture and not the settings one, which is why this type supplies its
  // own server and root. The fixture is a member, so it is ready before this body opens the
  // profile.
  UploadScene() {
    profile = f.openProfile();
    f.chats.server.clearLog();
  }
  StandinServer &server() override { return f.chats.server; }
  QWidget *root() override { return &f.root; }
  // A picture file on disk, as the open panel gives it.
  PickedFile picture(const QString &name) {
    QImage image(QSize(1200, 900), QImage::Format_RGB32);
    // A new image's pixels are not initialised, so it is filled to give the same picture on each
    // run.
    image.fill(QColor(0x2A, 0x6F, 0x5B));
    QFile out(f.dir.filePath(name));
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    // Closed before the size is read below, so the buffered bytes are on disk and counted.
    out.close();
    return PickedFile{name, out.fileName(), {}, out.size()};
  }
  documents_fixture::Fixture f;
  ProfileScreen *profile = nullptr;
};

// Uploads the cover or the profile picture; the flag picks both the address and the button.
// Between the press and the request comes the crop dialog, which the answer confirms.
inline std::unique_ptr<Scene> pictureUpload(bool cover) {
  auto s = std::make_unique<UploadScene>();
  UploadScene *scene = s.get();
  ProfileScreen *profile = s->profile;
  // Placed in the fake open panel before the press, because the panel answers with whatever it
  // holds at that moment.
  s->f.panels.picked = {s->picture(QStringLiteral("fleet photo.png"))};
  s->method = "POST";
  s->route = cover ? "/api/company/cover-picture" : "/api/company/profile-picture";
  s->path = s->route;
  const auto button = [profile, cover] {
    return cover ? profile->hero()->editCoverButton() : profile->hero()->editPictureButton();
  };
  s->presses([button] { return button(); });
  s->dialogs = countOf<ImageCropDialog>(&scene->f.root);
  s->answer = answerEach<ImageCropDialog>(&scene->f.root, [](ImageCropDialog *d) {
    // The picture can arrive after the dialog opens, so saving waits until the preview has it.
    QVERIFY(QTest::qWaitFor([d] { return d->preview()->hasPicture(); }, 5000));
    confirm(d->saveButton());
  });
  // The upload has ended and no crop dialog is left open.
  s->settled = [profile, scene] {
    return !profile->uploading() && openDialogs<ImageCropDialog>(&scene->f.root).isEmpty();
  };
  return s;
}

inline std::unique_ptr<Scene> documentUpload() {
  auto s = std::make_unique<UploadScene>();
  UploadScene *scene = s.get();
  s->f.panels.picked = {s->f.file("registry.pdf", "%PDF-1.4 registry")};
  VerificationDocumentsSettings *page = s->f.openDocuments();
  // The profile waits behind the settings until it is pressed.
  s->profile->hide();
  // Leaves out the loading of the documents page.
  s->f.chats.server.clearLog();
  s->method = "POST";
  s->route = "/api/company/documents";
  s->path = "/api/company/documents";
  s->presses([page] { return page->uploadButton(); });
  // The profile shows the company's documents too: its upload waits while this one runs.
  s->pressElsewhere = [scene] {
    scene->profile->show();
    scene->profile->raise();
    scene->profile->verification()->uploadButton()->click();
    QTest::qWait(50);
    // If the waiting profile opens no sheet, this loop has nothing to press, and no second upload
    // starts.
    for (ModalSheet *sheet : openDialogs<ModalSheet>(&scene->f.root)) {
      if (QPushButton *entry = scene->f.entry(sheet, "VAT certificate")) entry->click();
    }
    scene->profile->hide();
  };
  s->dialogs = countOf<ModalSheet>(&scene->f.root);
  // The press opens a sheet that asks for the kind of document; the upload goes on once one is
  // picked.
  s->answer = [scene] {
    QVERIFY(QTest::qWaitFor([scene] { return !openDialogs<ModalSheet>(&scene->f.root).isEmpty(); }, 5000));
    for (ModalSheet *sheet : openDialogs<ModalSheet>(&scene->f.root))
      if (QPushButton *entry = scene->f.entry(sheet, "VAT certificate")) entry->click();
  };
  // The message is part of the test because an idle page with no sheet is also how the scene looks
  // before the press.
  s->settled = [page, scene] {
    return !page->busy() && openDialogs<ModalSheet>(&scene->f.root).isEmpty() &&
           shownMessage(page) == "Document uploaded.";
  };
  return s;
}

}  // namespace change_scenes
