// test-label: cards
// The texts and colours of the board's cards: post dates as stored (a zone moves them to UTC,
// never to local time) with English month names in every language, also in the posting dialogs'
// labels, load date ranges, numbers, the highlight colour of sponsored posts and the ink on it.
// The program runs in Berlin time, so a conversion to local time would show.
#include "features/exchange/post_card_format.h"
#include "features/exchange/post_form_values.h"
#include "support/record_fixtures.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>
#include <cmath>

namespace {
// Before anything reads the local zone.
const bool kInBerlin = qputenv("TZ", "Europe/Berlin");

// Returns the WCAG contrast ratio: 1 for two equal colours, 21 for black against white (1.05 /
// 0.05). The lighter colour is always the numerator, so the order of the arguments does not
// matter.
double contrastRatio(const QColor &a, const QColor &b) {
  // Undoes the sRGB gamma of one channel in 0..1, since luminance adds up only in linear light:
  // 0.5 becomes about 0.21. Very dark channels take the straight part of the curve.
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const auto luminance = [&](const QColor &c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

// Qt Test runs the private slots by itself. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; the QFETCH names and types must match the columns.
class CardFormatTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs before the other tests, and a failure here stops them. In December Berlin is 3600 seconds
  // ahead of UTC; with an offset of 0, a mistaken conversion to local time would go unnoticed.
  void initTestCase() {
    QVERIFY(kInBerlin);
    QCOMPARE(QDateTime(QDate(2026, 12, 16), QTime(8, 0)).offsetFromUtc(), 3600);
  }

  // The posting dialogs read a stored value as the cards do and label it in the cards' pattern.
  void postingDatesAsStored_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("payload");
    QTest::newRow("no zone stays as written") << "2026-12-16 08:30:00"
                                              << "16 Dec 2026, 08:30"
                                              << "2026-12-16 08:30:00";
    // Read into Berlin time this would come out as 09:30.
    QTest::newRow("UTC stays UTC") << "2026-12-16T08:30:00Z"
                                   << "16 Dec 2026, 08:30"
                                   << "2026-12-16 08:30:00";
    // 00:30 less two hours is 22:30 of the day before, so the day has to move in the label and in
    // the payload alike.
    QTest::newRow("an offset is read in UTC") << "2026-12-16T00:30:00+02:00"
                                              << "15 Dec 2026, 22:30"
                                              << "2026-12-15 22:30:00";
  }
  void postingDatesAsStored() {
    QFETCH(QString, stored);
    QFETCH(QString, label);
    QFETCH(QString, payload);
    // The default locale is shared by the whole process, so it is kept here and put back after the
    // comparisons.
    const QLocale before;
    // German shortens December to "Dez", so a label built from the default locale would differ
    // from the expected one.
    QLocale::setDefault(QLocale(QLocale::German));
    const std::optional<QDateTime> read = post_form::parseStoredDateTime(stored);
    // Leaves the test when nothing was read, so the dereferences below never meet an empty
    // optional.
    QVERIFY(read);
    QCOMPARE(post_form::dateTimeLabel(read->date(), read->time()), label);
    // The date label equals the part before the comma: "16 Dec 2026" out of "16 Dec 2026, 08:30".
    QCOMPARE(post_form::dateLabel(read->date()), label.section(QLatin1Char(','), 0, 0));
    QCOMPARE(post_form::dateTimePayload(read->date(), read->time()), payload);
    QCOMPARE(formatFreightDateTime(stored), label);
    QLocale::setDefault(before);
  }

  void freightDateTimes_data() {
    QTest::addColumn<QString>("value");  // "<none>" for none
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");  // "<none>" for none
    const QString none = QStringLiteral("<none>");
    // A time of exactly midnight is left out, so a bare date and midnight UTC give the same text.
    QTest::newRow("date only") << "2026-12-16" << none << "16 Dec 2026";
    QTest::newRow("midnight UTC") << "2026-12-16T00:00:00Z" << none << "16 Dec 2026";
    QTest::newRow("08:30 with a blank") << "2026-12-16 08:30:00" << none << "16 Dec 2026, 08:30";
    QTest::newRow("offset shows UTC") << "2026-12-16T08:30:00+02:00" << none << "16 Dec 2026, 06:30";
    QTest::newRow("negative offset crosses the day") << "2026-12-16T23:30:00-02:00" << none << "17 Dec 2026, 01:30";
    // Midnight is judged after the move to UTC: 02:00 at +02:00 becomes 00:00, and the time
    // disappears.
    QTest::newRow("midnight after the offset") << "2026-12-16T02:00:00+02:00" << none << "16 Dec 2026";
    QTest::newRow("fraction and Z") << "2026-12-16T08:05:09.250Z" << none << "16 Dec 2026, 08:05";
    // Thirty seconds past midnight is not midnight, so the time is shown although its minutes read
    // 00:00.
    QTest::newRow("seconds alone count") << "2026-12-16T00:00:30" << none << "16 Dec 2026, 00:00";
    QTest::newRow("outer blanks") << "  2026-12-16T08:30:00Z " << none << "16 Dec 2026, 08:30";
    QTest::newRow("compact form") << "20261216T0830" << none << "16 Dec 2026, 08:30";
    // An unreadable value hands back the fallback untouched, outer blanks included, even though
    // this one holds a readable date.
    QTest::newRow("no date gives the fallback as it is") << "soon"
                                                         << " 2026-12-16 "
                                                         << " 2026-12-16 ";
    QTest::newRow("no date, no fallback") << "soon" << none << none;
    // February 30 counts as unreadable and does not roll over into March.
    QTest::newRow("impossible day") << "2026-02-30"
                                    << "as stored"
                                    << "as stored";
    // A bad time spoils the whole value; the valid date in front of it is not shown alone.
    QTest::newRow("hour 25") << "2026-12-16T25:00:00" << none << none;
    // A blank value is present but says nothing: the result is none, and the fallback is not used.
    QTest::newRow("blank value") << "   "
                                 << "2026-12-16" << none;
    // Only here is the fallback formatted like a value, because the value itself is missing and
    // not merely unreadable.
    QTest::newRow("no value takes the fallback") << none << "2026-12-17T10:00:00Z"
                                                 << "17 Dec 2026, 10:00";
    QTest::newRow("nothing at all") << none << none << none;
  }
  void freightDateTimes() {
    QFETCH(QString, value);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    // Turns the marker into a missing optional; other text, blanks included, stays a present
    // value.
    const auto opt = [](const QString &s) {
      return s == QStringLiteral("<none>") ? std::nullopt : std::optional<QString>(s);
    };
    QCOMPARE(formatFreightDateTime(opt(value), opt(fallback)), opt(expected));
  }

  void monthNamesStayEnglishInEveryLanguage() {
    const QLocale before;
    for (QLocale::Language language : {QLocale::German, QLocale::French, QLocale::Albanian}) {
      QLocale::setDefault(QLocale(language));
      // The day carries no leading zero: 5, not 05.
      QCOMPARE(formatFreightDateTime(QStringLiteral("2026-03-05T14:10:00Z")), QStringLiteral("5 Mar 2026, 14:10"));
    }
    QLocale::setDefault(before);
  }

  void loadDateRanges_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no pickup") << R"({"id": 1})"
                               << "-";
    // The dash stands in for the missing start, so the delivery still reads as an end.
    QTest::newRow("no pickup, a delivery") << R"({"id": 1, "delivery_at": "2026-12-18"})"
                                           << "- to 18 Dec 2026";
    // Two spellings of the same time, with Z and without a zone, both read as 08:00 and collapse
    // into one.
    QTest::newRow("equal ends shown once")
        << R"({"id": 1, "pickup_at": "2026-12-16T08:00:00Z", "delivery_at": "2026-12-16 08:00"})"
        << "16 Dec 2026, 08:00";
    QTest::newRow("midnight dates") << R"({"id": 1, "pickup_date": "2026-12-16", "delivery_date": "2026-12-18"})"
                                    << "16 Dec 2026 to 18 Dec 2026";
    QTest::newRow("times in UTC")
        << R"({"id": 1, "pickup_at": "2026-12-16T08:30:00+01:00", "delivery_at": "2026-12-18T16:00:00Z"})"
        << "16 Dec 2026, 07:30 to 18 Dec 2026, 16:00";
    QTest::newRow("unreadable pickup as stored") << R"({"id": 1, "pickup_at": "next week"})"
                                                 << "next week";
  }
  void loadDateRanges() {
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // The leading :: reaches the helper function, which the local variable json hides.
    QCOMPARE(formatLoadDateRange(FreightLoad::fromJson(::json(json))), expected);
  }

  void numbers_data() {
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<QString>("expected");
    // The optional is spelled out in each row because the streamed type must be the column's own;
    // a bare 24000 would be an int.
    QTest::newRow("integral with one decimal") << std::optional<double>(24000) << "24000.0";
    QTest::newRow("fraction as it is") << std::optional<double>(13.6) << "13.6";
    QTest::newRow("zero") << std::optional<double>(0) << "0.0";
    QTest::newRow("missing") << std::optional<double>() << "-";
  }
  void numbers() {
    QFETCH(std::optional<double>, value);
    QFETCH(QString, expected);
    QCOMPARE(cardNumberText(value), expected);
  }

  void highlightColours_data() {
    QTest::addColumn<QString>("text");  // "<none>" for none
    QTest::addColumn<QColor>("expected");
    // The colour given back for unusable text. The test below passes the same numbers as its
    // second argument, so change both together.
    const QColor primary(0x12, 0x34, 0x56);
    const QColor amber(0xC6, 0x75, 0x21);
    QTest::newRow("with #") << "#C67521" << amber;
    QTest::newRow("without #") << "C67521" << amber;
    QTest::newRow("lower case") << "#c67521" << amber;
    QTest::newRow("blanks around") << "  #C67521 " << amber;
    // QColor itself would accept this short form and the eight digits of the next row; the
    // highlight takes exactly six.
    QTest::newRow("three digits") << "#C72" << primary;
    QTest::newRow("eight digits") << "#FFC67521" << primary;
    QTest::newRow("not hexadecimal") << "#C6752G" << primary;
    // Six characters long, so a length check alone would let the sign through.
    QTest::newRow("signed") << "-67521" << primary;
    QTest::newRow("empty") << "" << primary;
    QTest::newRow("none") << "<none>" << primary;
  }
  void highlightColours() {
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    const std::optional<QString> value = text == QStringLiteral("<none>") ? std::nullopt : std::optional(text);
    QCOMPARE(sponsoredHighlightColor(value, QColor(0x12, 0x34, 0x56)), expected);
  }

  void inkOnColours_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("yellow") << QColor(0xFF, 0xEB, 0x3B) << QColor(Qt::black);
    QTest::newRow("brand green") << QColor(0x0F, 0x5F, 0x4C) << QColor(Qt::white);
    // Luminance is about 0.25, under the 0.5 line, hence white: that line decides, not the larger
    // contrast ratio.
    QTest::newRow("amber") << QColor(0xC6, 0x75, 0x21) << QColor(Qt::white);
    // Grey 188 lies just above the 0.5 luminance line, 187 just below it.
    QTest::newRow("light grey") << QColor(188, 188, 188) << QColor(Qt::black);
    QTest::newRow("mid grey") << QColor(187, 187, 187) << QColor(Qt::white);
  }
  void inkOnColours() {
    QFETCH(QColor, colour);
    QFETCH(QColor, expected);
    QCOMPARE(onColor(colour), expected);
  }

  // A highlight used as text: kept where it reads, lightened or darkened just enough elsewhere.
  void readableHighlights_data() {
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("surface");
    QTest::addColumn<bool>("kept");
    // The ratio is about 7.1, above the 4.5 asked for below, so the colour comes back unchanged.
    QTest::newRow("brand green on light") << QColor(0x0F, 0x5F, 0x4C) << QColor(0xF4, 0xF8, 0xF6) << true;
    // The same green reaches only about 2.1 on this dark surface and has to change.
    QTest::newRow("brand green on dark") << QColor(0x0F, 0x5F, 0x4C) << QColor(0x14, 0x24, 0x20) << false;
    QTest::newRow("yellow on white") << QColor(0xFF, 0xEB, 0x3B) << QColor(Qt::white) << false;
  }
  void readableHighlights() {
    QFETCH(QColor, ink);
    QFETCH(QColor, surface);
    QFETCH(bool, kept);
    const QColor out = readableOn(ink, surface);
    QCOMPARE(out == ink, kept);
    // Checked for kept colours too, with this file's own formula; 4.5 is the WCAG AA minimum for
    // normal text. A failure prints the colour that came out.
    QVERIFY2(contrastRatio(out, surface) >= 4.5, qPrintable(out.name()));
  }
};

// Colours and locales need no window system, so a core application is enough. The moc include
// after it is required because the class is declared in a source file.
QTEST_GUILESS_MAIN(CardFormatTest)
#include "card_format_test.moc"
