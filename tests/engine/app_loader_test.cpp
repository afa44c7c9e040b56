// test-label: engine
#include "engine/app_loader.h"
#include "backend/standin_server.h"
#include "core/state/app_state.h"
#include "engine/method_channel.h"
#include "vemtor_app.h"

#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class AppLoaderTest : public QObject {
  Q_OBJECT

  // The App talks to the stand-in on loopback only, never to the production address.
  StandinServer server_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.start());
    qputenv("VEMTOR_API_BASE_URL", server_.apiBaseUrl().toUtf8());
    qputenv("VEMTOR_WEB_BASE_URL", "http://127.0.0.1");
    qputenv("VEMTOR_REALTIME_SCHEME", "ws");
    qputenv("VEMTOR_REALTIME_HOST", "127.0.0.1");
    qputenv("VEMTOR_REALTIME_PORT", "9");
  }

  void loadsTheAppLibraryIntoTheContainer() {
    QPointer<AppState> state;
    {
      QWidget container;
      new QVBoxLayout(&container);
      engine::Messenger messenger;
      engine::AppLoader loader;
      QVERIFY2(loader.run(&container, &messenger), qPrintable(loader.errorString()));
      QVERIFY(container.layout()->count() > 0);
      // The loaded library holds its own copy of the code this test links (it exports nothing
      // but its entry), so its root is found by class name; the classes are the same.
      QWidget *loaded = nullptr;
      for (QWidget *w : container.findChildren<QWidget *>())
        if (qstrcmp(w->metaObject()->className(), "VemtorApp") == 0) loaded = w;
      QVERIFY(loaded);
      auto *root = static_cast<VemtorApp *>(loaded);
      state = root->state();
      QVERIFY(state);
      QVERIFY(!state->session().initialized());  // the saved token is still being read
    }
    // The container (and the root in it) went while start-up was reading the key store. The
    // state and its clients stay for the run, so the answer resumes into live objects.
    QTRY_VERIFY(state && state->session().initialized());
    QTRY_COMPARE(server_.requestsTo("GET", QStringLiteral("/api/platform/settings/public")).size(), 1);
  }

  void missingLibraryIsReported() {
    QWidget container;
    engine::Messenger messenger;
    engine::AppLoader loader(QStringLiteral("/nonexistent/libApp.so"));
    QVERIFY(!loader.run(&container, &messenger));
    QVERIFY(!loader.errorString().isEmpty());
  }

  void hostExitsNonZeroWhenTheLibraryCannotBeLoaded() {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEMTOR_APP_LIBRARY"), QStringLiteral("/nonexistent/libApp.so"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vemtor"), {});
    QVERIFY(host.waitForFinished(20000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY(host.exitCode() != 0);
    QVERIFY(host.readAllStandardError().contains("Unable to load the application library"));
  }
};

QTEST_MAIN(AppLoaderTest)
#include "app_loader_test.moc"
