// The sample administrator signed in (by password) against the stand-in, with the console open
// on a window-sized root. VEMTOR_SCREENSHOT_DIR (with VEMTOR_SCREENSHOT_THEME=dark and
// VEMTOR_SCREENSHOT_LANGUAGE) saves what the tests look at.
#pragma once

#include "backend/sample_admin.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "features/admin/admin_screen.h"
#include "l10n/app_localizations_scope.h"
#include "platform/memory_secure_store.h"
#include "support/state_doubles.h"
#include "support/test_support.h"
#include "theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace admin_fixture {

// With screenshots asked for, the theme they ask for.
inline void applyScreenshotTheme() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) return;
  const VemtorTheme theme = qEnvironmentVariable("VEMTOR_SCREENSHOT_THEME") == QLatin1StringView("dark")
                                ? buildVemtorDarkTheme()
                                : buildVemtorTheme();
  VemtorTheme::setCurrent(theme);
  qApp->setPalette(theme.palette());
  qApp->setFont(theme.applicationFont(DesktopPreferenceTextScaler()));
  qApp->setStyleSheet(theme.styleSheet(DesktopPreferenceTextScaler()));
}

inline void screenshot(QWidget *widget, const QString &name) {
  const QString dir = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QTest::qWait(50);  // what the last change made is laid out
  widget->grab().save(QDir(dir).filePath(name));
}

struct Fixture {
  Fixture() {
    applyScreenshotTheme();
    installSampleData(server);
    server.start();
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    state = std::make_unique<AppState>(api.get(), &hooks, nullptr, &host, &settings);
    awaitTask(state->bootstrap());
    awaitTask(state->loginWithPassword(QString::fromLatin1(sample::kAdminPhone),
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
  QList<StandinRequest> to(const QByteArray &method, const QString &path) const {
    return server.requestsTo(method, QStringLiteral("/api") + path);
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

  StandinServer server;
  MemorySecureStore store;
  QTemporaryDir dir;
  QSettings settings{dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
  std::unique_ptr<ApiClient> api;
  RecordingHostBridge host;
  RecordingNotificationHooks hooks;
  std::unique_ptr<AppState> state;
  QWidget root;
  AdminScreen *screen = nullptr;
};

}  // namespace admin_fixture
