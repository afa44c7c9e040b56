// test-label: a11y
// The keyboard stays in the screen shown when the program hides or turns off what holds it: the
// keys are pressed one intent at a time, and after every press, once the screen has settled, the
// keyboard lies inside the screen shown on something Space or Return acts on. It reaches the
// rail only when the user takes it there.
#include "a11y/a11y_screen_fixture.h"
#include "backend/route_delay.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"
#include "features/support/support_screen.h"
#include "features/support/ticket_conversation.h"
#include "support/user_clicks.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

enum class KeysTrip { TicketInOnePane, ConsoleRefresh, PurgedFile, ApprovedDocument, ConsoleTabClicked };

// Keys pressed as a user presses them, one intent at a time (presses closer than the desktop's
// double-click interval are one), each sent to what holds the keyboard (the open menu first).
// After every press, once the screen has settled, the keyboard must lie inside the screen shown
// on something Space or Return acts on (keyboardPlaceProblem).
struct KeyPresses {
  QWidget *screen = nullptr;
  std::function<bool()> settled = [] { return true; };
  QStringList pressed;

  void press(int key) {
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    QWidget *target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    QVERIFY2(target, qPrintable(pressed.join(u' ')));
    pressed << QKeySequence(key).toString() + QStringLiteral("@") + focusedName();
    QTest::keyClick(target, Qt::Key(key));
    check();
  }
  void check() {
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    // What a settled screen hands on in its next turn has landed.
    QTest::qWait(50);
    const QString problem = keyboardPlaceProblem(screen);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(" after ") + pressed.join(u' ')));
  }
  // Presses `key` until `reached` holds, at most `most` times.
  void pressUntil(int key, const std::function<bool()> &reached, int most) {
    for (int i = 0; i < most && !reached() && !QTest::currentTestFailed(); ++i) press(key);
    QVERIFY2(reached(), qPrintable(pressed.join(u' ')));
  }
};

QAction *activeEntry() {
  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  return menu ? menu->activeAction() : nullptr;
}

}  // namespace

class KeyboardStaysInScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { installKeyboardParts(); }

  // The keyboard stays in the screen shown when the program hides or turns off what holds it: a
  // ticket opened over its list in a narrow window takes it and gives it back to the list, a
  // console list's refresh keeps it while the list loads, and a list whose current card left it
  // (a file deleted for good, a document approved out of the pending ones) makes the card that
  // took its place current. It reaches the rail only when the user takes it there.
  void theKeyboardStaysInTheScreenShown_data() {
    QTest::addColumn<KeysTrip>("trip");
    QTest::newRow("a ticket opened in one pane, and back") << KeysTrip::TicketInOnePane;
    QTest::newRow("a console list's refresh") << KeysTrip::ConsoleRefresh;
    QTest::newRow("a file deleted for good") << KeysTrip::PurgedFile;
    QTest::newRow("a document approved") << KeysTrip::ApprovedDocument;
    // A click, not a key, changes the page under the keyboard's control.
    QTest::newRow("a console tab clicked with the mouse") << KeysTrip::ConsoleTabClicked;
  }
  void theKeyboardStaysInTheScreenShown() {
    QFETCH(KeysTrip, trip);
    KeyPresses keys;
    if (trip == KeysTrip::TicketInOnePane) {
      ScreenFixture f;
      // Too narrow for the list beside the ticket.
      f.root.resize(700, 640);
      auto *screen = f.show(new SupportScreen({}, false, &f.root));
      QTRY_VERIFY(!screen->isLoading() && screen->tickets().size() > 2);
      keys.screen = screen;
      keys.settled = [screen] { return !screen->isLoading(); };
      QListView *list = screen->ticketList();
      list->setFocus(Qt::TabFocusReason);
      keys.check();
      keys.press(Qt::Key_Down);
      keys.press(Qt::Key_Return);
      QVERIFY(screen->conversation() && screen->conversation()->isVisible());
      QVERIFY(!list->isVisible());
      // In the ticket, on to its reply and its controls.
      QVERIFY2(screen->conversation()->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedName()));
      for (int i = 0; i < 3; ++i) keys.press(Qt::Key_Tab);
      // Back to the list from its header, by the keys.
      QWidget *back = screen->findChild<QWidget *>(QStringLiteral("supportBack"));
      QVERIFY(back);
      keys.pressUntil(
          Qt::Key_Backtab, [back] { return back->hasFocus(); }, 30);
      keys.press(Qt::Key_Space);
      QTRY_VERIFY(list->isVisible());
      QCOMPARE(QApplication::focusWidget(), list);
      QCOMPARE(list->currentIndex().row(), 1);
      return;
    }
    admin_fixture::Fixture f;
    AdminScreen *console = f.open();
    QApplication::setActiveWindow(&f.root);
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    if (trip == KeysTrip::ConsoleTabClicked) {
      // The keyboard on the overview's first control; another group of the console clicked.
      keys.screen = console;
      QWidget *first = console->page(0);
      QTRY_VERIFY(first && first->isVisible());
      // Once its content is in.
      const auto firstControl = [first]() -> QWidget * {
        for (QWidget *w : first->findChildren<QWidget *>())
          if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
        return nullptr;
      };
      QWidget *control = nullptr;
      QTRY_VERIFY((control = firstControl()));
      control->setFocus(Qt::TabFocusReason);
      keys.check();
      AdminNavigationChip *group = console->navigation()->groupChip(1);
      QVERIFY(group);
      user_clicks::click(group);
      QTRY_VERIFY(!first->isVisible());
      keys.check();
      QCOMPARE(QApplication::focusWidget(), group);
      return;
    }
    const int tab = trip == KeysTrip::ConsoleRefresh ? kAdminCompaniesTab
                    : trip == KeysTrip::PurgedFile   ? kAdminDeletedFilesTab
                                                     : kAdminVerificationTab;
    console->navigation()->selectDestination(tab);
    auto *page = qobject_cast<AdminListPage *>(console->page(tab));
    QVERIFY(page);
    QTRY_VERIFY(!page->isLoading() && page->list()->isVisible());
    keys.screen = console;
    keys.settled = [page] { return !page->isLoading() && page->isIdle() && !QApplication::activeModalWidget(); };
    if (trip == KeysTrip::ConsoleRefresh) {
      // The list's answer is slow: the refresh is busy meanwhile and keeps the keyboard.
      delayRoute(f.server, "GET", "/api/admin/companies", 400);
      page->refreshButton()->setFocus(Qt::TabFocusReason);
      keys.settled = [] { return true; };
      keys.press(Qt::Key_Space);
      QVERIFY(page->isLoading());
      QCOMPARE(QApplication::focusWidget(), page->refreshButton());
      keys.settled = [page] { return !page->isLoading(); };
      keys.check();
      QCOMPARE(QApplication::focusWidget(), page->refreshButton());
      return;
    }
    // The first card the change applies to is the keyboard's; the Menu key offers its actions.
    const QString action =
        trip == KeysTrip::PurgedFile ? QStringLiteral("Permanently delete from server") : QStringLiteral("Approve");
    AdminCardList *list = page->list();
    const QList<AdminCard> &cards = list->cardModel()->cards();
    int row = -1;
    for (int i = 0; i < cards.size() && row < 0; ++i)
      for (const AdminCard::Button &button : cards.at(i).buttons + cards.at(i).menu)
        if (button.tooltip == action && button.enabled) row = i;
    QVERIFY(row >= 0);
    QVERIFY2(cards.size() > row + 1, "a card below takes its place");
    const QString acted = cards.at(row).key;
    const QString below = cards.at(row + 1).key;
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(row, 0));
    keys.check();
    keys.press(Qt::Key_Menu);
    QVERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    keys.pressUntil(
        Qt::Key_Down, [&action] { return activeEntry() && activeEntry()->text() == action; }, 8);
    if (trip == KeysTrip::PurgedFile) {
      // The question first: its confirm, reached by Tab, pressed with Space.
      keys.settled = [] { return QApplication::activeModalWidget() != nullptr; };
      keys.press(Qt::Key_Return);
      QWidget *dialog = QApplication::activeModalWidget();
      keys.pressUntil(
          Qt::Key_Tab,
          [dialog] {
            auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
            return button && dialog->isAncestorOf(button) && button->text().contains(QStringLiteral("Delete"));
          },
          6);
      keys.settled = [page] { return !page->isLoading() && page->isIdle() && !QApplication::activeModalWidget(); };
      keys.press(Qt::Key_Space);
    } else {
      keys.press(Qt::Key_Return);
    }
    // The change is made and the list loaded again without the card: the keyboard is on the list
    // and the card that took its place is current.
    QTRY_VERIFY(!page->recordFor(acted).has_value());
    keys.check();
    QCOMPARE(f.root.focusWidget(), list);
    QVERIFY(list->currentIndex().isValid());
    QCOMPARE(list->cardModel()->cards().at(list->currentIndex().row()).key, below);
  }
};

QTEST_MAIN(KeyboardStaysInScreenTest)
#include "keyboard_stays_in_screen_test.moc"
