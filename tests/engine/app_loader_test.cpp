// test-label: engine
#include "engine/app_loader.h"
#include "engine/method_channel.h"

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class AppLoaderTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void loadsTheAppLibraryIntoTheContainer() {
    QWidget container;
    new QVBoxLayout(&container);
    engine::Messenger messenger;
    engine::AppLoader loader;
    QVERIFY2(loader.run(&container, &messenger), qPrintable(loader.errorString()));
    QVERIFY(container.layout()->count() > 0);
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
