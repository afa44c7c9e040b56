// test-label: console
// The console's display helpers: dates in a fixed time zone, words, initials, whole numbers,
// compact values, user summaries, badge counts of both answer shapes and path segments.
#include "features/admin/format/admin_format.h"
#include "core/errors.h"
#include "core/net/json.h"

#include <QTest>

using namespace admin_format;

// Table tests for the format helpers. The _data slots list input and expected text, and the slots
// of the same name feed each row to one helper; JSON input is kept as bytes and parsed in the
// test, so that the difference between 3 and 3.0 or between a number and its text form reaches the
// helper.
class AdminFormatTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The expected texts below hold for this zone alone: one hour ahead of UTC in winter, two in
  // summer. It is set before the first date is converted.
  void initTestCase() { qputenv("TZ", "Europe/Belgrade"); }
  void shortDate_data();
  void shortDate();
  void words_data();
  void words();
  void number_data();
  void number();
  void displayValue_data();
  void displayValue();
  void asMapWrapsNonObjects();
  void userSummary();
  void badgeCounts_data();
  void badgeCounts();
  void adminPathEncodesEachSegment();
};

void AdminFormatTest::shortDate_data() {
  QTest::addColumn<std::optional<QString>>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("none") << std::optional<QString>() << "-";
  QTest::newRow("empty") << std::optional<QString>(QString()) << "-";
  // A date without a time shows no time, and the blanks around it are ignored.
  QTest::newRow("bare date") << std::optional<QString>(" 2026-03-05 ") << "5 Mar 2026";
  // Without a zone the text is taken as local time, so the hour stays 14:07.
  QTest::newRow("blank-separated") << std::optional<QString>("2026-03-05 14:07:00") << "5 Mar 2026, 14:07";
  // 23:00 UTC plus one hour is midnight on the next day, so the day moves from 4 to 5 March; a
  // time of exactly midnight is not shown.
  QTest::newRow("utc at local midnight") << std::optional<QString>("2026-03-04T23:00:00Z") << "5 Mar 2026";
  // Summer time: 12:30 plus two hours is 14:30.
  QTest::newRow("utc afternoon") << std::optional<QString>("2026-07-01T12:30:00.000000Z") << "1 Jul 2026, 14:30";
  // Text that is no date is shown as it is, trimmed.
  QTest::newRow("word") << std::optional<QString>(" tomorrow ") << "tomorrow";
  // Blanks are not the same as empty text: they are trimmed to nothing and give no dash.
  QTest::newRow("blanks") << std::optional<QString>("   ") << "";
}

void AdminFormatTest::shortDate() {
  QFETCH(std::optional<QString>, text);
  QFETCH(QString, shown);
  QCOMPARE(admin_format::shortDate(text), shown);
}

// Both helpers take and return text, so they share one table and the first column says which to
// call.
void AdminFormatTest::words_data() {
  QTest::addColumn<QString>("function");
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("humanize empty") << "humanize"
                                  << ""
                                  << "";
  QTest::newRow("humanize role") << "humanize"
                                 << "super_admin"
                                 << "Super admin";
  // Each underscore becomes one blank; runs are not joined.
  QTest::newRow("humanize double") << "humanize"
                                   << "a__b"
                                   << "A  b";
  // A status the server sends as a megabyte reads as its beginning on one line.
  QTest::newRow("humanize a megabyte") << "humanize" << QString(1000000, QLatin1Char('a'))
                                       << QStringLiteral("A") + QString(79, QLatin1Char('a')) + QChar(0x2026);
  QTest::newRow("initials empty") << "initials"
                                  << ""
                                  << "?";
  QTest::newRow("initials blanks") << "initials"
                                   << "   "
                                   << "?";
  QTest::newRow("initials one") << "initials"
                                << "drita"
                                << "D";
  // Runs of blanks, also at the ends, produce no empty initials.
  QTest::newRow("initials spaced") << "initials"
                                   << "  drita   berisha  "
                                   << "DB";
  // The first two words count, not the first and the last.
  QTest::newRow("initials three") << "initials"
                                  << "Ana Maria Jovanović"
                                  << "AM";
}

void AdminFormatTest::words() {
  QFETCH(QString, function);
  QFETCH(QString, in);
  QFETCH(QString, out);
  // A name other than "humanize" in the table runs initials().
  QCOMPARE(function == "humanize" ? humanize(in) : initials(in), out);
}

void AdminFormatTest::number_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<qint64>("value");
  QTest::newRow("integer") << QByteArray("12") << qint64(12);
  QTest::newRow("text") << QByteArray("\"12\"") << qint64(12);
  QTest::newRow("leading zeros") << QByteArray("\"007\"") << qint64(7);
  QTest::newRow("minus") << QByteArray("\"-4\"") << qint64(-4);
  // The form decides, not the value: 1e3 is a thousand but not written as a whole number, so it
  // gives 0, as 3.0 does below.
  QTest::newRow("exponent") << QByteArray("1e3") << qint64(0);
  QTest::newRow("decimal") << QByteArray("3.0") << qint64(0);
  QTest::newRow("decimal text") << QByteArray("\"3.5\"") << qint64(0);
  QTest::newRow("true") << QByteArray("true") << qint64(0);
  QTest::newRow("null") << QByteArray("null") << qint64(0);
}

void AdminFormatTest::number() {
  QFETCH(QByteArray, json);
  QFETCH(qint64, value);
  QCOMPARE(admin_format::number(parseJson(json)), value);
}

void AdminFormatTest::displayValue_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<QString>("shown");
  // An object shows its first three fields, so "more" is dropped.
  QTest::newRow("object") << QByteArray(R"({"first_name": "A", "age": 3, "is_ok": true, "more": 1})")
                          << "First name: A\nAge: 3\nIs ok: true";
  QTest::newRow("empty list") << QByteArray("[]") << "None";
  // A list stops after four items, with no sign that two more follow.
  QTest::newRow("six numbers") << QByteArray("[1, 2, 3, 4, 5, 6]") << "1\n2\n3\n4";
  // An object inside a list goes on one line with two fields, joined by a comma; a null item is
  // written out.
  QTest::newRow("list of objects") << QByteArray(R"([{"plan_name": "Gold", "count": 2, "x": 1}, null])")
                                   << "Plan name: Gold, Count: 2\nnull";
  QTest::newRow("null") << QByteArray("null") << "null";
  QTest::newRow("decimal") << QByteArray("2.5") << "2.5";
}

void AdminFormatTest::displayValue() {
  QFETCH(QByteArray, json);
  QFETCH(QString, shown);
  QCOMPARE(admin_format::displayValue(parseJson(json)), shown);
}

void AdminFormatTest::asMapWrapsNonObjects() {
  QCOMPARE(asMap(parseJson(QByteArray(R"({"a": 1})"))), parseJsonObject(QByteArray(R"({"a": 1})")));
  // A value that is no object is wrapped under the key "value", and null is no exception.
  const JsonObject none = asMap(JsonValue(QCborValue::Null));
  QCOMPARE(none.size(), 1);
  QVERIFY(none.value(QStringLiteral("value")).isNull());
  QCOMPARE(asMap(JsonValue(5)).value(QStringLiteral("value")).toInteger(), 5);
  JsonObject numbered;
  // JSON text cannot hold a number as a key, but the CBOR-based object type can, so the map is
  // built by hand to reach this error.
  numbered.insert(JsonValue(1), JsonValue(2));
  QVERIFY_THROWS_EXCEPTION(AppError, asMap(numbered));
}

void AdminFormatTest::userSummary() {
  QCOMPARE(adminUserSummary(std::nullopt), "-");
  const UserProfile withCompany = UserProfile::fromJson(parseJsonObject(QByteArray(
      R"({"id": 1, "name": "Elira Hoxha", "email": "  elira@example.com ", "phone": "  ", "user_type": "x",
          "company": {"id": 4, "company_name": "Balkan Cargo"}})")));
  // The blank phone is passed over and the e-mail address is used, trimmed.
  QCOMPARE(adminUserSummary(withCompany), "Elira Hoxha / Balkan Cargo / elira@example.com");
  const UserProfile withoutCompany = UserProfile::fromJson(
      parseJsonObject(QByteArray(R"({"id": 2, "name": "Luan", "email": "l@e.x", "phone": "+383", "user_type": "x"})")));
  // With both given, the phone wins and the e-mail address is left out.
  QCOMPARE(adminUserSummary(withoutCompany), "Luan / +383");
  // A profile with nothing in it gives empty text; the dash is kept for no profile at all.
  QCOMPARE(adminUserSummary(UserProfile()), "");
}

void AdminFormatTest::badgeCounts_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QVariantMap>("counts");
  QTest::newRow("counts") << QByteArray(R"({"data": {"counts": {"reported_content": "4", "failed_jobs": 2}}})")
                          << QVariantMap{{"reported_content", 4}, {"failed_jobs", 2}};
  // The counts are looked for inside "data" and nowhere else.
  QTest::newRow("counts without data") << QByteArray(R"({"counts": {"failed_jobs": 2}})") << QVariantMap{};
  // Entries without a key and items that are no objects are skipped, a missing count reads as 0,
  // and of two entries with the same key the later one holds: "b" ends at 9.
  QTest::newRow("tasks")
      << QByteArray(
             R"({"data": {"tasks": [{"key": "feedback_unresolved", "count": 3}, {"count": 5}, 7, {"key": "a"},
          {"key": "b", "count": 1}, {"key": "b", "count": 9}]}})")
      << QVariantMap{{"feedback_unresolved", 3}, {"a", 0}, {"b", 9}};
  QTest::newRow("data list") << QByteArray(R"({"data": []})") << QVariantMap{};
  // The same rule as in number(): 3.0 is not a whole number here, so the badge gets 0 but keeps
  // its key.
  QTest::newRow("decimal") << QByteArray(R"({"data": {"counts": {"failed_jobs": 3.0}}})")
                           << QVariantMap{{"failed_jobs", 0}};
}

void AdminFormatTest::badgeCounts() {
  QFETCH(QByteArray, answer);
  QFETCH(QVariantMap, counts);
  const QHash<QString, qint64> read = taskBadgeCounts(parseJsonObject(answer));
  // Copied into a QVariantMap of int values, the type the table holds, so that the two compare
  // directly.
  QVariantMap got;
  for (auto it = read.constBegin(); it != read.constEnd(); ++it) got.insert(it.key(), int(it.value()));
  QCOMPARE(got, counts);
  QVERIFY(taskBadgeCounts(std::nullopt).isEmpty());
}

void AdminFormatTest::adminPathEncodesEachSegment() {
  QCOMPARE(adminPath({"users", "42", "ban"}), "/admin/users/42/ban");
  // The slash inside a segment is encoded, so "../me" stays one segment; "?" and "#" would
  // otherwise end the path.
  QCOMPARE(adminPath({"users", "../me", "a b?c#d"}), "/admin/users/..%2Fme/a%20b%3Fc%23d");
  // Percent-encoding normally leaves dots alone, so a segment of just ".." needs its own
  // treatment, or it could be read as a step up to /admin.
  QCOMPARE(adminPath({"users", ".."}), "/admin/users/%2E%2E");
}

QTEST_MAIN(AdminFormatTest)
#include "admin_format_test.moc"
