// test-label: plans
// The console's plan catalogue against the stand-in: the labels of limits and entitlements, the
// limits text, the editor's starting values and what saving sends (or why it stays open), the
// cards, the state of a paused plan, creating and editing through the stand-in, and the page's
// loading, empty and failure states.
#include "core/net/ordered_json.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dialogs/admin_plan_catalogue.h"
#include "features/admin/dialogs/admin_plan_dialog.h"
#include "features/admin/lists/admin_plans_page.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "shared/message_bar.h"
#include "shared/toggle_switch.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace admin_fixture;
using namespace admin_plans;

namespace {

const QString kPlans = QStringLiteral("/api/admin/plans");
const QString kPriceMessage = QStringLiteral("Enter a valid price, for example 49.90.");
const QString kColourMessage = QStringLiteral("Enter a valid plan color, for example #F59E0B.");

// The members the editor sends, in their order.
const QStringList kBodyKeys{
    "code",   "name",         "description",     "price_cents", "currency",  "billing_interval", "stripe_price_id",
    "limits", "entitlements", "highlight_color", "is_active",   "sort_order"};

JsonObject object(const QByteArray &json) { return parseJsonObject(json); }

// Gives an empty text when no bar is up, so comparing with an empty text checks that nothing was
// reported.
QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// A plan as the server lists it, with limits and entitlements.
JsonObject storedPlan() {
  // The values reach the special cases: "quarter" is not among the editor's two intervals, one
  // limit is a text, one entitlement is false, and the colour is in lower case, which a retyped
  // colour would not keep.
  return object(R"({"id": 7, "code": "fleet", "name": "Fleet", "description": "For fleets.", "price_cents": 4990,
    "currency": "EUR", "billing_interval": "quarter", "stripe_price_id": "price_fleet",
    "limits": {"members": 10, "loads": "unlimited"}, "entitlements": {"team_access": true, "analytics": false,
    "sponsored_posts": true}, "highlight_color": "#f59e0b", "is_active": true, "sort_order": 4})");
}

// Adds the plans page to the console fixture. openPage() or the test itself must set the page
// first, because editor() and clickCard() go through it; sentBody() needs only the server's log.
struct PlansFixture : Fixture {
  AdminPlansPage *openPage() {
    page = new AdminPlansPage(&root);
    page->setGeometry(root.rect());
    root.show();
    // QVERIFY returns without a value when it fails, which a function returning a pointer cannot
    // do, so it sits in a lambda of its own. A timeout is recorded as a failure, but openPage()
    // still goes on and returns the page.
    [&] { QVERIFY(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000)); }();
    // Drops the requests of the first load, so the tests count from zero: one GET in the log
    // afterwards means one reload.
    server.clearLog();
    return page;
  }
  // The editor the page opened.
  PlanDialog *editor() const {
    // Polls for up to five seconds, because the editor need not be there as soon as the click
    // returns. It takes the first PlanDialog under the page, so an earlier one must be gone before
    // the next is opened. Null means that none became visible.
    PlanDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = page->findChild<PlanDialog *>()) && dialog->isVisible(); }, 5000))
      return nullptr;
    return dialog;
  }
  // Calls the delegate directly instead of sending a mouse event, so the row need not be scrolled
  // into view. The button part carries index 0, the card's first button; the card itself has no
  // button and carries -1.
  void clickCard(int row, AdminCardPart part = AdminCardPart::Card) const {
    AdminCardList *list = page->list();
    list->cardDelegate()->activate(list->model()->index(row, 0), {part, part == AdminCardPart::Button ? 0 : -1});
  }
  // The ordered body of the last request of that method and path.
  JsonObject sentBody(const QByteArray &method, const QString &path) const {
    const QList<StandinRequest> sent = server.requestsTo(method, path);
    // With no such request the body is an empty object, so a comparison with expected members
    // fails without reading past the list.
    return sent.isEmpty() ? JsonObject() : parseJsonObject(sent.last().body);
  }

  AdminPlansPage *page = nullptr;
};

// A new plan's editor filled with the minimum to save.
std::unique_ptr<PlanDialog> newPlanEditor(QWidget *parent) {
  // Code and name are filled because a blank one is refused; a test can then change one field and
  // know that field decides the outcome. The dialog has both a parent and a unique_ptr, so callers
  // declare the parent first: the dialog is then destroyed before it and is not deleted twice.
  auto dialog = std::make_unique<PlanDialog>(std::nullopt, parent);
  dialog->codeField()->setText(QStringLiteral("pro"));
  dialog->nameField()->setText(QStringLiteral("Pro"));
  dialog->show();
  return dialog;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and calls a slot ending in _data first to
// fill the rows of its namesake. The tests share no members: each builds its own dialog or
// fixture, so a plan created in one is not there in the next.
class AdminPlansTest : public QObject {
  Q_OBJECT

 private slots:
  void entitlementKeysOfEachShape();
  void limitsParse();
  void labelsOfKnownAndOtherKeys();
  void newPlanStartsEmpty();
  void storedPlanStartsWithItsValues();
  void savingSendsTheTypedPlan_data();
  void savingSendsTheTypedPlan();
  void savingIsRefused_data();
  void savingIsRefused();
  void theColourCircleFollowsTheText();
  void cardsListEveryPlan();
  void aPausedPlanStaysPausedWhenSaved();
  void creatingAddsToTheCatalogue();
  void aPlanWithoutIdIsCreated();
  void aRefusedSaveShowsTheServerText();
  void loadingEmptyAndFailedStates();
};

void AdminPlansTest::entitlementKeysOfEachShape() {
  // In a list every element counts and is turned into text, so the number 3 becomes "3".
  QCOMPARE(entitlementLabels(parseJson(QByteArray(R"(["analytics", 3, "team_access"])"))),
           (QStringList{"analytics", "3", "team_access"}));
  // Only the keys that are literally true, in the object's order.
  QCOMPARE(entitlementLabels(parseJson(QByteArray(
               R"({"team_access": true, "analytics": "true", "post_exchange": 1, "sponsored_posts": true})"))),
           (QStringList{"team_access", "sponsored_posts"}));
  // A value that is neither a list nor an object, such as a number or nothing at all, gives no
  // labels.
  QCOMPARE(entitlementLabels(JsonValue(5)), QStringList());
  QCOMPARE(entitlementLabels(JsonValue()), QStringList());
}

// The text covers each kind of line. Spaces and the carriage return around key and value go, "bad"
// has no equals sign and is dropped, and "=3" and " = 4" have no key and are dropped. "key=" stays
// with an empty text. The second "members" replaces the value 5 with 7 but keeps the first one's
// place.
void AdminPlansTest::limitsParse() {
  const JsonObject limits =
      parsePlanLimits(QStringLiteral("members=5\nloads = 20\r\nnote=unlimited\n=3\nbad\n = 4\nmembers=7\nkey=\n"));
  QCOMPARE(toOrderedJsonText(limits), QByteArray(R"({"members":7,"loads":20,"note":"unlimited","key":""})"));
  // The text "7" must have become a whole number, since a stored limit such as 10 has to come back
  // as the same type.
  QVERIFY(limits.value(QStringLiteral("members")).isInteger());
  // The editor's text of stored limits keeps their order, and reads back to the same object.
  const JsonValue stored = parseJson(QByteArray(R"({"vehicles": 3, "members": 10, "loads": "unlimited"})"));
  QCOMPARE(planLimitsText(stored), QStringLiteral("vehicles=3\nmembers=10\nloads=unlimited"));
  QCOMPARE(JsonValue(parsePlanLimits(planLimitsText(stored))), stored);
  // Limits that are a list have no keys to write, so the field stays empty.
  QCOMPARE(planLimitsText(parseJson(QByteArray("[1, 2]"))), QString());
}

void AdminPlansTest::labelsOfKnownAndOtherKeys() {
  QCOMPARE(planLimitLabel("active_loads", JsonValue(20)), QStringLiteral("Active loads: 20"));
  QCOMPARE(planLimitLabel("vehicles", JsonValue(QStringLiteral("unlimited"))),
           QStringLiteral("Active vehicles: unlimited"));
  // A key without a label of its own is shown with its underscores as spaces and a capital first
  // letter: "storage_gb" becomes "Storage gb".
  QCOMPARE(planLimitLabel("storage_gb", JsonValue(5)), QStringLiteral("Storage gb: 5"));
  QCOMPARE(planEntitlementLabel("sponsored_posts"), QStringLiteral("Sponsored campaigns, paid from ad balance"));
  QCOMPARE(planEntitlementLabel("priority_support"), QStringLiteral("Priority support"));
  // The amount is in cents and always gets two decimals: 5 becomes 0.05. A value that is no number
  // counts as zero.
  QCOMPARE(planPriceText(JsonValue(5)), QStringLiteral("0.05"));
  QCOMPARE(planPriceText(JsonValue(QStringLiteral("abc"))), QStringLiteral("0.00"));
  // The card's lines keep the order of the plan's limits and entitlements.
  const AdminCard card = planCard(storedPlan(), QStringLiteral("0"));
  // 4990 cents are shown as 49.90. Below, "analytics" is missing from the third line because its
  // value is false.
  QCOMPARE(card.title, QStringLiteral("Fleet  - 49.90 EUR/quarter"));
  QCOMPARE(card.subtitles,
           (QStringList{"For fleets.", "Members: 10  - Active loads: unlimited",
                        "Team access  - Sponsored campaigns, paid from ad balance", "Stripe: price_fleet"}));
  QCOMPARE(card.leadingColour, QColor(0xF5, 0x9E, 0x0B));
}

void AdminPlansTest::newPlanStartsEmpty() {
  QWidget parent;
  PlanDialog dialog(std::nullopt, &parent);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("New plan"));
  // The object name in the failure message tells which field was not empty. The saving tests find
  // the fields by such names too.
  for (QLineEdit *field :
       {dialog.codeField(), dialog.nameField(), dialog.stripePriceField(), dialog.entitlementsField()})
    QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
  QVERIFY(dialog.descriptionField()->toPlainText().isEmpty());
  QVERIFY(dialog.limitsField()->toPlainText().isEmpty());
  QCOMPARE(dialog.priceField()->text(), QStringLiteral("0.00"));
  QCOMPARE(dialog.currencyField()->text(), QStringLiteral("EUR"));
  QCOMPARE(dialog.intervalBox()->currentData().toString(), QStringLiteral("month"));
  // Just the two offered intervals. A stored plan with another interval gets one more entry, as
  // the next test shows.
  QCOMPARE(dialog.intervalBox()->count(), 2);
  QCOMPARE(dialog.colourField()->text(), QStringLiteral("#14B8A6"));
  QCOMPARE(dialog.sortOrderField()->text(), QStringLiteral("0"));
  QVERIFY(dialog.activeSwitch()->isOn());
}

void AdminPlansTest::storedPlanStartsWithItsValues() {
  PlansFixture f;
  // The fixture's root is the parent, so the dialog is still deleted if a check below fails and
  // leaves the function before the delete at the end.
  auto *dialog = new PlanDialog(storedPlan(), &f.root);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit plan"));
  QCOMPARE(dialog->priceField()->text(), QStringLiteral("49.90"));
  QCOMPARE(dialog->limitsField()->toPlainText(), QStringLiteral("members=10\nloads=unlimited"));
  QCOMPARE(dialog->entitlementsField()->text(), QStringLiteral("team_access, sponsored_posts"));
  QCOMPARE(dialog->colourField()->text(), QStringLiteral("#f59e0b"));
  QCOMPARE(dialog->sortOrderField()->text(), QStringLiteral("4"));
  QVERIFY(dialog->activeSwitch()->isOn());
  // An interval the drop-down does not offer is a third entry, chosen and sent unchanged.
  QCOMPARE(dialog->intervalBox()->count(), 3);
  QCOMPARE(dialog->intervalBox()->currentData().toString(), QStringLiteral("quarter"));
  dialog->show();
  f.screenshot(dialog, QStringLiteral("admin-plan-editor"));
  if (auto *body = dialog->findChild<QScrollArea *>()) {
    // Scrolled to the end so that the second picture shows the lower fields of the form.
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    f.screenshot(dialog, QStringLiteral("admin-plan-editor-end"));
  }
  // Nothing was changed before this click, so what follows shows that opening and saving a plan
  // sends back the stored values. The comparison is on the JSON text, which also fixes the order
  // of the members and the type of each value.
  dialog->saveButton()->click();
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  const JsonObject sent = dialog->plan();
  QCOMPARE(sent.keys().size(), kBodyKeys.size());
  QCOMPARE(
      toOrderedJsonText(sent),
      QByteArray(R"({"code":"fleet","name":"Fleet","description":"For fleets.","price_cents":4990,"currency":"EUR",)"
                 R"("billing_interval":"quarter","stripe_price_id":"price_fleet",)"
                 R"("limits":{"members":10,"loads":"unlimited"},)"
                 // Left as they show, the entitlements and the colour go back as the server holds them.
                 R"("entitlements":{"team_access":true,"analytics":false,"sponsored_posts":true},)"
                 R"("highlight_color":"#f59e0b","is_active":true,"sort_order":4})"));
  delete dialog;
}

// Each row types one text into the field with that object name and gives the JSON expected for one
// member, so "4990" here is a number and a text carries its own quotes.
void AdminPlansTest::savingSendsTheTypedPlan_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QByteArray>("sent");
  // The spaces go, the missing # is added and the letters become capitals.
  QTest::newRow("colour without #") << "planColour"
                                    << " f59e0b "
                                    << "highlight_color" << QByteArray(R"("#F59E0B")");
  QTest::newRow("currency") << "planCurrency"
                            << " eur "
                            << "currency" << QByteArray(R"("EUR")");
  // A field with only spaces is sent as null, not as an empty text.
  QTest::newRow("empty payment price") << "planStripePrice"
                                       << "  "
                                       << "stripe_price_id" << QByteArray("null");
  QTest::newRow("payment price") << "planStripePrice"
                                 << " price_1 "
                                 << "stripe_price_id" << QByteArray(R"("price_1")");
  // The text is split at the commas and trimmed. The empty piece between two commas is dropped,
  // but the second "analytics" stays. Once retyped, entitlements go out as a list, even though a
  // stored plan may hold an object.
  QTest::newRow("entitlements") << "planEntitlements"
                                << "sponsored_posts, analytics,,team_access , analytics"
                                << "entitlements"
                                << QByteArray(R"(["sponsored_posts","analytics","team_access","analytics"])");
  QTest::newRow("price") << "planPrice"
                         << "49.9"
                         << "price_cents" << QByteArray("4990");
  // 1.005 is 100.5 cents and must round up to 101. As a double it lies slightly below that, and
  // multiplying by 100 and rounding would give 100, so the expected value holds only if the
  // decimals are taken as typed.
  QTest::newRow("price exact") << "planPrice"
                               << "1.005"
                               << "price_cents" << QByteArray("101");
  QTest::newRow("free") << "planPrice"
                        << "0"
                        << "price_cents" << QByteArray("0");
  QTest::newRow("sort order") << "planSortOrder"
                              << " 12 "
                              << "sort_order" << QByteArray("12");
  // Unlike a price, a sort order that is no number does not stop the save; it counts as 0.
  QTest::newRow("sort order no number") << "planSortOrder"
                                        << "first"
                                        << "sort_order" << QByteArray("0");
  QTest::newRow("code trimmed") << "planCode"
                                << " pro_year "
                                << "code" << QByteArray(R"("pro_year")");
}

void AdminPlansTest::savingSendsTheTypedPlan() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, key);
  QFETCH(QByteArray, sent);
  QWidget parent;
  std::unique_ptr<PlanDialog> dialog = newPlanEditor(&parent);
  // The name must belong to a QLineEdit. The limits and the description are plain text edits, so
  // this lookup would not find them.
  dialog->findChild<QLineEdit *>(field)->setText(text);
  dialog->saveButton()->click();
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QCOMPARE(toOrderedJsonText(dialog->plan().value(key)), sent);
  QCOMPARE(dialog->plan().keys().size(), kBodyKeys.size());
  // The server's body has a fixed member order, checked key by key. The size was compared just
  // before, so the index stays within both lists.
  for (qsizetype i = 0; i < kBodyKeys.size(); ++i) QCOMPARE(dialog->plan().keys().at(i).toString(), kBodyKeys.at(i));
}

// An empty message means that the editor stays open without a word, as it does for a blank code or
// name. A wrong price or colour must show its own text.
void AdminPlansTest::savingIsRefused_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::newRow("blank code") << "planCode"
                              << "  " << QString();
  QTest::newRow("blank name") << "planName"
                              << "" << QString();
  QTest::newRow("comma price") << "planPrice"
                               << "49,90" << kPriceMessage;
  QTest::newRow("empty price") << "planPrice"
                               << " " << kPriceMessage;
  // A general number parser would read this as 100, but a price may hold only digits and a decimal
  // point.
  QTest::newRow("price with exponent") << "planPrice"
                                       << "1e2" << kPriceMessage;
  QTest::newRow("negative price") << "planPrice"
                                  << "-9.90" << kPriceMessage;
  // Qt itself reads #FFF as a colour, so this row shows that the editor asks for exactly six
  // digits.
  QTest::newRow("three digits") << "planColour"
                                << "#FFF" << kColourMessage;
  QTest::newRow("seven digits") << "planColour"
                                << "#F59E0B1" << kColourMessage;
  QTest::newRow("not hexadecimal") << "planColour"
                                   << "#F59E0G" << kColourMessage;
}

void AdminPlansTest::savingIsRefused() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, message);
  QWidget parent;
  std::unique_ptr<PlanDialog> dialog = newPlanEditor(&parent);
  dialog->findChild<QLineEdit *>(field)->setText(text);
  dialog->saveButton()->click();
  // A refused save must leave no trace: the dialog is still open, the result is still Rejected,
  // which is also the value a new dialog starts with, and plan() holds nothing that a caller could
  // send.
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->result(), int(QDialog::Rejected));
  QVERIFY(dialog->plan().isEmpty());
  QCOMPARE(shownMessage(dialog.get()), message);
}

void AdminPlansTest::theColourCircleFollowsTheText() {
  QWidget parent;
  PlanDialog dialog(std::nullopt, &parent);
  QCOMPARE(dialog.swatchColour(), QColor(0x14, 0xB8, 0xA6));
  // Five digits only, so the circle falls back. setText leaves the cursor at the end, so the key
  // typed next completes #f59e0b. The circle thus follows both a text set by code and one that is
  // typed.
  dialog.colourField()->setText(QStringLiteral("#f59e0"));
  QCOMPARE(dialog.swatchColour(), QColor(0x0F, 0x5F, 0x4C));  // not a colour yet: the console's green
  QTest::keyClick(dialog.colourField(), Qt::Key_B);
  QCOMPARE(dialog.swatchColour(), QColor(0xF5, 0x9E, 0x0B));
}

void AdminPlansTest::cardsListEveryPlan() {
  PlansFixture f;
  f.open();
  f.screen->tabs()->setIndex(kAdminPlansTab);
  // The tab's own page is used here, not one made by openPage(), so the test also covers how the
  // console puts the page in place. The cast gives null if the tab holds another kind of page.
  auto *page = qobject_cast<AdminPlansPage *>(f.screen->page(kAdminPlansTab));
  QVERIFY(page);
  QTRY_VERIFY(!page->isLoading());
  // Inactive plans and the reviewers' plan are listed too, in the server's order.
  QCOMPARE(page->countLabel()->text(), QStringLiteral("5 subscription plans"));
  const QList<AdminCard> &cards = page->list()->cardModel()->cards();
  QCOMPARE(cards.size(), 5);
  QStringList icons;
  for (const AdminCard &card : cards) icons.append(card.leadingText);
  // The fourth plan is the inactive one, and only its icon differs.
  QCOMPARE(icons, (QStringList{"workspace_premium", "workspace_premium", "workspace_premium", "pause_circle",
                               "workspace_premium"}));
  QCOMPARE(cards.at(1).title, QStringLiteral("Business  - 49.90 EUR/month"));
  // (The stand-in's objects come with their members sorted by name.)
  QCOMPARE(cards.at(1).subtitles,
           (QStringList{"For growing fleets and forwarders.",
                        "Active campaigns: 2  - Active loads: 100  - Members: 10  - Active vehicles: 25",
                        "Post loads and vehicles  - Browse exchange  - Team access  - Campaign analytics",
                        "Stripe: price_1PbusinessM"}));
  // No payment price and no limits: those lines are left out.
  QCOMPARE(cards.at(4).subtitles, (QStringList{"Full access for the store reviewers' account.",
                                               "Browse exchange  - Post loads and vehicles  - Team access"}));
  QCOMPARE(cards.at(1).buttons.first().tooltip, QStringLiteral("Edit plan"));
  f.screenshot(f.screen, QStringLiteral("admin-plans"));

  // The card's button and a click on the card both open the editor of that plan.
  f.page = page;
  // Row 2 is the third card, "Enterprise (yearly)". The name checked below proves that the click
  // opened that plan and not the first one.
  f.clickCard(2, AdminCardPart::Button);
  PlanDialog *dialog = f.editor();
  QVERIFY(dialog);
  QCOMPARE(dialog->nameField()->text(), QStringLiteral("Enterprise (yearly)"));
  f.screenshot(dialog, QStringLiteral("admin-plan-editor-sample"));
  dialog->reject();
  // Waits until the closed editor is really gone, because editor() would otherwise find the old
  // one after the next click.
  QTRY_VERIFY(!page->findChild<PlanDialog *>());
  AdminCardList *list = page->list();
  // A real mouse click this time, sent to the list's viewport at the middle of the first card, so
  // the way from the mouse to the delegate is tested as well.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  QVERIFY((dialog = f.editor()));
  QCOMPARE(dialog->codeField()->text(), QStringLiteral("starter"));
  dialog->reject();
  QTRY_VERIFY(!page->findChild<PlanDialog *>());
  // Both editors were rejected, so no change may have been sent.
  QVERIFY(f.server.requestsTo("PUT", kPlans + "/3").isEmpty());
}

void AdminPlansTest::aPausedPlanStaysPausedWhenSaved() {
  PlansFixture f;
  // One plan without "is_active", one with false, one with a true that is only a text.
  f.answer(
      QStringLiteral("/admin/plans"),
      QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 11}, {"code", "a"}, {"name", "A"}},
                                      QJsonObject{{"id", 12}, {"code", "b"}, {"name", "B"}, {"is_active", false}},
                                      QJsonObject{{"id", 13}, {"code", "c"}, {"name", "C"}, {"is_active", "true"}},
                                      QJsonObject{{"id", 14}, {"code", "d"}, {"name", "D"}, {"is_active", true}}}}});
  // Accepts a change to any id and stores nothing. The list keeps its fixed answer, so after each
  // reload the four plans stand in the same rows and the loop can go on by index.
  f.server.route("PUT", kPlans + "/{id}", StandinResponse::json(QJsonObject{{"data", QJsonObject{}}}));
  f.openPage();
  const QList<AdminCard> &cards = f.page->list()->cardModel()->cards();
  for (int row = 0; row < 4; ++row) {
    // Only the last plan has a literal true. A missing member, false and the text "true" all show
    // as paused, with the switch off.
    const bool active = row == 3;
    QCOMPARE(cards.at(row).leadingText, active ? QStringLiteral("workspace_premium") : QStringLiteral("pause_circle"));
    f.clickCard(row);
    PlanDialog *dialog = f.editor();
    QVERIFY(dialog);
    QCOMPARE(dialog->activeSwitch()->isOn(), active);
    dialog->saveButton()->click();
    // The ids run from 11 to 14 in row order, so each row has a path of its own and exactly one
    // PUT is expected there.
    const QString path = kPlans + QLatin1Char('/') + QString::number(11 + row);
    QTRY_COMPARE(f.server.requestsTo("PUT", path).size(), 1);
    // The switch left as it shows sends what the server holds: the text stays a text, which
    // the server reads as it did before; a plan without the member is sent paused.
    QCOMPARE(f.sentBody("PUT", path).value(QStringLiteral("is_active")),
             row == 2 ? JsonValue(QStringLiteral("true")) : JsonValue(active));
    // Each save reloads the list, without a confirmation.
    QTRY_COMPARE(f.server.requestsTo("GET", kPlans).size(), row + 1);
    // The next round needs both: a finished load, so that the click meets the new cards, and no
    // old editor left for editor() to find.
    QTRY_VERIFY(!f.page->isLoading() && !f.page->findChild<PlanDialog *>());
  }
  // None of the four saves may have left a message on the page.
  QCOMPARE(shownMessage(f.page), QString());
}

void AdminPlansTest::creatingAddsToTheCatalogue() {
  PlansFixture f;
  f.openPage();
  f.page->newPlanButton()->click();
  PlanDialog *dialog = f.editor();
  QVERIFY(dialog);
  dialog->codeField()->setText(QStringLiteral("pro"));
  dialog->nameField()->setText(QStringLiteral("Pro"));
  dialog->priceField()->setText(QStringLiteral("29.5"));
  dialog->limitsField()->setPlainText(QStringLiteral("members=5\nloads = 20"));
  dialog->entitlementsField()->setText(QStringLiteral("analytics, team_access"));
  dialog->saveButton()->click();
  // The reload follows the save, so once this GET is in the log the POST is there too and its body
  // can be read below.
  QTRY_COMPARE(f.server.requestsTo("GET", kPlans).size(), 1);
  QTRY_VERIFY(!f.page->isLoading());
  const JsonObject sent = f.sentBody("POST", kPlans);
  QStringList keys;
  for (const JsonValue &key : sent.keys()) keys.append(key.toString());
  QCOMPARE(keys, kBodyKeys);
  // The stand-in stored it: the list shows it at the end, and a change of it goes to its id.
  QCOMPARE(f.page->plans().size(), 6);
  const AdminCard card = f.page->list()->cardModel()->cards().last();
  QCOMPARE(card.title, QStringLiteral("Pro  - 29.50 EUR/month"));
  // The limits were typed with members first but come back sorted by name. The entitlements are a
  // list and keep their typed order. There are no lines for the description and the payment price,
  // which were left empty.
  QCOMPARE(card.subtitles, (QStringList{"Active loads: 20  - Members: 5", "Campaign analytics  - Team access"}));
  f.clickCard(5);
  QVERIFY((dialog = f.editor()));
  dialog->nameField()->setText(QStringLiteral("Pro plus"));
  dialog->saveButton()->click();
  QTRY_COMPARE(f.server.requestsTo("PUT", kPlans + "/6").size(), 1);
  QTRY_COMPARE(f.page->list()->cardModel()->cards().last().title, QStringLiteral("Pro plus  - 29.50 EUR/month"));
  QCOMPARE(f.page->plans().size(), 6);
}

void AdminPlansTest::aPlanWithoutIdIsCreated() {
  PlansFixture f;
  f.answer(QStringLiteral("/admin/plans"),
           QJsonObject{{"data", QJsonArray{QJsonObject{{"id", QJsonValue()}, {"code", "a"}, {"name", "A"}}}}});
  f.openPage();
  f.clickCard(0);
  PlanDialog *dialog = f.editor();
  QVERIFY(dialog);
  // The plan's id is null, so there is no path to send a change to, and saving goes out as a POST
  // although the editor was opened from a card.
  dialog->saveButton()->click();
  QTRY_COMPARE(f.server.requestsTo("POST", kPlans).size(), 1);
  QTRY_VERIFY(!f.page->isLoading());
  // Members the plan lacks start as a new plan's would.
  QCOMPARE(toOrderedJsonText(f.sentBody("POST", kPlans)),
           QByteArray(R"({"code":"a","name":"A","description":"","price_cents":0,"currency":"EUR",)"
                      R"("billing_interval":"month","stripe_price_id":null,"limits":{},"entitlements":[],)"
                      R"("highlight_color":"#14B8A6","is_active":false,"sort_order":0})"));
}

void AdminPlansTest::aRefusedSaveShowsTheServerText() {
  PlansFixture f;
  f.openPage();
  f.page->newPlanButton()->click();
  PlanDialog *dialog = f.editor();
  QVERIFY(dialog);
  dialog->codeField()->setText(QStringLiteral("business"));  // taken
  dialog->nameField()->setText(QStringLiteral("Business again"));
  // The editor finds nothing wrong with these values and closes as accepted. The refusal comes
  // from the server afterwards, so its text is looked for on the page and not in the dialog.
  dialog->saveButton()->click();
  QTRY_COMPARE(shownMessage(f.page), QStringLiteral("The code has already been taken."));
  // The editor is gone with its input, and the list shows what the server holds.
  QVERIFY(!f.page->findChild<PlanDialog *>());
  // A refused save reloads the list as well, and the count stays at five because nothing was
  // added.
  QTRY_COMPARE(f.server.requestsTo("GET", kPlans).size(), 1);
  QTRY_VERIFY(!f.page->isLoading());
  QCOMPARE(f.page->plans().size(), 5);
}

void AdminPlansTest::loadingEmptyAndFailedStates() {
  PlansFixture f;
  // The answer must be in place before openPage(), which starts the first load. A failed load ends
  // the loading state too, so openPage() returns as usual.
  f.answer(QStringLiteral("/admin/plans"), QJsonObject{{"message", "Plans are unavailable."}}, 503);
  f.openPage();
  QVERIFY(f.page->messageLabel()->isVisible());
  QCOMPARE(f.page->messageLabel()->text(), QStringLiteral("Plans are unavailable."));
  // The failure text takes the place of the list, and the refresh button stays usable, because it
  // is the way to try again.
  QVERIFY(!f.page->list()->isVisible());
  QVERIFY(f.page->refreshButton()->isEnabled());

  // Refresh retries; while it waits the button is off and the spinner shows.
  f.answer(QStringLiteral("/admin/plans"), QJsonObject{{"data", QJsonArray{}}}, 200, 300);
  f.page->refreshButton()->click();
  // Checked right after the click, before the event loop can deliver the answer, so the waiting
  // state is still there to be seen.
  QVERIFY(f.page->isLoading());
  QVERIFY(!f.page->refreshButton()->isEnabled());
  QVERIFY(!f.page->messageLabel()->isVisible());
  QTRY_VERIFY(!f.page->isLoading());
  // An empty catalogue uses the same label as a failure but with the page's own text, and the
  // count is written out as 0.
  QCOMPARE(f.page->messageLabel()->text(), QStringLiteral("No plans configured."));
  QCOMPARE(f.page->countLabel()->text(), QStringLiteral("0 subscription plans"));
}

QTEST_MAIN(AdminPlansTest)
#include "admin_plans_test.moc"
