// test-label: console
// The console's painted card list: clicks and keys reach the part under them, a card opens and
// closes its body, and a layout is made again when the width or the card changes.
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/admin_fixture.h"
#include "l10n/app_localizations_scope.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace admin_fixture;

namespace {

AdminCard reportCard() {
  AdminCard card;
  card.key = "31";
  card.leading = AdminCard::Leading::Check;
  card.title = "Fake offer";
  card.subtitles = {"Arben Krasniqi reported Dardan Kelmendi", "Load VT-2026-0512"};
  card.chips = {{"schedule", "14 Dec 2026, 09:12"}, {"flag", "Pending"}};
  card.buttons = {{"resolve", "check", "Resolve"}, {"dismiss", "close", "Dismiss"}};
  card.menu = {{"ban", "delete_outline", "Ban the reported user"}};
  card.trailingChip = AdminCard::Chip{"", "Pending"};
  card.body = "The load does not exist; the phone number belongs to another company.";
  return card;
}

AdminCard auditCard(int i) {
  AdminCard card;
  card.key = QString::number(i);
  card.leading = i % 2 ? AdminCard::Leading::Initials : AdminCard::Leading::Status;
  card.leadingText = i % 2 ? "Drita Berisha" : (i % 4 ? "reviewing" : "resolved");
  card.title = i % 2 ? "User banned" : "Company verified";
  card.subtitles = {"Drita Berisha / drita.berisha@vemtor.example"};
  card.chips = {{"schedule", "14 Dec 2026, 16:00"}, {"language", "10.20.0.12"}};
  return card;
}

struct CardFixture {
  CardFixture() {
    applyScreenshotTheme();
    new AppLocalizationsScope(&root);
    list = new AdminCardList(&root);
    root.resize(760, 560);
    list->setGeometry(root.rect());
    list->cardModel()->setCards({reportCard(), auditCard(1), auditCard(2)});
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
  }
  // The card menu on screen, or none.
  QMenu *shownMenu() const {
    for (QMenu *menu : list->findChildren<QMenu *>("adminCardMenu"))
      if (menu->isVisible()) return menu;
    return nullptr;
  }
  QRect row(int r) const { return list->visualRect(list->model()->index(r, 0)); }
  // A point inside a laid-out part of row r.
  QPoint at(int r, const QRect &part) const { return row(r).topLeft() + part.center(); }
  const AdminCardLayout &layout(int r) const {
    const AdminCard &card = list->cardModel()->cards().at(r);
    return list->cardDelegate()->layoutFor(card, list->cardModel()->isOpen(card.key), row(r).width());
  }
  void click(const QPoint &pos) const { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pos); }

  QWidget root;
  AdminCardList *list = nullptr;
};

// The console's cards whose parts a screen reader presses: a payment with its refund, a deletion
// request, a company with its members, and the report card (check box, menu, details).
QList<AdminCard> pressCards() {
  AdminCard payment = auditCard(7);
  payment.key = "pay-7";
  payment.title = "EUR 49.00 · Pro plan";
  payment.buttons = {{"refund", "restore", "Refund", true, false, AdminCard::Button::Look::Outlined},
                     {"receipt", "receipt_long", "Receipt", false}};
  AdminCard deletion = auditCard(8);
  deletion.key = "del-8";
  deletion.title = "Delete my account";
  deletion.buttonsBelow = true;
  deletion.buttons = {
      {"rejected", "block", "Reject", true, false, AdminCard::Button::Look::Outlined},
      {"completed", "delete_forever_outlined", "Complete deletion", true, true, AdminCard::Button::Look::Filled}};
  AdminCard company = auditCard(9);
  company.key = "co-9";
  company.title = "Kelmendi Transport";
  company.groupTitle = "Team";
  company.groupChips = {{"member-4", "person_outline", "Dardan Kelmendi"},
                        {"", "person_add", "Invited: ardit@example.com"}};
  company.menu = {{"balance", "account_balance_wallet", "Add advertising balance"},
                  {"plan", "workspace_premium", "Activate plan"}};
  return {reportCard(), payment, deletion, company};
}

// What the list did: the signals it sent, the menu it shows and the cards open.
QVariantList traceOf(AdminCardList *list, const QSignalSpy &buttons, const QSignalSpy &checks) {
  QVariantList trace;
  for (const QList<QVariant> &signal : buttons) trace.append(QVariant(QVariantList{"button"} + signal));
  for (const QList<QVariant> &signal : checks) trace.append(QVariant(QVariantList{"check"} + signal));
  for (QMenu *menu : list->findChildren<QMenu *>("adminCardMenu"))
    if (menu->isVisible()) {
      QStringList entries;
      for (QAction *action : menu->actions()) entries.append(action->text());
      trace.append(QVariant(QVariantList{"menu", menu->accessibleName(), entries}));
    }
  for (const AdminCard &card : list->cardModel()->cards())
    if (list->cardModel()->isOpen(card.key)) trace.append(QVariant(QVariantList{"open", card.key}));
  return trace;
}

// The accessible child named `name` of the card in row `row`.
QAccessibleInterface *partNamed(AdminCardList *list, int row, const QString &name) {
  QAccessibleInterface *card = QAccessible::queryAccessibleInterface(list)->child(row);
  if (!card) return nullptr;
  for (int i = 0; i < card->childCount(); ++i)
    if (card->child(i)->text(QAccessible::Name) == name) return card->child(i);
  return nullptr;
}

}  // namespace

class AdminCardListTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void clicksReachThePartUnderThem();
  void keysReachTheCurrentCard();
  void layoutFollowsWidthAndCardChanges();
  void cutTextReadsWholeAndLabelledButtonsClick();
  void screenReaderPressDoesWhatAClickDoes_data();
  void screenReaderPressDoesWhatAClickDoes();
};

void AdminCardListTest::clicksReachThePartUnderThem() {
  CardFixture f;
  QSignalSpy buttons(f.list, &AdminCardList::buttonClicked);
  QSignalSpy checks(f.list, &AdminCardList::checkToggled);
  screenshot(&f.root, "admin_card_list");

  f.click(f.at(0, f.layout(0).buttons[1]));
  QCOMPARE(buttons.size(), 1);
  QCOMPARE(buttons[0], (QVariantList{"31", "dismiss"}));
  f.click(f.at(0, f.layout(0).leading));
  QCOMPARE(checks.size(), 1);
  QCOMPARE(checks[0], (QVariantList{"31", true}));
  QVERIFY(!f.list->cardModel()->isOpen("31"));

  // Tooltips name each round button.
  const QModelIndex first = f.list->model()->index(0, 0);
  const AdminCard card = f.list->cardModel()->cards().at(0);
  const auto tip = [&](const QRect &part) {
    return f.list->cardDelegate()->toolTip(card, false, f.list->cardDelegate()->hitAt(first, f.at(0, part)));
  };
  QCOMPARE(tip(f.layout(0).buttons[0]), "Resolve");
  QCOMPARE(tip(f.layout(0).menu), "More actions");
  QCOMPARE(tip(f.layout(0).toggle), "Show details");

  // A click on the card opens its body below, and the rows under it move down.
  const int closedHeight = f.row(0).height();
  const int secondTop = f.row(1).top();
  f.click(f.at(0, f.layout(0).title));
  QVERIFY(f.list->cardModel()->isOpen("31"));
  QTRY_VERIFY(f.row(0).height() > closedHeight);
  QVERIFY(f.row(1).top() > secondTop);
  QVERIFY(!f.layout(0).body.isNull());
  screenshot(&f.root, "admin_card_list_open");
  f.click(f.at(0, f.layout(0).toggle));
  QVERIFY(!f.list->cardModel()->isOpen("31"));
  QTRY_COMPARE(f.row(0).height(), closedHeight);
  QCOMPARE(buttons.size(), 1);

  // The menu's entries report their key.
  f.click(f.at(0, f.layout(0).menu));
  QMenu *menu = nullptr;
  QTRY_VERIFY((menu = f.list->findChild<QMenu *>("adminCardMenu")) && menu->isVisible());
  QCOMPARE(menu->actions().size(), 1);
  menu->actions().first()->trigger();
  QCOMPARE(buttons.size(), 2);
  QCOMPARE(buttons[1], (QVariantList{"31", "ban"}));
  menu->close();
}

void AdminCardListTest::keysReachTheCurrentCard() {
  CardFixture f;
  QSignalSpy checks(f.list, &AdminCardList::checkToggled);
  f.list->setFocus();
  f.list->setCurrentIndex(f.list->model()->index(0, 0));
  QTest::keyClick(f.list, Qt::Key_Space);
  QCOMPARE(checks.size(), 1);
  QTest::keyClick(f.list, Qt::Key_Return);
  QVERIFY(f.list->cardModel()->isOpen("31"));
  // The menu key offers the buttons too, which the pointer reaches on the card.
  QTest::keyClick(f.list, Qt::Key_Menu);
  QMenu *menu = nullptr;
  QTRY_VERIFY((menu = f.list->findChild<QMenu *>("adminCardMenu")) && menu->isVisible());
  QCOMPARE(menu->actions().size(), 3);
  menu->close();
  // Shift+F10 does the same on keyboards without a menu key.
  QTest::keyClick(f.list, Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(menu = f.shownMenu());
  QCOMPARE(menu->actions().size(), 3);
  menu->close();
  // Arrows still move between the cards.
  QTest::keyClick(f.list, Qt::Key_Down);
  QCOMPARE(f.list->currentIndex().row(), 1);
  // On a card that only has actions, Return opens them.
  AdminCard actionsOnly = auditCard(1);
  actionsOnly.buttons = {{"refund", "restore", "Refund", true, false, AdminCard::Button::Look::Tonal}};
  f.list->cardModel()->setCards({actionsOnly});
  f.list->setCurrentIndex(f.list->model()->index(0, 0));
  QTRY_VERIFY(!f.shownMenu());
  QTest::keyClick(f.list, Qt::Key_Return);
  QTRY_VERIFY(menu = f.shownMenu());
  QCOMPARE(menu->actions().first()->text(), "Refund");
  menu->close();
}

void AdminCardListTest::layoutFollowsWidthAndCardChanges() {
  CardFixture f;
  AdminCardDelegate *delegate = f.list->cardDelegate();
  AdminCard card = reportCard();
  const int wide = delegate->layoutFor(card, false, 760).height;
  // Narrow, the chips wrap onto a second line.
  const AdminCardLayout &narrow = delegate->layoutFor(card, false, 300);
  QVERIFY(narrow.height > wide);
  QVERIFY(narrow.chips[1].top() > narrow.chips[0].top());
  // The same key with more subtitles is laid out anew, not taken from the cache.
  card.subtitles.append("Third line");
  QVERIFY(delegate->layoutFor(card, false, 760).height > wide);
  f.list->cardModel()->setCards({card, auditCard(1), auditCard(2)});
  QTRY_VERIFY(f.row(0).height() > wide);
}

QTEST_MAIN(AdminCardListTest)
void AdminCardListTest::cutTextReadsWholeAndLabelledButtonsClick() {
  CardFixture f;
  const QString details =
      "The same truck was offered twenty times in one morning under different load numbers; "
      "please check the company's other offers before the weekend.";
  AdminCard card = auditCard(5);
  card.subtitles = {"Spam", details};
  card.twoLineSubtitle = 1;
  card.buttonsBelow = true;
  card.buttons = {
      {"rejected", "block", "Reject", true, false, AdminCard::Button::Look::Outlined},
      {"completed", "delete_forever_outlined", "Complete deletion", true, true, AdminCard::Button::Look::Filled}};
  f.list->cardModel()->setCards({card});
  f.root.resize(520, 560);
  f.list->setGeometry(f.root.rect());
  QTest::qWait(20);
  screenshot(&f.root, "admin_card_list_cut");
  const AdminCardLayout &layout = f.layout(0);
  // The details take two lines, the last cut; the reason one.
  QCOMPARE(layout.subtitleLines.at(0).size(), 1);
  QCOMPARE(layout.subtitleLines.at(1).size(), 2);
  QVERIFY(layout.subtitleLines.at(1).last().endsWith(QChar(0x2026)));
  QVERIFY(layout.cut);
  // Hover and the screen reader read the whole text.
  const QModelIndex index = f.list->model()->index(0, 0);
  const auto hit = f.list->cardDelegate()->hitAt(index, f.at(0, layout.title));
  QCOMPARE(f.list->cardDelegate()->toolTip(card, false, hit), "User banned\nSpam\n" + details);
  QVERIFY(index.data(Qt::AccessibleTextRole).toString().contains(details));
  // The labelled buttons stand under the text, wide enough for their words, and answer a click.
  QVERIFY(layout.buttons[0].top() > layout.subtitles.last().bottom());
  QVERIFY(layout.buttons[1].width() > QFontMetrics(f.list->font()).horizontalAdvance("Complete deletion"));
  QSignalSpy clicks(f.list, &AdminCardList::buttonClicked);
  f.click(f.at(0, layout.buttons[1]));
  QCOMPARE(clicks.size(), 1);
  QCOMPARE(clicks[0], (QVariantList{"5", "completed"}));
}

void AdminCardListTest::screenReaderPressDoesWhatAClickDoes_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QAccessible::Role>("role");
  QTest::newRow("check box") << 0 << "Select" << QAccessible::CheckBox;
  QTest::newRow("report menu") << 0 << "More actions" << QAccessible::ButtonMenu;
  QTest::newRow("details") << 0 << "Show details" << QAccessible::Button;
  QTest::newRow("refund") << 1 << "Refund" << QAccessible::Button;
  QTest::newRow("reject") << 2 << "Reject" << QAccessible::Button;
  QTest::newRow("complete deletion") << 2 << "Complete deletion" << QAccessible::Button;
  QTest::newRow("member chip") << 3 << "Dardan Kelmendi" << QAccessible::Button;
  QTest::newRow("company menu") << 3 << "More actions" << QAccessible::ButtonMenu;
}

void AdminCardListTest::screenReaderPressDoesWhatAClickDoes() {
  QFETCH(int, row);
  QFETCH(QString, name);
  QFETCH(QAccessible::Role, role);
  // The same cards in two lists: one pressed through the accessibility interface, one clicked
  // where that interface says the part is.
  CardFixture pressed, clicked;
  pressed.list->cardModel()->setCards(pressCards());
  clicked.list->cardModel()->setCards(pressCards());
  QTest::qWait(20);
  QSignalSpy pressedButtons(pressed.list, &AdminCardList::buttonClicked);
  QSignalSpy pressedChecks(pressed.list, &AdminCardList::checkToggled);
  QSignalSpy clickedButtons(clicked.list, &AdminCardList::buttonClicked);
  QSignalSpy clickedChecks(clicked.list, &AdminCardList::checkToggled);

  QAccessibleInterface *card = QAccessible::queryAccessibleInterface(pressed.list)->child(row);
  QVERIFY(card);
  QVERIFY(card->text(QAccessible::Name).startsWith(pressed.list->cardModel()->cards().at(row).title));
  // Every part a click reaches is a named child; one that does not apply has nothing to press.
  for (int i = 0; i < card->childCount(); ++i) {
    QAccessibleInterface *child = card->child(i);
    QVERIFY(!child->text(QAccessible::Name).isEmpty());
    QCOMPARE(child->actionInterface()->actionNames().isEmpty(), child->state().disabled);
  }
  QAccessibleInterface *part = partNamed(pressed.list, row, name);
  QVERIFY2(part, qPrintable(name));
  QCOMPARE(part->role(), role);
  QVERIFY(card->actionInterface()->actionNames().contains(name));
  QAccessibleActionInterface *action = part->actionInterface();
  QVERIFY(action && action->actionNames().contains(QAccessibleActionInterface::pressAction()));
  action->doAction(QAccessibleActionInterface::pressAction());
  QTRY_VERIFY(!traceOf(pressed.list, pressedButtons, pressedChecks).isEmpty());

  QAccessibleInterface *target = partNamed(clicked.list, row, name);
  QVERIFY(target);
  clicked.click(clicked.list->viewport()->mapFromGlobal(target->rect().center()));
  QTRY_VERIFY(!traceOf(clicked.list, clickedButtons, clickedChecks).isEmpty());
  QCOMPARE(traceOf(pressed.list, pressedButtons, pressedChecks), traceOf(clicked.list, clickedButtons, clickedChecks));
  for (QMenu *menu : pressed.list->findChildren<QMenu *>() + clicked.list->findChildren<QMenu *>()) menu->close();
}

#include "admin_card_list_test.moc"
