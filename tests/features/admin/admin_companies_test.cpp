// test-label: companies
// The console's companies and verification documents pages against the stand-in: the queries
// they send, the cards they show, the verification dialog's rules, the team and document
// actions with the requests they send, and that a slow answer of an overtaken load is dropped.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_companies_page.h"
#include "features/admin/lists/admin_verification_page.h"
#include "shared/app_file_viewer.h"
#include "shared/message_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

// Parses JSON text into the JsonObject type that the pages and dialogs take, so a test can write a
// record as a raw string.
JsonObject record(const QByteArray &json) { return parseJsonObject(json); }

// Gives an empty string while no message bar exists, so QTRY_COMPARE can call it again and again
// until the expected text appears.
QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// Presses the option of that label in the open option dialog.
void choose(QWidget *parent, const QString &label) {
  // QVERIFY and QFAIL return from this helper only. A missing dialog or option is recorded as a
  // failure, but the calling test carries on with its next line.
  AdminOptionDialog *dialog = openDialog<AdminOptionDialog>(parent);
  QVERIFY(dialog);
  // The label must match the button's text exactly. The loop ends with the click, so the buttons
  // are not visited again after the press may have closed the dialog.
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == label) return button->click();
  QFAIL(qPrintable("no option " + label));
}

// Fills in the open form dialog of that name and presses its primary button, whatever the reason
// holds. A blank reason is submitted the same way, which lets callers check how the form treats
// it.
void answerReason(QWidget *parent, const QString &name, const QString &reason) {
  AdminFormDialog *form = openDialog<AdminFormDialog>(parent, name);
  QVERIFY(form);
  form->findChild<QPlainTextEdit *>()->setPlainText(reason);
  form->primaryButton()->click();
}

// Reduces chips to their texts in card order, so one QCOMPARE covers wording, number and order
// together.
QStringList chipTexts(const QList<AdminCard::Chip> &chips) {
  QStringList out;
  for (const AdminCard::Chip &chip : chips) out.append(chip.text);
  return out;
}

QJsonObject body(const StandinRequest &request) { return request.json(); }

// The fixture for tests that need a running console: it opens the screen on demand and hands out a
// page once its load has ended. The search debounce is cut to 10 ms before a page exists; tests
// that wait a fixed time for a search, such as the 40 ms in queryFollowsSearchAndFilter, depend on
// it being that short.
struct Console : Fixture {
  Console() { AdminCompaniesPage::timings().searchDebounce = std::chrono::milliseconds(10); }

  // Opens the console on the first call and only switches the tab later, so a test may set routes
  // between open() and this call. It returns null when the tab holds another page type or the load
  // lasts over 5 seconds, hence the QVERIFY(page) after each call.
  AdminCompaniesPage *companies() {
    if (!screen) open();
    screen->tabs()->setIndex(kAdminCompaniesTab);
    auto *page = qobject_cast<AdminCompaniesPage *>(screen->page(kAdminCompaniesTab));
    if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000)) return nullptr;
    return page;
  }
  // Works as companies() does, for the verification tab, with the same null result on a wrong page
  // type or a load that does not end.
  AdminVerificationPage *verification() {
    if (!screen) open();
    screen->tabs()->setIndex(kAdminVerificationTab);
    auto *page = qobject_cast<AdminVerificationPage *>(screen->page(kAdminVerificationTab));
    if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000)) return nullptr;
    return page;
  }
  // Looks the record up in what the page holds now, so call it again after a reload to see
  // changes. An unknown name gives an empty object rather than a failure; callers notice it
  // through a later check, such as indexOf giving -1.
  JsonObject company(AdminCompaniesPage *page, const QString &name) const {
    for (const JsonObject &c : page->companies())
      if (c.value(QLatin1StringView("company_name")).toString() == name) return c;
    return {};
  }
};

// The index is the position in the record's members array, the same number that the chip keys
// carry: memberAt(company, 1) is the person behind "member:1".
JsonObject memberAt(const JsonObject &company, int index) {
  return company.value(QLatin1StringView("members")).toArray().at(index).toMap();
}

}  // namespace

class AdminCompaniesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void queryFollowsSearchAndFilter_data();
  void queryFollowsSearchAndFilter();
  void overtakenAnswersAreDropped_data();
  void overtakenAnswersAreDropped();
  void failedLoadShowsItsTextOnTheRetryButton();
  void cardShowsTheCompanyAndItsTeam();
  void ownerChipOpensDisabledActions();
  void aCompanyRunsOneActionAtATime();
  void memberActionsSendOnlyWhatWasGiven_data();
  void memberActionsSendOnlyWhatWasGiven();
  void verificationDialogRules_data();
  void verificationDialogRules();
  void verificationDialogStartsFromTheRecord();
  void verificationUpdateSendsTheReasonOnlyWhenGiven_data();
  void verificationUpdateSendsTheReasonOnlyWhenGiven();
  void documentRecordsReadDefaults_data();
  void documentRecordsReadDefaults();
  void documentFilterQuery_data();
  void documentFilterQuery();
  void documentReviewsFromMenuAndDialog();
  void previewOffersActionsForPendingDocumentsOnly();
  void pagesLookFinished();
};

void AdminCompaniesTest::queryFollowsSearchAndFilter_data() {
  QTest::addColumn<QString>("search");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<int>("found");
  QTest::newRow("blank search, all") << "   "
                                     << "all" << QStringList{"per_page"} << 15;
  QTest::newRow("name") << " wagner "
                        << "all" << QStringList{"per_page", "search"} << 1;
  QTest::newRow("VAT and status") << "DE"
                                  << "verified" << QStringList{"per_page", "search", "verification_status"} << 1;
  QTest::newRow("status only") << ""
                               << "pending" << QStringList{"per_page", "verification_status"} << 3;
}

void AdminCompaniesTest::queryFollowsSearchAndFilter() {
  QFETCH(QString, search);
  QFETCH(QString, status);
  QFETCH(QStringList, keys);
  QFETCH(int, found);
  Console f;
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  QCOMPARE(page->companies().size(), 15);
  // Drops the requests made while the page opened, so that the waits below see only those caused
  // by the filter and the search.
  f.server.clearLog();
  page->statusFilter()->setCurrentIndex(page->statusFilter()->findData(status));
  page->searchField()->setText(search);
  // This wait can already be met by the filter's own request, before the 10 ms debounce has let
  // the search go. That is why the test waits on for 40 ms and then for the loading to end again.
  QTRY_VERIFY(!f.server.requestsTo("GET", "/api/admin/companies").isEmpty());
  QTRY_VERIFY(!page->isLoading());
  QTest::qWait(40);  // the debounced search has gone out too
  QTRY_VERIFY(!page->isLoading());
  // Only the last request carries both settings. For "VAT and status" an earlier one may hold the
  // status alone, so looking at the first would miss the search.
  const StandinRequest last = f.server.requestsTo("GET", "/api/admin/companies").last();
  QStringList sent;
  for (const auto &item : last.query.queryItems()) sent.append(item.first);
  sent.sort();
  QCOMPARE(sent, keys);
  QCOMPARE(last.query.queryItemValue("per_page"), "100");
  // The field's text is trimmed before it is sent: " wagner " must arrive as "wagner".
  if (keys.contains("search")) QCOMPARE(last.query.queryItemValue("search"), search.trimmed());
  QCOMPARE(page->companies().size(), found);
  // The card list must follow the records one for one, so a filtered load may not leave cards of
  // the previous one behind.
  QCOMPARE(page->list()->cardModel()->cards().size(), found);
}

void AdminCompaniesTest::overtakenAnswersAreDropped_data() {
  QTest::addColumn<bool>("documents");
  QTest::newRow("companies") << false;
  QTest::newRow("verification documents") << true;
}

// Two loads are started so that the older answer arrives last. The page must keep the newer result
// and must not stay in its loading state, whether the loads come from the search field or from a
// filter.
void AdminCompaniesTest::overtakenAnswersAreDropped() {
  QFETCH(bool, documents);
  Console f;
  f.open();
  const QString path = documents ? "/admin/verification-documents" : "/admin/companies";
  // The first search answers late with old results; the second at once with the current ones.
  auto calls = std::make_shared<int>(0);
  // The handler counts its calls through a shared pointer, because it outlives the block that sets
  // it and the test resets the count. Call 1 after a reset gets id 1 and a late answer, and the
  // next call gets id 2 at once.
  f.server.route("GET", "/api" + path, [calls, documents](const StandinRequest &request) {
    const bool first = ++*calls == 1;
    const QJsonObject entry =
        documents ? QJsonObject{{"id", first ? 1 : 2}, {"status", "approved"}}
                  : QJsonObject{{"id", first ? 1 : 2}, {"company_name", first ? "Old answer" : "Current answer"}};
    StandinResponse response = sample::adminAuthorized(request)
                                   ? StandinResponse::json(QJsonObject{{"data", QJsonArray{entry}}})
                                   : StandinResponse::json(QJsonObject{{"message", "Unauthenticated."}}, 401);
    // 400 ms is long enough for the second request to be sent and answered first, and short enough
    // to fall inside the 700 ms wait below.
    response.delayMs = first ? 400 : 0;
    return response;
  });
  if (documents) {
    AdminVerificationPage *page = f.verification();
    // Opening the page has already called the route and taken the delayed first answer. The count
    // goes back to zero after that, so the next load is "first" again.
    QVERIFY(page);
    *calls = 0;
    // Each filter change waits until its request has reached the server. Without the wait for 1,
    // the second change could come before the first request was out, and nothing would be
    // overtaken.
    page->statusFilter()->setCurrentIndex(page->statusFilter()->findData("approved"));
    QTRY_COMPARE(*calls, 1);
    page->statusFilter()->setCurrentIndex(page->statusFilter()->findData("rejected"));
    QTRY_COMPARE(*calls, 2);
    // A fixed wait is needed because a dropped answer leaves no sign. After 700 ms the answer
    // delayed by 400 ms has arrived, so id 1 would be in the list by now if the page had taken it.
    QTest::qWait(700);
    QCOMPARE(page->documents().size(), 1);
    QCOMPARE(page->documents().first().id, 2);
    QVERIFY(!page->isLoading());
  } else {
    AdminCompaniesPage *page = f.companies();
    QVERIFY(page);
    *calls = 0;
    // Waiting for the first call also keeps the debounce from joining the two texts into one
    // request: "old" must be sent before "current" is typed.
    page->searchField()->setText("old");
    QTRY_COMPARE(*calls, 1);
    page->searchField()->setText("current");
    QTRY_COMPARE(*calls, 2);
    QTest::qWait(700);
    QCOMPARE(page->companies().size(), 1);
    QCOMPARE(page->list()->cardModel()->cards().first().title, "Current answer");
    QVERIFY(!page->isLoading());
  }
}

void AdminCompaniesTest::failedLoadShowsItsTextOnTheRetryButton() {
  Console f;
  f.open();
  // The answer succeeds as HTTP, but its list holds numbers in place of company objects. The page
  // must treat that as a failed load, with an error and no companies, not as two empty records.
  f.answer("/admin/companies", QJsonObject{{"data", QJsonArray{1, 2}}});
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  QVERIFY(page->error());
  QVERIFY(page->companies().isEmpty());
  QVERIFY(page->retryButton()->isVisible());
  QCOMPARE(page->retryButton()->text(), *page->error());
  // Now the server refuses with its own message, and that text must replace the earlier error on
  // the button.
  f.answer("/admin/companies", QJsonObject{{"message", "Companies are unavailable."}}, 503);
  page->retryButton()->click();
  // While the load runs the page shows no Retry button.
  QTRY_VERIFY(page->retryButton() && page->retryButton()->text() == "Companies are unavailable.");
  // A failed load must leave search and filter usable, so that another query can be tried without
  // pressing Retry.
  QVERIFY(page->searchField()->isEnabled() && page->statusFilter()->isEnabled());
  // An object without "data" counts as an empty list, not as an error, so the page shows its empty
  // text here.
  f.answer("/admin/companies", QJsonObject{});
  page->retryButton()->click();
  QTRY_VERIFY(page->emptyLabel()->isVisible());
  QCOMPARE(page->emptyLabel()->text(), "No companies found.");
}

// Builds cards straight from JSON, with no page or server, to check the texts and the limits of
// the team chips. The record leaves out level, status and the load, vehicle and document counts,
// so the expected "Bronze - Pending" and "0 loads" are the defaults.
void AdminCompaniesTest::cardShowsTheCompanyAndItsTeam() {
  QJsonArray members;
  for (int i = 0; i < 9; ++i)
    members.append(QJsonObject{
        {"user_id", 40 + i},
        {"role", i == 0 ? "owner" : "billing_manager"},
        {"user", i == 8 ? QJsonObject{}
                        : QJsonObject{{"name", QString("Person %1").arg(i)}, {"phone", i == 1 ? "" : "+49 1"}}}});
  // The total and the list differ on purpose: members_count says 12 while nine members are listed.
  // The "12 members" chip must use the former and the "+3 more" chip the latter.
  QJsonObject json{{"id", 5},
                   {"company_name", "Wagner Spedition GmbH"},
                   {"city", "München"},
                   {"vat_number", "DE1"},
                   {"members", members},
                   {"members_count", 12},
                   {"owner", QJsonObject{{"name", "Klaus"}, {"phone", "+49 1"}}},
                   {"pending_invitations", QJsonArray{1, 2}}};
  const AdminCard card = adminCompanyCard(parseJsonObject(QJsonDocument(json).toJson()), "5");
  QCOMPARE(card.title, "Wagner Spedition GmbH");
  QCOMPARE(card.subtitles, (QStringList{"München, ", "Owner: Klaus", "VAT: DE1"}));
  QCOMPARE(chipTexts(card.chips), (QStringList{"Bronze - Pending", "12 members", "2 pending invites", "Owner +49 1",
                                               "0 loads", "0 vehicles", "0 documents"}));
  QCOMPARE(card.groupTitle, "Team");
  // Six members get a chip of their own and a seventh chip stands for the rest: 9 listed less 6
  // shown gives "+3 more".
  QCOMPARE(card.groupChips.size(), 7);
  // The tooltip joins name, phone and role. Person 1 has an empty phone, so that piece goes
  // together with its separator.
  QCOMPARE(card.groupChips[0].tooltip, "Person 0 - +49 1 - Owner");
  QCOMPARE(card.groupChips[1].tooltip, "Person 1 - Billing manager");
  QCOMPARE(card.groupChips[6].tooltip, "+3 more");
  // An empty key marks a chip that is only shown. The "+3 more" chip belongs to no single member,
  // so it has nothing to report when pressed.
  QVERIFY(card.groupChips[6].key.isEmpty());
  QCOMPARE(card.menuTooltip, "Company actions");
  QCOMPARE(card.menu.size(), 1);
  QCOMPARE(card.menu[0].tooltip, "Update verification");

  // Without members_count the chip falls back to the length of the list, here 1. The member has no
  // user object either, so "Member" stands in for the name and the phone is left out.
  json.remove("members_count");
  json.insert("members", QJsonArray{QJsonObject{{"user_id", 1}, {"role", "viewer"}}});
  const AdminCard small = adminCompanyCard(parseJsonObject(QJsonDocument(json).toJson()), "5");
  QCOMPARE(small.chips[1].text, "1 members");
  QCOMPARE(small.groupChips.size(), 1);
  QCOMPARE(small.groupChips[0].tooltip, "Member - Viewer");
}

void AdminCompaniesTest::ownerChipOpensDisabledActions() {
  Console f;
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  // This is a reference to the model's own list, so the isBusy check at the end of the loop reads
  // the card as it is then, not a copy from before.
  const QList<AdminCard> &cards = page->list()->cardModel()->cards();
  int row = -1;
  for (int i = 0; i < cards.size(); ++i)
    if (cards[i].title == "Wagner Spedition GmbH") row = i;
  QVERIFY(row >= 0);
  const QModelIndex index = page->list()->cardModel()->index(row);
  // Chip 0 is the owner, for whom the options are all off. Chip 1 is an ordinary member and has
  // the three options on, which shows that the dialog itself is not simply disabled.
  for (int chip : {0, 1}) {
    page->list()->cardDelegate()->activate(index, {AdminCardPart::GroupChip, chip});
    AdminOptionDialog *dialog = openDialog<AdminOptionDialog>(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), chip == 0 ? "Klaus Wagner - +4915112345678" : "Monika Wagner - +4915112345679");
    // Its options (its Cancel is on: backing out is always offered).
    QStringList enabled;
    for (QPushButton *button : dialog->findChildren<QPushButton *>(QStringLiteral("adminOption")))
      if (button->isEnabled()) enabled.append(button->text());
    QCOMPARE(enabled,
             chip == 0 ? QStringList() : QStringList({"Change role", "Transfer ownership", "Remove from company"}));
    // Cancelling ends the action only once the waiting code has run on. The next round would find
    // the company still busy, and its chip would open nothing, if the test did not wait for both
    // the dialog and the busy state.
    dialog->reject();
    QTRY_VERIFY(!shownDialog<AdminOptionDialog>(page));
    // The company's actions come back once the cancelled one has ended.
    QTRY_VERIFY(!page->isBusy(cards.at(row).key));
  }
  QVERIFY(f.server.requestsTo("PUT", "/api/admin/companies/112/members/{user}/role").isEmpty());
}

void AdminCompaniesTest::aCompanyRunsOneActionAtATime() {
  Console f;
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  // Searches the model afresh on each call and returns a copy, because the card's menu changes
  // between enabled and disabled during the test. An unknown title gives an empty card.
  const auto card = [page](const QString &title) {
    for (const AdminCard &c : page->list()->cardModel()->cards())
      if (c.title == title) return c;
    return AdminCard();
  };
  // The card key is the company's id as text, and it is what buttonClicked carries to tell the
  // page which company is meant.
  const QString key = card("Wagner Spedition GmbH").key;
  QCOMPARE(key, "112");
  f.server.clearLog();
  // Sends the list's signal directly, which skips the disabled look of the card. The page itself
  // must therefore refuse a second action, not just the button.
  Q_EMIT page->list()->buttonClicked(key, "verification");
  auto *dialog = openDialog<CompanyVerificationDialog>(page);
  QVERIFY(dialog);
  // While its verification is open the company's menu is off and its team chips act on nothing.
  QVERIFY(!card("Wagner Spedition GmbH").menu.first().enabled);
  Q_EMIT page->list()->buttonClicked(key, "member:1");
  // Nothing can be polled for when no dialog is expected, so the test gives one 100 ms to appear
  // before checking.
  QTest::qWait(100);
  QVERIFY(!shownDialog<AdminOptionDialog>(page));
  dialog->reject();
  QTRY_VERIFY(card("Wagner Spedition GmbH").menu.first().enabled);
  // Covers the whole stretch since clearLog: opening and cancelling the dialog sends nothing, not
  // even a reload of the list.
  QVERIFY(f.server.requests().isEmpty());

  // A company without an id has no address: no menu, its team only shown, its keys act on nothing.
  f.answer("/admin/companies",
           QJsonObject{{"data", QJsonArray{QJsonObject{
                                    {"company_name", "No id"},
                                    {"members", QJsonArray{QJsonObject{{"user_id", 1}, {"role", "viewer"}}}}}}}});
  page->refreshButton()->click();
  QTRY_COMPARE(page->companies().size(), 1);
  QTRY_VERIFY(!page->isLoading());
  // Without an id the company cannot be named in a request path. The empty chip key and missing
  // menu keep the card from offering actions, and the signals sent below check that the page
  // ignores them as well.
  const AdminCard idless = card("No id");
  QVERIFY(idless.menu.isEmpty());
  QCOMPARE(idless.groupChips.size(), 1);
  QVERIFY(idless.groupChips.first().key.isEmpty());
  for (const QString &entry : {QString("verification"), QString("member:0")})
    Q_EMIT page->list()->buttonClicked(idless.key, entry);
  QTest::qWait(100);
  QVERIFY(!shownDialog<CompanyVerificationDialog>(page) && !shownDialog<AdminOptionDialog>(page));
}

// A role change may go without a reason, and a blank one is left out of the body. Transfer and
// removal need a reason, so their blank rows expect an empty object, which the test reads as "no
// request at all". Given reasons arrive trimmed.
void AdminCompaniesTest::memberActionsSendOnlyWhatWasGiven_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QJsonObject>("expected");  // empty: nothing is sent
  const QString member = "/api/admin/companies/112/members/315/";
  QTest::newRow("role, blank reason") << "Change role"
                                      << "   " << QByteArray("PUT") << member + "role"
                                      << QJsonObject{{"role", "viewer"}};
  QTest::newRow("role with reason") << "Change role"
                                    << " Moved to billing " << QByteArray("PUT") << member + "role"
                                    << QJsonObject{{"role", "viewer"}, {"reason", "Moved to billing"}};
  QTest::newRow("transfer, blank reason")
      << "Transfer ownership"
      << "  " << QByteArray("POST") << "/api/admin/companies/112/transfer-ownership" << QJsonObject{};
  QTest::newRow("transfer") << "Transfer ownership"
                            << "Owner retires" << QByteArray("POST") << "/api/admin/companies/112/transfer-ownership"
                            << QJsonObject{{"user_id", 315}, {"reason", "Owner retires"}};
  QTest::newRow("remove, blank reason") << "Remove from company"
                                        << "" << QByteArray("POST") << member + "remove" << QJsonObject{};
  QTest::newRow("remove") << "Remove from company"
                          << "Left the company" << QByteArray("POST") << member + "remove"
                          << QJsonObject{{"reason", "Left the company"}};
}

// Walks one member action from chip to reload: option dialog, for a role a second dialog with the
// roles, then the reason form. The clicks go through the helpers, and the log shows what reached
// the server.
void AdminCompaniesTest::memberActionsSendOnlyWhatWasGiven() {
  QFETCH(QString, option);
  QFETCH(QString, reason);
  QFETCH(QByteArray, method);
  QFETCH(QString, path);
  QFETCH(QJsonObject, expected);
  Console f;
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  const JsonObject wagner = f.company(page, "Wagner Spedition GmbH");
  const JsonObject monika = memberAt(wagner, 1);
  // The expected paths contain 315, so this makes sure that the second member is still that user
  // before anything is pressed.
  QCOMPARE(monika.value(QLatin1StringView("user_id")).toInteger(), 315);
  f.server.clearLog();
  // Monika is the second chip of the company's team.
  Q_EMIT page->list()->buttonClicked(QString::number(wagner.value(QLatin1StringView("id")).toInteger()), "member:1");
  choose(page, option);
  if (option == "Change role") choose(page, "Viewer");
  answerReason(page, "adminMemberReason", reason);
  // A refused blank reason must send nothing whatever, so the test counts all requests after a
  // short wait, not just those to the expected path.
  if (expected.isEmpty()) {
    QTest::qWait(100);
    QCOMPARE(f.server.requests().size(), 0);
    return;
  }
  QTRY_COMPARE(f.server.requestsTo(method, path).size(), 1);
  QCOMPARE(body(f.server.requestsTo(method, path).first()), expected);
  // The change shows after the reload.
  QTRY_COMPARE(f.server.requestsTo("GET", "/api/admin/companies").size(), 1);
  QTRY_VERIFY(!page->isLoading());
  // Converted to QJsonObject for the chained look-ups below: a missing key or index there gives an
  // undefined value, so the comparison fails instead of the test crashing.
  const QJsonObject now = QJsonObject(f.company(page, "Wagner Spedition GmbH").toJsonObject());
  if (option == "Change role")
    QCOMPARE(now["members"][1]["role"].toString(), "viewer");
  else if (option == "Transfer ownership")
    QCOMPARE(now["owner"]["name"].toString(), "Monika Wagner");
  else
    QCOMPARE(now["members"].toArray().size(), 8);
}

// Only a rejection needs a reason, of at least five characters after trimming. "   abcd \n " is
// ten characters long but counts as four, so the button stays off, while " abcde " counts as five
// and turns it on.
void AdminCompaniesTest::verificationDialogRules_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("rejected, none") << "rejected"
                                  << "" << false;
  QTest::newRow("rejected, four") << "rejected"
                                  << "abcd" << false;
  QTest::newRow("rejected, four in blanks") << "rejected"
                                            << "   abcd \n " << false;
  QTest::newRow("rejected, five") << "rejected"
                                  << " abcde " << true;
  QTest::newRow("verified, none") << "verified"
                                  << "" << true;
  QTest::newRow("typed, then verified") << "verified"
                                        << "Fake papers" << true;
}

void AdminCompaniesTest::verificationDialogRules() {
  QFETCH(QString, status);
  QFETCH(QString, reason);
  QFETCH(bool, enabled);
  QWidget parent;
  // The outer optional tells whether the dialog has ended, the inner one whether it gave a result
  // or was cancelled. It is shared because the rows that cancel return at once, and the coroutine
  // may store its answer after the test's locals are gone.
  auto answer = std::make_shared<std::optional<std::optional<CompanyVerificationResult>>>();
  // The lambda captures nothing and takes the task and the pointer by value, since a coroutine
  // keeps its parameters in its own frame but not the captures of its lambda.
  const auto keep = [](QCoro::Task<std::optional<CompanyVerificationResult>> task,
                       std::shared_ptr<std::optional<std::optional<CompanyVerificationResult>>> into) -> QCoro::Task<> {
    std::optional<CompanyVerificationResult> result = co_await std::move(task);
    into->emplace(std::move(result));
  };
  // Started detached, because awaiting the answer here would leave nobody to fill in the dialog.
  runDetached(keep(askCompanyVerification(&parent, record(R"({"company_name": "Morina Trans",
    "verification_level": "silver", "verification_status": "pending"})")),
                   answer),
              "ask");
  auto *dialog = openDialog<CompanyVerificationDialog>(&parent);
  QVERIFY(dialog);
  QCOMPARE(dialog->windowTitle(), "Morina Trans");
  QVERIFY(!dialog->reasonShown());
  // Each row passes through "rejected" first, because only then is the reason field shown. The
  // rows for "verified" then switch away, which must hide the field and enable the button whatever
  // was typed.
  dialog->statusBox()->setCurrentIndex(dialog->statusBox()->findData("rejected"));
  QVERIFY(dialog->reasonShown());
  QVERIFY(!dialog->primaryButton()->isEnabled());
  dialog->reasonField()->setPlainText(reason);
  if (status != "rejected") {
    dialog->statusBox()->setCurrentIndex(dialog->statusBox()->findData(status));
    QVERIFY(!dialog->reasonShown());
  }
  QCOMPARE(dialog->primaryButton()->isEnabled(), enabled);
  if (!enabled) return dialog->reject();
  dialog->primaryButton()->click();
  QTRY_VERIFY(answer->has_value());
  // The level was not touched, so "silver" comes from the record. In the "typed, then verified"
  // row the result still holds "Fake papers": hiding the field does not clear its text.
  QCOMPARE(answer->value(), (CompanyVerificationResult{"silver", status, reason.trimmed()}));
}

// An empty record starts at bronze and pending with the title "Company". A level or status that
// the boxes do not know must be added and selected, not replaced by a default, or saving would
// change it unnoticed.
void AdminCompaniesTest::verificationDialogStartsFromTheRecord() {
  struct Case {
    QByteArray json;
    QString level, status, title;
    int levels, statuses;
  };
  // The last two numbers are the box sizes: 3 levels and 6 statuses as a rule, and one more of
  // each for the record with "platinum" and "suspended".
  const QList<Case> cases{
      {R"({})", "bronze", "pending", "Company", 3, 6},
      {R"({"company_name": "Sopi Trans", "verification_level": "platinum", "verification_status": "suspended"})",
       "platinum", "suspended", "Sopi Trans", 4, 7},
  };
  for (const Case &c : cases) {
    CompanyVerificationDialog dialog(record(c.json), nullptr);
    QCOMPARE(dialog.windowTitle(), c.title);
    QCOMPARE(dialog.levelBox()->currentData().toString(), c.level);
    QCOMPARE(dialog.statusBox()->currentData().toString(), c.status);
    QCOMPARE(dialog.levelBox()->count(), c.levels);
    QCOMPARE(dialog.statusBox()->count(), c.statuses);
    // Checked in both cases, so an added status may not push the known ones from their places.
    QCOMPARE(dialog.statusBox()->itemText(3), "Documents verified");
    QVERIFY(dialog.primaryButton()->isEnabled());
  }
}

// Without a reason the body must not contain the key at all, since the whole object is compared.
// The second row also expects the blanks around the reason to be gone.
void AdminCompaniesTest::verificationUpdateSendsTheReasonOnlyWhenGiven_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<QJsonObject>("expected");
  QTest::newRow("no reason") << "verified"
                             << "" << QJsonObject{{"verification_level", "gold"}, {"verification_status", "verified"}};
  QTest::newRow("rejected") << "rejected"
                            << " Licence expired "
                            << QJsonObject{{"verification_level", "gold"},
                                           {"verification_status", "rejected"},
                                           {"reason", "Licence expired"}};
}

void AdminCompaniesTest::verificationUpdateSendsTheReasonOnlyWhenGiven() {
  QFETCH(QString, status);
  QFETCH(QString, reason);
  QFETCH(QJsonObject, expected);
  Console f;
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  // Cards and companies share one order, so the record's row also finds its card. If the company
  // is missing, the lookup gives an empty object and the row becomes -1.
  const int row = int(page->companies().indexOf(f.company(page, "Morina Trans")));
  QVERIFY(row >= 0);
  f.server.clearLog();
  Q_EMIT page->list()->buttonClicked(page->list()->cardModel()->cards().at(row).key, "verification");
  auto *dialog = openDialog<CompanyVerificationDialog>(page);
  QVERIFY(dialog);
  dialog->levelBox()->setCurrentIndex(dialog->levelBox()->findData("gold"));
  dialog->statusBox()->setCurrentIndex(dialog->statusBox()->findData(status));
  dialog->reasonField()->setPlainText(reason);
  dialog->primaryButton()->click();
  const QString path = "/api/admin/companies/105/verify";
  QTRY_COMPARE(f.server.requestsTo("POST", path).size(), 1);
  QCOMPARE(body(f.server.requestsTo("POST", path).first()), expected);
  QTRY_COMPARE(f.server.requestsTo("GET", "/api/admin/companies").size(), 1);
  QTRY_VERIFY(!page->isLoading());
  // The row is looked up again because the reload has replaced the records. The first chip joins
  // level and status, for example "Gold - Verified".
  const int after = int(page->companies().indexOf(f.company(page, "Morina Trans")));
  QCOMPARE(page->list()->cardModel()->cards().at(after).chips.first().text, "Gold - " + admin_format::humanize(status));

  // A refused update tells why and loads the list again: the server may have carried it out.
  f.server.route("POST", "/api/admin/companies/{id}/verify",
                 StandinResponse::json(QJsonObject{{"message", "Verification is locked."}}, 423));
  f.server.clearLog();
  // Calls the action directly and detached, as it goes on waiting for the dialog that the next
  // lines fill in.
  runDetached(page->reviewCompany(f.company(page, "Morina Trans")), "review");
  dialog = openDialog<CompanyVerificationDialog>(page);
  QVERIFY(dialog);
  dialog->statusBox()->setCurrentIndex(dialog->statusBox()->findData("verified"));
  dialog->primaryButton()->click();
  QTRY_COMPARE(shownMessage(page), "Verification is locked.");
  QTRY_COMPARE(f.server.requestsTo("GET", "/api/admin/companies").size(), 1);
}

// Only a version that reads as a number is taken: the text "3" gives 3, but "v2" falls back to 1.
// A company or uploader that is not an object is treated like a missing one, so "Sopi" and 7 end
// in the default names.
void AdminCompaniesTest::documentRecordsReadDefaults_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<qint64>("version");
  QTest::addColumn<QString>("company");
  QTest::addColumn<QString>("uploader");
  QTest::newRow("empty") << QByteArray("{}") << qint64(1) << "Unknown company"
                         << "Unknown user";
  QTest::newRow("v2") << QByteArray(R"({"version": "v2", "company": {"company_name": "Sopi Trans"}})") << qint64(1)
                      << "Sopi Trans"
                      << "Unknown user";
  QTest::newRow("text number") << QByteArray(R"({"version": "3", "uploader": {"name": "Ilir"}})") << qint64(3)
                               << "Unknown company"
                               << "Ilir";
  QTest::newRow("not objects") << QByteArray(R"({"version": 2, "company": "Sopi", "uploader": 7})") << qint64(2)
                               << "Unknown company"
                               << "Unknown user";
}

// The rows give no status, type or MIME type, so the three fixed comparisons check those defaults
// as well. The card is then built from the same record to see that the defaults reach its title
// and subtitle.
void AdminCompaniesTest::documentRecordsReadDefaults() {
  QFETCH(QByteArray, json);
  QFETCH(qint64, version);
  QFETCH(QString, company);
  QFETCH(QString, uploader);
  const VerificationDocumentRecord document = VerificationDocumentRecord::fromJson(record(json));
  QCOMPARE(document.version, version);
  QCOMPARE(document.companyName, company);
  QCOMPARE(document.uploaderName, uploader);
  QCOMPARE(document.status, "pending");
  QCOMPARE(document.documentType, "Document");
  QCOMPARE(document.mimeType, "application/octet-stream");
  const AdminCard card = adminVerificationCard(document);
  QCOMPARE(card.title, company + "  - Document");
  QCOMPARE(card.subtitles.first(), QString("Version %1").arg(version));
  QCOMPARE(card.menuTooltip, "Review document");
}

void AdminCompaniesTest::documentFilterQuery_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<int>("count");
  QTest::newRow("pending") << "pending" << 5;
  QTest::newRow("approved") << "approved" << 5;
  QTest::newRow("rejected") << "rejected" << 2;
  QTest::newRow("all") << "all" << 12;
}

void AdminCompaniesTest::documentFilterQuery() {
  QFETCH(QString, status);
  QFETCH(int, count);
  Console f;
  AdminVerificationPage *page = f.verification();
  QVERIFY(page);
  QCOMPARE(page->statusFilter()->currentData().toString(), "pending");
  // The page opens on "pending". Choosing it again would not change the box and so would send no
  // request to wait for, which is why that row only checks the state after opening.
  if (status != "pending") {
    f.server.clearLog();
    page->statusFilter()->setCurrentIndex(page->statusFilter()->findData(status));
    QTRY_COMPARE(f.server.requestsTo("GET", "/api/admin/verification-documents").size(), 1);
    QTRY_VERIFY(!page->isLoading());
  }
  // value(0) gives a default request where first() would fail on an empty log. After clearLog the
  // log holds just the one request of the filter change.
  const StandinRequest last = f.server.requestsTo("GET", "/api/admin/verification-documents").value(0);
  if (status != "pending") {
    // "all" is a choice of the box only; the server gets no status parameter for it.
    QCOMPARE(last.query.hasQueryItem("status"), status != "all");
    if (status != "all") QCOMPARE(last.query.queryItemValue("status"), status);
  }
  QCOMPARE(page->documents().size(), count);
  QCOMPARE(page->countLabel()->text(), QString("%1 verification documents").arg(count));
  QVERIFY(page->refreshButton()->isEnabled());
}

void AdminCompaniesTest::documentReviewsFromMenuAndDialog() {
  Console f;
  AdminVerificationPage *page = f.verification();
  QVERIFY(page);
  // From here on the log holds only the reviews and the reloads that follow them.
  f.server.clearLog();
  // Approving from the menu sends no reason.
  Q_EMIT page->list()->buttonClicked("951", "approve");
  const QString review = "/api/admin/verification-documents/951/review";
  QTRY_COMPARE(f.server.requestsTo("POST", review).size(), 1);
  QCOMPARE(body(f.server.requestsTo("POST", review).first()), (QJsonObject{{"status", "approved"}}));
  QTRY_COMPARE(shownMessage(page), "Document Approved.");
  QTRY_VERIFY(!page->isLoading());
  // The page still filters by "pending", so the approved document leaves the list: 5 become 4. The
  // rejection below takes it to 3.
  QCOMPARE(page->documents().size(), 4);

  // A blank rejection sends nothing; a reason goes to the company.
  const QString reject = "/api/admin/verification-documents/952/review";
  // Both rounds use the same document. The blank reason comes first, and the single request
  // counted after the loop shows that this round sent nothing and left the document open for the
  // second.
  for (const QString &reason : {QString("   "), QString(" Expired in 2025 ")}) {
    Q_EMIT page->list()->buttonClicked("952", "reject");
    AdminFormDialog *dialog = openDialog<AdminFormDialog>(page, "adminRejectDocument");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), "Reject document");
    dialog->findChild<QPlainTextEdit *>()->setPlainText(reason);
    dialog->primaryButton()->click();
    // Gives a request from the blank round time to reach the log, and the dialog time to go before
    // the next round opens its own.
    QTest::qWait(100);
  }
  QTRY_COMPARE(f.server.requestsTo("POST", reject).size(), 1);
  QCOMPARE(body(f.server.requestsTo("POST", reject).first()),
           (QJsonObject{{"status", "rejected"}, {"reason", "Expired in 2025"}}));
  QTRY_COMPARE(shownMessage(page), "Document Rejected.");
  QTRY_VERIFY(!page->isLoading());
  QCOMPARE(page->documents().size(), 3);
}

void AdminCompaniesTest::previewOffersActionsForPendingDocumentsOnly() {
  Console f;
  AdminVerificationPage *page = f.verification();
  QVERIFY(page);
  page->statusFilter()->setCurrentIndex(page->statusFilter()->findData("all"));
  QTRY_VERIFY(!page->isLoading());
  QCOMPARE(page->documents().size(), 12);
  // Checks the split over all twelve documents: a pending one has a review menu and no buttons, a
  // reviewed one has buttons and no menu. A click on the card itself means "preview" for both.
  for (const VerificationDocumentRecord &document : page->documents()) {
    const AdminCard card = adminVerificationCard(document);
    QCOMPARE(card.menu.isEmpty(), !document.isPending());
    QCOMPARE(card.buttons.isEmpty(), document.isPending());
    QCOMPARE(card.clickKey, "preview");
  }
  f.server.clearLog();
  // 956 comes first because its viewer has no actions and is closed with Escape. 953 is still
  // pending, and approving it from the viewer changes the list.
  for (const QString &id : {QString("956"), QString("953")}) {
    Q_EMIT page->list()->buttonClicked(id, "preview");
    AppFileViewer *viewer = nullptr;
    // The viewer appears some time after the signal and is a child of the root window, not of the
    // page, so it is searched for there until it is visible.
    QTRY_VERIFY((viewer = f.root.findChild<AppFileViewer *>()) && viewer->isVisible());
    QTRY_COMPARE(viewer->pageKind(), "pdf");
    QCOMPARE(f.server.requestsTo("GET", "/api/company/documents/" + id + "/download").size(), 1);
    if (id == "956") {
      QCOMPARE(viewer->title(), "Rexhepi Spedition");
      QCOMPARE(viewer->currentItem().subtitle, "Business registration  •  Jeta Rexhepi");
      QVERIFY(viewer->actionButtons().isEmpty());
      QTest::keyClick(viewer, Qt::Key_Escape);
      // The old viewer must be gone before the next round, or findChild could return it in place
      // of the one for 953.
      QTRY_VERIFY(!f.root.findChild<AppFileViewer *>());
      continue;
    }
    QCOMPARE(viewer->actionButtons().size(), 2);
    QCOMPARE(viewer->actionButtons()[0]->accessibleName(), "Approve");
    QCOMPARE(viewer->actionButtons()[1]->accessibleName(), "Reject");
    f.screenshot(&f.root, "admin_verification_preview");
    // The action button both closes the viewer and sends the review, with the same body as
    // approving from the card's menu.
    viewer->actionButtons()[0]->click();
    QTRY_VERIFY(!f.root.findChild<AppFileViewer *>());
    const QString review = "/api/admin/verification-documents/953/review";
    QTRY_COMPARE(f.server.requestsTo("POST", review).size(), 1);
    QCOMPARE(body(f.server.requestsTo("POST", review).first()), (QJsonObject{{"status", "approved"}}));
    QTRY_COMPARE(shownMessage(page), "Document Approved.");
  }
}

// Takes pictures of the pages and the dialog in settled states; the checks between them mainly
// make sure that the right content is loaded first.
void AdminCompaniesTest::pagesLookFinished() {
  Console f;
  AdminCompaniesPage *page = f.companies();
  QVERIFY(page);
  page->searchField()->setText("Wagner");
  // The number of companies is awaited before the loading state, because until the debounce has
  // run out the page is not loading yet and still shows the full list.
  QTRY_COMPARE(page->companies().size(), 1);
  QTRY_VERIFY(!page->isLoading());
  f.screenshot(&f.root, "admin_companies_team");
  page->searchField()->clear();
  QTRY_COMPARE(page->companies().size(), 15);
  QTRY_VERIFY(!page->isLoading());
  f.screenshot(&f.root, "admin_companies");
  runDetached(page->reviewCompany(f.company(page, "Rexhepi Spedition")), "review");
  auto *dialog = openDialog<CompanyVerificationDialog>(page);
  QVERIFY(dialog);
  // No status has been chosen in this dialog, so the reason field is open because of the status in
  // the company's own record.
  QVERIFY(dialog->reasonShown());
  dialog->reasonField()->setPlainText("The registration certificate names another company.");
  f.screenshot(dialog, "admin_company_verification");
  // The dialog is closed before the tab changes, so it does not stand in front of the verification
  // page in the last picture.
  dialog->reject();
  AdminVerificationPage *documents = f.verification();
  QVERIFY(documents);
  documents->statusFilter()->setCurrentIndex(documents->statusFilter()->findData("all"));
  QTRY_VERIFY(!documents->isLoading());
  f.screenshot(&f.root, "admin_verification");
}

// Supplies main() with an application object and runs the test class. The .moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(AdminCompaniesTest)
#include "admin_companies_test.moc"
