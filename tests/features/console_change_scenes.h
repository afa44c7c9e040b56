// The console's actions that send a change, each as a scene of its tab against the stand-in.
#pragma once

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
#include "features/change_scenes.h"

namespace change_scenes {

// ---- The console's tabs.

// The overview's settings cards are made anew with every answer: the control shown now.
template <typename Control>
inline Control *shownIn(QWidget *tab, const QString &name) {
  // Controls of a card that was replaced can still be children of the tab, so the first one found
  // by name may be stale. isVisibleTo asks whether it would show if the tab did, which also works
  // while the tab itself is hidden.
  for (Control *control : tab->findChildren<Control *>(name))
    if (control->isVisibleTo(tab)) return control;
  return nullptr;
}

inline std::unique_ptr<Scene> overviewReviewAccount() {
  auto s = std::make_unique<ConsoleScene>();
  auto *tab = s->page<AdminOverviewTab>(kAdminOverviewTab);
  s->method = "PUT";
  s->route = "/api/admin/platform-settings";
  s->path = "/api/admin/platform-settings";
  // The pencil is off while the change runs, so the step is pressed too.
  s->press = [tab] {
    // The click does nothing once the pencil is off, and the step is then started directly, which
    // is how a second press reaches the tab while the first change is still running.
    if (QPushButton *edit = shownIn<QPushButton>(tab, "adminReviewEdit")) edit->click();
    runDetached(tab->editReviewAccount(), "edit the review account");
  };
  s->locate = [tab] { return centreOf(shownIn<QPushButton>(tab, "adminReviewEdit")); };
  // Waiting for the saving alone would be too early: the cards are rebuilt from an answer, so the
  // loading has to be over as well before a control is looked up.
  s->settled = [tab] { return !tab->isSaving() && !tab->isLoading(); };
  s->dialogs = countOf<ReviewAccountDialog>(tab);
  s->answer = answerEach<ReviewAccountDialog>(tab, [](ReviewAccountDialog *d) {
    // The field is found by its object name. The same number is expected in `after`, so the two
    // have to be changed together.
    d->findChild<QLineEdit *>("reviewPhone")->setText("+38344000222");
    confirm(d->saveButton());
  });
  s->after = [tab] {
    // Opens the editor again to see that the saved number comes back, and rejects it so that no
    // second change is sent. The QVERIFY and QCOMPARE macros return from the lambda they stand in
    // when they fail.
    shownIn<QPushButton>(tab, "adminReviewEdit")->click();
    auto *dialog = admin_fixture::openDialog<ReviewAccountDialog>(tab);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>("reviewPhone")->text(), "+38344000222");
    dialog->reject();
  };
  return s;
}

inline std::unique_ptr<Scene> overviewAccessSwitch() {
  auto s = std::make_unique<ConsoleScene>();
  auto *tab = s->page<AdminOverviewTab>(kAdminOverviewTab);
  // Read once, before any press. Each press then asks for the same target: with the switch on at
  // the start, every press asks for off. Reading it at press time could turn a repeated press into
  // the opposite change.
  const bool was = shownIn<ToggleSwitch>(tab, "adminAccessSwitch")->isOn();
  s->method = "PUT";
  s->route = "/api/admin/platform-settings";
  s->path = "/api/admin/platform-settings";
  s->press = [tab, was] {
    if (ToggleSwitch *toggle = shownIn<ToggleSwitch>(tab, "adminAccessSwitch")) toggle->click();
    runDetached(tab->setMobileWebAccess(!was), "change mobile browser access");
  };
  s->locate = [tab] { return centreOf(shownIn<ToggleSwitch>(tab, "adminAccessSwitch")); };
  s->settled = [tab] { return !tab->isSaving() && !tab->isLoading(); };
  // The switch is looked up again instead of being kept from before, because the card that held it
  // may have been replaced by the answer.
  s->after = [tab, was] { QCOMPARE(shownIn<ToggleSwitch>(tab, "adminAccessSwitch")->isOn(), !was); };
  return s;
}

inline std::unique_ptr<Scene> plansEdit() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminPlansPage>(kAdminPlansTab);
  s->method = "PUT";
  s->route = "/api/admin/plans/{id}";
  s->path = "/api/admin/plans/1";
  // Plan 1 on the card and plan 1 in the path are the same record. onCard also gives the scene its
  // press, which `after` uses again.
  s->onCard(page, "1", "edit");
  s->dialogs = countOf<PlanDialog>(page);
  s->answer = answerEach<PlanDialog>(page, [](PlanDialog *d) {
    d->priceField()->setText("21.90");
    confirm(d->saveButton());
  });
  // The name on the left is a plain pointer to the scene that will own this lambda. Capturing the
  // unique_ptr itself would make the lambda uncopyable, which std::function does not accept.
  s->after = [s = s.get(), page] {
    s->press();
    PlanDialog *editor = admin_fixture::openDialog<PlanDialog>(page);
    QVERIFY(editor);
    // Compared as text, so the editor has to show the price with both decimals, "21.90" and not
    // "21.9".
    QCOMPARE(editor->priceField()->text(), "21.90");
    editor->reject();
  };
  return s;
}

inline std::unique_ptr<Scene> plansCreate() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminPlansPage>(kAdminPlansTab);
  s->method = "POST";
  s->route = "/api/admin/plans";
  s->path = "/api/admin/plans";
  // The button is off while the creation runs, so the step is pressed too.
  s->press = [page] {
    // click() does nothing on a disabled button, while the emitted signal reaches the page in any
    // case. The second line is what tries to start another creation while one is running.
    page->newPlanButton()->click();
    Q_EMIT page->newPlanButton()->clicked();
  };
  s->locate = [page] { return centreOf(page->newPlanButton()); };
  s->settled = [page] { return page->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<PlanDialog>(page);
  s->answer = answerEach<PlanDialog>(page, [](PlanDialog *d) {
    // Code, name and price are filled before saving; the price is given with one decimal on
    // purpose of neither check, since `after` looks at the number of plans alone.
    d->codeField()->setText("pro");
    d->nameField()->setText("Pro");
    d->priceField()->setText("29.5");
    confirm(d->saveButton());
  });
  // Counts the whole list, so it rests on the sample having five plans before the new one. Adding
  // a plan to the sample changes this number.
  s->after = [page] { QCOMPARE(page->plans().size(), 6); };
  return s;
}

inline std::unique_ptr<Scene> advertisementApprove() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminAdvertisementsPage>(kAdminAdvertisementsTab);
  s->method = "POST";
  s->route = "/api/admin/advertisements/{id}/review";
  s->path = "/api/admin/advertisements/510/review";
  // "approved" is the key of the card's button, and the same word is the status expected
  // afterwards.
  s->onCard(page, "510", "approved");
  s->after = [page] {
    for (const JsonObject &campaign : page->advertisements())
      if (campaign.value(QLatin1StringView("id")).toInteger() == 510)
        QCOMPARE(campaign.value(QLatin1StringView("status")).toString(), "approved");
  };
  return s;
}

inline std::unique_ptr<Scene> advertisementReject() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminAdvertisementsPage>(kAdminAdvertisementsTab);
  s->method = "POST";
  s->route = "/api/admin/advertisements/{id}/review";
  s->path = "/api/admin/advertisements/510/review";
  s->onCard(page, "510", "rejected");
  // The page can have other form dialogs, so this one is told apart by its name. Counting and
  // answering must use the same name, or the scene would wait for one dialog and answer another.
  const QString name = "adminRejectAdvertisement";
  s->dialogs = countOf<AdminFormDialog>(page, name);
  s->answer = answerEach<AdminFormDialog>(
      page,
      [](AdminFormDialog *d) {
        // The dialog's text area is found by type alone, so this takes the first one in it.
        d->findChild<QPlainTextEdit *>()->setPlainText("The banner shows a phone number.");
        confirm(d->primaryButton());
      },
      name);
  s->after = [page] {
    const AdminCard *card = cardOf(page->list(), "510");
    // The reason typed above comes back on the card with "Reason: " in front. The card is checked
    // first, as the campaign may have none in the list.
    QVERIFY(card && card->subtitles.contains("Reason: The banner shows a phone number."));
  };
  return s;
}

inline std::unique_ptr<Scene> advertisingRates() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminAdvertisementsPage>(kAdminAdvertisementsTab);
  s->method = "PUT";
  s->route = "/api/admin/advertisements/rates";
  s->path = "/api/admin/advertisements/rates";
  // The button is the user's way; while the change runs it is off, so the step is pressed too.
  s->press = [page] {
    // The click is lost when the button is off; editRates() then runs the same step without it.
    page->ratesCard()->editButton()->click();
    runDetached(page->editRates(), "edit the rates");
  };
  s->locate = [page] { return centreOf(page->ratesCard()->editButton()); };
  s->settled = [page] { return page->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<AdRatesDialog>(page);
  s->answer = answerEach<AdRatesDialog>(page, [](AdRatesDialog *d) {
    d->clickField()->setText("31");
    confirm(d->primaryButton());
  });
  // The rate is read back through a newly opened dialog, so the check covers what the page holds
  // after the save and not the text left in the old field. Rejecting it keeps the scene at one
  // change.
  s->after = [page] {
    page->ratesCard()->editButton()->click();
    AdRatesDialog *dialog = admin_fixture::openDialog<AdRatesDialog>(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->clickField()->text(), "31");
    dialog->reject();
  };
  return s;
}

inline std::unique_ptr<Scene> deletedFilePurge() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletedFilesPage>(kAdminDeletedFilesTab);
  s->method = "DELETE";
  s->route = "/api/admin/deleted-files/{id}";
  s->path = "/api/admin/deleted-files/1";
  s->onCard(page, "1", "purge");
  s->dialogs = countOf<ConfirmDialog>(page);
  s->answer = confirmEach(page);
  s->after = [page] {
    // The message names the file, so file 1 of the sample has to keep this name.
    QCOMPARE(shownMessage(page), "loading_dock_prishtina.png was permanently deleted.");
    for (const DeletedFileRecord &file : page->files()) QVERIFY(file.id != 1);
  };
  return s;
}

inline std::unique_ptr<Scene> deletedFilesPurgeAll() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletedFilesPage>(kAdminDeletedFilesTab);
  s->method = "POST";
  s->route = "/api/admin/deleted-files/purge";
  s->path = "/api/admin/deleted-files/purge";
  // Purge all, and a file's own delete beside it: neither goes out while the purge runs.
  s->press = [page] {
    // Three attempts in one press: the button, the step itself, and the delete of file 2 sent
    // straight from the list's signal, which does not depend on a button being enabled.
    page->purgeAllButton()->click();
    runDetached(page->purgeAll(), "purge every file");
    Q_EMIT page->list()->buttonClicked("2", "purge");
  };
  s->locate = [page] { return centreOf(page->purgeAllButton()); };
  s->settled = [page] { return page->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<ConfirmDialog>(page);
  s->answer = confirmEach(page);
  s->after = [s = s.get(), page] {
    QVERIFY(s->server().requestsTo("DELETE", "/api/admin/deleted-files/2").isEmpty());
    QVERIFY(!page->isPurging());
    QVERIFY(page->selection().isEmpty());
  };
  return s;
}

inline std::unique_ptr<Scene> deletedFilesPurgeSelected() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletedFilesPage>(kAdminDeletedFilesTab);
  // Ticks file 1 as its check box would, through the list's signal. This has to come before the
  // press, since the purge works on what is selected.
  Q_EMIT page->list()->checkToggled("1", true);
  s->method = "POST";
  s->route = "/api/admin/deleted-files/purge";
  s->path = "/api/admin/deleted-files/purge";
  s->press = [page] {
    page->deleteSelectedButton()->click();
    runDetached(page->purgeSelected(), "purge the selected files");
  };
  s->locate = [page] { return centreOf(page->deleteSelectedButton()); };
  s->settled = [page] { return page->isIdle() && !page->isLoading(); };
  s->dialogs = countOf<ConfirmDialog>(page);
  s->answer = confirmEach(page);
  // A purge has to drop its files from the selection too, otherwise the page would go on offering
  // to delete records that are gone.
  s->after = [page] { QVERIFY(page->selection().isEmpty()); };
  s->keyboardMovesTo = [page]() -> QWidget * { return page->list(); };
  s->keyboardMovesBecause = "nothing is left selected, so the button goes off: the keyboard goes to the list";
  return s;
}

inline std::unique_ptr<Scene> deletionRequestReview() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminDeletionRequestsPage>(kAdminDeletionRequestsTab);
  s->method = "PUT";
  s->route = "/api/admin/account-deletion-requests/{id}";
  s->path = "/api/admin/account-deletion-requests/41";
  s->onCard(page, "41", "rejected");
  s->dialogs = countOf<AdminFormDialog>(page);
  // Confirmed as it opens, without a text: rejecting a deletion request needs no reason in this
  // scene.
  s->answer = answerEach<AdminFormDialog>(page, [](AdminFormDialog *d) { confirm(d->primaryButton()); });
  s->after = [page] {
    // A reviewed request leaves the list, so none of those still shown may have its id.
    for (const AccountDeletionRequestEntry &entry : page->requests()) QVERIFY(entry.id != 41);
  };
  return s;
}

inline std::unique_ptr<Scene> userBan() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminUsersPage>(kAdminUsersTab);
  s->method = "POST";
  s->route = "/api/admin/users/{id}/ban";
  s->path = "/api/admin/users/4/ban";
  s->onCard(page, "4", "ban");
  s->dialogs = countOf<AdminFormDialog>(page);
  s->answer = answerEach<AdminFormDialog>(page, [](AdminFormDialog *d) {
    d->findChild<QPlainTextEdit *>()->setPlainText("Spam");
    confirm(d->primaryButton());
  });
  s->after = [page] {
    QVERIFY(page->userFor("4")->isBanned());
    // Checks the entry by its position: the second one in the user's menu must now be "unban". A
    // new entry placed before it would shift the index.
    QCOMPARE(cardOf(page->list(), "4")->menu.at(1).key, "unban");
  };
  return s;
}

inline std::unique_ptr<Scene> reportStatus() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminReportsPage>(kAdminReportsTab);
  s->method = "POST";
  s->route = "/api/admin/reports/{id}/resolve";
  s->path = "/api/admin/reports/31/resolve";
  // The route ends in "resolve", yet the status set here is "reviewing": moving a report to that
  // status goes through the same endpoint.
  s->onCard(page, "31", "reviewing");
  s->after = [page] { QCOMPARE(page->reportFor("31")->status, "reviewing"); };
  return s;
}

inline std::unique_ptr<Scene> companyVerification() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCompaniesPage>(kAdminCompaniesTab);
  s->method = "POST";
  s->route = "/api/admin/companies/{id}/verify";
  s->path = "/api/admin/companies/105/verify";
  s->onCard(page, "105", "verification");
  s->dialogs = countOf<CompanyVerificationDialog>(page);
  s->answer = answerEach<CompanyVerificationDialog>(page, [](CompanyVerificationDialog *d) {
    // Entries are picked by their stored value, not by the label shown, so a changed wording does
    // not matter. findData gives -1 for an unknown value, which would leave the box without a
    // choice.
    d->levelBox()->setCurrentIndex(d->levelBox()->findData("gold"));
    d->statusBox()->setCurrentIndex(d->statusBox()->findData("verified"));
    d->reasonField()->setPlainText("Registry extract checked");
    confirm(d->primaryButton());
  });
  // The Users tab shows the company too (Besnik Morina's): its "Verify company" sends nothing
  // while this change runs.
  s->pressElsewhere = [s = s.get()] {
    // The other tab has to be shown and loaded, within 8 seconds, before its list can answer for
    // user 5.
    s->f.screen->tabs()->setIndex(kAdminUsersTab);
    auto *users = qobject_cast<AdminUsersPage *>(s->f.screen->page(kAdminUsersTab));
    QVERIFY(users && QTest::qWaitFor([users] { return !users->isLoading(); }, 8000));
    // Emitted from the list itself, so the attempt is made even if the button on the card is off.
    Q_EMIT users->list()->buttonClicked("5", "verify");
    // Gives a dialog a moment to open. One that does is filled in and confirmed, so that a request
    // would really go out if the page allowed it; when none opens, the loop has nothing to do.
    QTest::qWait(50);
    for (AdminFormDialog *dialog : openDialogs<AdminFormDialog>(users)) {
      dialog->findChildren<QComboBox *>().value(0)->setCurrentIndex(0);
      dialog->primaryButton()->click();
    }
    // Back to the tab the scene belongs to, where the running change and its result are looked at.
    s->f.screen->tabs()->setIndex(kAdminCompaniesTab);
  };
  // Pressing again opens the dialog anew, and its boxes must start from the level and status just
  // saved. It is rejected, so nothing more is sent.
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

inline std::unique_ptr<Scene> documentApproval() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminVerificationPage>(kAdminVerificationTab);
  s->method = "POST";
  s->route = "/api/admin/verification-documents/{id}/review";
  s->path = "/api/admin/verification-documents/951/review";
  s->onCard(page, "951", "approve");
  s->after = [page] {
    // An approved document is no longer waiting, so it must be missing from the page's list.
    for (const VerificationDocumentRecord &document : page->documents()) QVERIFY(document.id != 951);
  };
  return s;
}

inline std::unique_ptr<Scene> paymentRefund() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminPaymentsPage>(kAdminPaymentsTab);
  s->method = "POST";
  s->route = "/api/admin/payments/{id}/refund";
  s->path = "/api/admin/payments/3122/refund";
  s->onCard(page, "3122", "refund");
  s->dialogs = countOf<RefundDialog>(page);
  s->answer = answerEach<RefundDialog>(page, [](RefundDialog *d) {
    // This is the part refunded now, not the total shown on the card afterwards.
    d->amountField()->setText("12.50");
    d->reasonField()->setPlainText("Customer cancelled the second truck");
    confirm(d->primaryButton());
  });
  // The card shows the sum of the refunds: 12.50 from this scene on top of 20.00 from before makes
  // 32.50. The sample payment therefore has to start with 20.00 refunded.
  s->after = [page] { QVERIFY(cardOf(page->list(), "3122")->subtitles.contains("Refunded 32.50 EUR")); };
  return s;
}

inline std::unique_ptr<Scene> advertisingCredit() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCustomerAccountsPage>(kAdminAccessTab);
  s->method = "POST";
  s->route = "/api/admin/users/{id}/advertising-balance";
  s->path = "/api/admin/users/1/advertising-balance";
  s->onCard(page, "1", AdminCustomerAccountsPage::kBalanceButton);
  // Counts the first dialog of the two. The step-up that follows it is handled inside `answer`.
  s->dialogs = countOf<AdminBalanceDialog>(page);
  // answerEach returns a function, so each is called on the spot by the trailing parentheses. The
  // order is fixed: the step-up opens after Continue has been clicked in the balance dialog.
  s->answer = [page] {
    answerEach<AdminBalanceDialog>(page, [](AdminBalanceDialog *d) {
      d->amountField()->setText("5");
      d->reasonField()->setPlainText("Launch credit agreed with sales");
      d->continueButton()->click();
    })();
    answerEach<AdminStepUpDialog>(page, [](AdminStepUpDialog *d) {
      // Typed key by key instead of set as text, so the field goes through the same key events as
      // with a user at the keyboard.
      QTest::keyClicks(d->codeField(), "000000");
      confirm(d->verifyButton());
    })();
  };
  s->after = [page] { QCOMPARE(shownMessage(page), "Advertising balance added securely."); };
  return s;
}

inline std::unique_ptr<Scene> feedbackReview() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminFeedbackPage>(kAdminFeedbackTab);
  s->method = "POST";
  s->route = "/api/admin/feedback/{id}/review";
  s->path = "/api/admin/feedback/81/review";
  s->onCard(page, "81", "planned");
  s->after = [page] {
    // Looks for entry 81 among those the page holds and compares its status with the key of the
    // button pressed.
    for (const FeedbackEntry &entry : page->entries())
      if (entry.id == 81) QCOMPARE(entry.status, "planned");
  };
  return s;
}

inline std::unique_ptr<Scene> ticketStatus() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminSupportPage>(kAdminSupportTab);
  // The detail shows the selected ticket, so it has to be selected before its status box is used.
  page->select(212);
  s->method = "PUT";
  s->route = "/api/admin/support-tickets/{id}";
  s->path = "/api/admin/support-tickets/212";
  s->press = [page] {
    QComboBox *status = page->detail()->statusBox();
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. It is emitted by hand, so the page sees the choice as the user's.
    status->setCurrentIndex(status->findData("waiting_for_user"));
    Q_EMIT status->activated(status->currentIndex());
  };
  s->locate = [page] { return comboEntry(page->detail()->statusBox(), "waiting_for_user"); };
  s->settled = [page] { return page->isIdle() && !page->isLoading(); };
  s->after = [page] { QCOMPARE(page->selected()->status, "waiting_for_user"); };
  return s;
}

inline std::unique_ptr<Scene> ticketReply() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminSupportPage>(kAdminSupportTab);
  page->select(212);
  // The reply is written once, while the scene is built. A second press during the sending
  // therefore works on the same text and does not write a new one.
  page->detail()->field()->setPlainText("The driver is on his way.");
  // A reply goes out as a PUT to the ticket itself, the same request line as a change of its
  // status.
  s->method = "PUT";
  s->route = "/api/admin/support-tickets/{id}";
  s->path = "/api/admin/support-tickets/212";
  s->press = [page] {
    page->detail()->sendButton()->click();
    runDetached(page->detail()->send(), "send a reply");
  };
  s->locate = [page] { return centreOf(page->detail()->sendButton()); };
  s->settled = [page] { return page->isIdle() && !page->isLoading(); };
  // The sent text must be gone from the field, or the next press would send it again.
  s->after = [page] { QCOMPARE(page->detail()->field()->toPlainText(), QString()); };
  s->keyboardMovesTo = [page] { return page->detail()->field(); };
  s->keyboardMovesBecause = "the reply sent, the keyboard is in the emptied field, where the next one is typed";
  return s;
}

// A user's account action from its menu, with the form dialog it opens filled by `fill` (none:
// the action asks nothing).
inline std::unique_ptr<Scene> userAction(const QString &user, const QString &entry, const QByteArray &method,
                                         const QString &action, std::function<void(AdminFormDialog *)> fill) {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminUsersPage>(kAdminUsersTab);
  s->method = method;
  s->route = QStringLiteral("/api/admin/users/{id}/") + action;
  // Both places are filled in one call: user "4" with action "ban" gives /api/admin/users/4/ban.
  // The menu entry is a separate argument, because its key can differ from the last part of the
  // path.
  s->path = QStringLiteral("/api/admin/users/%1/%2").arg(user, action);
  s->onCard(page, user, entry);
  // With no `fill` the scene gets neither a count of dialogs nor an answer, so such an action must
  // not open a form.
  if (fill) {
    s->dialogs = countOf<AdminFormDialog>(page);
    s->answer = answerEach<AdminFormDialog>(page, fill);
  }
  return s;
}

inline void giveReason(AdminFormDialog *dialog) {
  // Fits the `fill` of userAction as it stands. The dialog must have a text area, as the result of
  // findChild is used without a check.
  dialog->findChild<QPlainTextEdit *>()->setPlainText("Asked for by the account owner");
  dialog->primaryButton()->click();
}

inline std::unique_ptr<Scene> userUnban() {
  // The menu entry is "unban" while the path ends in "ban": lifting a ban is a DELETE on the path
  // that a POST uses to set it. The empty braces say that no form is opened.
  auto s = userAction("11", "unban", "DELETE", "ban", {});
  s->route = "/api/admin/users/{id}/ban";
  return s;
}

inline std::unique_ptr<Scene> userImpersonate() {
  auto s = userAction("4", "impersonate", "POST", "impersonate", [](AdminFormDialog *d) {
    // This form asks for two things, a reason in the text area and the authenticator's code in the
    // line edit; both are filled before it is confirmed.
    d->findChild<QPlainTextEdit *>()->setPlainText("Ticket 4711: cannot post loads");
    d->findChild<QLineEdit *>()->setText(sample::kAdminAuthenticatorCode);
    confirm(d->primaryButton());
  });
  // userAction builds a ConsoleScene and returns it as its base, so this cast is valid. It has to
  // be adapted if userAction ever makes another kind of scene.
  auto *scene = static_cast<ConsoleScene *>(s.get());
  // Logged in as the user: the console gives way to the user's session.
  s->settled = [scene] { return scene->f.state->session().impersonation().has_value(); };
  // A switch of session makes the screens the new session's: the keyboard is on the screen shown
  // (the console, which this scene keeps without a shell), wherever it loads its list again.
  s->keyboardMovesTo = [scene]() -> QWidget * { return scene->f.screen; };
  s->keyboardMovesBecause =
      "a switch of session makes the screens the new session's: the keyboard goes on to the "
      "screen shown, never to the rail or nowhere";
  return s;
}

// Presses the option of that label in the open option dialog.
inline void chooseOption(QWidget *parent, const QString &label) {
  AdminOptionDialog *dialog = admin_fixture::openDialog<AdminOptionDialog>(parent);
  QVERIFY(dialog);
  // Returns at the first button with that label, so the failure below is reached when no button
  // matched. The label is compared in full, including case.
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == label) return button->click();
  QFAIL(qPrintable("no option " + label));
}

// A member of Wagner Spedition (the second chip: Monika) changed from the company's card.
inline std::unique_ptr<Scene> memberAction(const QString &option, const QByteArray &method, const QString &route,
                                           const QString &path) {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCompaniesPage>(kAdminCompaniesTab);
  s->method = method;
  s->route = route;
  s->path = path;
  // The number after "member:" counts from 0, so 1 is the second chip.
  s->onCard(page, "112", "member:1");
  s->dialogs = [page] { return int(openDialogs<AdminOptionDialog>(page).size()); };
  s->answer = [page, option] {
    // The option dialog gets up to 5 seconds to open before an option is chosen in it.
    QVERIFY(QTest::qWaitFor([page] { return !openDialogs<AdminOptionDialog>(page).isEmpty(); }, 5000));
    chooseOption(page, option);
    // Changing a role takes one step more: "Change role" leads to a second choice, answered with
    // "Viewer", and then to the reason. Any other option goes on to the reason directly.
    if (option == QLatin1String("Change role")) chooseOption(page, "Viewer");
    // Found by name, so that another form on the page is not filled by mistake. The reason is the
    // last step, and its button sends the change.
    AdminFormDialog *reason = admin_fixture::openDialog<AdminFormDialog>(page, "adminMemberReason");
    QVERIFY(reason);
    reason->findChild<QPlainTextEdit *>()->setPlainText("Asked for by the owner");
    reason->primaryButton()->click();
  };
  return s;
}

// The customer accounts' plan grant, through its dialog and the step-up by the authenticator.
inline std::unique_ptr<Scene> planGrant() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCustomerAccountsPage>(kAdminAccessTab);
  s->method = "POST";
  s->route = "/api/admin/users/{id}/plan-grants";
  s->path = "/api/admin/users/1/plan-grants";
  s->onCard(page, "1", AdminCustomerAccountsPage::kPlanButton);
  s->dialogs = countOf<AdminPlanGrantDialog>(page);
  // Two dialogs one after the other: Continue in the grant opens the step-up, and the code
  // confirmed there lets the grant go out. Answering them in the other order would find no
  // step-up.
  s->answer = [page] {
    answerEach<AdminPlanGrantDialog>(page, [](AdminPlanGrantDialog *d) {
      d->reasonField()->setPlainText("Enterprise trial agreed with sales");
      d->continueButton()->click();
    })();
    answerEach<AdminStepUpDialog>(page, [](AdminStepUpDialog *d) {
      QTest::keyClicks(d->codeField(), "000000");
      confirm(d->verifyButton());
    })();
  };
  // The message is the sign that the whole way was gone, the grant and the step-up after it.
  s->after = [page] { QCOMPARE(shownMessage(page), "Plan access activated securely."); };
  return s;
}

// The step-up's "Send SMS code": one code per press.
inline std::unique_ptr<Scene> stepUpSms() {
  auto s = std::make_unique<ConsoleScene>();
  auto *page = s->page<AdminCustomerAccountsPage>(kAdminAccessTab);
  // The way to the step-up is walked while the scene is built, so that the press itself is just
  // "Send SMS code".
  Q_EMIT page->list()->buttonClicked("1", AdminCustomerAccountsPage::kPlanButton);
  auto *grant = admin_fixture::openDialog<AdminPlanGrantDialog>(page);
  // A dialog that did not open gives no scene at all, so a caller has to expect null here.
  if (!grant) return nullptr;
  grant->reasonField()->setPlainText("Enterprise trial agreed with sales");
  grant->continueButton()->click();
  auto *stepUp = admin_fixture::openDialog<AdminStepUpDialog>(page);
  if (!stepUp) return nullptr;
  // The SMS button belongs to this method, so the method is chosen before the scene is handed
  // over.
  stepUp->methodBox()->setCurrentIndex(stepUp->methodBox()->findData("sms"));
  // Cleared after the dialogs have been opened, so what getting here may have requested does not
  // count towards the code sent by the press.
  s->f.server.clearLog();
  s->method = "POST";
  s->route = "/api/admin/finance/verification/sms";
  s->path = "/api/admin/finance/verification/sms";
  // The dialog can be deleted while the scene still holds its lambdas. A QPointer turns null then,
  // and each lambda checks it before use.
  QPointer<AdminStepUpDialog> dialog(stepUp);
  s->press = [dialog] {
    if (dialog) dialog->sendButton()->click();
  };
  s->locate = [dialog] { return centreOf(dialog ? dialog->sendButton() : nullptr); };
  // A challenge id shows that the answer for the sent code has arrived. A dialog that is gone
  // counts as not settled.
  s->settled = [dialog] { return dialog && dialog->challengeId().has_value(); };
  s->keyboardMovesTo = [dialog]() -> QWidget * { return dialog ? dialog->codeField() : nullptr; };
  s->keyboardMovesBecause = "the code sent, its field opens and takes the keyboard: the code is typed next";
  return s;
}

}  // namespace change_scenes
