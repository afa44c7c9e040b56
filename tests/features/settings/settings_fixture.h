// What the settings tests share: the sample account signed in against the stand-in, the hub in
// a root that follows the language preference as the program's root does, and the screenshot
// switches of the other screens' tests.
#pragma once

#include "backend/sample_state.h"
#include "core/task_util.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tile.h"
#include "l10n/app_localizations_scope.h"
#include "shared/message_bar.h"
#include "shell/hosted_screens.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"

#include <QTest>

namespace settings_fixture {

struct Fixture {
  Fixture() {
    const bool screenshots = !qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR");
    applyThemeLive(screenshots && qEnvironmentVariable("VEMTOR_SCREENSHOT_THEME") == QLatin1StringView("dark"));
    // Screenshots may be taken in another language; the tests read the English texts.
    const QString language = qEnvironmentVariable("VEMTOR_SCREENSHOT_LANGUAGE");
    scope = new AppLocalizationsScope(&root, language.isEmpty() ? QLocale(QLocale::English) : QLocale(language));
    AppState::provide(&root, chats.state.get());
    // As the program's root: a new language preference loads its table and tells every window.
    followedLanguage = chats.state->preferences().current().language;
    QObject::connect(chats.state.get(), &AppState::changed, scope, [this] {
      const QString code = chats.state->preferences().current().language;
      if (code == followedLanguage) return;
      followedLanguage = code;
      scope->setLocale(QLocale(code));
      QEvent change(QEvent::LanguageChange);
      QCoreApplication::sendEvent(qApp, &change);
    });
    root.resize(1240, 860);
  }
  ~Fixture() { applyThemeLive(false); }

  SettingsScreen *open() {
    screen = new SettingsScreen([this] { ++profileOpened; }, [this] { ++adminOpened; }, makeSettingsSubPage, &root);
    screen->setGeometry(root.rect());
    root.show();
    QTest::qWait(50);
    chats.server.clearLog();
    return screen;
  }
  // Serves `changes` over the sample profile from now on and refreshes, so the state holds it.
  void serveProfile(const QJsonObject &changes, const QStringList &removed = {}) {
    QJsonObject user = sample::profile();
    for (const QString &key : removed) user.remove(key);
    for (auto it = changes.begin(); it != changes.end(); ++it) user.insert(it.key(), it.value());
    chats.server.route("GET", QStringLiteral("/api/me"), StandinResponse::json(QJsonObject{{"data", user}}));
    awaitTask(chats.state->refreshAll());
  }
  QList<StandinRequest> to(const QByteArray &method, const QString &path) const { return chats.to(method, path); }
  QString messageBar() const {
    MessageBar *bar = MessageBar::current(screen);
    return bar && bar->isVisible() ? bar->text() : QString();
  }
  template <typename T>
  T *pane() const {
    return qobject_cast<T *>(screen->sectionPane());
  }

  ChatFixture chats;
  QWidget root;
  AppLocalizationsScope *scope = nullptr;
  QString followedLanguage;  // the preference the scope last followed
  SettingsScreen *screen = nullptr;
  int profileOpened = 0;
  int adminOpened = 0;
};

template <typename T>
T *waitForDialog(QWidget *root) {
  T *dialog = nullptr;
  (void)QTest::qWaitFor([&] { return (dialog = root->findChild<T *>()) && dialog->isVisible(); }, 3000);
  return dialog;
}

}  // namespace settings_fixture
