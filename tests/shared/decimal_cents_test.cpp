// test-label: credits payments plans
// Typed amounts read into cents on the digits themselves: what binary floating point misrounds
// comes out exact, and what it would accept but cannot round (exponents, NaN, huge values) does
// not parse at all.
#include "shared/decimal_cents.h"

#include <QTest>
#include <limits>

class DecimalCentsTest : public QObject {
  Q_OBJECT
 private slots:
  void parse_data();
  void parse();
};

void DecimalCentsTest::parse_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<std::optional<qint64>>("cents");
  const auto none = std::optional<qint64>();
  QTest::newRow("binary rounding would give 100") << "1.005" << std::optional<qint64>(101);
  QTest::newRow("half away from zero, negative") << "-0.005" << std::optional<qint64>(-1);
  QTest::newRow("below half a cent") << "0.001" << std::optional<qint64>(0);
  QTest::newRow("one decimal") << "12.5" << std::optional<qint64>(1250);
  QTest::newRow("blanks around") << " 49.90 " << std::optional<qint64>(4990);
  QTest::newRow("no whole part") << ".5" << std::optional<qint64>(50);
  QTest::newRow("no fraction digits") << "7." << std::optional<qint64>(700);
  QTest::newRow("largest") << "92233720368547758.07" << std::optional<qint64>(std::numeric_limits<qint64>::max());
  QTest::newRow("rounding past the largest") << "92233720368547758.075" << none;
  QTest::newRow("beyond the range") << QString(20, QLatin1Char('9')) << none;
  QTest::newRow("exponent") << "1e2" << none;
  QTest::newRow("two points") << "1.234.50" << none;
  QTest::newRow("comma") << "12,5" << none;
  QTest::newRow("not a number") << "NaN" << none;
  QTest::newRow("infinity") << "Infinity" << none;
  QTest::newRow("sign alone") << "-" << none;
  QTest::newRow("empty") << "" << none;
  QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << none;
}

void DecimalCentsTest::parse() {
  QFETCH(QString, text);
  QFETCH(std::optional<qint64>, cents);
  QCOMPARE(decimal_cents::parse(text), cents);
}

QTEST_GUILESS_MAIN(DecimalCentsTest)
#include "decimal_cents_test.moc"
