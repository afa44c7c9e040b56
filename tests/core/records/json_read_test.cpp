// test-label: records
// The shared reading rules: one table per rule, each row a JSON member and what it reads as.
#include "core/records/json_read.h"

#include <QTest>

using json_read::Reader;
using L1 = QLatin1StringView;

// These declarations let the optional types serve as columns of the test tables. The macro
// specialises a global template, so it has to stand outside the unnamed namespace and before the
// first use of the types.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The object {"v": <member>}; an empty member text gives an object without "v".
JsonObject withMember(const QString &member) {
  // The member is inserted as raw JSON, so quotes decide its kind: 45 gives {"v": 45}, while 45 in
  // quotes gives a text member. An empty JSON string must therefore be passed as two quote
  // characters, since a truly empty argument means that the member is absent.
  return parseJsonObject(member.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{\"v\": %1}").arg(member));
}

const L1 kV("v");

}  // namespace

class JsonReadTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The text form keeps the kind of a number visible: 45.0 keeps its decimal part and -0.0 its
  // sign. Large values stay plain at 1e20 but take an exponent at 1e308, and the exponent has a
  // sign or a leading zero, as in 1e+308 and 1e-07. Null becomes empty text, and lists and objects
  // are written without spaces.
  void textForm_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << "\"abc\""
                            << "abc";
    QTest::newRow("integer") << "42"
                             << "42";
    QTest::newRow("negative integer") << "-7"
                                      << "-7";
    QTest::newRow("decimal") << "12.5"
                             << "12.5";
    QTest::newRow("whole decimal") << "45.0"
                                   << "45.0";
    QTest::newRow("negative zero") << "-0.0"
                                   << "-0.0";
    QTest::newRow("huge") << "1e308"
                          << "1e+308";
    QTest::newRow("large plain") << "1e20"
                                 << "100000000000000000000.0";
    QTest::newRow("tiny") << "1e-7"
                          << "1e-07";
    QTest::newRow("true") << "true"
                          << "true";
    QTest::newRow("false") << "false"
                           << "false";
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("array") << "[1, \"a\"]"
                           << "[1,\"a\"]";
    QTest::newRow("object") << "{\"a\": 1}"
                            << "{\"a\":1}";
  }
  void textForm() {
    QFETCH(QString, member);
    QFETCH(QString, text);
    QCOMPARE(json_read::textForm(withMember(member).value(kV)), text);
  }

  // Absent and null read as 0 without failing, while any other kind than an integer fails, even
  // the whole decimal 45.0 and the text "45". The limit is that of qint64: 9223372036854775807
  // reads, one more fails. In failing rows the value column is only a filler, because the read
  // throws before it is compared.
  void integerRule_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("fails");
    QTest::newRow("integer") << "45" << qint64(45) << false;
    QTest::newRow("absent") << "" << qint64(0) << false;
    QTest::newRow("null") << "null" << qint64(0) << false;
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("whole decimal") << "45.0" << qint64(0) << true;
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(0) << true;
    QTest::newRow("text") << "\"45\"" << qint64(0) << true;
    QTest::newRow("true") << "true" << qint64(0) << true;
    QTest::newRow("object") << "{}" << qint64(0) << true;
  }
  void integerRule() {
    QFETCH(QString, member);
    QFETCH(qint64, value);
    QFETCH(bool, fails);
    const JsonObject json = withMember(member);
    // Both directions are checked: a read that succeeds in a row marked as failing stops at the
    // check after the comparison, and one that throws in a good row stops at the first check in
    // the handler. At the top level the path is just the member's name.
    try {
      QCOMPARE(Reader(json).integer(kV), value);
      QVERIFY(!fails);
    } catch (const RecordFormatException &error) {
      QVERIFY(fails);
      QCOMPARE(error.member(), QStringLiteral("v"));
      QVERIFY(error.message().contains(QStringLiteral("\"v\"")));
    }
  }

  // Unlike the strict integer rule, nothing here throws; what cannot be read gives no value.
  // Numbers in text count if the whole text is a number, so "42" reads but "12 kg" and "1,5" do
  // not. A decimal is never cut down to an integer: 12.5 and even 45.0 give none. The text "inf"
  // gives no decimal either.
  void optionalNumbers_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<std::optional<qint64>>("integer");
    QTest::addColumn<std::optional<double>>("decimal");
    QTest::newRow("integer") << "42" << std::optional<qint64>(42) << std::optional<double>(42.0);
    QTest::newRow("integer text") << "\"42\"" << std::optional<qint64>(42) << std::optional<double>(42.0);
    QTest::newRow("decimal") << "12.5" << std::optional<qint64>() << std::optional<double>(12.5);
    QTest::newRow("whole decimal") << "45.0" << std::optional<qint64>() << std::optional<double>(45.0);
    QTest::newRow("decimal text") << "\"1500\"" << std::optional<qint64>(1500) << std::optional<double>(1500.0);
    QTest::newRow("decimal comma") << "\"1,5\"" << std::optional<qint64>() << std::optional<double>();
    QTest::newRow("unit") << "\"12 kg\"" << std::optional<qint64>() << std::optional<double>();
    QTest::newRow("empty text") << "\"\"" << std::optional<qint64>() << std::optional<double>();
    QTest::newRow("absent") << "" << std::optional<qint64>() << std::optional<double>();
    QTest::newRow("true") << "true" << std::optional<qint64>() << std::optional<double>();
    QTest::newRow("array") << "[1]" << std::optional<qint64>() << std::optional<double>();
    QTest::newRow("huge") << "1e308" << std::optional<qint64>() << std::optional<double>(1e308);
    QTest::newRow("infinity text") << "\"inf\"" << std::optional<qint64>() << std::optional<double>();
  }
  void optionalNumbers() {
    QFETCH(QString, member);
    QFETCH(std::optional<qint64>, integer);
    QFETCH(std::optional<double>, decimal);
    const JsonObject json = withMember(member);
    const Reader r(json);
    QCOMPARE(r.optionalInteger(kV), integer);
    QCOMPARE(r.optionalDecimal(kV), decimal);
    // The plain forms are the optional ones with zero in place of no value, so the table needs no
    // columns for them.
    QCOMPARE(r.decimal(kV), decimal.value_or(0.0));
    QCOMPARE(r.integerFromText(kV), integer.value_or(0));
    // integerOrNone takes a JSON integer but not a number in text: 42 gives 42, while "42" in
    // quotes gives none. The condition matches the one row with a bare integer, so a new row with
    // another integer must extend it.
    QCOMPARE(r.integerOrNone(kV), member == QLatin1String("42") ? integer : std::nullopt);
  }

  // Strict reading accepts text, absent and null, and there it agrees with lenient reading.
  // Numbers, flags and objects are turned into their text form by the lenient rules but make the
  // strict ones throw.
  void textRules_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<std::optional<QString>>("lenient");
    QTest::addColumn<bool>("strictFails");
    QTest::newRow("text") << "\"abc\"" << std::optional<QString>("abc") << false;
    QTest::newRow("empty text") << "\"\"" << std::optional<QString>("") << false;
    QTest::newRow("absent") << "" << std::optional<QString>() << false;
    QTest::newRow("null") << "null" << std::optional<QString>() << false;
    QTest::newRow("number") << "5" << std::optional<QString>("5") << true;
    QTest::newRow("flag") << "true" << std::optional<QString>("true") << true;
    QTest::newRow("object") << "{\"a\":[]}" << std::optional<QString>("{\"a\":[]}") << true;
  }
  void textRules() {
    QFETCH(QString, member);
    QFETCH(std::optional<QString>, lenient);
    QFETCH(bool, strictFails);
    const JsonObject json = withMember(member);
    const Reader r(json);
    QCOMPARE(r.textOrNone(kV), lenient);
    // The default stands in only for a missing value. Empty text is a value, so that row expects
    // an empty string here and not "dflt".
    QCOMPARE(r.text(kV, QStringLiteral("dflt")), lenient.value_or(QStringLiteral("dflt")));
    if (strictFails) {
      QVERIFY_THROWS_EXCEPTION(RecordFormatException, r.strictTextOrNone(kV));
      QVERIFY_THROWS_EXCEPTION(RecordFormatException, r.strictText(kV, QStringLiteral("dflt")));
    } else {
      QCOMPARE(r.strictTextOrNone(kV), lenient);
      QCOMPARE(r.strictText(kV, QStringLiteral("dflt")), lenient.value_or(QStringLiteral("dflt")));
    }
  }

  // A member of the wrong kind is not a failure here: the text "true" and the number 1 simply read
  // as false, as does an absent member.
  void flagIsTrueOnlyForLiteralTrue_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("flag");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("text true") << "\"true\"" << false;
    QTest::newRow("one") << "1" << false;
    QTest::newRow("absent") << "" << false;
  }
  void flagIsTrueOnlyForLiteralTrue() {
    QFETCH(QString, member);
    QFETCH(bool, flag);
    const JsonObject json = withMember(member);
    QCOMPARE(Reader(json).flag(kV), flag);
  }

  // The date is cut out, not parsed: the first ten characters of the text form are kept, whatever
  // they are. A timestamp loses its time, the shorter 05.03.24 stays whole, and the number
  // 20240305123 becomes 2024030512. The nullable form differs only in giving no value where the
  // other gives empty text.
  void dates_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("dateOnly");
    QTest::addColumn<std::optional<QString>>("nullable");
    QTest::newRow("timestamp") << "\"2024-03-05T10:00:00Z\""
                               << "2024-03-05" << std::optional<QString>("2024-03-05");
    QTest::newRow("short text") << "\"05.03.24\""
                                << "05.03.24" << std::optional<QString>("05.03.24");
    QTest::newRow("ten characters") << "\"2024-03-05\""
                                    << "2024-03-05" << std::optional<QString>("2024-03-05");
    QTest::newRow("empty") << "\"\""
                           << "" << std::optional<QString>();
    QTest::newRow("absent") << ""
                            << "" << std::optional<QString>();
    QTest::newRow("number") << "20240305123"
                            << "2024030512" << std::optional<QString>("2024030512");
  }
  void dates() {
    QFETCH(QString, member);
    QFETCH(QString, dateOnly);
    QFETCH(std::optional<QString>, nullable);
    const JsonValue v = withMember(member).value(kV);
    QCOMPARE(json_read::dateOnly(v), dateOnly);
    QCOMPARE(json_read::nullableDateOnly(v), nullable);
  }

  // Large objects are looked up through a shared table of their names; it must answer exactly
  // as the map itself, also for repeated names, and give no answer for a name that only looks
  // like the one asked for once read as text (a leading U+FEFF is dropped then).
  void largeObjectLookupMatchesTheMap() {
    // Ten members under nine names, as "b" comes twice with 2 and then 9. The country name is
    // stored with U+FEFF in front, and one name has letters outside ASCII.
    const JsonObject json =
        parseJsonObject(QStringLiteral("{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"\uFEFFcountry\":8,"
                                       "\"b\":9,\"\u00e9t\u00e9\":10}"));
    const Reader reader(json);
    // The keys are Latin-1 views, so the accented letter must be the single byte E9 and not its
    // two UTF-8 bytes. For "country" and "absent" both sides have to agree that there is no
    // member.
    for (const char *name : {"a", "b", "g", "country", "\xe9t\xe9", "absent"}) {
      const L1 key(name);
      QCOMPARE(reader.value(key), json.value(key));
    }
    // The loop shows only that reader and map agree; this pins down that the answer for the name
    // without U+FEFF is really no value.
    QVERIFY(reader.value(L1("country")).isUndefined());
  }

  void nestedFailureNamesThePath() {
    // The first item has no "v" and reads as 0, so the failure comes from the second, whose "v" is
    // text. The item reader knows only "v"; the list reading puts its own name and the index,
    // counted from zero, in front, giving items[1].v.
    const JsonObject json = parseJsonObject(u"{\"items\": [{}, {\"v\": \"x\"}]}");
    try {
      Reader(json).strictList<qint64>(L1("items"), [](const JsonObject &o) { return Reader(o).integer(kV); });
      QFAIL("expected a failure");
    } catch (const RecordFormatException &error) {
      QCOMPARE(error.member(), QStringLiteral("items[1].v"));
    }
  }
};

QTEST_GUILESS_MAIN(JsonReadTest)
#include "json_read_test.moc"
