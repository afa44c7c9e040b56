// test-label: keychain
// The secure store on the real secret service (gnome-keyring in the private D-Bus session
// that scripts/test starts).
#include "platform/keychain_secure_store.h"
#include "support/test_support.h"

#include <QTest>
#include <QUuid>

class KeychainSecureStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void writesReadsAndDeletesThroughTheSecretService() {
    KeychainSecureStore store(QStringLiteral("vemtor-desktop-test"));
    const QString key = QStringLiteral("jwt-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString token = QStringLiteral("eyJhbGciOi.test.token-Ω");

    QVERIFY(!awaitTask(store.read(key)).has_value());
    awaitTask(store.write(key, token));
    QVERIFY2(!store.usingMemoryFallback(), "no secret service answered; run through scripts/test");
    QCOMPARE(awaitTask(store.read(key)).value_or(QString()), token);

    // A second store (as after a restart) sees the same value: it really is in the keyring.
    KeychainSecureStore again(QStringLiteral("vemtor-desktop-test"));
    QCOMPARE(awaitTask(again.read(key)).value_or(QString()), token);

    awaitTask(store.remove(key));
    QVERIFY(!awaitTask(again.read(key)).has_value());
    awaitTask(store.remove(key));  // deleting an absent key succeeds
  }

  // A read started ahead (at launch) answers the read that follows; a write or delete of the key
  // in between is not hidden by it.
  void aPrefetchedReadAnswersTheReadAfterIt() {
    KeychainSecureStore store(QStringLiteral("vemtor-desktop-test"));
    const QString key = QStringLiteral("jwt-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    awaitTask(store.write(key, QStringLiteral("first")));

    store.prefetch(key);
    QCOMPARE(awaitTask(store.read(key)).value_or(QString()), QStringLiteral("first"));

    store.prefetch(key);
    awaitTask(store.write(key, QStringLiteral("second")));
    QCOMPARE(awaitTask(store.read(key)).value_or(QString()), QStringLiteral("second"));

    store.prefetch(key);
    awaitTask(store.remove(key));
    QVERIFY(!awaitTask(store.read(key)).has_value());
  }
};

QTEST_MAIN(KeychainSecureStoreTest)
#include "keychain_secure_store_test.moc"
