// A screen of the signed-in sample account in an active window, and what the keyboard meets on
// it, for the keyboard's tests.
#pragma once

#include "backend/sample_chats.h"
#include "features/chat/screen/chat_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/accessible_parts.h"
#include "shared/button_variant.h"
#include "support/chat_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

// What the program's root installs for the keyboard and screen readers (the accessible parts of
// painted controls, the buttons' focus ring), and English dates, for a keyboard test's start.
inline void installKeyboardParts() {
  installAccessibleParts();
  installButtonFocusRing();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

// What a screen reader says of the widget that has the focus: its accessible name.
inline QString focusedName() {
  QWidget *w = QApplication::focusWidget();
  if (!w) return QStringLiteral("<none>");
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
  const QString name = iface ? iface->text(QAccessible::Name) : QString();
  return name.isEmpty()
             ? QStringLiteral("<unnamed %1 %2>").arg(QLatin1String(w->metaObject()->className()), w->objectName())
             : name;
}

// The names met pressing Tab `count` times, starting at the focus of the moment.
inline QStringList tabWalk(int count) {
  QStringList names{focusedName()};
  for (int i = 0; i < count; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    names.append(focusedName());
  }
  return names;
}

// What is wrong with the keyboard's place now; empty when nothing. The keyboard lies inside
// `screen`, the screen shown (or inside the menu or dialog open over it), on a visible control
// that is on and that Space or Return acts on: a button or another pressable part, a field, a
// drop-down, or a list with a current row. Never on the rail, a hidden or turned-off control, a
// bare pane, or a list with no current row.
inline QString keyboardPlaceProblem(const QWidget *screen) {
  // An open menu takes the keys whatever holds the focus under it.
  if (QApplication::activePopupWidget()) return {};
  // Between a dialog's closing and the window system's activating the window again, the keys go
  // to the window's own focus widget once it is active.
  QWidget *focus = QApplication::focusWidget();
  if (!focus) focus = screen->window()->focusWidget();
  QWidget *over = QApplication::activeModalWidget();
  if (over && focus && (focus == over || over->isAncestorOf(focus))) return {};
  if (!focus) return QStringLiteral("the keyboard is nowhere");
  const QString where = QStringLiteral("%1 (%2 %3)")
                            .arg(focusedName(), QLatin1String(focus->metaObject()->className()), focus->objectName());
  if (over) return QStringLiteral("a menu or dialog is open, the keyboard is under it on ") + where;
  if (focus != screen && !screen->isAncestorOf(focus)) return QStringLiteral("outside the screen shown: ") + where;
  if (!focus->isVisible() || !focus->isEnabled()) return QStringLiteral("on a hidden or turned-off control: ") + where;
  if (const auto *list = qobject_cast<const QAbstractItemView *>(focus))
    return list->currentIndex().isValid() ? QString() : QStringLiteral("on a list with no current row: ") + where;
  if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus) ||
      qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QComboBox *>(focus) ||
      qobject_cast<const QAbstractButton *>(focus))
    return {};
  // A control of our own (a card, a chip): pressable to screen readers as to the keys.
  if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus))
    if (QAccessibleActionInterface *actions = iface->actionInterface())
      if (actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return {};
  return QStringLiteral("on nothing Space or Return acts on: ") + where;
}

// A screen of the signed-in sample account, loaded, in an active window.
struct ScreenFixture {
  ScreenFixture() {
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 860);
  }
  template <typename Screen>
  Screen *show(Screen *screen) {
    screen->setGeometry(root.rect());
    root.show();
    QApplication::setActiveWindow(&root);
    if (!QTest::qWaitForWindowActive(&root)) qWarning("The window did not become active");
    QTest::qWait(300);
    return screen;
  }
  // The chat screen over the sample account's many conversations, loaded.
  ChatScreen *showSampleChats() {
    installSampleChats(chats.server, true);
    awaitTask(chats.state->chats().refreshChats());
    return show(new ChatScreen({}, false, &root));
  }

  ChatFixture chats;
  QWidget root;
};
