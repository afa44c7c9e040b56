// test-label: shell
// The mouse wheel in the program as it starts: turned over a drop-down that does not have the
// keyboard focus (Settings, Privacy), it scrolls the page and neither changes nor saves the
// setting; once the drop-down has the focus, it steps through the entries as before.
#include "features/settings/privacy_settings.h"
#include "support/screen_walk.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

namespace {

// One notch of the wheel over the middle of `widget`, down or up, as Qt hands it to the widget
// under the pointer.
void turnWheelOver(QWidget *widget, bool down = true) {
  const QPointF at = QRectF(widget->rect()).center();
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

qsizetype preferenceWrites(screen_walk::ScreenWalk &walk) {
  const QList<StandinRequest> log = walk.standin().requests();
  return std::count_if(log.begin(), log.end(), [](const StandinRequest &request) {
    return request.method == "PUT" && request.path == QLatin1String("/api/preferences");
  });
}

}  // namespace

class WheelPastFieldsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void theWheelScrollsPastAnUnfocusedDropDown() {
    screen_walk::WalkOptions options;
    options.window = QSize(900, 640);
    screen_walk::ScreenWalk walk(options);
    QVERIFY(walk.start());
    QApplication::setActiveWindow(walk.window());
    QVERIFY(QTest::qWaitForWindowActive(walk.window()));
    walk.shell()->setSection(ShellSection::Settings);
    walk.settle();
    auto *settings = walk.shell()->findChild<SettingsScreen *>();
    QVERIFY(settings);
    settings->openSection(SettingsSection::Privacy);
    walk.settle();
    auto *pane = qobject_cast<PrivacySettings *>(settings->sectionPane());
    QVERIFY(pane);
    QComboBox *box = pane->visibilityBox(PrivacySettings::Visibility::LastSeen);
    QScrollBar *bar = pane->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the page is not taller than its view");
    bar->setValue(0);
    QVERIFY(pane->viewport()->rect().contains(QRect(box->mapTo(pane->viewport(), QPoint()), box->size())));
    QVERIFY(!box->hasFocus());
    const QString chosen = box->currentText();
    const qsizetype writes = preferenceWrites(walk);

    turnWheelOver(box);
    walk.settle();
    QCOMPARE(box->currentText(), chosen);
    QCOMPARE(preferenceWrites(walk), writes);
    QVERIFY2(bar->value() > 0, "the page did not scroll");
    QVERIFY(!box->hasFocus());

    // With the focus, the wheel is the drop-down's.
    box->setFocus(Qt::TabFocusReason);
    const int scrolled = bar->value();
    turnWheelOver(box, box->currentIndex() < box->count() - 1);
    QVERIFY(box->currentText() != chosen);
    QCOMPARE(bar->value(), scrolled);
    QTRY_COMPARE(preferenceWrites(walk), writes + 1);
  }
};

QTEST_MAIN(WheelPastFieldsTest)
#include "wheel_past_fields_test.moc"
