// test-label: a11y chat-list
// The conversation list as a screen reader and a keyboard-only user meet it, against the
// stand-in's long sample list: each row is named after its conversation and described by its
// preview, time, unread count and pinned and muted marks in the language of the moment; the
// arrow keys move through the rows, Enter opens one and the Menu key opens its room menu.
#include "features/chat/common/chat_display.h"
#include "features/chat/list/conversation_list_fixture.h"
#include "features/chat/list/conversation_list_model.h"
#include "l10n/app_localizations.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QTest>

namespace {

// The accessible child of the chat's row: the view's child sitting where the row is painted.
QAccessibleInterface *rowOf(const ListFixture &f, qint64 id) {
  QListView *view = f.list()->view();
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
  const QModelIndex index = f.list()->model()->index(f.list()->model()->rowOf(id));
  const QRect local = view->visualRect(index);
  const QRect onScreen(view->viewport()->mapToGlobal(local.topLeft()), local.size());
  for (int i = 0; iface && index.isValid() && i < iface->childCount(); ++i)
    if (QAccessibleInterface *child = iface->child(i); child && child->rect() == onScreen) return child;
  return nullptr;
}

// The window made active, as the keyboard needs it.
void activate(ListFixture &f) {
  f.root.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
}

}  // namespace

class ConversationListAccessibleTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyThemeLive(false); }

  void rowsAreNamedAndDescribed_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English);
    QTest::newRow("German") << QLocale(QLocale::German);
  }
  void rowsAreNamedAndDescribed() {
    QFETCH(QLocale, locale);
    ListFixture f(locale);
    const AppLocalizations &texts = AppLocalizations::of(&f.root);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list()->view());
    QVERIFY(list);
    QVERIFY(list->childCount() >= f.list()->model()->rowCount());
    // Every row the view lays out is named after its conversation.
    for (int r = 0; r < f.list()->model()->rowCount(); ++r) {
      const QModelIndex index = f.list()->model()->index(r);
      const ConversationRow &row = f.list()->model()->row(r);
      QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), chat_display::chatDisplayTitle(row.other, texts));
      QVERIFY(!index.data(Qt::AccessibleTextRole).toString().isEmpty());
      QVERIFY(!index.data(Qt::AccessibleDescriptionRole).toString().isEmpty());
    }
    struct Case {
      qint64 id;
      QString mark;
    };
    for (const Case &c : {Case{kUnread, texts.unreadCount(1)}, Case{kPinned, texts.chatPinnedMark()},
                          Case{kMuted, texts.chatMutedMark()}}) {
      QAccessibleInterface *row = rowOf(f, c.id);
      QVERIFY2(row, qPrintable(QString::number(c.id)));
      const ConversationRow &held = f.list()->model()->row(f.list()->model()->rowOf(c.id));
      QCOMPARE(row->text(QAccessible::Name), chat_display::chatDisplayTitle(held.other, texts));
      const QString description = row->text(QAccessible::Description);
      QVERIFY2(description.contains(c.mark), qPrintable(description));
      QVERIFY2(description.contains(chat_display::messagePreview(chat_display::lastMessage(held.chat))),
               qPrintable(description));
    }
    // A plain row carries none of the marks.
    const QString plain = rowOf(f, kPlain)->text(QAccessible::Description);
    QVERIFY(!plain.contains(texts.chatPinnedMark()) && !plain.contains(texts.chatMutedMark()));
  }

  void keyboardMovesOpensAndOffersTheMenu() {
    ListFixture f;
    activate(f);
    f.list()->view()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.list()->view()->hasFocus());
    // Tab lands on the first row; Down moves to the next, Enter opens it.
    QCOMPARE(f.list()->view()->currentIndex().row(), 0);
    QTest::keyClick(f.list()->view(), Qt::Key_Down);
    QCOMPARE(f.list()->view()->currentIndex().row(), 1);
    const qint64 second = f.list()->model()->row(1).chat.id;
    QTest::keyClick(f.list()->view(), Qt::Key_Return);
    QTRY_COMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(second));
    // The Menu key opens the current row's room menu, as its menu button does.
    f.list()->view()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.list()->view(), Qt::Key_Menu);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = QApplication::activePopupWidget() ? qobject_cast<QMenu *>(QApplication::activePopupWidget())
                                                          : nullptr) != nullptr);
    menu->close();

    // The current row's ring, in light and dark (saved for a look).
    f.list()->view()->setFocus(Qt::TabFocusReason);
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      QApplication::processEvents();
      saveLook(f.screen, QStringLiteral("chat-list-focus%1").arg(dark ? "-dark" : ""));
    }
    applyThemeLive(false);
  }
};

QTEST_MAIN(ConversationListAccessibleTest)
#include "conversation_list_accessible_test.moc"
