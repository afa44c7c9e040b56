// test-label: a11y board
// The board's painted cards as a keyboard-only and a screen-reader user meet them, against the
// stand-in's sample account: Tab walks the cards' share and contact buttons in reading order and
// Enter presses the one it is on; the cards read their route, dates, price and company and offer
// their buttons as actions.
#include "core/state/app_state.h"
#include "features/exchange/board_column.h"
#include "features/exchange/exchange_screen.h"
#include "features/exchange/post_card_format.h"
#include "features/exchange/post_card_view.h"
#include "l10n/app_localizations_scope.h"
#include "shell/hosted_screens.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using Mode = ExchangeScreen::Mode;

namespace {

struct BoardFixture {
  BoardFixture() {
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    auto *layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    root.resize(1300, 900);
    ExchangeScreen::Options options;
    options.onOpenChats = [] {};
    options.makeChatPane = makeBoardChatPane;
    screen = new ExchangeScreen(std::move(options), &root);
    layout->addWidget(screen);
    root.show();
    QTest::qWaitForWindowExposed(&root);
    root.activateWindow();
    QTest::qWaitForWindowActive(&root);
    column = screen->column(Mode::loads);
    list = qobject_cast<BoardCardList *>(column->list());
  }
  BoardCardDelegate *cards() const { return column->delegate(); }
  // The first row of a post of another company.
  int othersRow() const {
    const qint64 own = chats.state->session().user()->company.id;
    for (int r = 0; r < column->shownCount(); ++r)
      if (!isOwnPost(cards()->postAt(r), own)) return r;
    return -1;
  }

  ChatFixture chats;
  QWidget root;
  ExchangeScreen *screen = nullptr;
  BoardColumn *column = nullptr;
  BoardCardList *list = nullptr;
};

qint64 idOf(const BoardPost &post) {
  return std::visit([](const auto &p) { return p.id; }, post);
}

}  // namespace

class BoardCardsAccessibleTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyThemeLive(false); }

  // From the search field, Tab reaches the first card's share button, then its contact button,
  // then the next card's; Shift+Tab walks back; Enter on a contact button contacts the poster.
  void contactIsReachedWithTabAndWorksWithEnter() {
    BoardFixture f;
    QVERIFY(f.list);
    QTRY_VERIFY(f.column->shownCount() > 1);
    QTRY_VERIFY(f.list->isVisible());
    const int target = f.othersRow();
    QVERIFY(target >= 0);
    f.column->searchField()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.column->searchField()->hasFocus());
    for (int i = 0; i < 60 && !f.list->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(f.list->hasFocus());
    QCOMPARE(f.list->focusedRow(), 0);
    QCOMPARE(f.list->focusedPart(), PostCardPart::share);
    // On to the target card's contact button, skipping the disabled contact of own posts.
    for (int i = 0;
         i < 4 * (target + 1) && !(f.list->focusedRow() == target && f.list->focusedPart() == PostCardPart::contact);
         ++i)
      QTest::keyClick(f.list, Qt::Key_Tab);
    QCOMPARE(f.list->focusedRow(), target);
    QCOMPARE(f.list->focusedPart(), PostCardPart::contact);
    QTest::keyClick(f.list, Qt::Key_Backtab);
    QCOMPARE(f.list->focusedPart(), PostCardPart::share);
    QTest::keyClick(f.list, Qt::Key_Right);
    QCOMPARE(f.list->focusedPart(), PostCardPart::contact);

    // The screen reader hears the same: the focused child is the contact button.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list);
    QAccessibleInterface *focused = list->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->role(), QAccessible::Button);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Contact privately"));
    QVERIFY(focused->state().focused);

    // The ring on the focused button, in light and dark (saved for a look).
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      QApplication::processEvents();
      saveLook(f.column, QStringLiteral("board-focus%1").arg(dark ? "-dark" : ""));
    }
    applyThemeLive(false);

    const qint64 id = idOf(f.cards()->postAt(target));
    QTest::keyClick(f.list, Qt::Key_Return);
    QTRY_COMPARE(f.chats.to("POST", QStringLiteral("/chats/contact-load/%1").arg(id)).size(), 1);
  }

  void cardsReadTheirPostsAndOfferTheirButtons() {
    BoardFixture f;
    QTRY_VERIFY(f.column->shownCount() > 1);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), f.column->shownCount());
    const int target = f.othersRow();
    QAccessibleInterface *card = list->child(target);
    QVERIFY(card);
    QCOMPARE(list->indexOfChild(card), target);
    const auto load = std::get<FreightLoad>(f.cards()->postAt(target));
    const QString name = card->text(QAccessible::Name);
    QVERIFY2(name.contains(load.originCity) && name.contains(load.destinationCity), qPrintable(name));
    const QString description = card->text(QAccessible::Description);
    for (const QString &part : {load.company.companyName, load.currency, formatLoadDateRange(load)})
      QVERIFY2(description.contains(part), qPrintable(description + " / " + part));
    QCOMPARE(card->childCount(), 2);
    QCOMPARE(card->child(0)->text(QAccessible::Name), QStringLiteral("Share load"));
    QCOMPARE(card->child(1)->text(QAccessible::Name), QStringLiteral("Contact privately"));
    QCOMPARE(card->child(1)->parent(), card);
    QCOMPARE(card->actionInterface()->actionNames(),
             (QStringList{QStringLiteral("Share load"), QStringLiteral("Contact privately")}));
    // The buttons sit where they are painted.
    const QRect contact = f.cards()->buttons(target).contact;
    QCOMPARE(card->child(1)->rect(), QRect(f.list->viewport()->mapToGlobal(contact.topLeft()), contact.size()));
    // The contact action contacts the poster, as a click does.
    card->actionInterface()->doAction(QStringLiteral("Contact privately"));
    QTRY_COMPARE(f.chats.to("POST", QStringLiteral("/chats/contact-load/%1").arg(load.id)).size(), 1);
  }
};

QTEST_MAIN(BoardCardsAccessibleTest)
#include "board_cards_accessible_test.moc"
