// test-label: console
// The console's painted card list: clicks and keys reach the part under them, a card opens and
// closes its body, and a layout is made again when the width or the card changes.
#include "features/admin/lists/admin_card_list.h"
#include "features/admin/admin_fixture.h"
#include "l10n/app_localizations_scope.h"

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

}  // namespace

class AdminCardListTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void clicksReachThePartUnderThem();
  void keysReachTheCurrentCard();
  void layoutFollowsWidthAndCardChanges();
  void cutTextReadsWholeAndLabelledButtonsClick();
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

#include "admin_card_list_test.moc"
