// The exchange board of the stand-in's sample account in a window on the offscreen platform,
// for the tests of the cards, the banner and the filter panel; with the requests the stand-in
// logged for the advertisement events.
#pragma once

#include "core/state/app_state.h"
#include "features/exchange/board_column.h"
#include "features/exchange/exchange_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shell/hosted_screens.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QApplication>
#include <QVBoxLayout>

struct CardsFixture {
  explicit CardsFixture(std::chrono::milliseconds debounce = std::chrono::milliseconds(150)) {
    ExchangeScreen::timings() = ExchangeScreen::Timings{debounce, std::chrono::milliseconds(20)};
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    auto *layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
  }
  ~CardsFixture() { ExchangeScreen::timings() = ExchangeScreen::Timings{}; }

  ExchangeScreen *makeScreen(int width = 1280, int height = 900) {
    ExchangeScreen::Options options;
    options.onOpenChats = [this] { ++chatsOpened; };
    options.makeChatPane = makeBoardChatPane;
    root.resize(width, height);
    screen = new ExchangeScreen(std::move(options), &root);
    root.layout()->addWidget(screen);
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) qWarning("The board window was not exposed");
    QCoreApplication::processEvents();
    return screen;
  }
  BoardColumn *column() const { return screen->column(screen->mode()); }

  // "<id>/<event>" of every advertisement event so far, in the order the stand-in took them.
  QStringList adEvents() const {
    QStringList out;
    for (const StandinRequest &r : chats.server.requests())
      if (r.method == "POST" && r.path.startsWith(QStringLiteral("/api/ads/"))) out.append(r.path.mid(9));
    return out;
  }
  QStringList impressions() const { return adEvents().filter(QStringLiteral("/impression")); }

  static void applyTheme(bool dark) {
    const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
    applyThemeToApplication(theme, DesktopPreferenceTextScaler());
  }

  ChatFixture chats;
  QWidget root;
  ExchangeScreen *screen = nullptr;
  int chatsOpened = 0;
};
