// test-label: shell frame
// "Contact privately" on a board card in the signed-in shell: below the docking width the
// contact switches the shell to the chats section, which tears the board down while the mouse
// still rests on the card's button; the program must land in the opened conversation.
#include "core/state/app_state.h"
#include "features/exchange/exchange_screen.h"
#include "features/exchange/post_card_view.h"
#include "l10n/app_localizations_scope.h"
#include "shell/app_shell.h"
#include "shell/shell_hooks.h"
#include "support/chat_fixture.h"

#include <QCursor>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

class BoardContactTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void contactFromCardLandsInTheChat_data();
  void contactFromCardLandsInTheChat();
};

void BoardContactTest::contactFromCardLandsInTheChat_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<ExchangeScreen::Mode>("mode");
  QTest::newRow("wide, loads") << 1300 << ExchangeScreen::Mode::loads;
  // The other board: the column's list changed its model and delegate on the way.
  QTest::newRow("wide, vehicles") << 1200 << ExchangeScreen::Mode::vehicles;
  QTest::newRow("narrow, loads") << 900 << ExchangeScreen::Mode::loads;
}

void BoardContactTest::contactFromCardLandsInTheChat() {
  QFETCH(int, width);
  QFETCH(ExchangeScreen::Mode, mode);
  ShellHooks::reset();
  ChatFixture chats;
  QWidget root;
  new AppLocalizationsScope(&root);
  AppState::provide(&root, chats.state.get());
  root.resize(width, 800);
  auto *shell = new AppShell(&root);
  shell->resize(root.size());
  root.show();
  QVERIFY(QTest::qWaitForWindowExposed(&root));
  QTRY_VERIFY(shell->isWired());

  QPointer<ExchangeScreen> board = qobject_cast<ExchangeScreen *>(shell->content());
  QVERIFY(board);
  board->setModeValue(mode);
  BoardColumn *column = board->column(mode);
  QVERIFY(column);
  QTRY_VERIFY(column->shownCount() > 0);
  QListView *list = column->list();
  if (!column->isNarrow()) QTRY_VERIFY(list->isVisible());

  // The first card of another company that shows in the column's scroll area.
  const qint64 own = chats.state->session().user()->company.id;
  int row = -1;
  for (int r = 0; r < column->shownCount() && row < 0; ++r)
    if (!isOwnPost(column->delegate()->postAt(r), own)) row = r;
  QVERIFY(row >= 0);
  const BoardPost post = column->delegate()->postAt(row);
  const qint64 postId = std::visit([](const auto &p) { return p.id; }, post);
  const QString kind = mode == ExchangeScreen::Mode::loads ? QStringLiteral("load") : QStringLiteral("vehicle");
  const QRect button = column->delegate()->buttons(row).contact;
  column->scrollArea()->ensureVisible(0, list->mapTo(column->scrollArea()->widget(), button.center()).y(), 0, 200);
  QApplication::processEvents();
  const QPoint at = button.center();

  // The cursor rests on the button as a user's does, so the teardown sends the list a leave.
  QCursor::setPos(list->viewport()->mapToGlobal(at));
  QTest::mouseMove(list->viewport(), at);
  QTRY_COMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);

  QTRY_COMPARE(shell->section(), ShellSection::Chats);
  QTRY_VERIFY(!board);
  QTRY_VERIFY(chats.state->chats().activeChatId().has_value());
  QCOMPARE(shell->content()->objectName(), QStringLiteral("chatScreen"));
  // The conversation of that post's company.
  QCOMPARE(chats.to("POST", QStringLiteral("/chats/contact-%1/%2").arg(kind).arg(postId)).size(), 1);
  ShellHooks::reset();
}

QTEST_MAIN(BoardContactTest)
#include "board_contact_test.moc"
