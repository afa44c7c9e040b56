// test-label: platform
// Following the desktop's colour scheme through the settings portal, on a private bus.
#include "platform/system_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs PortalSystemAppearance against a fake settings portal, with a separate dbus-daemon for each
// data row. Portal answers over one connection and the appearance object listens on another. Each
// row sets the scheme at start, checks prefersDark, announces a change and checks the new state
// together with the number of changed signals. The portal must be registered before the appearance
// object is built, because the starting scheme is read without any announcement. A scheme of 1
// counts as dark, 0 and 2 do not.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's side: answers Read with the scheme and announces changes.
class Portal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  explicit Portal(QDBusConnection bus) : bus_(bus) {}
  uint scheme = 0;

  void announce(const QString &group, const QString &key, uint value) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    // The signal's third argument is a D-Bus variant, so the number is wrapped once here.
    signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
    bus_.send(signal);
  }

 public Q_SLOTS:
  // Newer portals wrap the value twice.
  QDBusVariant Read(const QString &, const QString &) {
    // The reply is a variant inside a variant while announce sends a single layer, so a row
    // exercises both depths. Group and key are ignored.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
  }

 private:
  QDBusConnection bus_;
};

// A bus of the test's own, so that the portal's well-known name is free.
struct PrivateBus {
  PrivateBus() {
    // --nofork keeps the daemon as this process's child, so the destructor's kill reaches it, and
    // --print-address=1 writes the address to standard output.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // If the daemon is missing or silent the address stays empty, which the test checks before it
    // connects.
    if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
      address = QString::fromUtf8(daemon.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Qt keeps connections by name. Left in place, these would be handed to the next row still
    // pointing at the dead daemon.
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    daemon.kill();
    daemon.waitForFinished(2000);
  }
  QDBusConnection connect(const QString &name) const { return QDBusConnection::connectToBus(address, name); }

  QProcess daemon;
  QString address;
};

}  // namespace

class SystemAppearanceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void followsThePortal_data() {
    QTest::addColumn<uint>("atStart");
    QTest::addColumn<QString>("key");
    QTest::addColumn<uint>("changedTo");
    QTest::addColumn<bool>("darkAfter");
    QTest::newRow("light, then dark") << 0u << QStringLiteral("color-scheme") << 1u << true;
    QTest::newRow("dark, then light") << 1u << QStringLiteral("color-scheme") << 0u << false;
    QTest::newRow("dark, then no preference") << 1u << QStringLiteral("color-scheme") << 2u << false;
    // The value 1 would mean dark if the key were not checked.
    QTest::newRow("another key changes nothing") << 0u << QStringLiteral("accent-color") << 1u << false;
  }
  void followsThePortal() {
    QFETCH(uint, atStart);
    QFETCH(QString, key);
    QFETCH(uint, changedTo);
    QFETCH(bool, darkAfter);
    // Declared first and so destroyed last, after the portal, the appearance object and both
    // connection handles.
    PrivateBus bus;
    QVERIFY2(!bus.address.isEmpty(), "dbus-daemon did not start");
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    QDBusConnection programBus = bus.connect(QStringLiteral("program"));
    QVERIFY(portalBus.isConnected() && programBus.isConnected());
    Portal portal(portalBus);
    portal.scheme = atStart;
    // Exports the Read slot under the interface name given in Q_CLASSINFO, which must match
    // kInterface.
    QVERIFY(portalBus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
    QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    PortalSystemAppearance appearance(programBus, nullptr);
    QSignalSpy changed(&appearance, &SystemAppearance::changed);
    // Both sides share this thread, so the answer arrives only while the event loop runs. A light
    // start already reads as not dark and leaves nothing to poll for.
    if (atStart == 1) QTRY_VERIFY(appearance.prefersDark());
    // Read's answer has arrived either way once a no-op round trip has.
    QTest::qWait(100);
    QCOMPARE(appearance.prefersDark(), atStart == 1);

    // Counted after the first read, so a signal caused by that read is not taken for the announced
    // change.
    const int before = changed.count();
    portal.announce(QStringLiteral("org.freedesktop.appearance"), key, changedTo);
    if (darkAfter != (atStart == 1)) {
      QTRY_COMPARE(appearance.prefersDark(), darkAfter);
      QCOMPARE(changed.count(), before + 1);
    } else {
      // An absent signal cannot be polled for, so a wrong one is given time to arrive.
      QTest::qWait(200);
      QCOMPARE(appearance.prefersDark(), darkAfter);
      QCOMPARE(changed.count(), before);
    }
  }
};

QTEST_GUILESS_MAIN(SystemAppearanceTest)
#include "system_appearance_test.moc"
