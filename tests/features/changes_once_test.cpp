// test-label: changes-once console
// Every action that sends a change, pressed twice while its answer is slow, sends one request:
// the console's tabs, the devices, the blocked users, the passkeys, the company team and my
// posts. Each is pressed a second time while its dialog is open and again while its request is
// out; once the answer is in, a dialog opened on the record shows it as the answer left it. The
// plan editor's race (a second editor opened on the old price while a save is out) ends with
// the second editor unavailable.#include "features/change_scenes.h"
#include "features/console_change_scenes.h"

namespace {

using namespace change_scenes;

// ---- Settings, the team and my posts.

std::unique_ptr<Scene> deviceLogOut(bool others) {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->sectionTile(SettingsSection::Account)->click();
  s->f.pane<AccountSettings>()->devicesEntry()->click();
  SessionsDialog *dialog = settings_fixture::waitForDialog<SessionsDialog>(&s->f.root);
  const DeviceSession other = s->f.chats.state->account().sessions().at(1);
  s->f.chats.server.clearLog();
  s->method = "DELETE";
  s->route = others ? "/api/sessions/others" : "/api/sessions/{id}";
  s->path = others ? QStringLiteral("/api/sessions/others") : QString(QStringLiteral("/api/sessions/") + other.id);
  s->press = [dialog, others, id = other.id] {
    if (others)
      dialog->revokeOthersButton()->click();
    else if (QAbstractButton *button = dialog->revokeButton(id))
      button->click();
  };
  s->settled = [dialog, others, id = other.id] {
    return others ? dialog->rows().size() == 1 && dialog->revokeOthersButton()->isEnabled() : !dialog->revokeButton(id);
  };
  s->after = [dialog, id = other.id] {
    QVERIFY(!dialog->revokeButton(id));
    QCOMPARE(shownMessage(dialog), QString());
  };
  return s;
}

std::unique_ptr<Scene> unblock() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->openSection(SettingsSection::Privacy);
  auto *pane = s->f.pane<PrivacySettings>();
  s->f.chats.server.clearLog();
  s->method = "DELETE";
  s->route = "/api/users/{id}/block";
  s->path = "/api/users/57/block";
  s->press = [pane] {
    if (auto *card = pane->blockedList()->findChild<QWidget *>("blockedUser57"))
      card->findChild<QPushButton *>("unblock")->click();
  };
  s->settled = [pane] { return !pane->blockedList()->findChild<QWidget *>("blockedUser57"); };
  s->after = [pane] { QVERIFY(pane->blockedList()->findChild<QWidget *>("noBlockedUsers")); };
  return s;
}

std::unique_ptr<Scene> passkeyDelete() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->sectionTile(SettingsSection::Account)->click();
  s->f.pane<AccountSettings>()->passkeysEntry()->click();
  auto *dialog = settings_fixture::waitForDialog<PasskeysDialog>(&s->f.root);
  (void)QTest::qWaitFor([dialog] { return !dialog->loading(); });
  s->f.chats.server.clearLog();
  const QString id = QString::fromLatin1(sample::kHomePasskeyId);
  s->method = "DELETE";
  s->route = "/api/passkeys/{id}";
  s->path = "/api/passkeys/" + id;
  s->press = [dialog, id] {
    if (QAbstractButton *button = dialog->deleteButton(id)) button->click();
  };
  s->dialogs = countOf<ConfirmDialog>(dialog);
  s->answer = confirmEach(dialog);
  s->settled = [dialog, id] { return !dialog->deleteButton(id); };
  s->after = [dialog] { QVERIFY(dialog->errorText().isEmpty()); };
  return s;
}

CompanyTeamSettings *openTeam(SettingsScene *s) {
  s->f.screen->openSubPage(SettingsSubPage::CompanyTeam);
  auto *page = qobject_cast<CompanyTeamSettings *>(s->f.screen->subPage());
  (void)QTest::qWaitFor([page] { return !page->isLoading(); }, 3000);
  s->f.chats.server.clearLog();
  return page;
}

TeamMemberCard *memberCard(CompanyTeamSettings *page, qint64 userId) {
  for (TeamMemberCard *card : page->memberCards())
    if (card->objectName() == QStringLiteral("member%1").arg(userId)) return card;
  return nullptr;
}

std::unique_ptr<Scene> teamRole() {
  auto s = std::make_unique<SettingsScene>();
  CompanyTeamSettings *page = openTeam(s.get());
  s->method = "PUT";
  s->route = "/api/company/members/{user_id}/role";
  s->path = "/api/company/members/62/role";
  s->press = [page] {
    if (TeamMemberCard *card = memberCard(page, 62)) card->changeRoleAction()->trigger();
  };
  s->dialogs = countOf<ChooseRoleDialog>(&s->f.root);
  s->answer = answerEach<ChooseRoleDialog>(&s->f.root, [](ChooseRoleDialog *d) { d->choose("viewer"); });
  s->settled = [s = s.get(), page] {
    return !page->isLoading() && !s->server().requestsTo("GET", "/api/company/members").isEmpty();
  };
  s->after = [page] { QVERIFY(memberCard(page, 62)->subtitle().startsWith("Viewer")); };
  return s;
}

std::unique_ptr<Scene> teamRemove() {
  auto s = std::make_unique<SettingsScene>();
  CompanyTeamSettings *page = openTeam(s.get());
  s->method = "DELETE";
  s->route = "/api/company/members/{user_id}";
  s->path = "/api/company/members/64";
  s->press = [page] {
    if (TeamMemberCard *card = memberCard(page, 64)) card->removeAction()->trigger();
  };
  s->dialogs = countOf<ConfirmDialog>(&s->f.root);
  s->answer = confirmEach(&s->f.root);
  s->settled = [page] { return !page->isLoading() && !memberCard(page, 64); };
  s->after = [page] { QVERIFY(!memberCard(page, 64)); };
  return s;
}

std::unique_ptr<Scene> postReserve() {
  auto s = std::make_unique<PostsScene>();
  MyPostsScreen *screen = s->screen;
  const QList<FreightLoad> loads = s->chats.state->ownPosts().loads();
  qsizetype row = 0;
  while (row < loads.size() && loads.at(row).status != QLatin1String("open")) ++row;
  if (row == loads.size()) return nullptr;
  const qint64 id = loads.at(row).id;
  s->method = "POST";
  s->route = "/api/my/loads/{id}/status";
  s->path = QStringLiteral("/api/my/loads/%1/status").arg(id);
  s->press = [screen, row] {
    QMenu *menu = screen->makeMenu(0, int(row));
    for (QAction *entry : menu->actions())
      if (entry->data().toString() == QLatin1String("reserve")) entry->trigger();
    menu->deleteLater();
  };
  s->settled = [screen, s = s.get()] {
    return !screen->isLoading() && !s->server().requestsTo("GET", "/api/my/loads").isEmpty();
  };
  s->after = [s = s.get(), id] {
    for (const FreightLoad &load : s->chats.state->ownPosts().loads())
      if (load.id == id) QCOMPARE(load.status, "reserved");
  };
  return s;
}

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

const QList<std::pair<const char *, SceneFactory>> &scenes() {
  static const QList<std::pair<const char *, SceneFactory>> table{
      {"console: overview review account edit", change_scenes::overviewReviewAccount},
      {"console: overview mobile browser access", change_scenes::overviewAccessSwitch},
      {"console: plan edit", change_scenes::plansEdit},
      {"console: plan create", change_scenes::plansCreate},
      {"console: advertisement approve", change_scenes::advertisementApprove},
      {"console: advertisement reject", change_scenes::advertisementReject},
      {"console: advertising rates edit", change_scenes::advertisingRates},
      {"console: deleted file delete permanently", change_scenes::deletedFilePurge},
      {"console: deleted files purge all", change_scenes::deletedFilesPurgeAll},
      {"console: deleted files delete selected", change_scenes::deletedFilesPurgeSelected},
      {"console: deletion request reject", change_scenes::deletionRequestReview},
      {"console: user ban", change_scenes::userBan},
      {"console: report mark reviewing", change_scenes::reportStatus},
      {"console: company update verification", change_scenes::companyVerification},
      {"console: verification document approve", change_scenes::documentApproval},
      {"console: payment refund", change_scenes::paymentRefund},
      {"console: advertising credit", change_scenes::advertisingCredit},
      {"console: feedback add to plan", change_scenes::feedbackReview},
      {"console: support ticket status", change_scenes::ticketStatus},
      {"console: support ticket reply", change_scenes::ticketReply},
      {"settings: log out this device", [] { return deviceLogOut(false); }},
      {"settings: log out other devices", [] { return deviceLogOut(true); }},
      {"settings: unblock", unblock},
      {"settings: delete passkey", passkeyDelete},
      {"team: change role", teamRole},
      {"team: remove member", teamRemove},
      {"my posts: mark reserved", postReserve},
  };
  return table;
}

}  // namespace

class ChangesOnceTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pressedTwiceSendsOneRequest_data();
  void pressedTwiceSendsOneRequest();
  void planEditorRaceLeavesTheSecondEditorUnavailable();
};

void ChangesOnceTest::pressedTwiceSendsOneRequest_data() {
  QTest::addColumn<int>("scene");
  for (qsizetype i = 0; i < scenes().size(); ++i) QTest::newRow(scenes().at(i).first) << int(i);
}

void ChangesOnceTest::pressedTwiceSendsOneRequest() {
  QFETCH(int, scene);
  std::unique_ptr<Scene> s = scenes().at(scene).second();
  QVERIFY(s && s->press);
  delayRoute(s->server(), s->method, s->route, kSlowAnswerMs);
  s->server().clearLog();

  // Twice at once: the second press, while the first one's dialog is open, opens none.
  s->press();
  s->press();
  if (s->answer) {
    QVERIFY(QTest::qWaitFor([&] { return s->dialogs() > 0; }, 5000));
    QTest::qWait(50);
    QCOMPARE(s->dialogs(), 1);
    s->answer();
  }
  // Again while the request is out and its answer is slow.
  QVERIFY(QTest::qWaitFor([&] { return s->sent() > 0; }, 5000));
  s->press();
  if (s->dialogs) {
    QTest::qWait(50);
    QCOMPARE(s->dialogs(), 0);
  }
  QVERIFY(QTest::qWaitFor([&] { return s->settled(); }, 10000));
  QTest::qWait(100);
  qInfo().noquote() << QStringLiteral("%1: pressed twice with a slow answer, %2 request(s)")
                           .arg(QString::fromLatin1(QTest::currentDataTag()))
                           .arg(s->sent());
  QCOMPARE(s->sent(), 1);
  if (s->after) s->after();
}

void ChangesOnceTest::planEditorRaceLeavesTheSecondEditorUnavailable() {
  ConsoleScene s;
  auto *page = s.page<AdminPlansPage>(kAdminPlansTab);
  delayRoute(s.f.server, "PUT", "/api/admin/plans/{id}", kSlowAnswerMs);
  Q_EMIT page->list()->buttonClicked("1", "edit");
  PlanDialog *editor = admin_fixture::openDialog<PlanDialog>(page);
  QVERIFY(editor);
  QCOMPARE(editor->priceField()->text(), "19.90");
  editor->priceField()->setText("21.90");
  editor->saveButton()->click();
  QTRY_COMPARE(s.f.server.requestsTo("PUT", "/api/admin/plans/1").size(), 1);
  // While the save is out, the plan's pencil and its card are off, and neither opens an editor.
  const AdminCard *card = cardOf(page->list(), "1");
  QVERIFY(card && !card->buttons.first().enabled);
  Q_EMIT page->list()->buttonClicked("1", "edit");
  QTest::qWait(100);
  QVERIFY(openDialogs<PlanDialog>(page).isEmpty());
  // Once the list holds the answer, the editor opens on the saved price.
  QTRY_VERIFY(page->changes()->isIdle() && !page->isLoading());
  QVERIFY(cardOf(page->list(), "1")->buttons.first().enabled);
  Q_EMIT page->list()->buttonClicked("1", "edit");
  editor = admin_fixture::openDialog<PlanDialog>(page);
  QVERIFY(editor);
  QCOMPARE(editor->priceField()->text(), "21.90");
  editor->reject();
  QCOMPARE(s.f.server.requestsTo("PUT", "/api/admin/plans/1").size(), 1);
}

QTEST_MAIN(ChangesOnceTest)
#include "changes_once_test.moc"
