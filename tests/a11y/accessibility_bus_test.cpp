// test-label: a11y settings
// Over the real accessibility bus, as a screen reader drives the program: pressing "Dark" in
// Settings → General changes the theme and saves it. Runs where a display, the accessibility bus
// and pyatspi are there (QT_QPA_PLATFORM=xcb, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in a session
// with at-spi-bus-launcher, e.g. under xvfb-run); skipped elsewhere.
#include "features/settings/general_settings.h"
#include "features/settings/settings_fixture.h"
#include "shared/accessible_parts.h"
#include "shared/segmented_selector.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

class AccessibilityBusTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pressingDarkOverTheBusSavesTheTheme() {
    if (QGuiApplication::platformName() != u"xcb") QSKIP("Needs a display (xcb) and the accessibility bus");
    // pyatspi comes with the system's Python.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) QSKIP("Needs python3-pyatspi");
    installAccessibleParts();
    settings_fixture::Fixture f;
    f.open()->sectionTile(SettingsSection::General)->click();
    auto *general = f.pane<GeneralSettings>();
    QVERIFY(general);
    QTest::qWait(500);
    QCOMPARE(general->themeSelector()->selected(), 0);

    QProcess press;
    press.setProcessChannelMode(QProcess::MergedChannels);
    press.start(python, {QFINDTESTDATA("atspi_press.py"), QCoreApplication::applicationName(),
                         general->themeSelector()->segment(2)->text()});
    // The program answers the screen reader's questions from its event loop.
    QTRY_VERIFY_WITH_TIMEOUT(press.state() == QProcess::NotRunning, 30000);
    const QString said = QString::fromUtf8(press.readAll());
    QVERIFY2(press.exitCode() == 0, qPrintable(said));
    qInfo().noquote() << said.trimmed();
    QTRY_COMPARE(f.chats.state->preferences().current().themeMode, QStringLiteral("dark"));
    QCOMPARE(general->themeSelector()->selected(), 2);
    QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
    QCOMPARE(f.to("PUT", "/preferences").first().json().value("theme_mode").toString(), QStringLiteral("dark"));
  }
};

QTEST_MAIN(AccessibilityBusTest)
#include "accessibility_bus_test.moc"
