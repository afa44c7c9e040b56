// A screen of the signed-in sample account in an active window, and what the keyboard meets on
// it, for the keyboard's tests.
#pragma once

#include "l10n/app_localizations_scope.h"
#include "shared/accessible_parts.h"
#include "shared/button_variant.h"
#include "support/chat_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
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

  ChatFixture chats;
  QWidget root;
};
