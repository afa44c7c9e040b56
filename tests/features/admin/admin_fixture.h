// The sample administrator signed in (by password) against the stand-in, with the console open
// on a window-sized root. VEMTOR_SCREENSHOT_DIR (with VEMTOR_SCREENSHOT_THEME=dark and
// VEMTOR_SCREENSHOT_LANGUAGE) saves what the tests look at.
#pragma once

#include "backend/sample_admin.h"
#include "features/admin/admin_screen.h"
#include "l10n/app_localizations_scope.h"
#include "support/state_fixture.h"
#include "support/theme_switch.h"

#include <QTest>

namespace admin_fixture {

// With screenshots asked for, the theme they ask for.
inline void applyScreenshotTheme() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) return;
  applyThemeLive(qEnvironmentVariable("VEMTOR_SCREENSHOT_THEME") == QLatin1StringView("dark"));
}

inline void screenshot(QWidget *widget, const QString &name) {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) return;
  QTest::qWait(50);  // what the last change made is laid out
  saveLook(widget, name);
}

// The visible dialog of that type (and object name) under `parent` now, or none.
template <typename Dialog>
Dialog *shownDialog(QWidget *parent, const QString &name = {}) {
  Dialog *dialog = nullptr;
  for (Dialog *d : parent->findChildren<Dialog *>())
    if (d->isVisible() && (name.isEmpty() || d->objectName() == name)) dialog = d;
  return dialog;
}

// The same, waiting up to five seconds for it to show.
template <typename Dialog>
Dialog *openDialog(QWidget *parent, const QString &name = {}) {
  Dialog *dialog = nullptr;
  QTest::qWaitFor([&] { return (dialog = shownDialog<Dialog>(parent, name)) != nullptr; }, 5000);
  return dialog;
}

struct Fixture : StateFixture {
  Fixture() {
    applyScreenshotTheme();
    awaitTask(state->session().bootstrap());
    awaitTask(state->session().loginWithPassword(QString::fromLatin1(sample::kAdminPhone),
                                                 QString::fromLatin1(sample::kAdminPassword)));
    const QString language = qEnvironmentVariable("VEMTOR_SCREENSHOT_LANGUAGE");
    new AppLocalizationsScope(&root, language.isEmpty() ? QLocale(QLocale::English) : QLocale(language));
    AppState::provide(&root, state.get());
    root.resize(1180, 860);
  }

  AdminScreen *open() {
    screen = new AdminScreen(&root);
    screen->setGeometry(root.rect());
    root.show();
    settle();
    server.clearLog();
    return screen;
  }
  void settle() const {
    QVERIFY(QTest::qWaitFor([this] { return !screen->isLoading(); }, 10000));
  }
  // Answers that path with `body` (after `delayMs`), the administrator's token only.
  void answer(const QString &path, const QJsonObject &body, int status = 200, int delayMs = 0) {
    server.route("GET", QStringLiteral("/api") + path, [body, status, delayMs](const StandinRequest &request) {
      StandinResponse response = sample::adminAuthorized(request)
                                     ? StandinResponse::json(body, status)
                                     : StandinResponse::json(QJsonObject{{"message", "Unauthenticated."}}, 401);
      response.delayMs = delayMs;
      return response;
    });
  }
  void screenshot(QWidget *widget, const QString &name) const { admin_fixture::screenshot(widget, name); }

  QWidget root;
  AdminScreen *screen = nullptr;
};

}  // namespace admin_fixture
