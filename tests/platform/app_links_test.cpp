// test-label: platform
// App links: the link normaliser, the listener's pending list and repeats, and the hand-over
// of a link from a second start of the program to the running one (two processes).
#include "core/platform/app_deep_links.h"
#include "core/platform/app_link_service.h"
#include "platform/fake_app_link_source.h"
#include "platform/linux_app_link_source.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Run as the second start: `<test> --hand-over <socket> [link]` hands the link over and exits
// 0 when the running program took it, 3 when none is running.
constexpr const char *kHandOver = "--hand-over";
}  // namespace

class AppLinksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { AppLinkService::resetForTests(); }

  void normalizesLinksToApplicationPaths_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path");
    QTest::newRow("scheme with host, query and fragment") << "  vemtor://exchange/loads/42?x=1#top  "
                                                          << "/exchange/loads/42";
    QTest::newRow("scheme in capitals") << "VEMTOR://chats/7"
                                        << "/chats/7";
    QTest::newRow("scheme without host") << "vemtor:///my-posts"
                                         << "/my-posts";
    QTest::newRow("scheme alone") << "vemtor://"
                                  << "/";
    QTest::newRow("scheme decodes segments") << "vemtor://profile/a%20b"
                                             << "/profile/a b";
    QTest::newRow("web link") << "https://vemtor.app/chats/5?utm_source=share"
                              << "/chats/5";
    QTest::newRow("web link stays encoded") << "https://vemtor.app/profile/a%20b"
                                            << "/profile/a%20b";
    QTest::newRow("web link without path") << "https://vemtor.app"
                                           << "https://vemtor.app";
    QTest::newRow("plain path") << "/exchange/vehicles/9"
                                << "/exchange/vehicles/9";
    QTest::newRow("relative path") << "chats/5"
                                   << "/chats/5";
    QTest::newRow("empty") << "   "
                           << "";
    QTest::newRow("unparsable") << "http://[oops"
                                << "http://[oops";
  }
  void normalizesLinksToApplicationPaths() {
    QFETCH(QString, link);
    QFETCH(QString, path);
    QCOMPARE(AppDeepLinks::normalizeToPath(link), path);
  }

  void findsTheLinkAmongTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    QTest::newRow("scheme link") << QStringList{"vemtor", "vemtor://chats/7"} << "vemtor://chats/7";
    QTest::newRow("after options") << QStringList{"vemtor", "-platform", "xcb", "https://vemtor.app/chats/1"}
                                   << "https://vemtor.app/chats/1";
    QTest::newRow("none") << QStringList{"vemtor", "--verbose", "notes.txt"} << QString();
    QTest::newRow("program name is no link") << QStringList{"vemtor://x"} << QString();
  }
  void findsTheLinkAmongTheArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    QCOMPARE(LinuxAppLinkSource::linkFromArguments(arguments).value_or(QString()), link);
  }

  void acceptsTheLaunchLinkAfterSubscribingAndDropsRepeats() {
    FakeAppLinkSource source;
    source.launch = QStringLiteral("vemtor://chats/1");
    AppLinkService::setSource(&source);
    QSignalSpy broadcast(AppLinkService::instance(), &AppLinkService::links);
    awaitTask(AppLinkService::start());
    awaitTask(AppLinkService::start());  // later calls do nothing
    QCOMPARE(source.starts, 1);
    QCOMPARE(source.launchLinkReads, 1);
    // Delivered after the accepting call has returned, not inside it.
    QCOMPARE(broadcast.size(), 0);
    for (const char *link : {"vemtor://chats/2", "vemtor://chats/2", "  ", "vemtor://chats/1", "vemtor://chats/2"})
      source.open(QString::fromLatin1(link));
    QTRY_COMPARE(broadcast.size(), 4);
    const QStringList expected{"vemtor://chats/1", "vemtor://chats/2", "vemtor://chats/1", "vemtor://chats/2"};
    QCOMPARE(AppLinkService::consumePendingLinks(), expected);
    QVERIFY(AppLinkService::consumePendingLinks().isEmpty());
    // A repeat of the last link is dropped even much later.
    source.open(QStringLiteral("vemtor://chats/2"));
    QVERIFY(AppLinkService::consumePendingLinks().isEmpty());
  }

  void aSourceThatCannotStartFailsTheStart() {
    FakeAppLinkSource source;
    source.failStart = true;
    AppLinkService::setSource(&source);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(AppLinkService::start()));
  }

  void secondStartHandsItsLinkToTheRunningProgram() {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("vemtor.sock"));
    SingleInstance running(name);
    QVERIFY(running.listen());
    // Only the user may open the socket.
    QCOMPARE(
        QFileInfo(name).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFile::Permissions());
    LinuxAppLinkSource source(&running, {QStringLiteral("vemtor")});
    AppLinkService::setSource(&source);
    awaitTask(AppLinkService::start());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    QCOMPARE(runSecondStart(name, QStringLiteral("vemtor://chats/7")), 0);
    QCOMPARE(activations.size(), 1);
    QCOMPARE(AppLinkService::consumePendingLinks(), QStringList{"vemtor://chats/7"});

    // The same link again: dropped as a repeat, but the window is still asked to come forward.
    QCOMPARE(runSecondStart(name, QStringLiteral("vemtor://chats/7")), 0);
    QCOMPARE(activations.size(), 2);
    QVERIFY(AppLinkService::consumePendingLinks().isEmpty());

    // A bare second start only brings the window forward.
    QCOMPARE(runSecondStart(name, QString()), 0);
    QCOMPARE(activations.size(), 3);
    QVERIFY(AppLinkService::consumePendingLinks().isEmpty());
  }

  void firstStartFindsNoOneAndTakesOverAStaleSocket() {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("vemtor.sock"));
    QCOMPARE(runSecondStart(name, QStringLiteral("vemtor://chats/7")), 3);
    QFile stale(name);  // left by a program that ended without cleaning up
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance running(name);
    QVERIFY2(running.listen(), qPrintable(running.errorString()));
    QVERIFY(running.isListening());
  }

 private:
  // Starts this test program as a second start of the program and waits for its exit code.
  static int runSecondStart(const QString &socket, const QString &link) {
    QProcess process;
    QStringList arguments{QString::fromLatin1(kHandOver), socket};
    if (!link.isEmpty()) arguments.append(link);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForStarted(5000)) return -1;
    // The running side answers from this event loop.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) return -2;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
  }
};

int main(int argc, char **argv) {
  if (argc >= 3 && qstrcmp(argv[1], kHandOver) == 0) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const QString socket = arguments.takeAt(2);
    arguments.removeAt(1);
    SingleInstance single(socket);
    return single.handOver(LinuxAppLinkSource::linkFromArguments(arguments).value_or(QString())) ? 0 : 3;
  }
  QCoreApplication app(argc, argv);
  AppLinksTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "app_links_test.moc"
