// test-label: records rest
// Records read straight from a parsed answer read exactly as from its map form: every reading
// rule on every kind of member, whole records with nested records and lists, and the failures
// with the paths they name.
#include "core/net/json_document.h"
#include "core/records/record_readers.h"

#include <QTest>

using json_read::Reader;
using L1 = QLatin1StringView;

namespace {

// Quoting keeps an empty string, shown as two quotes, apart from an absent one, shown as none.
// These overloads must stay above the optional template below: for bool, qint64 and double it can
// use only what was declared before it. A plain int would be ambiguous among them, so list sizes
// are cast to qint64 by the caller.
QString shown(const QString &v) { return QStringLiteral("\"%1\"").arg(v); }
QString shown(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString shown(qint64 v) { return QString::number(v); }
// Seventeen significant digits tell any two different doubles apart, so a difference in the last
// bit still shows in the text; 0.1 becomes 0.10000000000000001.
QString shown(double v) { return QString::number(v, 'g', 17); }
QString shown(const QStringList &v) { return v.join(QLatin1Char('|')); }
QString shown(const JsonValue &v) { return v.toDiagnosticNotation(); }
QString shown(const JsonArray &v) { return JsonValue(v).toDiagnosticNotation(); }
QString shown(const JsonObject &v) { return JsonValue(v).toDiagnosticNotation(); }
template <typename T>
QString shown(const std::optional<T> &v) {
  return v ? shown(*v) : QStringLiteral("none");
}

// What a reading gives, or the failure it throws.
template <typename F>
QString outcome(F &&read) {
  // Turning the failure into text lets it be compared like a value, message included, and keeps
  // one throwing rule from hiding the rules after it. Other exception types are not caught here
  // and end the test.
  try {
    return shown(read());
  } catch (const RecordFormatException &error) {
    return QStringLiteral("fails: ") + error.message();
  }
}

// Every rule of the reader on one member, as text.
QStringList everyRule(const Reader &r, L1 key) {
  // The order of the entries is fixed, so the index of the first difference tells which rule
  // disagreed. The defaults 7 and "fallback" differ from 0 and the empty string, which makes a
  // default visible in the result. Records are reduced to whether they exist and lists to their
  // size; recordsReadAsFromTheMap looks at the contents.
  return {
      outcome([&] { return r.value(key); }),
      outcome([&] { return r.has(key); }),
      outcome([&] { return r.integer(key); }),
      outcome([&] { return r.optionalInteger(key); }),
      outcome([&] { return r.integerFromText(key, 7); }),
      outcome([&] { return r.integerOrNone(key); }),
      outcome([&] { return r.optionalDecimal(key); }),
      outcome([&] { return r.flag(key); }),
      outcome([&] { return r.textOrNone(key); }),
      outcome([&] { return r.text(key, QStringLiteral("fallback")); }),
      outcome([&] { return r.strictTextOrNone(key); }),
      outcome([&] { return r.strictText(key, QStringLiteral("fallback")); }),
      outcome([&] { return r.strictObject(key); }),
      outcome([&] { return r.strictArray(key); }),
      outcome([&] { return r.textList(key); }),
      outcome([&] { return r.dateOnly(key); }),
      outcome([&] { return r.nullableDateOnly(key); }),
      outcome([&] { return r.strictRecord(key, &json_read::readRecord<ChatDraft>).has_value(); }),
      outcome([&] { return r.lenientRecord(key, &json_read::readRecord<ChatDraft>).has_value(); }),
      outcome([&] { return qint64(r.strictList<ChatDraft>(key, &json_read::readRecord<ChatDraft>).size()); }),
      outcome([&] { return qint64(r.lenientList<ChatDraft>(key, &json_read::readRecord<ChatDraft>).size()); }),
  };
}

// Raw JSON texts, each spliced in after "v" and also used as the row's name, so each must be valid
// JSON by itself. Near twins probe where the rules part: 45 against 45.0, the number 45 against
// the text "42", and 9223372036854775807, the largest qint64, against 18446744073709551615, which
// no longer fits.
const char *const kMembers[] = {
    "45",
    "-0",
    "45.0",
    "-0.0",
    "1e21",
    "1e-7",
    "9223372036854775807",
    "18446744073709551615",
    "\"42\"",
    "\" 42 \"",
    "\"12.5\"",
    "\"\"",
    "\"2024-05-01T08:00:00Z\"",
    "\"2024\"",
    "\"Köln \\u20ac \\ud83d\\ude00\"",
    "true",
    "false",
    "null",
    "[]",
    "[1, 2.0, \"a\", null, true, {\"b\": 1}]",
    "[{\"body\": \"x\"}, {\"body\": 1}]",
    "{}",
    "{\"body\": \"hi\", \"z\": [1.5]}",
    "{\"body\": {\"x\": 1}}",
};

// Answers read as chat rooms, by name.
QList<QPair<const char *, const char *>> answers() {
  // The first of each pair becomes the row name, the second is the answer. Some members
  // deliberately have an unexpected kind, such as the number 3 among the permissions, a list as
  // location and a size given as text. In the nested failure the bad id sits in the second
  // reaction of the second message. 1e400 lies beyond the largest double, about 1.8e308.
  return {
      {"chat room",
       "{\"id\": 5, \"context_type\": \"load\", \"unread_count\": 2, \"started_by\": {\"id\": 1, \"name\": "
       "\"Ana\", \"email\": \"a@x\", \"user_type\": \"carrier\", \"company_permissions\": "
       "[\"chat\", 3], \"company\": {\"id\": 9, \"company_name\": \"Trans\", \"documents\": "
       "[{\"id\": 1, \"version\": \"2\"}]}}, \"participants\": [{\"id\": 1, \"name\": \"Ana\"}, {\"id\": 2, "
       "\"name\": \"Ben\"}], \"messages\": [{\"id\": 10, \"chat_room_id\": 5, \"sender\": {\"id\": 2, "
       "\"name\": \"Ben\"}, \"body\": \"Hallo\", \"reactions\": [{\"id\": 1, \"user_id\": 1, "
       "\"reaction\": \"👍\"}], \"reply_to\": {\"id\": 9, \"chat_room_id\": 5, \"body\": "
       "\"Quoted\"}, \"link_preview\": {\"url\": \"https://x\", \"title\": \"X\"}, "
       "\"location\": [1, 2], \"attachment_size\": \"2048\", \"created_at\": "
       "\"2024-05-01T08:00:00Z\"}], \"message_pagination\": {\"loaded\": false, \"has_older\": true, "
       "\"older_cursor\": 9}, \"load\": {\"id\": 3, \"pickup_at\": \"2024-05-01T08:00:00Z\", \"weight\": "
       "\"1200\", \"rate\": 900.0, \"company\": {\"id\": 4, \"company_name\": \"Trans\"}}, "
       "\"vehicle\": null, \"draft\": {\"body\": \"half\"}, \"is_pinned\": true}"},
      {"repeated names keep the last value",
       "{\"id\": 1, \"id\": 2, \"messages\": [], \"messages\": [{\"id\": 3, \"body\": \"a\", \"body\": "
       "\"b\"}]}"},
      {"a nested failure names its path",
       "{\"id\": 5, \"messages\": [{\"id\": 1}, {\"id\": 2, \"reactions\": [{\"id\": 1}, {\"id\": \"x\"}]}]}"},
      {"an item that is not an object", "{\"id\": 5, \"participants\": [{\"id\": 1}, 2]}"},
      {"an out-of-range number keeps the map form",
       "{\"id\": 5, \"unread_count\": 1e400, \"messages\": [{\"id\": 1, \"body\": \"kept\"}]}"},
  };
}

}  // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data has
// added. Column names and types in addColumn and QFETCH must match exactly, or the fetch fails at
// run time.
class JsonDocumentTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyRuleReadsAsFromTheMap_data() {
    QTest::addColumn<QByteArray>("member");
    for (const char *member : kMembers) QTest::newRow(member) << QByteArray(member);
    // A null array, not merely an empty one, marks the row in which "v" is left out; the test asks
    // isNull() to choose the text.
    QTest::newRow("absent") << QByteArray();
  }
  void everyRuleReadsAsFromTheMap() {
    QFETCH(QByteArray, member);
    // Some members before and after, so that the lookup does not find "v" by luck.
    const QByteArray text = member.isNull() ? QByteArray("{\"a\": 1, \"w\": 2}")
                                            : "{\"a\": 1, \"w\": 2, \"v\": " + member + ", \"vv\": 3, \"x\": null}";
    const JsonDocument document = JsonDocument::parseObject(text);
    // Without this check a document that has no parsed root could still agree with the map below.
    // The test for whole records makes no such check, as its table includes a number out of range.
    QVERIFY(document.root());
    const JsonObject map = parseJsonObject(text);
    QCOMPARE(everyRule(Reader(document), L1("v")), everyRule(Reader(map), L1("v")));
    // The rules above look only at "v"; this also compares its neighbours and the conversion of
    // the whole object.
    QCOMPARE(document.toObject(), map);
  }

  void recordsReadAsFromTheMap_data() {
    QTest::addColumn<QByteArray>("answer");
    for (const auto &[name, answer] : answers()) QTest::newRow(name) << QByteArray(answer);
  }
  void recordsReadAsFromTheMap() {
    QFETCH(QByteArray, answer);
    const JsonDocument document = JsonDocument::parseObject(answer);
    const JsonObject map = parseJsonObject(answer);
    // Generic so that the same code reads a document and a map. It gives back text, either the
    // joined parts or the failure message, so that the comparison below also covers answers that
    // must fail, path included. The record inside hides the lambda's own name.
    const auto room = [](const auto &source) {
      const Reader r(source);
      return outcome([&] {
        const ChatRoom room = json_read::readRecord<ChatRoom>(r);
        QStringList parts{shown(room.id),
                          shown(room.unreadCount),
                          shown(room.isPinned),
                          shown(room.messagesLoaded),
                          shown(room.olderMessagesCursor),
                          shown(room.startedBy == UserProfile())};
        if (!(room.startedBy == UserProfile())) parts << shown(room.startedBy.company.documents.size() == 1);
        for (const UserProfile &p : room.participants) parts << p.name;
        for (const ChatMessage &m : room.messages) {
          parts << shown(m.id) << shown(m.body) << shown(m.attachmentSize) << shown(m.sender.name)
                << shown(m.reactions.size() == 1 ? m.reactions[0].reaction : QString())
                << shown(m.replyTo ? m.replyTo->body : std::nullopt)
                << shown(m.linkPreview ? m.linkPreview->title : QString()) << shown(m.location.has_value());
        }
        if (room.load)
          parts << shown(room.load->pickupDate) << shown(room.load->weight) << room.load->company.companyName;
        parts << shown(room.draft ? room.draft->body : std::nullopt);
        return parts;
      });
    };
    QCOMPARE(room(document), room(map));
    // The whole load record through both forms.
    const JsonValue load = map.value(L1("load"));
    // Answers without a load give a value that is no map and skip this step. Otherwise the load is
    // written back to text and parsed as a document of its own, and the two records are compared
    // whole rather than by chosen parts.
    if (load.isMap()) {
      const JsonDocument loadDocument = JsonDocument::parseObject(toJsonText(load));
      QCOMPARE(json_read::readRecord<FreightLoad>(Reader(loadDocument)), FreightLoad::fromJson(load.toMap()));
    }
  }

  void parsedAnswersFailAsTheMapForm_data() {
    // Each row must be rejected by both parsers: valid JSON whose root is a list, an object cut
    // off after the colon, a high surrogate without its low half, the UTF-8 bytes of U+FEFF before
    // the object, and text after its end.
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("not an object") << QByteArray("[1]");
    QTest::newRow("truncated") << QByteArray("{\"a\":");
    QTest::newRow("lone surrogate escape") << QByteArray("{\"a\":\"\\ud83d\"}");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{}");
    QTest::newRow("trailing garbage") << QByteArray("{} x");
  }
  void parsedAnswersFailAsTheMapForm() {
    QFETCH(QByteArray, answer);
    // The map parser supplies the expected message, so no wording is fixed here. The throwing
    // macro checks only the type and does not hand the exception over, which is why the answer is
    // parsed once more to compare the message.
    QString expected;
    try {
      parseJsonObject(answer);
      QFAIL("the map form read it");
    } catch (const JsonFormatException &error) {
      expected = error.message();
    }
    QVERIFY_THROWS_EXCEPTION(JsonFormatException, JsonDocument::parseObject(answer));
    try {
      JsonDocument::parseObject(answer);
    } catch (const JsonFormatException &error) {
      QCOMPARE(error.message(), expected);
    }
  }

  // The parser's buffers pass from one answer to the next; an answer still held must keep its own.
  void heldAnswersOutliveLaterOnes() {
    // This answer stays alive across both later parses, while the second is destroyed before the
    // third begins. The second and third texts have the same length, so a buffer passed on would
    // fit exactly, and the final comparisons would show text overwritten in either answer still
    // held.
    const JsonDocument first = JsonDocument::parseObject(QByteArray("{\"id\": 1, \"body\": \"first\"}"));
    {
      const JsonDocument second = JsonDocument::parseObject(QByteArray("{\"id\": 2, \"body\": \"second\"}"));
      QCOMPARE(Reader(second).strictText(L1("body")), QStringLiteral("second"));
    }
    const JsonDocument third = JsonDocument::parseObject(QByteArray("{\"id\": 3, \"body\": \"third!\"}"));
    QCOMPARE(Reader(first).strictText(L1("body")), QStringLiteral("first"));
    QCOMPARE(Reader(third).strictText(L1("body")), QStringLiteral("third!"));
  }
};

// The macro supplies main() with a QCoreApplication, so no display is needed. The class with
// Q_OBJECT is defined in a source file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(JsonDocumentTest)
#include "json_document_test.moc"
