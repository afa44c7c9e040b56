// A screen of the signed-in sample account in an active window, for the keyboard's tests.
#pragma once

#include "l10n/app_localizations_scope.h"
#include "support/chat_fixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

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
