// test-label: payments
// The console's advertisements page against the stand-in: the query, the campaign card's lines,
// the review decisions with their reloads (one reaching the sample company's own Advertising
// list), the failures, and the advertising rates in their card and dialog.
#include "backend/sample_advertisements.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/format/admin_colors.h"
#include "features/admin/lists/admin_ad_rates.h"
#include "features/admin/lists/admin_advertisements_page.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

// Full paths, as the server's routes and request log use them. The fixture's answer() is given the
// path without "/api".
const QString kAdvertisements = "/api/admin/advertisements";
const QString kRates = "/api/admin/advertisements/rates";

// Writes the object out and parses it again, which gives the JsonObject type that the card and the
// dialog take.
JsonObject record(const QJsonObject &json) { return parseJsonObject(QJsonDocument(json).toJson()); }

// No message bar reads as an empty string, so a waiting check can poll this before the message
// appears.
QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// The rate pills come first, in the card's order, and the colour pill last. The expected lists
// below depend on that order.
QStringList pillTexts(AdRatesCard *card) {
  QStringList out;
  for (RatePill *pill : card->ratePills()) out.append(pill->text());
  out.append(card->colorPill()->text());
  return out;
}

QJsonObject campaignStatus(const StandinServer &server, qint64 id) {
  for (const QJsonValue &c : sample::companyCampaigns(server).records())
    if (c.toObject().value("id").toInteger() == id) return c.toObject();
  return {};
}

struct Console : Fixture {
  // Opens the console unless the test has done so. A test that needs other answers calls open()
  // first, then answer(), then this, so that the page's load already meets them. Null means a page
  // of another type or a load still running after five seconds.
  AdminAdvertisementsPage *advertisements() {
    if (!screen) open();
    screen->tabs()->setIndex(kAdminAdvertisementsTab);
    auto *page = qobject_cast<AdminAdvertisementsPage *>(screen->page(kAdminAdvertisementsTab));
    if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000)) return nullptr;
    return page;
  }
  // Waits for the reload that follows a decision.
  bool reloaded(AdminAdvertisementsPage *page) const {
    // The log must be cleared before the decision is sent, or the GET of an earlier load would
    // satisfy the first wait at once. The second wait is needed because the request is logged
    // before the page has dealt with its answer.
    return QTest::qWaitFor([&] { return !server.requestsTo("GET", kAdvertisements).isEmpty(); }, 3000) &&
           QTest::qWaitFor([page] { return !page->isLoading(); }, 3000);
  }
};

}  // namespace

// Each test that needs the whole page builds its own Console. The card, the checks on saving and
// the swatch are tested without one.
class AdminAdvertisementsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void queryFollowsTheStatus_data();
  void queryFollowsTheStatus();
  void cardShowsTheCampaign_data();
  void cardShowsTheCampaign();
  void headerCountsTheLoadedCampaigns();
  void failedLoadShowsNoFiguresAndOffersNoEdit();
  void decisionsSendAndReload();
  void rejectionAsksForAReason();
  void failedDecisionShowsItsTextAndReloads();
  void absentRatesStartFromTheirDefaults();
  void saveChecksRatesBeforeTheColour_data();
  void saveChecksRatesBeforeTheColour();
  void swatchFollowsTheColourField();
  void savedRatesUpdateTheCard();
  void pageLooksFinished();
};

// The keys are listed in sorted order, as the test sorts what was sent. The counts are those of
// the sample campaigns, so a change to the samples changes them too.
void AdminAdvertisementsTest::queryFollowsTheStatus_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<int>("found");
  // The "all" entry stands for no filter and must not be sent as a status.
  QTest::newRow("all sends only per_page") << "all" << QStringList{"per_page"} << 17;
  QTest::newRow("pending review") << "pending_review" << QStringList{"per_page", "status"} << 3;
  QTest::newRow("expired") << "expired" << QStringList{"per_page", "status"} << 1;
}

void AdminAdvertisementsTest::queryFollowsTheStatus() {
  QFETCH(QString, status);
  QFETCH(QStringList, keys);
  QFETCH(int, found);
  Console f;
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  // Starts from the first entry before the log is cleared, so the requests counted afterwards
  // belong to the choice under test.
  page->statusFilter()->setCurrentIndex(0);
  f.server.clearLog();
  page->statusFilter()->setCurrentIndex(page->statusFilter()->findData(status));
  // With "all" already chosen, setting it again changes nothing and the combo box signals nothing,
  // so the refresh button has to start the load.
  if (status == "all") page->refreshButton()->click();
  QTRY_VERIFY(!f.server.requestsTo("GET", kAdvertisements).isEmpty());
  QTRY_VERIFY(!page->isLoading());
  const StandinRequest last = f.server.requestsTo("GET", kAdvertisements).last();
  QStringList sent;
  for (const auto &item : last.query.queryItems()) sent.append(item.first);
  // The order of the parameters in the query does not matter, so the names are compared sorted.
  sent.sort();
  QCOMPARE(sent, keys);
  QCOMPARE(last.query.queryItemValue("per_page"), "100");
  if (keys.contains("status")) QCOMPARE(last.query.queryItemValue("status"), status);
  QCOMPARE(f.server.requestsTo("GET", kRates).size(), 1);  // the rates come with every load
  QCOMPARE(page->advertisements().size(), found);
}

void AdminAdvertisementsTest::cardShowsTheCampaign_data() {
  QTest::addColumn<QJsonObject>("campaign");
  QTest::addColumn<QString>("icon");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("subtitles");
  // The rows are added up: 1200 + 300 impressions, 90 + 10 clicks with one of them given as text,
  // and 4 chats, where the second row's missing figure counts as zero. The entry that is no object
  // is skipped.
  const QJsonArray metrics{QJsonObject{{"impressions", 1200}, {"clicks", "90"}, {"chats_started", 4}},
                           QJsonObject{{"impressions", 300}, {"clicks", 10}}, QJsonValue("not a row")};
  // Amounts are cents shown with two decimals: 12345 reads 123.45, and the text "2500" reads
  // 25.00. Keys turn into words, so "sponsored_load" becomes "Sponsored load".
  QTest::newRow("everything") << QJsonObject{{"id", 1},
                                             {"title", "Groupage München"},
                                             {"status", "rejected"},
                                             {"type", "sponsored_load"},
                                             {"company", QJsonObject{{"company_name", "Wagner Spedition GmbH"}}},
                                             {"created_by", QJsonObject{{"name", "Monika Wagner"}}},
                                             {"metrics", metrics},
                                             {"budget_cents", 12345},
                                             {"spent_cents", "2500"},
                                             {"starts_at", "2026-03-01"},
                                             {"ends_at", "2026-03-31"},
                                             {"target_countries", QJsonArray{"DE", "AT"}},
                                             {"rejection_reason", "Shows a phone number."}}
                              << "cancel"
                              << "Groupage München"
                              << QStringList{"Wagner Spedition GmbH  - Monika Wagner",
                                             "Sponsored load  - Rejected",
                                             "Budget 123.45 EUR  - spent 25.00 EUR",
                                             "1500 impressions  - 100 clicks  - 4 chats started",
                                             "2026-03-01 -> 2026-03-31",
                                             "Countries: DE, AT",
                                             "Reason: Shows a phone number."};
  // The first five lines stay even when their values are missing, which leaves bare separators.
  // The countries and the reason have lines only when there is something to show.
  QTest::newRow("nothing but an id") << QJsonObject{{"id", 2}} << "campaign_outlined"
                                     << "Ad"
                                     << QStringList{"Unknown company  - ", "  - ", "Budget 0.00 EUR  - spent 0.00 EUR",
                                                    "0 impressions  - 0 clicks  - 0 chats started", " -> "};
  // The budget "12.5" is text but no whole number of cents, and counts as zero. An empty list of
  // countries and an empty reason add no line, just as if they were absent.
  QTest::newRow("empty lists and reason")
      << QJsonObject{{"status", "pending_review"},
                     {"budget_cents", "12.5"},
                     {"target_countries", QJsonArray{}},
                     {"rejection_reason", ""},
                     {"metrics", QJsonArray{}}}
      << "fact_check"
      << "Ad"
      << QStringList{"Unknown company  - ", "  - Pending review", "Budget 0.00 EUR  - spent 0.00 EUR",
                     "0 impressions  - 0 clicks  - 0 chats started", " -> "};
  // A status without an icon of its own gets the general one, while its text is still made from
  // the key. An empty title falls back to "Ad" like a missing one.
  QTest::newRow("unknown status") << QJsonObject{{"status", "archived"}, {"title", ""}} << "campaign_outlined"
                                  << "Ad"
                                  << QStringList{"Unknown company  - ", "  - Archived",
                                                 "Budget 0.00 EUR  - spent 0.00 EUR",
                                                 "0 impressions  - 0 clicks  - 0 chats started", " -> "};
}

void AdminAdvertisementsTest::cardShowsTheCampaign() {
  QFETCH(QJsonObject, campaign);
  QFETCH(QString, icon);
  QFETCH(QString, title);
  QFETCH(QStringList, subtitles);
  const AdminCard card = adminAdvertisementCard(record(campaign), "k");
  QCOMPARE(card.leadingText, icon);
  QCOMPARE(card.title, title);
  QCOMPARE(card.subtitles, subtitles);
  QCOMPARE(card.menuTooltip, "Advertisement actions");
  // The menu is the same in every row, whatever the status: a rejected campaign offers the same
  // three entries as one waiting for review.
  QStringList entries;
  for (const AdminCard::Button &entry : card.menu) entries.append(entry.tooltip);
  QCOMPARE(entries, (QStringList{"Approve", "Pause", "Reject with reason"}));
}

// The header counts the campaigns that were loaded, so it says 3 although the answer gives a total
// of 250 over three pages.
void AdminAdvertisementsTest::headerCountsTheLoadedCampaigns() {
  Console f;
  // Opened by hand, so that the answer below is in place before the page's tab is chosen.
  f.open();
  f.answer("/admin/advertisements",
           QJsonObject{{"data", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}},
                                                                QJsonObject{{"id", 3}}}},
                                            {"total", 250},
                                            {"last_page", 3}}}});
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  QCOMPARE(page->countLabel()->text(), "3 advertisements");
  // An answer without any list counts as an empty list, not as a failure. The failed load in the
  // next test differs in that its inner list is there but is a text.
  f.answer("/admin/advertisements", QJsonObject{});
  page->refreshButton()->click();
  QTRY_VERIFY(page->emptyLabel()->isVisible());
  QCOMPARE(page->emptyLabel()->text(), "No advertisements found.");
  QCOMPARE(page->countLabel()->text(), "0 advertisements");
}

void AdminAdvertisementsTest::failedLoadShowsNoFiguresAndOffersNoEdit() {
  Console f;
  f.open();
  // Just the rates fail here. The campaigns and the rates are loaded together, so one failure is
  // enough to put the whole page into its error state.
  f.answer("/admin/advertisements/rates", QJsonObject{{"message", "Rates are unavailable."}}, 503);
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  QCOMPARE(page->body()->page(), LoadStatePages::Page::Error);
  QCOMPARE(page->body()->errorLabel()->text(), "Rates are unavailable.");
  QVERIFY(page->refreshButton()->isEnabled());
  // No figure of a load that failed, and no editor starting from defaults.
  QCOMPARE(page->countLabel()->text(), QString());
  QVERIFY(!page->rates());
  QVERIFY(!page->ratesCard()->isVisible());
  QVERIFY(!page->ratesCard()->editButton()->isEnabled());
  // Called directly because the disabled button cannot be clicked: editRates() itself has to
  // refuse when there are no rates. The short wait gives a wrongly opened dialog time to appear.
  runDetached(page->editRates(), "edit the rates");
  QTest::qWait(50);
  QVERIFY(!page->findChild<AdRatesDialog *>());
  f.screenshot(&f.root, "admin_advertisements_failed");
  // An inner list that is no list fails the load too.
  f.answer("/admin/advertisements/rates", QJsonObject{{"data", QJsonObject{}}});
  f.answer("/admin/advertisements", QJsonObject{{"data", QJsonObject{{"data", "none"}}}});
  page->refreshButton()->click();
  QVERIFY(!page->refreshButton()->isEnabled());  // disabled while the load runs
  QTRY_VERIFY(!page->isLoading());
  QCOMPARE(page->body()->page(), LoadStatePages::Page::Error);
  // The button is enabled again after a failure too, or the user would have no way to try again.
  QVERIFY(page->refreshButton()->isEnabled());
}

void AdminAdvertisementsTest::decisionsSendAndReload() {
  Console f;
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  // 509 is the sample company's approved campaign: approving it again still sends.
  const QList<std::pair<QString, QString>> decisions{{"509", "approved"}, {"631", "paused"}};
  for (const auto &[id, status] : decisions) {
    // Cleared in each round, so that both the wait for the reload and the count of POSTs concern
    // this decision alone.
    f.server.clearLog();
    // Sends the list's own signal, with the campaign's id as the key and the new status as the
    // button, so no menu has to be opened.
    Q_EMIT page->list()->buttonClicked(id, status);
    QVERIFY(f.reloaded(page));
    const QList<StandinRequest> posts = f.server.requestsTo("POST", kAdvertisements + "/" + id + "/review");
    QCOMPARE(posts.size(), 1);
    // An approval or a pause carries the status alone. A "reason" key would fail this comparison.
    QCOMPARE(posts.first().json(), (QJsonObject{{"status", status}}));
  }
  // 509 was approved before, so this shows that repeating the decision does no harm. The change to
  // 631 is looked for in the page's reloaded campaigns instead.
  QCOMPARE(campaignStatus(f.server, 509).value("status").toString(), "approved");
  bool paused = false;
  for (const JsonObject &c : page->advertisements())
    if (c.value(QLatin1StringView("id")).toInteger() == 631)
      paused = c.value(QLatin1StringView("status")).toString() == "paused";
  QVERIFY(paused);
}

void AdminAdvertisementsTest::rejectionAsksForAReason() {
  Console f;
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  // Two ways to end the dialog without a decision: three blanks confirmed with the primary button,
  // then an empty reason and Cancel. The isEmpty() test below picks the button.
  for (const QString &reason : {QString("   "), QString()}) {
    f.server.clearLog();
    Q_EMIT page->list()->buttonClicked("510", "rejected");
    AdminFormDialog *dialog = openDialog<AdminFormDialog>(page, "adminRejectAdvertisement");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), "Reject advertisement");
    dialog->findChild<QPlainTextEdit *>()->setPlainText(reason);
    if (reason.isEmpty())
      dialog->cancelButton()->click();
    else
      dialog->primaryButton()->click();
    // The dialog closes either way: a blank reason is dropped without a message.
    QTRY_VERIFY(!shownDialog<AdminFormDialog>(page, "adminRejectAdvertisement"));
    // Gives a wrongly sent decision time to reach the server before the log is read.
    QTest::qWait(50);
    QVERIFY(f.server.requestsTo("POST", kAdvertisements + "/510/review").isEmpty());
  }
  // The log was last cleared in the loop's second round. The wait for the reload further down
  // relies on no list request having come since then.
  Q_EMIT page->list()->buttonClicked("510", "rejected");
  AdminFormDialog *dialog = openDialog<AdminFormDialog>(page, "adminRejectAdvertisement");
  QVERIFY(dialog);
  // The blanks around the reason are cut off before it is sent, as the comparison with the posted
  // body shows.
  dialog->findChild<QPlainTextEdit *>()->setPlainText("  The banner shows a phone number.  ");
  dialog->primaryButton()->click();
  QVERIFY(f.reloaded(page));
  const QList<StandinRequest> posts = f.server.requestsTo("POST", kAdvertisements + "/510/review");
  QCOMPARE(posts.size(), 1);
  QCOMPARE(posts.first().json(), (QJsonObject{{"status", "rejected"}, {"reason", "The banner shows a phone number."}}));
  // The sample company sees the decision on its own campaign.
  const QJsonObject own = campaignStatus(f.server, 510);
  QCOMPARE(own.value("status").toString(), "rejected");
  QCOMPARE(own.value("rejection_reason").toString(), "The banner shows a phone number.");
  // Starts as false, so the check also fails if the reloaded list has no card for 510. The card's
  // key is the campaign's id as text.
  bool shown = false;
  for (const AdminCard &card : page->list()->cardModel()->cards())
    if (card.key == "510") shown = card.subtitles.contains("Reason: The banner shows a phone number.");
  QVERIFY(shown);
}

void AdminAdvertisementsTest::failedDecisionShowsItsTextAndReloads() {
  Console f;
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  f.server.route("POST", kAdvertisements + "/{id}/review", [](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{"message", "This campaign has ended."}}, 422);
  });
  // Without this, the GET from opening the page would pass for the reload after the refusal.
  f.server.clearLog();
  Q_EMIT page->list()->buttonClicked("624", "approved");
  QTRY_COMPARE(shownMessage(page), "This campaign has ended.");
  // The list shows what the server holds: a refused change may still have been carried out.
  QVERIFY(f.reloaded(page));
  // The refused decision is sent once. The page loads the list again but does not repeat the POST.
  QCOMPARE(f.server.requestsTo("POST", kAdvertisements + "/624/review").size(), 1);
}

// Without rates the card and the dialog use different colours: the card shows #0F5F4C, while the
// dialog's field starts with #31C48D. Changing one does not change the other.
void AdminAdvertisementsTest::absentRatesStartFromTheirDefaults() {
  Console f;
  f.open();
  // An empty answer is a successful load with nothing set, so the editor is offered, unlike after
  // the failed load above.
  f.answer("/admin/advertisements/rates", QJsonObject{});
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  QCOMPARE(pillTexts(page->ratesCard()),
           (QStringList{"Impression: 0 cents", "Click: 0 cents", "Chat started: 0 cents", "Highlight: #0F5F4C"}));
  QCOMPARE(page->ratesCard()->colorPill()->colour(), QColor(0x0F, 0x5F, 0x4C));
  page->ratesCard()->editButton()->click();
  auto *dialog = openDialog<AdRatesDialog>(page);
  QVERIFY(dialog);
  QCOMPARE(dialog->impressionField()->text(), "0");
  QCOMPARE(dialog->clickField()->text(), "0");
  QCOMPARE(dialog->chatStartedField()->text(), "0");
  QCOMPARE(dialog->highlightField()->text(), "#31C48D");
  QCOMPARE(dialog->swatchColour(), QColor(0x31, 0xC4, 0x8D));
  dialog->reject();
}

// Each row gives the three rates in the order impression, click, chat started, then the colour as
// typed. An empty message means that the save goes through, and then the last column holds the
// colour expected in the result.
void AdminAdvertisementsTest::saveChecksRatesBeforeTheColour_data() {
  QTest::addColumn<QStringList>("rates");
  QTest::addColumn<QString>("colour");
  QTest::addColumn<QString>("message");  // empty: saved
  QTest::addColumn<QString>("sent");
  const QString ratesMessage = "Rates must be zero or positive cents.";
  const QString colourMessage = "Enter a valid hex color, for example #31C48D.";
  // A missing "#" is added and the letters are raised, so "31c48d" is saved as "#31C48D".
  QTest::newRow("lower case") << QStringList{"2", "25", "150"} << "31c48d" << QString() << "#31C48D";
  QTest::newRow("blanks around") << QStringList{" 0 ", "0", "0"} << " #31C48D " << QString() << "#31C48D";
  // Five digits are too few, though all of them are valid. The next row has the right length and
  // one letter that is no hex digit.
  QTest::newRow("five digits") << QStringList{"2", "25", "150"} << "#31C48" << colourMessage << QString();
  QTest::newRow("not hex") << QStringList{"2", "25", "150"} << "#31C48G" << colourMessage << QString();
  // Both the rate and the colour are wrong here, and the message is about the rates, which shows
  // that they are checked first. The negative rate below is paired with a bad colour for the same
  // reason.
  QTest::newRow("decimal rate") << QStringList{"12.5", "25", "150"} << "nonsense" << ratesMessage << QString();
  QTest::newRow("text rate") << QStringList{"2", "abc", "150"} << "#31C48D" << ratesMessage << QString();
  QTest::newRow("negative rate") << QStringList{"2", "25", "-1"} << "#31C48" << ratesMessage << QString();
  // An empty field is refused, not read as zero, although a new dialog shows "0" for rates that
  // are absent.
  QTest::newRow("empty rate") << QStringList{"", "25", "150"} << "#31C48D" << ratesMessage << QString();
}

void AdminAdvertisementsTest::saveChecksRatesBeforeTheColour() {
  QFETCH(QStringList, rates);
  QFETCH(QString, colour);
  QFETCH(QString, message);
  QFETCH(QString, sent);
  // A plain parent is enough, since the dialog checks its fields by itself and hands back a
  // result. No server is involved.
  QWidget parent;
  parent.resize(600, 500);
  parent.show();
  // The parent owns the dialog, so it is also freed when a failed check leaves the function before
  // the delete at the end.
  auto *dialog = new AdRatesDialog(JsonObject(), &parent);
  dialog->show();
  dialog->impressionField()->setText(rates[0]);
  dialog->clickField()->setText(rates[1]);
  dialog->chatStartedField()->setText(rates[2]);
  dialog->highlightField()->setText(colour);
  dialog->primaryButton()->click();
  if (message.isEmpty()) {
    QCOMPARE(dialog->result().value("highlight_color").toString(), sent);
    QCOMPARE(dialog->result().value("impression_cents").toInteger(), rates[0].trimmed().toLongLong());
    // The keys come back sorted, so this list is in alphabetical order and not in that of the
    // fields.
    QCOMPARE(dialog->result().keys(),
             (QStringList{"chat_started_cents", "click_cents", "highlight_color", "impression_cents"}));
  } else {
    QVERIFY(dialog->isVisible());  // it stays open
    // A refused save leaves no result, so a caller cannot take half-checked values for saved ones.
    QVERIFY(dialog->result().isEmpty());
    QCOMPARE(shownMessage(dialog), message);
    // The message takes a place of its own: the field it is about stays in sight, whole.
    QLineEdit *field = dialog->highlightField();
    // The QPointer turns null when the bar is deleted. The check after the wait needs this,
    // because the field might be whole merely because the message had already gone.
    QPointer<MessageBar> bar = MessageBar::current(dialog);
    QVERIFY(bar);
    // Waits, as the layout may need a few events to make room. The visible part of the field has
    // to reach its full size.
    QTRY_COMPARE(field->visibleRegion().boundingRect(), field->rect());
    QVERIFY2(bar, "the field showed whole only once the message had gone");
    // Both rectangles are mapped to the dialog's coordinates, because positions relative to
    // different parents could not be compared.
    const QRect barRect(bar->mapTo(dialog, QPoint()), bar->size());
    const QRect fieldRect(field->mapTo(dialog, QPoint()), field->size());
    QVERIFY2(!barRect.intersects(fieldRect), qPrintable(QStringLiteral("bar %1,%2 %3x%4, field %5,%6 %7x%8")
                                                            .arg(barRect.x())
                                                            .arg(barRect.y())
                                                            .arg(barRect.width())
                                                            .arg(barRect.height())
                                                            .arg(fieldRect.x())
                                                            .arg(fieldRect.y())
                                                            .arg(fieldRect.width())
                                                            .arg(fieldRect.height())));
    // Gone, it gives the dialog's room back (looked at once: the bar stays for seconds).
    if (QByteArrayView(QTest::currentDataTag()) == "five digits") {
      // Taken while the message is still up, so this height includes the room made for it.
      const int grown = dialog->height();
      // Waits for up to twice the bar's own duration, so a change to that duration needs no change
      // here.
      QTRY_VERIFY_WITH_TIMEOUT(!MessageBar::current(dialog), int(2 * bar->duration().count()));
      QVERIFY(dialog->height() < grown);
    }
  }
  delete dialog;
}

void AdminAdvertisementsTest::swatchFollowsTheColourField() {
  QWidget parent;
  // The dialog is declared after its parent and so destroyed before it. The other way round, the
  // parent would try to delete an object that lives on the stack.
  AdRatesDialog dialog(record(QJsonObject{{"highlight_color", "#F59E0B"}}), &parent);
  QCOMPARE(dialog.highlightField()->text(), "#F59E0B");
  QCOMPARE(dialog.swatchColour(), QColor(0xF5, 0x9E, 0x0B));
  // Four digits are an unfinished colour. The swatch then shows the fallback #0F5F4C and does not
  // keep the last good one, #F59E0B.
  dialog.highlightField()->setText("#31C4");
  QCOMPARE(dialog.swatchColour(), QColor(0x0F, 0x5F, 0x4C));
  dialog.highlightField()->setText("#31C48D");
  QCOMPARE(dialog.swatchColour(), QColor(0x31, 0xC4, 0x8D));
}

void AdminAdvertisementsTest::savedRatesUpdateTheCard() {
  Console f;
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  QCOMPARE(pillTexts(page->ratesCard()),
           (QStringList{"Impression: 2 cents", "Click: 25 cents", "Chat started: 150 cents", "Highlight: #F59E0B"}));
  f.server.clearLog();
  page->ratesCard()->editButton()->click();
  auto *dialog = openDialog<AdRatesDialog>(page);
  QVERIFY(dialog);
  // Two of the four values are changed. The PUT still carries all four, so the untouched 2 and 150
  // have to come back out of the dialog as they went in.
  dialog->clickField()->setText("30");
  dialog->highlightField()->setText("31c48d");
  dialog->primaryButton()->click();
  // The message on the page marks the end of the save, so the request log and the card can be read
  // right after it.
  QTRY_COMPARE(shownMessage(page), "Advertisement rates updated.");
  const QList<StandinRequest> puts = f.server.requestsTo("PUT", kRates);
  QCOMPARE(puts.size(), 1);
  QCOMPARE(
      puts.first().json(),
      (QJsonObject{
          {"impression_cents", 2}, {"click_cents", 30}, {"chat_started_cents", 150}, {"highlight_color", "#31C48D"}}));
  QCOMPARE(pillTexts(page->ratesCard()),
           (QStringList{"Impression: 2 cents", "Click: 30 cents", "Chat started: 150 cents", "Highlight: #31C48D"}));
  // The list is not loaded again for new rates.
  QVERIFY(f.server.requestsTo("GET", kAdvertisements).isEmpty());

  // A refused save leaves the card as it was.
  f.server.route("PUT", kRates, [](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{"message", "Rates are locked."}}, 423);
  });
  // Opened again on the same page: the dialog has to start from the 30 saved before, not from the
  // 25 that was loaded.
  page->ratesCard()->editButton()->click();
  dialog = openDialog<AdRatesDialog>(page);
  QVERIFY(dialog);
  QCOMPARE(dialog->clickField()->text(), "30");
  dialog->clickField()->setText("99");
  dialog->primaryButton()->click();
  QTRY_COMPARE(shownMessage(page), "Rates are locked.");
  // A refused save does load the page again, unlike a good one. The check above found no list
  // request since the log was cleared, so the one awaited here belongs to the refusal.
  QVERIFY(f.reloaded(page));
  // The second pill is the click rate. It stays at the saved 30, and the refused 99 does not
  // appear.
  QCOMPARE(page->ratesCard()->ratePills().at(1)->text(), "Click: 30 cents");
}

// Walks the page through its main looks for the screenshots: loaded, the rates dialog, the
// rejection dialog and the error page. Its checks cover just that each of them can be reached.
void AdminAdvertisementsTest::pageLooksFinished() {
  Console f;
  AdminAdvertisementsPage *page = f.advertisements();
  QVERIFY(page);
  f.screenshot(&f.root, "admin_advertisements");
  page->ratesCard()->editButton()->click();
  auto *dialog = openDialog<AdRatesDialog>(page);
  QVERIFY(dialog);
  f.screenshot(dialog, "admin_ad_rates_dialog");
  // Dismissed before the next step, so that the later pictures show the page without this dialog.
  dialog->reject();
  Q_EMIT page->list()->buttonClicked("631", "rejected");
  auto *reject = openDialog<AdminFormDialog>(page, "adminRejectAdvertisement");
  QVERIFY(reject);
  // Filled in for the picture alone. The dialog is dismissed afterwards, so no decision on 631 is
  // meant to go out.
  reject->findChild<QPlainTextEdit *>()->setPlainText("Pick-up times are missing from the title.");
  f.screenshot(reject, "admin_reject_advertisement");
  reject->reject();
  // Set last, because every later load of the campaigns would fail with it.
  f.answer("/admin/advertisements", QJsonObject{{"message", "Advertisements are unavailable."}}, 503);
  page->refreshButton()->click();
  QTRY_VERIFY(!page->isLoading());
  f.screenshot(&f.root, "admin_advertisements_error");
}

QTEST_MAIN(AdminAdvertisementsTest)
#include "admin_advertisements_test.moc"
