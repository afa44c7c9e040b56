// test-label: keychain
// The secure store on the real secret service (gnome-keyring in the private D-Bus session
// that scripts/test starts).
#include "platform/keychain_secure_store.h"
#include "support/test_support.h"

#include <QFile>
#include <QTest>
#include <QUuid>

namespace {

bool mapped(const QByteArray &library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

}  // namespace

class KeychainSecureStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Nobody signed in: the secret service's search answers, and QtKeychain's client library
  // (libsecret and GLib's stack) stays out of the process. Runs first, before any test loads it.
  void aKeyNeverWrittenIsAnsweredWithoutTheClientLibrary() {
    QVERIFY2(!mapped("libsecret-1"), "loaded before the store was used");
    KeychainSecureStore store(QStringLiteral("vemtor-desktop-test"));
    const QString key = QStringLiteral("jwt-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(!awaitTask(store.read(key)).has_value());
    QVERIFY(!store.usingMemoryFallback());
    QVERIFY2(!mapped("libsecret-1"), "a read of a key never written loaded the secret service's client");

    // What QtKeychain wrote, the search of a store that has not used QtKeychain yet (the next
    // start) finds, and the read gets it.
    awaitTask(store.write(key, QStringLiteral("token")));
    KeychainSecureStore restarted(QStringLiteral("vemtor-desktop-test"));
    QCOMPARE(awaitTask(restarted.read(key)).value_or(QString()), QStringLiteral("token"));
    awaitTask(store.remove(key));
    KeychainSecureStore afterSignOut(QStringLiteral("vemtor-desktop-test"));
    QVERIFY(!awaitTask(afterSignOut.read(key)).has_value());
  }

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
