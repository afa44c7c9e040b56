// test-label: keychain
// The secure store where the key-store library fails: only a desktop without any secret
// service sends the run's secrets to memory; a failure of a service that is there fails the
// operation. The program runs without a session bus, so every keychain job really fails.
#include "platform/keychain_secure_store.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class KeychainFallbackTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void withoutAnySecretServiceTokensLiveInMemory() {
    KeychainSecureStore store(QStringLiteral("vemtor-desktop-test"));
    awaitTask(store.write(QStringLiteral("jwt"), QStringLiteral("t-1")));
    QVERIFY(store.usingMemoryFallback());
    QCOMPARE(awaitTask(store.read(QStringLiteral("jwt"))).value_or(QString()), QStringLiteral("t-1"));
  }

  // As when the service times out on D-Bus or its unlock prompt is dismissed.
  void failureOfAPresentServiceFailsTheOperation() {
    KeychainSecureStore store(QStringLiteral("vemtor-desktop-test"), [] { return true; });
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(store.write(QStringLiteral("jwt"), QStringLiteral("t-1"))));
    QVERIFY(!store.usingMemoryFallback());
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(store.read(QStringLiteral("jwt"))));
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(store.remove(QStringLiteral("jwt"))));
  }
};

int main(int argc, char **argv) {
  // No session bus and nothing to start one with, before anything looks for it.
  QTemporaryDir runtime;
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("DISPLAY");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  QCoreApplication app(argc, argv);
  KeychainFallbackTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "keychain_fallback_test.moc"
