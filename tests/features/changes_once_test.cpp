// test-label: changes-once console
// Every action that sends a change, pressed twice while its answer is slow, sends one request:
// the console's tabs, the devices, the blocked users, the passkeys, the company team and my
// posts. Each is pressed a second time while its dialog is open and again while its request is
// out; once the answer is in, a dialog opened on the record shows it as the answer left it. The
// plan editor's race (a second editor opened on the old price while a save is out) ends with
// the second editor unavailable.
#include "backend/route_delay.h"
#include "backend/sample_passkeys.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/dashboard/admin_overview_page.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/dialogs/admin_customer_account_dialogs.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/dialogs/admin_plan_dialog.h"
#include "features/admin/dialogs/admin_refund_dialog.h"
#include "features/admin/dialogs/admin_review_account_dialog.h"
#include "features/admin/dialogs/admin_step_up_dialog.h"
#include "features/admin/lists/admin_ad_rates.h"
#include "features/admin/lists/admin_advertisements_page.h"
#include "features/admin/lists/admin_companies_page.h"
#include "features/admin/lists/admin_customer_accounts_page.h"
#include "features/admin/lists/admin_deleted_files_page.h"
#include "features/admin/lists/admin_deletion_requests_page.h"
#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/lists/admin_payments_page.h"
#include "features/admin/lists/admin_plans_page.h"
#include "features/admin/lists/admin_reports_page.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/lists/admin_ticket_detail.h"
#include "features/admin/lists/admin_users_page.h"
#include "features/admin/lists/admin_verification_page.h"
#include "features/posts/my_posts_screen.h"
#include "features/settings/account_dialogs.h"
#include "features/settings/account_settings.h"
#include "features/settings/company_team_cards.h"
#include "features/settings/company_team_dialogs.h"
#include "features/settings/company_team_settings.h"
#include "features/settings/passkeys_dialog.h"
#include "features/settings/privacy_settings.h"
#include "features/settings/settings_fixture.h"
#include "shared/confirm_dialog.h"
#include "shared/toggle_switch.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// How long the stand-in holds the answer of the change.
constexpr int kSlowAnswerMs = 600;

// One action that sends a change, as a user reaches it, on a screen against the stand-in.
struct Scene {
  virtual ~Scene() = default;
  virtual StandinServer &server() = 0;
  virtual QWidget *root() = 0;

  // The change's route (as the stand-in declares it) and the path of this record's request.
  QByteArray method;
  QString route;
  QString path;
  // Presses the control once, as the user does.
  std::function<void()> press;
  // Answers the dialogs the presses opened, every one of them; none for an action without one.
  std::function<void()> answer;
  // How many of its dialogs are open now.
  std::function<int()> dialogs;
  // The screen holds the answer: no change runs and no load is under way.
  std::function<bool()> settled;
  // Once settled: a dialog opened now (or, without one, the record) shows the answer.
  std::function<void()> after;

  int sent() const { return int(const_cast<Scene *>(this)->server().requestsTo(method, path).size()); }
};

template <typename Dialog>
QList<Dialog *> openDialogs(QWidget *root, const QString &name = {}) {
  QList<Dialog *> out;
  for (Dialog *dialog : root->findChildren<Dialog *>())
    if (dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name)) out.append(dialog);
  return out;
}

template <typename Dialog>
std::function<int()> countOf(QWidget *root, const QString &name = {}) {
  return [root, name] { return int(openDialogs<Dialog>(root, name).size()); };
}

// Waits for at least one dialog of that type, then answers each with `fill`.
template <typename Dialog>
std::function<void()> answerEach(QWidget *root, std::function<void(Dialog *)> fill, const QString &name = {}) {
  return [root, fill, name] {
    QVERIFY(QTest::qWaitFor([&] { return !openDialogs<Dialog>(root, name).isEmpty(); }, 5000));
    for (Dialog *dialog : openDialogs<Dialog>(root, name)) fill(dialog);
  };
}

std::function<void()> confirmEach(QWidget *root) {
  return answerEach<ConfirmDialog>(root, [](ConfirmDialog *d) { d->confirmButton()->click(); });
}

// The console as the sample administrator, on one of its pages.
struct ConsoleScene : Scene {
  ConsoleScene() { f.open(); }
  StandinServer &server() override { return f.server; }
  QWidget *root() override { return &f.root; }

  template <typename Page>
  Page *page(int tab) {
    f.screen->tabs()->setIndex(tab);
    auto *shown = qobject_cast<Page *>(f.screen->page(tab));
    if (shown) (void)QTest::qWaitFor([shown] { return !shown->isLoading(); }, 8000);
    f.server.clearLog();
    return shown;
  }
  // The press of a card's button (or menu entry, or the card's click), as the list reports it.
  template <typename Page>
  void onCard(Page *page, const QString &key, const QString &button) {
    press = [page, key, button] { Q_EMIT page->list()->buttonClicked(key, button); };
    settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  }

  admin_fixture::Fixture f;
};

// The sample user's settings.
struct SettingsScene : Scene {
  SettingsScene() { f.open(); }
  StandinServer &server() override { return f.chats.server; }
  QWidget *root() override { return &f.root; }
  settings_fixture::Fixture f;
};

// The sample user's own posts.
struct PostsScene : Scene {
  PostsScene() {
    MyPostsScreen::resetDialogs();
    new AppLocalizationsScope(&window);
    AppState::provide(&window, chats.state.get());
    window.resize(1100, 760);
    screen = new MyPostsScreen([] {}, &window);
    screen->resize(window.size());
    window.show();
    (void)QTest::qWaitFor([this] { return !screen->isLoading(); }, 5000);
    chats.server.clearLog();
  }
  StandinServer &server() override { return chats.server; }
  QWidget *root() override { return &window; }
  ChatFixture chats;
  QWidget window;
  MyPostsScreen *screen = nullptr;
};

QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

const AdminCard *cardOf(AdminCardList *list, const QString &key) {
  for (const AdminCard &card : list->cardModel()->cards())
    if (card.key == key) return &card;
  return nullptr;
}

// ---- The console's tabs.

// The overview's settings cards are made anew with every answer: the control shown now.
template <typename Control>
Control *shownIn(QWidget *tab, const QString &name) {
  for (Control *control : tab->findChildren<Control *>(name))
    if (control->isVisibleTo(tab)) return control;
  return nullptr;
}

std::unique_ptr<Scene> overviewReviewAccount() {
  auto s = std::make_unique<ConsoleScene>();
  auto *tab = s->page<AdminOverviewTab>(kAdminOverviewTab);
  s->method = "PUT";
  s->route = "/api/admin/platform-settings";
  s->path = "/api/admin/platform-settings";
  // The pencil is off while the change runs, so the step is pressed too.
  s->press = [tab] {
    if (QPushButton *edit = shownIn<QPushButton>(tab, "adminReviewEdit")) edit->click();
    runDetached(tab->editReviewAccount(), "edit the review account");
  };
  s->settled = [tab] { return !tab->isSaving() && !tab->isLoading(); };
  s->dialogs = countOf<ReviewAccountDialog>(tab);
  s->answer = answerEach<ReviewAccountDialog>(tab, [](ReviewAccountDialog *d) {
    d->findChild<QLineEdit *>("reviewPhone")->setText("+38344000222");
    d->saveButton()->click();
  });
  s->after = [tab] {
    shownIn<QPushButton>(tab, "adminReviewEdit")->click();
    auto *dialog = admin_fixture::openDialog<ReviewAccountDialog>(tab);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>("reviewPhone")->text(), "+38344000222");
    dialog->reject();
  };
  return s;
}

std::unique_ptr<Scene> overviewAccessSwitch() {
  auto s = std::make_unique<ConsoleScene>();
  auto *tab = s->page<AdminOverviewTab>(kAdminOverviewTab);
  const bool was = shownIn<ToggleSwitch>(tab, "adminAccessSwitch")->isOn();
  s->method = "PUT";
  s->route = "/api/admin/platform-settings";
  s->path = "/api/admin/platform-settings";
  s->press = [tab, was] {
    if (ToggleSwitch *toggle = shownIn<ToggleSwitch>(tab, "adminAccessSwitch")) toggle->click();
    runDetached(tab->setMobileWebAccess(!was), "change mobile browser access");
  };
  s->settled = [tab] { return !tab->isSaving() && !tab->isLoading(); };
  s->after = [tab, was] { QCOMPARE(shownIn<ToggleSwitch>(tab, "adminAccessSwitch")->isOn(), !was); };
  return s;
}

std::unique_ptr<Scene> plansEdit() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminPlansPage>(kAdminPlansTab);
  s->method = "PUT";
  s->route = "/api/admin/plans/{id}";
  s->path = "/api/admin/plans/1";
  s->onCard(page, "1", "edit");
  s->dialogs = countOf<PlanDialog>(page);
  s->answer = answerEach<PlanDialog>(page, [](PlanDialog *d) {
    d->priceField()->setText("21.90");
    d->saveButton()->click();
  });
  s->after = [s = s.get(), page] {
    s->press();
    PlanDialog *editor = admin_fixture::openDialog<PlanDialog>(page);
    QVERIFY(editor);
    QCOMPARE(editor->priceField()->text(), "21.90");
    editor->reject();
  };
  return s;
}

std::unique_ptr<Scene> plansCreate() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminPlansPage>(kAdminPlansTab);
  s->method = "POST";
  s->route = "/api/admin/plans";
  s->path = "/api/admin/plans";
  // The button is off while the creation runs, so the step is pressed too.
  s->press = [page] {
    page->newPlanButton()->click();
    Q_EMIT page->newPlanButton()->clicked();
  };
  s->settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<PlanDialog>(page);
  s->answer = answerEach<PlanDialog>(page, [](PlanDialog *d) {
    d->codeField()->setText("pro");
    d->nameField()->setText("Pro");
    d->priceField()->setText("29.5");
    d->saveButton()->click();
  });
  s->after = [page] { QCOMPARE(page->plans().size(), 6); };
  return s;
}

std::unique_ptr<Scene> advertisementApprove() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminAdvertisementsPage>(kAdminAdvertisementsTab);
  s->method = "POST";
  s->route = "/api/admin/advertisements/{id}/review";
  s->path = "/api/admin/advertisements/510/review";
  s->onCard(page, "510", "approved");
  s->after = [page] {
    for (const JsonObject &campaign : page->advertisements())
      if (campaign.value(QLatin1StringView("id")).toInteger() == 510)
        QCOMPARE(campaign.value(QLatin1StringView("status")).toString(), "approved");
  };
  return s;
}

std::unique_ptr<Scene> advertisementReject() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminAdvertisementsPage>(kAdminAdvertisementsTab);
  s->method = "POST";
  s->route = "/api/admin/advertisements/{id}/review";
  s->path = "/api/admin/advertisements/510/review";
  s->onCard(page, "510", "rejected");
  const QString name = "adminRejectAdvertisement";
  s->dialogs = countOf<AdminFormDialog>(page, name);
  s->answer = answerEach<AdminFormDialog>(
      page,
      [](AdminFormDialog *d) {
        d->findChild<QPlainTextEdit *>()->setPlainText("The banner shows a phone number.");
        d->primaryButton()->click();
      },
      name);
  s->after = [page] {
    const AdminCard *card = cardOf(page->list(), "510");
    QVERIFY(card && card->subtitles.contains("Reason: The banner shows a phone number."));
  };
  return s;
}

std::unique_ptr<Scene> advertisingRates() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminAdvertisementsPage>(kAdminAdvertisementsTab);
  s->method = "PUT";
  s->route = "/api/admin/advertisements/rates";
  s->path = "/api/admin/advertisements/rates";
  // The button is the user's way; while the change runs it is off, so the step is pressed too.
  s->press = [page] {
    page->ratesCard()->editButton()->click();
    runDetached(page->editRates(), "edit the rates");
  };
  s->settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<AdRatesDialog>(page);
  s->answer = answerEach<AdRatesDialog>(page, [](AdRatesDialog *d) {
    d->clickField()->setText("31");
    d->primaryButton()->click();
  });
  s->after = [page] {
    page->ratesCard()->editButton()->click();
    AdRatesDialog *dialog = admin_fixture::openDialog<AdRatesDialog>(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->clickField()->text(), "31");
    dialog->reject();
  };
  return s;
}

std::unique_ptr<Scene> deletedFilePurge() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletedFilesPage>(kAdminDeletedFilesTab);
  s->method = "DELETE";
  s->route = "/api/admin/deleted-files/{id}";
  s->path = "/api/admin/deleted-files/1";
  s->onCard(page, "1", "purge");
  s->dialogs = countOf<ConfirmDialog>(page);
  s->answer = confirmEach(page);
  s->after = [page] {
    QCOMPARE(shownMessage(page), "loading_dock_prishtina.png was permanently deleted.");
    for (const DeletedFileRecord &file : page->files()) QVERIFY(file.id != 1);
  };
  return s;
}

std::unique_ptr<Scene> deletedFilesPurgeAll() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletedFilesPage>(kAdminDeletedFilesTab);
  s->method = "POST";
  s->route = "/api/admin/deleted-files/purge";
  s->path = "/api/admin/deleted-files/purge";
  // Purge all, and a file's own delete beside it: neither goes out while the purge runs.
  s->press = [page] {
    page->purgeAllButton()->click();
    runDetached(page->purgeAll(), "purge every file");
    Q_EMIT page->list()->buttonClicked("2", "purge");
  };
  s->settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<ConfirmDialog>(page);
  s->answer = confirmEach(page);
  s->after = [s = s.get(), page] {
    QVERIFY(s->server().requestsTo("DELETE", "/api/admin/deleted-files/2").isEmpty());
    QVERIFY(!page->isPurging());
    QVERIFY(page->selection().isEmpty());
  };
  return s;
}

std::unique_ptr<Scene> deletedFilesPurgeSelected() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletedFilesPage>(kAdminDeletedFilesTab);
  Q_EMIT page->list()->checkToggled("1", true);
  s->method = "POST";
  s->route = "/api/admin/deleted-files/purge";
  s->path = "/api/admin/deleted-files/purge";
  s->press = [page] {
    page->deleteSelectedButton()->click();
    runDetached(page->purgeSelected(), "purge the selected files");
  };
  s->settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<ConfirmDialog>(page);
  s->answer = confirmEach(page);
  s->after = [page] { QVERIFY(page->selection().isEmpty()); };
  return s;
}

std::unique_ptr<Scene> deletionRequestReview() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletionRequestsPage>(kAdminDeletionRequestsTab);
  s->method = "PUT";
  s->route = "/api/admin/account-deletion-requests/{id}";
  s->path = "/api/admin/account-deletion-requests/41";
  s->onCard(page, "41", "rejected");
  s->dialogs = countOf<AdminFormDialog>(page);
  s->answer = answerEach<AdminFormDialog>(page, [](AdminFormDialog *d) { d->primaryButton()->click(); });
  s->after = [page] {
    for (const AccountDeletionRequestEntry &entry : page->requests()) QVERIFY(entry.id != 41);
  };
  return s;
}

std::unique_ptr<Scene> userBan() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminUsersPage>(kAdminUsersTab);
  s->method = "POST";
  s->route = "/api/admin/users/{id}/ban";
  s->path = "/api/admin/users/4/ban";
  s->onCard(page, "4", "ban");
  s->dialogs = countOf<AdminFormDialog>(page);
  s->answer = answerEach<AdminFormDialog>(page, [](AdminFormDialog *d) {
    d->findChild<QPlainTextEdit *>()->setPlainText("Spam");
    d->primaryButton()->click();
  });
  s->after = [page] {
    QVERIFY(page->userFor("4")->isBanned());
    QCOMPARE(cardOf(page->list(), "4")->menu.at(1).key, "unban");
  };
  return s;
}

std::unique_ptr<Scene> reportStatus() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminReportsPage>(kAdminReportsTab);
  s->method = "POST";
  s->route = "/api/admin/reports/{id}/resolve";
  s->path = "/api/admin/reports/31/resolve";
  s->onCard(page, "31", "reviewing");
  s->after = [page] { QCOMPARE(page->reportFor("31")->status, "reviewing"); };
  return s;
}

std::unique_ptr<Scene> companyVerification() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCompaniesPage>(kAdminCompaniesTab);
  s->method = "POST";
  s->route = "/api/admin/companies/{id}/verify";
  s->path = "/api/admin/companies/105/verify";
  s->onCard(page, "105", "verification");
  s->dialogs = countOf<CompanyVerificationDialog>(page);
  s->answer = answerEach<CompanyVerificationDialog>(page, [](CompanyVerificationDialog *d) {
    d->levelBox()->setCurrentIndex(d->levelBox()->findData("gold"));
    d->statusBox()->setCurrentIndex(d->statusBox()->findData("verified"));
    d->reasonField()->setPlainText("Registry extract checked");
    d->primaryButton()->click();
  });
  s->after = [s = s.get(), page] {
    s->press();
    auto *dialog = admin_fixture::openDialog<CompanyVerificationDialog>(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->levelBox()->currentData().toString(), "gold");
    QCOMPARE(dialog->statusBox()->currentData().toString(), "verified");
    dialog->reject();
  };
  return s;
}

std::unique_ptr<Scene> documentApproval() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminVerificationPage>(kAdminVerificationTab);
  s->method = "POST";
  s->route = "/api/admin/verification-documents/{id}/review";
  s->path = "/api/admin/verification-documents/951/review";
  s->onCard(page, "951", "approve");
  s->after = [page] {
    for (const VerificationDocumentRecord &document : page->documents()) QVERIFY(document.id != 951);
  };
  return s;
}

std::unique_ptr<Scene> paymentRefund() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminPaymentsPage>(kAdminPaymentsTab);
  s->method = "POST";
  s->route = "/api/admin/payments/{id}/refund";
  s->path = "/api/admin/payments/3122/refund";
  s->onCard(page, "3122", "refund");
  s->dialogs = countOf<RefundDialog>(page);
  s->answer = answerEach<RefundDialog>(page, [](RefundDialog *d) {
    d->amountField()->setText("12.50");
    d->reasonField()->setPlainText("Customer cancelled the second truck");
    d->primaryButton()->click();
  });
  s->after = [page] { QVERIFY(cardOf(page->list(), "3122")->subtitles.contains("Refunded 32.50 EUR")); };
  return s;
}

std::unique_ptr<Scene> advertisingCredit() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCustomerAccountsPage>(kAdminAccessTab);
  s->method = "POST";
  s->route = "/api/admin/users/{id}/advertising-balance";
  s->path = "/api/admin/users/1/advertising-balance";
  s->onCard(page, "1", AdminCustomerAccountsPage::kBalanceButton);
  s->dialogs = countOf<AdminBalanceDialog>(page);
  s->answer = [page] {
    answerEach<AdminBalanceDialog>(page, [](AdminBalanceDialog *d) {
      d->amountField()->setText("5");
      d->reasonField()->setPlainText("Launch credit agreed with sales");
      d->continueButton()->click();
    })();
    answerEach<AdminStepUpDialog>(page, [](AdminStepUpDialog *d) {
      QTest::keyClicks(d->codeField(), "000000");
      d->verifyButton()->click();
    })();
  };
  s->after = [page] { QCOMPARE(shownMessage(page), "Advertising balance added securely."); };
  return s;
}

std::unique_ptr<Scene> feedbackReview() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminFeedbackPage>(kAdminFeedbackTab);
  s->method = "POST";
  s->route = "/api/admin/feedback/{id}/review";
  s->path = "/api/admin/feedback/81/review";
  s->onCard(page, "81", "planned");
  s->after = [page] {
    for (const FeedbackEntry &entry : page->entries())
      if (entry.id == 81) QCOMPARE(entry.status, "planned");
  };
  return s;
}

std::unique_ptr<Scene> ticketStatus() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminSupportPage>(kAdminSupportTab);
  page->select(212);
  s->method = "PUT";
  s->route = "/api/admin/support-tickets/{id}";
  s->path = "/api/admin/support-tickets/212";
  s->press = [page] {
    QComboBox *status = page->detail()->statusBox();
    status->setCurrentIndex(status->findData("waiting_for_user"));
    Q_EMIT status->activated(status->currentIndex());
  };
  s->settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  s->after = [page] { QCOMPARE(page->selected()->status, "waiting_for_user"); };
  return s;
}

std::unique_ptr<Scene> ticketReply() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminSupportPage>(kAdminSupportTab);
  page->select(212);
  page->detail()->field()->setPlainText("The driver is on his way.");
  s->method = "PUT";
  s->route = "/api/admin/support-tickets/{id}";
  s->path = "/api/admin/support-tickets/212";
  s->press = [page] {
    page->detail()->sendButton()->click();
    runDetached(page->detail()->send(), "send a reply");
  };
  s->settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
  s->after = [page] { QCOMPARE(page->detail()->field()->toPlainText(), QString()); };
  return s;
}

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
      {"console: overview review account edit", overviewReviewAccount},
      {"console: overview mobile browser access", overviewAccessSwitch},
      {"console: plan edit", plansEdit},
      {"console: plan create", plansCreate},
      {"console: advertisement approve", advertisementApprove},
      {"console: advertisement reject", advertisementReject},
      {"console: advertising rates edit", advertisingRates},
      {"console: deleted file delete permanently", deletedFilePurge},
      {"console: deleted files purge all", deletedFilesPurgeAll},
      {"console: deleted files delete selected", deletedFilesPurgeSelected},
      {"console: deletion request reject", deletionRequestReview},
      {"console: user ban", userBan},
      {"console: report mark reviewing", reportStatus},
      {"console: company update verification", companyVerification},
      {"console: verification document approve", documentApproval},
      {"console: payment refund", paymentRefund},
      {"console: advertising credit", advertisingCredit},
      {"console: feedback add to plan", feedbackReview},
      {"console: support ticket status", ticketStatus},
      {"console: support ticket reply", ticketReply},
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
