// test-label: startup
// Work held back until the window has drawn: it runs after the paint that shows the widget,
// both in a window shown for the first time and in one already on screen, and never in a
// window that is not shown.
#include "shared/after_next_frame.h"

#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

class Recorded : public QWidget {
 public:
  Recorded(QStringList *log, QWidget *parent = nullptr) : QWidget(parent), log_(log) {}

 protected:
  void paintEvent(QPaintEvent *) override {
    log_->append(QStringLiteral("paint"));
    QPainter(this).fillRect(rect(), Qt::white);
  }

 private:
  QStringList *log_;
};

}  // namespace

class AfterNextFrameTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void runsAfterTheFirstPaintOfANewWindow() {
    QStringList log;
    QWidget window;
    window.resize(200, 200);
    auto *child = new Recorded(&log, &window);
    child->resize(100, 100);
    afterNextFrame(child, [&] { log.append(QStringLiteral("work")); });
    QTimer::singleShot(0, &window, [&] { log.append(QStringLiteral("queued")); });
    window.show();
    QTRY_VERIFY(log.contains(QStringLiteral("work")));
    QVERIFY2(log.indexOf(QStringLiteral("paint")) < log.indexOf(QStringLiteral("work")), qPrintable(log.join(',')));
    QCOMPARE(log.count(QStringLiteral("work")), 1);
  }

  void runsAfterThePaintOfAWidgetAddedToAShownWindow() {
    QStringList log;
    QWidget window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *child = new Recorded(&log, &window);
    child->resize(100, 100);
    child->show();
    afterNextFrame(child, [&] { log.append(QStringLiteral("work")); });
    // An ordinary queued call made after it still runs before it: the work waits for the frame.
    QTimer::singleShot(0, &window, [&] { log.append(QStringLiteral("queued")); });
    QTRY_VERIFY(log.contains(QStringLiteral("work")));
    QCOMPARE(log, (QStringList{"queued", "paint", "work"}));
  }

  void nothingRunsInAHiddenWindowOrAfterTheWidgetWent() {
    bool ran = false;
    QWidget hidden;
    afterNextFrame(&hidden, [&] { ran = true; });
    QWidget shown;
    shown.show();
    auto *gone = new QWidget(&shown);
    afterNextFrame(gone, [&] { ran = true; });
    delete gone;
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QTest::qWait(50);
    QVERIFY(!ran);
  }
};

QTEST_MAIN(AfterNextFrameTest)
#include "after_next_frame_test.moc"
