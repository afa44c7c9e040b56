// test-label: payments plans
// Typed colour texts: what the swatch shows, what Save sends and how a colour is written back.
#include "features/admin/format/admin_colors.h"

#include <QTest>

class AdminColorsTest : public QObject {
  Q_OBJECT
 private slots:
  void readAndWrite_data();
  void readAndWrite();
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

QTEST_GUILESS_MAIN(AdminColorsTest)
#include "admin_colors_test.moc"
