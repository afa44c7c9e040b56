// test-label: payments plans
// Typed colour texts: what the swatch shows, what Save sends and how a colour is written back.
#include "features/admin/format/admin_colors.h"
#include "support/theme_switch.h"
#include "theme/theme.h"

#include <QTest>

class AdminColorsTest : public QObject {
  Q_OBJECT
 private slots:
  void readAndWrite_data();
  void readAndWrite();
  void statusColoursReadOnDarkCards();
};

void AdminColorsTest::readAndWrite_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("swatch");
  QTest::addColumn<QString>("normalized");
  QTest::newRow("lower case without #") << "31c48d"
                                        << "#31C48D"
                                        << "#31C48D";
  QTest::newRow("blanks around") << " #31C48D "
                                 << "#31C48D"
                                 << "#31C48D";
  QTest::newRow("five digits") << "#31C48"
                               << "#0F5F4C"
                               << "";
  QTest::newRow("seven digits") << "#31C48D0"
                                << "#0F5F4C"
                                << "";
  QTest::newRow("short form") << "#FFF"
                              << "#0F5F4C"
                              << "";
  QTest::newRow("not hexadecimal") << "#31C48G"
                                   << "#0F5F4C"
                                   << "";
  QTest::newRow("sign inside") << "-31C48"
                               << "#0F5F4C"
                               << "";
  QTest::newRow("empty") << ""
                         << "#0F5F4C"
                         << "";
}

void AdminColorsTest::readAndWrite() {
  QFETCH(QString, text);
  QFETCH(QString, swatch);
  QFETCH(QString, normalized);
  QCOMPARE(admin_colors::hexString(admin_colors::hexColor(text)), swatch);
  QCOMPARE(admin_colors::hexColor(text).alpha(), 255);
  QCOMPARE(admin_colors::normalizedHex(text).value_or(QString()), normalized);
}

QTEST_MAIN(AdminColorsTest)
// The fixed green, amber and grey of the status pills, icons and counts: as given in the light
// theme, readable (4.5:1 at least) on the dark cards.
void AdminColorsTest::statusColoursReadOnDarkCards() {
  const QList<QColor> colours{QColor(0x0F5F4C), QColor(0xC67521), QColor(0x64706A), QColor(0xFF5252)};
  applyThemeLive(false);
  for (const QColor &colour : colours) QCOMPARE(admin_colors::readableOnCard(colour), colour);
  applyThemeLive(true);
  const QColor card = VemtorTheme::current().cardBackground;
  QVERIFY(admin_colors::contrastRatio(colours.first(), card) < 3);  // the fault this answers
  for (const QColor &colour : colours)
    QVERIFY2(admin_colors::contrastRatio(admin_colors::readableOnCard(colour), card) >= 4.5, qPrintable(colour.name()));
  applyThemeLive(false);
}

#include "admin_colors_test.moc"
