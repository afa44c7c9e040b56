// test-label: records
// The JSON reader: the fast one-pass reader must read every text exactly as the member-by-member
// reference reader does (same values, same types, same member order, same errors), from UTF-8
// bytes and from UTF-16 text alike.
#include "core/net/json.h"
#include "core/records/json_read.h"

#include <QTest>

namespace {

struct Outcome {
  bool failed = false;
  QString error;
  QByteArray cbor;  // the value as CBOR: keeps types, member order and text exactly
  QCborValue value;
};

template <typename F>
Outcome outcomeOf(F &&parse) {
  Outcome out;
  try {
    out.value = parse();
    out.cbor = out.value.toCbor();
  } catch (const JsonFormatException &e) {
    out.failed = true;
    out.error = e.message();
  }
  return out;
}

void compareWithReference(const QByteArray &utf8) {
  const QString text = QString::fromUtf8(utf8);
  const Outcome reference = outcomeOf([&] { return parseJsonReference(text); });
  const Outcome fromBytes = outcomeOf([&] { return parseJson(utf8); });
  const Outcome fromText = outcomeOf([&] { return parseJson(QStringView(text)); });
  for (const Outcome *fast : {&fromBytes, &fromText}) {
    QCOMPARE(fast->failed, reference.failed);
    QCOMPARE(fast->error, reference.error);
    QCOMPARE(fast->cbor, reference.cbor);
    QCOMPARE(fast->value.type(), reference.value.type());
  }
}

QByteArray manyMembers(int count) {
  QByteArray out = "{";
  for (int i = 0; i < count; ++i) out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
  return out + '}';
}

QByteArray nested(int depth) { return QByteArray(depth, '[') + "1" + QByteArray(depth, ']'); }

}  // namespace

class JsonParseTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void sameAsReference_data() {
    QTest::addColumn<QByteArray>("json");
    const QList<std::pair<const char *, QByteArray>> rows = {
        {"object", R"({"id":45,"rate":45.0,"name":"Köln","ok":true,"no":false,"none":null,"list":[1,"a",{}]})"},
        {"member order kept", R"({"z":1,"a":2,"m":{"y":1,"b":2}})"},
        {"repeated name keeps first place, last value", R"({"a":1,"b":2,"a":3})"},
        {"repeated name, escaped spelling", R"({"a":1,"\u0061":2})"},
        {"repeated name in nested object", R"({"o":{"k":1,"k":[2]},"k":3})"},
        {"same name in sibling objects", R"([{"k":1},{"k":2}])"},
        {"integers at the 64-bit edges",
         "[9223372036854775807,-9223372036854775808,0,-0,-1,23,24,255,256,65535,65536,4294967296]"},
        {"integers beyond 64 bits", "[9223372036854775808,-9223372036854775809,123456789012345678901234567890]"},
        {"decimals", "[45.0,-0.0,1e2,1E-2,1e+2,0.1,1.7976931348623157e308,5e-324,1e308]"},
        {"decimal overflow", "[1e400,-1e400]"},
        {"decimal underflow", "[1e-400]"},
        {"escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u0041\\u00e9\\u20AC\",\"a\\u0000b\"]"},
        {"surrogate pair escape", R"(["\ud83d\ude00","x\uD83D\uDE00y"])"},
        {"lone high surrogate", R"(["\ud83d"])"},
        {"lone low surrogate", R"(["\ude00x"])"},
        {"high surrogate then text", R"(["\ud83dx"])"},
        {"two high surrogates", R"(["\ud83d\ud83d"])"},
        {"high surrogate then raw pair", "[\"\\ud83d\xF0\x9F\x98\x80\"]"},
        {"raw UTF-8", "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]"},
        {"invalid UTF-8 in text", "[\"a\xFF\"]"},
        {"truncated UTF-8 in text", "[\"a\xE2\x82\"]"},
        {"overlong UTF-8", "[\"\xC0\xAF\"]"},
        {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]"},
        {"UTF-8 beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]"},
        {"byte order mark", "\xEF\xBB\xBF{}"},
        {"non-ASCII member name",
         "{\"stra\xC3\x9F"
         "e\":1,\"strasse\":2}"},
        {"whitespace", " \t\r\n{ \"a\" : [ 1 , 2 ] }\n"},
        {"scalar document", "\"text\""},
        {"long text", '"' + QByteArray(70000, 'x') + '"'},
        {"many members", manyMembers(300)},
        {"deepest nesting", nested(513)},
        {"too deep", nested(514)},
        {"empty", ""},
        {"only space", "  "},
        {"trailing text", "{} x"},
        {"trailing comma", "[1,]"},
        {"missing colon", R"({"a" 1})"},
        {"name not text", "{1:2}"},
        {"unterminated text", "[\"abc"},
        {"control character in text", "[\"a\tb\"]"},
        {"bad escape", R"(["\x"])"},
        {"short unicode escape", R"(["\u12"])"},
        {"bad unicode escape", R"(["\u12G4"])"},
        {"leading zero", "[01]"},
        {"lone minus", "[-]"},
        {"no fraction digits", "[1.]"},
        {"no exponent digits", "[1e]"},
        {"bad literal", "[tru]"},
        {"NUL outside text", QByteArray("[1,\0 2]", 7)},
        {"unclosed object", R"({"a":1)"},
        {"unclosed array", "[1,2"},
    };
    for (const auto &[name, json] : rows) QTest::newRow(name) << json;
  }

  void sameAsReference() {
    QFETCH(QByteArray, json);
    compareWithReference(json);
  }

  void keepsIntegersApartFromDecimals() {
    const JsonObject object = parseJsonObject(u"{\"a\":45,\"b\":45.0,\"c\":-0,\"d\":9223372036854775808}");
    QVERIFY(object.value(QLatin1StringView("a")).isInteger());
    QVERIFY(object.value(QLatin1StringView("b")).isDouble());
    QVERIFY(object.value(QLatin1StringView("c")).isInteger());
    QVERIFY(object.value(QLatin1StringView("d")).isDouble());
    QCOMPARE(parseJson(QByteArray(R"({"a":1,"a":2})")).toMap().value(QLatin1StringView("a")).toInteger(), 2);
  }

  void errorsNameTheOffset() {
    // Offsets count UTF-16 code units of the text, also when the text came as UTF-8 bytes.
    try {
      parseJson(QByteArray("{\"\xC3\xA9\xC3\xA9\":1,}"));
      QFAIL("no error");
    } catch (const JsonFormatException &e) {
      QCOMPARE(e.message(),
               QStringLiteral("The server's answer could not be read: expected a member name at offset 8"));
    }
  }

  // The reader looks members of large objects up through a shared layout; every lookup must
  // give what QCborMap::value gives, also when objects of another layout come in between.
  void readerLookupsMatchTheMap() {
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
    for (int i = 0; i < 10; ++i) mixed.insert(qint64(i), i);
    mixed.insert(QLatin1StringView("a"), 1);
    QCOMPARE(json_read::Reader(mixed).value(QLatin1StringView("a")).toInteger(), 1);
    QVERIFY(json_read::Reader(mixed).value(QLatin1StringView("b")).isUndefined());
  }
};

QTEST_GUILESS_MAIN(JsonParseTest)
#include "json_parse_test.moc"
