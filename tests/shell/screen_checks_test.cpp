// test-label: shell
// What the fit checks count as cut. Texts of everyday length may never be; with texts of any
// length a server's text may show the beginning the kit bounds and elides it to (a kit label on
// one line, a drop-down's entry), but a text of ours never, nor one cut where no ellipsis shows.
#include "support/screen_checks.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString kLong = QStringLiteral("Dardania Tyres and Logistics ").repeated(400);

// One part of a window, squeezed narrower or lower than its text asks.
QWidget *squeezed(const QString &kind, QWidget *window) {
  if (kind == QLatin1String("kit label, server text")) {
    auto *label = plainLabel(kLong, window);
    label->setFixedWidth(120);
    return label;
  }
  if (kind == QLatin1String("kit label, own text")) {
    auto *label = plainLabel(QStringLiteral("Storage and cache"), window);
    label->setFixedWidth(30);
    return label;
  }
  if (kind == QLatin1String("plain QLabel, server beginning")) {
    // Not the kit's label: it clips the line where it ends, without an ellipsis.
    auto *label = new QLabel(long_text::lineOf(kLong), window);
    label->setFixedWidth(120);
    return label;
  }
  if (kind == QLatin1String("wrapped kit label, server text")) {
    auto *label = plainLabel(kLong, window);
    label->setWordWrap(true);
    label->setFixedSize(200, 20);
    return label;
  }
  if (kind == QLatin1String("button")) {
    auto *button = new QPushButton(QStringLiteral("Publish vehicle"), window);
    button->setFixedWidth(40);
    return button;
  }
  auto *box = new QComboBox(window);
  box->addItem(QStringLiteral("Waiting for support"), QStringLiteral("waiting_for_support"));
  const int server = entryIndex(box, kLong, kLong);
  if (kind == QLatin1String("drop-down, server entry shown")) {
    box->setCurrentIndex(server);
    box->setFixedWidth(150);
  } else {
    box->setCurrentIndex(0);
    box->setFixedWidth(60);
  }
  return box;
}

}  // namespace

class ScreenChecksTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cutTextsAreFound_data();
  void cutTextsAreFound();
};

void ScreenChecksTest::cutTextsAreFound_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("cutAtEverydayLength");
  QTest::addColumn<bool>("cutAtAnyLength");
  QTest::newRow("kit label, server text") << QStringLiteral("kit label, server text") << true << false;
  QTest::newRow("kit label, own text") << QStringLiteral("kit label, own text") << true << true;
  QTest::newRow("plain QLabel, server beginning") << QStringLiteral("plain QLabel, server beginning") << true << true;
  QTest::newRow("wrapped kit label, server text") << QStringLiteral("wrapped kit label, server text") << true << true;
  QTest::newRow("button") << QStringLiteral("button") << true << true;
  QTest::newRow("drop-down, server entry shown") << QStringLiteral("drop-down, server entry shown") << true << false;
  QTest::newRow("drop-down, own entry shown") << QStringLiteral("drop-down, own entry shown") << true << true;
}

void ScreenChecksTest::cutTextsAreFound() {
  QFETCH(QString, kind);
  QFETCH(bool, cutAtEverydayLength);
  QFETCH(bool, cutAtAnyLength);
  QWidget window;
  window.resize(400, 300);
  squeezed(kind, &window);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QStringList everyday = screen_checks::misfits(&window);
  const QStringList anyLength = screen_checks::misfits(&window, screen_checks::Cut::ElidedBeginnings);
  QVERIFY2(everyday.isEmpty() != cutAtEverydayLength, qPrintable(everyday.join(QLatin1Char('\n'))));
  QVERIFY2(anyLength.isEmpty() != cutAtAnyLength, qPrintable(anyLength.join(QLatin1Char('\n'))));
}

QTEST_MAIN(ScreenChecksTest)
#include "screen_checks_test.moc"
