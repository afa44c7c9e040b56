// test-label: records rest
// The JSON reader: numbers keep their kind (integer or decimal), malformed answers fail with a
// JsonFormatException a user can read, UTF-8 bytes and UTF-16 text read alike, and a member that
// carries JSON as a text (a realtime frame's "data") reads as the value of that text.
#include "core/net/json.h"
#include "core/records/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cmath>

namespace {

// Feeds JSON documents to parseJson and parseJsonObject and checks what comes back. Table slots
// ending in _data fill rows that QTest hands one at a time to the slot of the same name, which
// fetches them with QFETCH. Several tests send a row down two paths, raw bytes and decoded
// QString, and compare the results as CBOR, since that encoding keeps member order and the
// difference between integer and decimal. The last test turns from parsing to looking members up
// through json_read::Reader. Small helpers build deep nesting, JSON held in a text, and one-number
// documents.
QByteArray nested(int depth) { return QByteArray(depth, '[') + "1" + QByteArray(depth, ']'); }

// `json` written as a JSON text, as a realtime frame carries its data.
QByteArray asText(const QByteArray &json) {
  // Wrapping the text in a one-element array lets QJsonDocument do the escaping; mid() then cuts
  // off the two brackets. {"a":1} becomes ["{\"a\":1}"] and leaves "{\"a\":1}", quotes included,
  // ready to stand as a member's value.
  const QByteArray array = QJsonDocument(QJsonArray{QString::fromUtf8(json)}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// The one member "v" of {"v": <number>}, read from bytes and from text; both must agree.
JsonValue numberOf(const QByteArray &number) {
  const QByteArray json = "{\"v\":" + number + "}";
  const JsonValue fromBytes = parseJsonObject(json).value(QLatin1StringView("v"));
  const JsonValue fromText = parseJsonObject(QString::fromUtf8(json)).value(QLatin1StringView("v"));
  // CBOR writes the integer 45 and the decimal 45.0 as different bytes, so this comparison notices
  // a difference in kind as well as in value.
  if (fromBytes.toCbor() != fromText.toCbor()) qWarning() << "bytes and text differ for" << number;
  return fromBytes;
}

}  // namespace

class JsonParseTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void numbersKeepTheirKind_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<double>("value");
    QTest::newRow("45") << QByteArray("45") << true << 45.0;
    QTest::newRow("45.0") << QByteArray("45.0") << false << 45.0;
    // An integer has no negative zero, so the sign is lost here, while the next row keeps it by
    // being a decimal.
    QTest::newRow("-0 is the integer 0") << QByteArray("-0") << true << 0.0;
    QTest::newRow("-0.0") << QByteArray("-0.0") << false << -0.0;
    QTest::newRow("1e3") << QByteArray("1e3") << false << 1000.0;
    // As a double this value rounds up to 2^63, and so does double(v.toInteger()) in the test,
    // which is why the two compare equal.
    QTest::newRow("largest 64-bit integer") << QByteArray("9223372036854775807") << true << 9223372036854775807.0;
    QTest::newRow("smallest 64-bit integer") << QByteArray("-9223372036854775808") << true << -9223372036854775808.0;
    // 2^63 is one more than qint64 can hold, so the number must turn into a decimal instead of
    // wrapping round to a negative integer.
    QTest::newRow("one beyond 64 bits") << QByteArray("9223372036854775808") << false << 9223372036854775808.0;
    // The nearest double is -2^63, the same value as the smallest integer two rows up; what tells
    // the rows apart is the kind, decimal here and integer there.
    QTest::newRow("one below 64 bits") << QByteArray("-9223372036854775809") << false << -9223372036854775809.0;
    QTest::newRow("beyond unsigned 64 bits") << QByteArray("18446744073709551616") << false << 18446744073709551616.0;
    QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890") << false << 1.2345678901234568e29;
    // Too large an exponent is not an error: the number reads as infinity with its sign, and one
    // too small reads as zero.
    QTest::newRow("1.5e400 overflows") << QByteArray("1.5e400") << false << qInf();
    QTest::newRow("-1e400 overflows") << QByteArray("-1e400") << false << -qInf();
    QTest::newRow("1e-400 underflows") << QByteArray("1e-400") << false << 0.0;
  }

  void numbersKeepTheirKind() {
    QFETCH(QByteArray, number);
    QFETCH(bool, integer);
    QFETCH(double, value);
    const JsonValue v = numberOf(number);
    QCOMPARE(v.isInteger(), integer);
    QCOMPARE(v.isDouble(), !integer);
    if (integer) {
      QCOMPARE(double(v.toInteger()), value);
    } else {
      QCOMPARE(v.toDouble(), value);
      // 0.0 and -0.0 compare equal, so the sign needs a check of its own; without it the "-0.0"
      // row would also pass for a reader that drops the minus.
      QCOMPARE(std::signbit(v.toDouble()), std::signbit(value));
    }
  }

  // Out-of-range numbers next to other values: the whole document still reads the same.
  void outOfRangeNumbersKeepTheRestOfTheDocument() {
    // The first number and the 1e400 inside the list are both out of range, one at the top level
    // and one nested, with ordinary values around them that must keep their kinds.
    const JsonObject object = parseJsonObject(QByteArray(
        R"({"big":18446744073709551616,"id":7,"rate":45.0,"name":"K\u00f6ln \ud83d\ude00","list":[1e400,true,null,{"a":"b"}],"a":1,"a":2})"));
    // Seven members are written but "a" appears twice and counts once: big, id, rate, name, list
    // and a.
    QCOMPARE(object.size(), 6);
    QVERIFY(object.value(QLatin1StringView("big")).isDouble());
    QVERIFY(object.value(QLatin1StringView("id")).isInteger());
    QVERIFY(object.value(QLatin1StringView("rate")).isDouble());
    QCOMPARE(object.value(QLatin1StringView("name")).toString(), QStringLiteral("Köln \U0001F600"));
    const JsonArray list = object.value(QLatin1StringView("list")).toArray();
    QCOMPARE(list.size(), 4);
    QVERIFY(std::isinf(list.at(0).toDouble()));
    QVERIFY(list.at(1).isTrue());
    QVERIFY(list.at(2).isNull());
    QCOMPARE(list.at(3).toMap().value(QLatin1StringView("a")).toString(), QStringLiteral("b"));
    QCOMPARE(object.value(QLatin1StringView("a")).toInteger(), 2);
  }

  // A repeated member name keeps its first place with its last value, on both reading paths
  // (the second document holds a number only the slower path reads).
  void repeatedNamesKeepFirstPlaceLastValue_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("plain") << QByteArray(R"({"a":1,"b":2,"a":{"x":3},"c":4})");
    QTest::newRow("with an out-of-range number") << QByteArray(R"({"a":1,"b":2,"a":{"x":3},"c":1e999})");
    QTest::newRow("escaped spelling") << QByteArray(R"({"a":1,"b":2,"\u0061":{"x":3},"c":4})");
  }

  void repeatedNamesKeepFirstPlaceLastValue() {
    QFETCH(QByteArray, json);
    const JsonObject object = parseJsonObject(json);
    // Four members go in and three remain. "a" stays in front of "b" although its last value,
    // {"x":3}, was written after it.
    QCOMPARE(object.size(), 3);
    QCOMPARE((object.constBegin()).key().toString(), QStringLiteral("a"));
    QCOMPARE((object.constBegin() + 1).key().toString(), QStringLiteral("b"));
    QCOMPARE(object.value(QLatin1StringView("a")).toMap().value(QLatin1StringView("x")).toInteger(), 3);
  }

  void aMemberHoldingJsonTextReadsAsItsValue_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");  // empty: the frame is refused
    const QByteArray object = asText(R"({"a":1,"b":[2.0]})");
    QTest::newRow("an object in the text")
        << "{\"event\":\"e\",\"data\":" + object + "}" << QByteArray(R"({"event":"e","data":{"a":1,"b":[2.0]}})");
    QTest::newRow("escapes in the text") << "{\"data\":" + asText("{\"t\":\"\\u00e9\\n\"}") + "}"
                                         << QByteArray("{\"data\":{\"t\":\"\\u00e9\\n\"}}");
    QTest::newRow("another value in the text") << "{\"data\":" + asText("[1]") + "}" << QByteArray(R"({"data":[1]})");
    QTest::newRow("an empty text stays") << QByteArray(R"({"data":""})") << QByteArray(R"({"data":""})");
    // The text "{}" sits one level deeper, under another name, and must stay a text: the
    // unwrapping does not go down into the value.
    QTest::newRow("an object stays") << QByteArray(R"({"data":{"a":"{}"}})") << QByteArray(R"({"data":{"a":"{}"}})");
    QTest::newRow("no such member") << QByteArray(R"({"event":"{}"})") << QByteArray(R"({"event":"{}"})");
    // The second text decides the value, {"a":2}, but the member stays ahead of "event", where its
    // first occurrence stood.
    QTest::newRow("repeated: the last text, in the first place")
        << "{\"data\":" + asText(R"({"a":1})") + ",\"event\":\"e\",\"data\":" + asText(R"({"a":2})") + "}"
        << QByteArray(R"({"data":{"a":2},"event":"e"})");
    // The earlier text must not win because it happens to be readable as JSON; the last value, 5,
    // counts and needs no unwrapping.
    QTest::newRow("repeated: the last is no text")
        << "{\"data\":" + asText(R"({"a":1})") + ",\"data\":5}" << QByteArray(R"({"data":5})");
    QTest::newRow("an out-of-range number beside it")
        << "{\"n\":1e400,\"data\":" + asText(R"({"a":1})") + "}" << QByteArray(R"({"n":1e400,"data":{"a":1}})");
    QTest::newRow("an out-of-range number in it")
        << "{\"data\":" + asText(R"({"a":1e400})") + "}" << QByteArray(R"({"data":{"a":1e400}})");
    // The named member is looked for in an object at the top level, so a text inside an array is
    // left as it is.
    QTest::newRow("no object") << QByteArray(R"(["{}"])") << QByteArray(R"(["{}"])");
    QTest::newRow("a text that is no JSON") << QByteArray(R"({"data":"hello"})") << QByteArray();
  }

  void aMemberHoldingJsonTextReadsAsItsValue() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    try {
      // The second argument names the member whose text is read as JSON; the parse of the expected
      // document below goes without it.
      const JsonValue value = parseJson(QStringView(QString::fromUtf8(frame)), QLatin1StringView("data"));
      QVERIFY2(!expected.isEmpty(), "a frame whose data is no JSON was read");
      // Comparing CBOR makes [2.0] differ from [2] and makes the order of the members count.
      QCOMPARE(value.toCbor(), parseJson(expected).toCbor());
    } catch (const JsonFormatException &) {
      QVERIFY2(expected.isEmpty(), "the frame was refused");
    }
  }

  void malformedAnswersFail_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("only space") << QByteArray("  ");
    QTest::newRow("truncated object") << QByteArray(R"({"a":1,"b":)");
    QTest::newRow("truncated text") << QByteArray("{\"a\":\"abc");
    QTest::newRow("truncated with an out-of-range number") << QByteArray(R"({"a":1e400,"b":)");
    // The byte 0xFF occurs nowhere in UTF-8. The next rows break other rules: a three-byte
    // character cut after two bytes, a slash spelled in two bytes, and a surrogate encoded as if
    // it were a character.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"x\xFFy\"}");
    QTest::newRow("truncated UTF-8") << QByteArray("{\"a\":\"x\xE2\x82\"}");
    QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":\"\xC0\xAF\"}");
    QTest::newRow("UTF-8 surrogate") << QByteArray("{\"a\":\"\xED\xA0\x80\"}");
    QTest::newRow("lone high surrogate escape") << QByteArray(R"({"a":"\ud83d"})");
    QTest::newRow("lone low surrogate escape") << QByteArray(R"({"a":"\ude00x"})");
    QTest::newRow("two high surrogate escapes") << QByteArray(R"({"a":"\ud83d\ud83d"})");
    QTest::newRow("lone surrogate next to an out-of-range number") << QByteArray(R"({"a":"\ude00","b":1e400})");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{}");
    QTest::newRow("10,000 nested arrays") << nested(10000);
    // Together with nested(511), which readsWhatIsWellFormed expects to be read, this places the
    // depth limit somewhere from 511 up to 599 levels.
    QTest::newRow("600 nested arrays") << nested(600);
    QTest::newRow("trailing garbage") << QByteArray("{} x");
    QTest::newRow("trailing garbage after an out-of-range number") << QByteArray("[1e400] x");
    QTest::newRow("two values") << QByteArray("1,2");
    // The leading number is valid but beyond 64 bits; what follows it must still be noticed, as a
    // document is one value and nothing after it but whitespace.
    QTest::newRow("out-of-range number then more") << QByteArray("599999999999999999000,x");
    QTest::newRow("out-of-range number then space and more") << QByteArray("1e400 2");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("name not text") << QByteArray("{1:2}");
    QTest::newRow("control character in text") << QByteArray("[\"a\tb\"]");
    QTest::newRow("bad escape") << QByteArray(R"(["\x"])");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("no fraction digits") << QByteArray("[1.]");
    QTest::newRow("bad literal") << QByteArray("[tru]");
    // The explicit length of 7 carries the NUL along; without it the QByteArray would end there
    // and hold just "[1,", a truncated array instead.
    QTest::newRow("NUL outside text") << QByteArray("[1,\0 2]", 7);
  }

  void malformedAnswersFail() {
    QFETCH(QByteArray, json);
    // Both paths have to throw. A document that reads counts as a failure unless decoding it to a
    // QString and encoding it again changes its bytes, as when 0xFF comes back as the replacement
    // character.
    for (const bool fromText : {false, true}) {
      try {
        fromText ? parseJson(QStringView(QString::fromUtf8(json))) : parseJson(json);
        // Invalid UTF-8 cannot reach the text path: decoding already replaced it.
        if (fromText && QString::fromUtf8(json).toUtf8() != json) continue;
        QFAIL(fromText ? "read from text" : "read from bytes");
      } catch (const JsonFormatException &e) {
        // The exception's message is shown to users, so its fixed opening is part of what is
        // checked; the detail after it may vary.
        QVERIFY2(e.message().startsWith(QStringLiteral("The server's answer could not be read: ")),
                 qPrintable(e.message()));
      }
    }
  }

  void readsWhatIsWellFormed_data() {
    QTest::addColumn<QByteArray>("json");
    // The parser gets 511 levels from this row; the brackets that readsWhatIsWellFormed adds for
    // Qt's reader make it 512 on that side.
    QTest::newRow("512 nested arrays") << nested(511);
    QTest::newRow("scalar document") << QByteArray("\"text\"");
    // The last text holds a NUL written as an escape, which is allowed, whereas a raw control
    // character inside a text is refused in malformedAnswersFail.
    QTest::newRow("escapes") << QByteArray("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u0041\\u00e9\\u20AC\",\"a\\u0000b\"]");
    QTest::newRow("raw UTF-8") << QByteArray("[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]");
    QTest::newRow("surrogate pair escape") << QByteArray(R"(["\ud83d\ude00"])");
    QTest::newRow("whitespace") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] }\n");
    QTest::newRow("long text") << '"' + QByteArray(70000, 'x') + '"';
  }

  // Well-formed documents read as Qt's own reader reads them, apart from integer against
  // decimal.
  void readsWhatIsWellFormed() {
    QFETCH(QByteArray, json);
    const JsonValue ours = parseJson(json);
    // The extra array lets a scalar such as "text" be compared too, as QJsonDocument is built
    // around an array or object at the top; at(0) takes the value out again.
    const QJsonDocument qt = QJsonDocument::fromJson("[" + json + "]");
    QVERIFY(!qt.isNull());
    QCOMPARE(ours.toJsonValue(), qt.array().at(0));
    QCOMPARE(parseJson(QStringView(QString::fromUtf8(json))).toCbor(), ours.toCbor());
  }

  void objectsKeepMemberOrder() {
    // The names are deliberately out of alphabetical order, so a container that sorts its keys, as
    // QJsonObject does, would give a, m, z and fail.
    const JsonObject object = parseJsonObject(QByteArray(R"({"z":1,"a":2,"m":{"y":1,"b":2}})"));
    QStringList names;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) names << it.key().toString();
    QCOMPARE(names, (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
    // An array is valid JSON, but parseJsonObject promises an object and has to throw for anything
    // of another shape it is given here.
    QVERIFY_THROWS_EXCEPTION(JsonFormatException, parseJsonObject(QByteArray("[1]")));
  }

  // The reader looks members of large objects up through a shared layout; every lookup must
  // give what QCborMap::value gives, also when objects of another layout come in between.
  void readerLookupsMatchTheMap() {
    // The first object is the base; the others change one thing each: the last name, the order of
    // two names, the type of a value, an added member, a last name inside or outside Latin-1, and
    // finally a much smaller size.
    const QList<QByteArray> objects = {
        R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9})",
        R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"j":9})",
        R"({"b":2,"a":1,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9})",
        R"({"a":"x","b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9})",
        R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"k":10})",
        R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"\u00e9":9})",
        R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"\u20ac":9})",
        R"({"a":1,"b":2})",
    };
    const QList<QLatin1StringView> names = {QLatin1StringView("a"),  QLatin1StringView("b"), QLatin1StringView("i"),
                                            QLatin1StringView("j"),  QLatin1StringView("k"), QLatin1StringView("\xe9"),
                                            QLatin1StringView("zz"), QLatin1StringView("")};
    // Later rounds meet each layout again after the others have been used, so a layout remembered
    // from an earlier object would show up as a wrong value.
    for (int round = 0; round < 3; ++round) {
      for (const QByteArray &text : objects) {
        const JsonObject object = parseJson(text).toMap();
        const json_read::Reader reader(object);
        for (const QLatin1StringView name : names) {
          const JsonValue expected = object.value(name);
          QCOMPARE(reader.value(name), expected);
          QCOMPARE(reader.value(name).type(), expected.type());
        }
      }
    }
    // Objects built in code, with keys that are not text, keep the plain lookup.
    QCborMap mixed;
    // Ten integer keys come before the text key, so the map is large and "a" is not at its start.
    for (int i = 0; i < 10; ++i) mixed.insert(qint64(i), i);
    mixed.insert(QLatin1StringView("a"), 1);
    QCOMPARE(json_read::Reader(mixed).value(QLatin1StringView("a")).toInteger(), 1);
    QVERIFY(json_read::Reader(mixed).value(QLatin1StringView("b")).isUndefined());
  }
};

// The parser needs no window system, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(JsonParseTest)
#include "json_parse_test.moc"
