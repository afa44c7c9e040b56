// test-label: a11y thread
// The painted thread as a screen reader meets it, through its QAccessible interface (no bus):
// its children read each message's sender, text, time and delivery in the language of the
// moment, sit where they are painted, follow the keyboard's focus, and a message's default
// action opens its actions as a long press does.
#include "features/chat/actions/message_actions_fixture.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/thread/message_thread.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

using namespace message_actions_fixture;

namespace {

// The thread's accessible child that stands for message `id`, and its index.
std::pair<QAccessibleInterface *, int> childOf(Messages *thread, qint64 id) {
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(thread);
  for (int i = 0; list && i < list->childCount(); ++i)
    if (thread->itemKey(i) == QStringLiteral("message-%1").arg(id)) return {list->child(i), i};
  return {nullptr, -1};
}

}  // namespace

class MessageThreadAccessibleTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyTheme(false); }

  void childrenReadTheMessages_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English);
    QTest::newRow("German") << QLocale(QLocale::German);
  }
  void childrenReadTheMessages() {
    QFETCH(QLocale, locale);
    Fixture f;
    ChatScreen *screen = openChatScreen(f);
    f.root.findChild<AppLocalizationsScope *>()->setLocale(locale);
    const AppLocalizations &texts = AppLocalizations::of(&f.root);
    Messages *thread = screen->thread();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(thread);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), texts.messageList());
    QCOMPARE(list->childCount(), thread->itemCount());
    // The oldest child is the first day's pill, read as its label.
    QCOMPARE(list->child(0)->role(), QAccessible::StaticText);
    QCOMPARE(list->child(0)->text(QAccessible::Name), thread->item(0)->accessibleName());
    QVERIFY(!list->child(0)->text(QAccessible::Name).isEmpty());

    const chat_display::ChatClock clock{{}, chat_display::systemZone()};
    struct Case {
      qint64 id;
      QString delivery;  // empty: none is read (another's message)
    };
    for (const Case &c : {Case{actions::kPartnerMessage, {}}, Case{actions::kReadWithTimes, texts.read()},
                          Case{actions::kJustSent, texts.sent()}}) {
      const ChatMessage m = f.message(c.id);
      const auto [child, index] = childOf(thread, c.id);
      QVERIFY2(child, qPrintable(QString::number(c.id)));
      QCOMPARE(child->role(), QAccessible::ListItem);
      QStringList expected{m.sender.name, m.body->trimmed(),
                           chat_display::messageBubbleTime(texts, m.createdAt, clock)};
      if (!c.delivery.isEmpty()) expected.append(c.delivery);
      QCOMPARE(child->text(QAccessible::Name), expected.join(QStringLiteral(", ")));
      QCOMPARE(list->indexOfChild(child), index);
      QCOMPARE(child->parent(), list);
      // Where it is painted, and found there.
      const QRect onScreen(thread->viewport()->mapToGlobal(thread->itemRect(index).topLeft()),
                           thread->itemRect(index).size());
      QCOMPARE(child->rect(), onScreen);
      QCOMPARE(list->childAt(onScreen.center().x(), onScreen.center().y()), child);
    }
    // A message deleted for everyone reads as such, never as its old text.
    const auto [deleted, at] = childOf(thread, actions::kDeletedForEveryone);
    QVERIFY(deleted);
    QVERIFY2(deleted->text(QAccessible::Name).contains(texts.deletedMessage()),
             qPrintable(deleted->text(QAccessible::Name)));
  }

  // The default action, its menu action, Enter and the Menu key all open the message's action
  // overlay, as a long press does; the keyboard's Up and Down move the focused child.
  void defaultActionOpensTheActions_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("long press") << QStringLiteral("long press");
    QTest::newRow("press action") << QAccessibleActionInterface::pressAction();
    QTest::newRow("showMenu action") << QAccessibleActionInterface::showMenuAction();
    QTest::newRow("Enter") << QStringLiteral("Enter");
    QTest::newRow("Menu key") << QStringLiteral("Menu");
  }
  void defaultActionOpensTheActions() {
    QFETCH(QString, how);
    Fixture f;
    ChatScreen *screen = openChatScreen(f);
    Messages *thread = screen->thread();
    const auto [child, index] = childOf(thread, actions::kPartnerMessage);
    QVERIFY(child);
    QVERIFY(child->actionInterface());
    QCOMPARE(child->actionInterface()->actionNames(),
             (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
    if (how == QLatin1String("long press")) {
      longPress(thread, threadBubble(thread, actions::kPartnerMessage).at(QStringLiteral("bubble")));
    } else if (how == QLatin1String("Enter") || how == QLatin1String("Menu")) {
      f.root.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&f.root));
      thread->setFocus(Qt::TabFocusReason);
      thread->keyboard().setIndex(index);
      QTest::keyClick(thread, how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Menu);
    } else {
      child->actionInterface()->doAction(how);
    }
    QPointer<MessageActionOverlay> overlay = openedOverlay(&f.root);
    QVERIFY(overlay);
    QVERIFY(overlay->findChild<MessageContextPreview *>(
        QStringLiteral("message-action-preview-%1").arg(actions::kPartnerMessage)));
    overlay->dismiss();
    QTRY_VERIFY(!overlay);
  }

  void keyboardMovesTheFocusedChild() {
    Fixture f;
    ChatScreen *screen = openChatScreen(f);
    Messages *thread = screen->thread();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(thread);
    f.root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    thread->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(thread->hasFocus());
    // Focus lands on a message in sight, the newest that shows whole.
    const int start = thread->keyboard().index();
    QVERIFY(start >= 0);
    QVERIFY(thread->viewport()->rect().contains(thread->itemRect(start)));
    QCOMPARE(list->focusChild(), list->child(start));
    QVERIFY(list->child(start)->state().focused);
    // Up skips day pills to the message before; Down comes back; the focused child follows.
    QTest::keyClick(thread, Qt::Key_Up);
    const int up = thread->keyboard().index();
    QVERIFY(up >= 0 && up < start);
    QVERIFY(ThreadKeyboard::focusable(thread->item(up)));
    for (int i = up + 1; i < start; ++i) QVERIFY(!ThreadKeyboard::focusable(thread->item(i)));
    QCOMPARE(list->focusChild(), list->child(up));
    QVERIFY(!list->child(start)->state().focused);
    QTest::keyClick(thread, Qt::Key_Down);
    QCOMPARE(thread->keyboard().index(), start);
    // Home goes to the oldest message and brings it into sight.
    QTest::keyClick(thread, Qt::Key_Home);
    const int oldest = thread->keyboard().index();
    QVERIFY(oldest >= 0);
    for (int i = 0; i < oldest; ++i) QVERIFY(!ThreadKeyboard::focusable(thread->item(i)));
    QVERIFY(thread->viewport()->rect().contains(thread->itemRect(oldest)));
    QVERIFY(!list->child(oldest)->state().offscreen);

    // The ring around the focused bubble, in light and dark (saved for a look).
    for (const bool dark : {false, true}) {
      applyTheme(dark);
      QApplication::processEvents();
      saveLook(thread, QStringLiteral("thread-focus%1").arg(dark ? "-dark" : ""));
    }
    applyTheme(false);
  }
};

QTEST_MAIN(MessageThreadAccessibleTest)
#include "message_thread_accessible_test.moc"
