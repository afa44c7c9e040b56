// test-label: a11y
// Lists by the keyboard: what is drawn above a list (a console page's bar, the board's filter
// panel) is reached by Tab first; a conversation opens once however its row is pressed (a held
// key, two quick presses), and sends its read receipt once; the forward picker's "Send to" works
// by the keys alone.
#include "a11y/a11y_screen_fixture.h"
#include "backend/sample_chats.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/page_kit/admin_list_page.h"
#include "features/chat/actions/forward_chat_picker.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/screen/chat_screen.h"
#include "features/exchange/board_column.h"
#include "features/exchange/board_filters.h"
#include "features/exchange/exchange_screen.h"
#include "shell/app_shell.h"
#include "shell/shell_hooks.h"
#include "support/press_kinds.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

namespace {

// Waits for the forward picker's answer: none while it stays open.
QCoro::Task<> pickedFrom(QWidget *context, QList<ChatRoom> chats,
                         std::optional<std::optional<QList<ChatRoom>>> *answer) {
  QCoro::Task<std::optional<QList<ChatRoom>>> picking = showForwardChatPicker(context, std::move(chats), 1);
  *answer = co_await std::move(picking);
}

}  // namespace

Q_DECLARE_METATYPE(press_kinds::Repeats)

class KeyboardListsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { installKeyboardParts(); }

  // What is drawn above a list (a console page's bar, the board's filter panel, which come in
  // after the list was made) is reached by Tab before the list.
  void tabReachesWhatIsDrawnAboveAListFirst_data() {
    QTest::addColumn<int>("tab");  // a console tab, or -1 for the board with its filters shown
    QTest::addColumn<QString>("above");
    QTest::newRow("deleted files: the bar") << kAdminDeletedFilesTab << QStringLiteral("adminDeletedFilesSelectAll");
    QTest::newRow("advertisements: the rates") << kAdminAdvertisementsTab << QStringLiteral("adRatesEdit");
    QTest::newRow("the board: its filter panel") << -1 << QString();
  }
  void tabReachesWhatIsDrawnAboveAListFirst() {
    QFETCH(int, tab);
    QFETCH(QString, above);
    QWidget *start = nullptr;
    QWidget *list = nullptr;
    QWidget *target = nullptr;
    std::unique_ptr<admin_fixture::Fixture> console;
    std::unique_ptr<ScreenFixture> board;
    if (tab >= 0) {
      console = std::make_unique<admin_fixture::Fixture>();
      AdminScreen *screen = console->open();
      QApplication::setActiveWindow(&console->root);
      QVERIFY(QTest::qWaitForWindowActive(&console->root));
      screen->navigation()->selectDestination(tab);
      auto *page = qobject_cast<AdminListPage *>(screen->page(tab));
      QVERIFY(page);
      QTRY_VERIFY(!page->isLoading() && page->list()->isVisible());
      start = screen->navigation()->destinationChips().last();
      list = page->list();
      target = page->findChild<QWidget *>(above);
    } else {
      ShellHooks::reset();
      ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
      board = std::make_unique<ScreenFixture>();
      auto *shell = board->show(new AppShell(&board->root));
      QTRY_VERIFY(shell->isWired());
      shell->setSection(ShellSection::Exchange);
      ExchangeScreen *exchange = nullptr;
      QTRY_VERIFY((exchange = shell->findChild<ExchangeScreen *>()));
      BoardColumn *column = exchange->column(ExchangeScreen::Mode::loads);
      QTRY_VERIFY(column->filtersToggle()->isVisible());
      column->filtersToggle()->click();
      BoardFilters *filters = nullptr;
      QTRY_VERIFY((filters = column->findChild<BoardFilters *>()) && filters->isVisible());
      start = column->filtersToggle();
      list = column->list();
      for (QLineEdit *field : filters->findChildren<QLineEdit *>())
        if (!target && field->isVisible()) target = field;
    }
    QVERIFY(start && list && target && target->isVisible());
    // The bar or panel came in last: a turn for the page to put it in its place.
    QTest::qWait(50);
    start->setFocus(Qt::TabFocusReason);
    QStringList met;
    for (int i = 0; i < 60 && QApplication::focusWidget() != list; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      met << focusedName();
      if (QApplication::focusWidget() == target) break;
    }
    QVERIFY2(QApplication::focusWidget() == target, qPrintable(met.join(u'|')));
    ShellHooks::reset();
  }

  // A conversation opens once, and sends its read receipt once, however its row is pressed: a
  // held Return or Space (their repeats told either way the window system tells them) or two
  // quick presses are one intent. A press of its own, later, opens it again.
  void aConversationOpensOnceForAHeldKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");  // 0: held
    QTest::addColumn<press_kinds::Repeats>("repeats");
    using press_kinds::Repeats;
    for (const auto &[key, name] : {std::pair{int(Qt::Key_Return), "Return"}, std::pair{int(Qt::Key_Space), "Space"}}) {
      const QString k = QString::fromLatin1(name);
      QTest::newRow(qPrintable(k + QStringLiteral(" held, repeats flagged"))) << key << 0 << Repeats::Flagged;
      QTest::newRow(qPrintable(k + QStringLiteral(" held, no repeat flagged"))) << key << 0 << Repeats::Unflagged;
      QTest::newRow(qPrintable(k + QStringLiteral(" twice quickly"))) << key << 2 << Repeats::Flagged;
    }
  }
  void aConversationOpensOnceForAHeldKey() {
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(press_kinds::Repeats, repeats);
    ScreenFixture f;
    auto *screen = f.showSampleChats();
    QListView *rows = screen->conversationList()->view();
    QTRY_VERIFY(rows->model()->rowCount() > 2);
    const qint64 id = f.chats.state->chats().list().at(1).id;
    const QString read = QStringLiteral("/chats/%1/read").arg(id);
    const qsizetype before = f.chats.to("POST", read).size();
    rows->setFocus(Qt::TabFocusReason);
    rows->setCurrentIndex(rows->model()->index(1, 0));
    int opened = 0;
    const auto openedNow = [&] { return f.chats.state->chats().activeChatId() == std::optional<qint64>(id); };
    if (presses == 0)
      // Held for a while: some thirty repeats after the first press.
      press_kinds::hold(rows, Qt::Key(key), repeats, [&opened] { return ++opened > 30; });
    else
      press_kinds::keys(rows, Qt::Key(key), presses, false);
    QTRY_VERIFY(openedNow());
    QTest::qWait(200);
    QCOMPARE(f.chats.to("POST", read).size(), before + 1);
    // Later, another press opens it again (it is open already: one more receipt).
    press_kinds::keyClock() += 5000;
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    rows->setFocus(Qt::TabFocusReason);
    press_kinds::keys(rows, Qt::Key(key), 1, false);
    QTRY_COMPARE(f.chats.to("POST", read).size(), before + 2);
  }

  // "Send to" by the keys alone: Down or Tab from the search reaches the list, the arrows move
  // along it, Space picks the chat the keyboard is on (once for a quick double press), Return
  // forwards to the chats picked, and with none picked leaves the picker open.
  void theForwardPickerWorksByKeysAlone_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("picked");  // rows of the candidates; none: the picker stays open
    QTest::newRow("Down, Space, Down, Space, Return: two chats")
        << QString() << QList<int>{Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}
        << QList<int>{0, 1};
    QTest::newRow("Tab into the list, Down, Space, Enter")
        << QString() << QList<int>{Qt::Key_Tab, Qt::Key_Down, Qt::Key_Space, Qt::Key_Enter} << QList<int>{1};
    QTest::newRow("a search narrows the list: Down, Space, Return")
        << QStringLiteral("vardar") << QList<int>{Qt::Key_Down, Qt::Key_Space, Qt::Key_Return} << QList<int>{-1};
    QTest::newRow("Space twice quickly picks once")
        << QString() << QList<int>{Qt::Key_Down, Qt::Key_Space, Qt::Key_Space, Qt::Key_Return} << QList<int>{0};
    QTest::newRow("Return with nothing picked forwards nothing")
        << QString() << QList<int>{Qt::Key_Down, Qt::Key_Return} << QList<int>{};
  }
  void theForwardPickerWorksByKeysAlone() {
    QFETCH(QString, search);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, picked);
    ScreenFixture f;
    installSampleChats(f.chats.server, true);
    awaitTask(f.chats.state->chats().refreshChats());
    f.show(new QWidget(&f.root));
    const QList<ChatRoom> candidates = f.chats.state->chats().list().mid(0, 4);
    QCOMPARE(candidates.size(), 4);
    std::optional<std::optional<QList<ChatRoom>>> answer;
    QCoro::Task<> waiting = pickedFrom(&f.root, candidates, &answer);
    ForwardChatPicker *picker = nullptr;
    QTRY_VERIFY((picker = f.root.findChild<ForwardChatPicker *>()) && picker->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(picker));
    // The picker opens with the keyboard in its search.
    QTRY_COMPARE(QApplication::focusWidget(), picker->searchField());
    QVERIFY(picker->list()->focusPolicy() & Qt::TabFocus);
    if (!search.isEmpty()) QTest::keyClicks(picker->searchField(), search);
    const QList<qint64> shown = picker->shownChatIds();
    for (int key : keys) {
      QWidget *focus = QApplication::focusWidget();
      QVERIFY(focus && picker->isAncestorOf(focus));
      QTest::keyClick(focus, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      if (answer) break;
    }
    if (picked.isEmpty()) {
      QTest::qWait(50);
      QVERIFY(!answer);
      QVERIFY(picker->isVisible());
      picker->reject();
      QTRY_VERIFY(answer);
      QCOMPARE(*answer, std::nullopt);
      return;
    }
    QTRY_VERIFY(answer);
    QVERIFY(answer->has_value());
    QList<qint64> expected;
    for (int row : picked) expected << (row < 0 ? shown.value(0) : candidates.at(row).id);
    QList<qint64> got;
    for (const ChatRoom &chat : **answer) got << chat.id;
    QCOMPARE(got, expected);
  }
};

QTEST_MAIN(KeyboardListsTest)
#include "keyboard_lists_test.moc"
