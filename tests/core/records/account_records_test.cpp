// test-label: records
// Account and company records read from JSON fixtures.
#include "core/records/account_records.h"
#include "core/records/json_read.h"
#include "support/record_fixtures.h"

#include <QTest>

// Feeds JSON fixtures to the readers for users, companies, members, invitations, sessions,
// activity items and documents, and compares the records that come back. A method ending in _data
// fills a table, and Qt Test runs the method of the same name without that suffix once for each
// row, which takes its columns by name through QFETCH. The cases separate two outcomes of a badly
// typed member: it is converted or replaced by a default, or it fails the whole record and is
// named by its path. The test methods share no state, so their order does not matter.
class AccountRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The fixture mixes well-typed members with ones of another JSON type to pin the conversions:
  // the number 5 in admin_role becomes the text 5, the permission 7 becomes the text 7, and the
  // texts 12 and 2048 become whole numbers.
  void userReadsEveryField() {
    const UserProfile user = UserProfile::fromJson(json(R"({
      "id": 7, "name": "Ana", "email": "ana@x.test", "phone": "+381", "user_type": "transport_company",
      "admin_role": 5, "company_role": "owner", "company_role_label": "Owner",
      "company_permissions": ["company.profile.manage", 7],
      "company": {"id": 3, "company_name": "Trans", "country": "RS", "city": "Niš", "fleet_size": "12",
                  "years_in_business": 12, "documents": [{"id": 1, "version": "2", "size_bytes": "2048"}]},
      "banned_until": "2020-01-01T00:00:00Z", "two_factor_enabled": true, "must_reset_password": "true"})"));
    QCOMPARE(user.id, 7);
    QCOMPARE(user.name, QStringLiteral("Ana"));
    QCOMPARE(user.phone, std::optional<QString>("+381"));
    QCOMPARE(user.adminRole, std::optional<QString>("5"));
    QCOMPARE(user.companyPermissions, QStringList({"company.profile.manage", "7"}));
    QVERIFY(user.canCompany(QStringLiteral("company.profile.manage")));
    // Permission names match by exact letter case, so the capitalised spelling is refused although
    // the user holds the lower-case one.
    QVERIFY(!user.canCompany(QStringLiteral("Company.Profile.Manage")));
    QVERIFY(!user.canCompany(QStringLiteral("company.members.manage")));
    QCOMPARE(user.company.id, 3);
    QCOMPARE(user.company.city, QStringLiteral("Niš"));
    QCOMPARE(user.company.fleetSize, std::optional<qint64>(12));
    QCOMPARE(user.company.yearsInBusiness, std::optional<qint64>(12));
    QCOMPARE(user.company.documents.size(), 1);
    QCOMPARE(user.company.documents[0].version, 2);
    QCOMPARE(user.company.documents[0].sizeBytes, std::optional<qint64>(2048));
    // The fixture's document names no type, so this value comes from the reader's default.
    QCOMPARE(user.company.documents[0].documentType, QStringLiteral("Document"));
    // The ban time lies in 2020 and the user still counts as banned, because the time is not
    // compared with the clock.
    QVERIFY(user.isBanned());
    QVERIFY(user.twoFactorEnabled);
    // The fixture gives this flag as the text "true", which does not count as the JSON value true.
    // The record is still accepted and the flag stays false.
    QVERIFY(!user.mustResetPassword);
  }

  // A user without a company holds a company filled with defaults, not an absent one. Code can
  // therefore read user.company without a check, and id 0 shows that none was given.
  void userWithoutCompanyHoldsTheEmptyCompany() {
    const UserProfile user = UserProfile::fromJson(json(R"({"id": 1})"));
    QCOMPARE(user.company.id, 0);
    QCOMPARE(user.company.companyName, QStringLiteral("Unknown company"));
    QCOMPARE(user.company.verificationLevel, QStringLiteral("bronze"));
    QCOMPARE(user.company.verificationStatus, QStringLiteral("pending"));
    QVERIFY(user.company.documents.isEmpty());
    QCOMPARE(user.company, Company::fromJson(std::optional<JsonObject>()));
    // Reading an empty object must equal a default-constructed user. A default that differs
    // between the two ways of making a user breaks this comparison.
    QCOMPARE(UserProfile::fromJson({}), UserProfile());
    QVERIFY(user.companyPermissions.isEmpty());
    QVERIFY(!user.canCompany(QStringLiteral("company.profile.manage")));
  }

  void bannedOnlyWithNonEmptyTime_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("banned");
    // The fragments start with a comma because they are spliced in after the id. This empty one
    // leaves just {"id": 1}.
    QTest::newRow("absent") << "" << false;
    QTest::newRow("empty") << R"(, "banned_until": "")" << false;
    QTest::newRow("past") << R"(, "banned_until": "2001-01-01")" << true;
    // Together with the past row this shows that the date itself plays no part: 2001 and 2999 both
    // ban, and an empty text does not.
    QTest::newRow("future") << R"(, "banned_until": "2999-01-01")" << true;
  }
  void bannedOnlyWithNonEmptyTime() {
    QFETCH(QString, member);
    QFETCH(bool, banned);
    QCOMPARE(UserProfile::fromJson(parseJsonObject(QStringLiteral("{\"id\": 1%1}").arg(member))).isBanned(), banned);
  }

  // The record column picks the reader, text is its input, and member is the path expected in the
  // failure. An empty member means that the record must be read without failing.
  void badMembersFailTheRecordAndAreNamed_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("member");
    QTest::newRow("numeric name") << "user"
                                  << R"({"name": 5})"
                                  << "name";
    // An id has to be written as a whole number. 45.0 is refused even though its value is whole.
    QTest::newRow("decimal id") << "user"
                                << R"({"id": 45.0})"
                                << "id";
    QTest::newRow("text id") << "user"
                             << R"({"id": "45"})"
                             << "id";
    QTest::newRow("permissions text") << "user"
                                      << R"({"company_permissions": "company.profile.manage"})"
                                      << "company_permissions";
    QTest::newRow("company text") << "user"
                                  << R"({"company": "Trans"})"
                                  << "company";
    QTest::newRow("company phone number") << "user"
                                          << R"({"company": {"phone": 381}})"
                                          << "company.phone";
    // Positions in a path count from 0. The first document is valid, so the text after it is
    // reported as documents[1].
    QTest::newRow("document string item") << "user"
                                          << R"({"company": {"documents": [{"id": 1}, "x"]}})"
                                          << "company.documents[1]";
    // The path starts at the record being read, so a company read on its own gives documents
    // without the company prefix that the user rows have.
    QTest::newRow("documents object") << "company"
                                      << R"({"documents": {}})"
                                      << "documents";
    QTest::newRow("member text id") << "member"
                                    << R"({"id": "3", "user_id": 4})"
                                    << "id";
    QTest::newRow("member user bad") << "member"
                                     << R"({"user": {"id": "x"}})"
                                     << "user.id";
    QTest::newRow("activity text id") << "activity"
                                      << R"({"id": "1"})"
                                      << "id";
    QTest::newRow("invitation text id") << "invitation"
                                        << R"({"id": "1"})"
                                        << "id";
    QTest::newRow("document decimal id") << "document"
                                         << R"({"id": 1.5})"
                                         << "id";
    QTest::newRow("lenient user") << "user"
                                  << R"({"admin_role": 5, "company_role": [1], "two_factor_enabled": "x"})"
                                  << "";
    // A session takes a numeric id because its id is kept as text, unlike the other records in
    // this table, whose ids are numbers.
    QTest::newRow("lenient session") << "session"
                                     << R"({"id": 17, "device_name": 3, "is_current": 1})"
                                     << "";
  }
  void badMembersFailTheRecordAndAreNamed() {
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(QString, member);
    const QByteArray utf8 = text.toUtf8();
    // Stays empty when no branch below matches, so a row with a new record name needs its own
    // branch.
    QString failed;
    if (record == QLatin1String("user")) failed = failingMember(&UserProfile::fromJson, utf8);
    // Company::fromJson can also be called with an optional, so the lambda fixes the argument to a
    // plain JsonObject, while the other readers are passed by address.
    if (record == QLatin1String("company"))
      failed = failingMember([](const JsonObject &o) { return Company::fromJson(o); }, utf8);
    if (record == QLatin1String("member")) failed = failingMember(&CompanyMember::fromJson, utf8);
    if (record == QLatin1String("activity")) failed = failingMember(&ActivityItem::fromJson, utf8);
    if (record == QLatin1String("invitation")) failed = failingMember(&CompanyInvitation::fromJson, utf8);
    if (record == QLatin1String("document")) failed = failingMember(&CompanyDocument::fromJson, utf8);
    if (record == QLatin1String("session")) failed = failingMember(&DeviceSession::fromJson, utf8);
    QCOMPARE(failed, member);
  }

  // A version always has a number: 1 stands in when the member is absent, is a text such as v2, or
  // has a fraction. 2.5 gives 1, so it is not rounded or cut to 2.
  void documentVersion_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<qint64>("version");
    QTest::newRow("absent") << "" << qint64(1);
    QTest::newRow("number") << R"("version": 3)" << qint64(3);
    QTest::newRow("text") << R"("version": "4")" << qint64(4);
    QTest::newRow("not whole") << R"("version": "v2")" << qint64(1);
    QTest::newRow("decimal") << R"("version": 2.5)" << qint64(1);
  }
  void documentVersion() {
    QFETCH(QString, member);
    QFETCH(qint64, version);
    QCOMPARE(CompanyDocument::fromJson(parseJsonObject(QString(u'{' + member + u'}'))).version, version);
  }

  // Unlike the version, a fleet size has no default number. An unreadable one gives no value, so
  // an unknown size cannot be mistaken for a real one.
  void fleetSize_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<std::optional<qint64>>("fleet");
    QTest::newRow("text") << R"("12")" << std::optional<qint64>(12);
    QTest::newRow("number") << "12" << std::optional<qint64>(12);
    QTest::newRow("empty text") << R"("")" << std::optional<qint64>();
    QTest::newRow("decimal") << "12.5" << std::optional<qint64>();
  }
  void fleetSize() {
    QFETCH(QString, member);
    QFETCH(std::optional<qint64>, fleet);
    QCOMPARE(Company::fromJson(parseJsonObject(QStringLiteral("{\"fleet_size\": %1}").arg(member))).fleetSize, fleet);
  }

  void memberInvitationSessionActivity() {
    const CompanyMember member = CompanyMember::fromJson(
        json(R"({"id": 9, "user_id": 4, "role_label": "Dispatcher", "user": {}, "status": 1, "joined_at": []})"));
    QCOMPARE(member.userId, 4);
    QCOMPARE(member.role, QStringLiteral("dispatcher"));
    // An empty user object counts as no user. The odd status and joined_at in the same fixture do
    // not fail the member.
    QVERIFY(!member.user.has_value());
    const CompanyMember withUser = CompanyMember::fromJson(json(R"({"user": {"id": 4, "name": "Ivo"}})"));
    QCOMPARE(withUser.user->name, QStringLiteral("Ivo"));

    const CompanyInvitation invitation = CompanyInvitation::fromJson(json(R"({"id": 2, "phone": 38160})"));
    QCOMPARE(invitation.phone, QStringLiteral("38160"));
    QCOMPARE(invitation.role, QStringLiteral("dispatcher"));
    QVERIFY(!invitation.companyName.has_value());

    const DeviceSession session = DeviceSession::fromJson(json(R"({"id": 17, "is_current": true})"));
    QCOMPARE(session.id, QStringLiteral("17"));
    QCOMPARE(session.deviceName, QStringLiteral("Unknown device"));
    QVERIFY(session.isCurrent);

    const ActivityItem item = ActivityItem::fromJson(json(R"({"id": 1, "action": "login", "location": null})"));
    QCOMPARE(item.action, QStringLiteral("login"));
    QCOMPARE(item.device, QStringLiteral("Unknown device"));
    // A JSON null gives no value here, whereas the missing device above gets a default text.
    QVERIFY(!item.location.has_value());
  }

  // Text, an empty object and a default JsonValue all mean that there is no user.
  void userOrNullNeedsANonEmptyObject() {
    QVERIFY(!userOrNull(JsonValue(QStringLiteral("Ana"))).has_value());
    QVERIFY(!userOrNull(JsonValue(JsonObject())).has_value());
    QVERIFY(!userOrNull(JsonValue()).has_value());
    QCOMPARE(userOrNull(json(R"({"id": 3})"))->id, 3);
    // A non-empty object with a bad member still throws, so an empty result does not hide a
    // malformed user.
    QVERIFY_THROWS_EXCEPTION(RecordFormatException, userOrNull(json(R"({"name": 3})")));
  }

  void withCompanyReplacesOnlyTheCompany() {
    const UserProfile user = UserProfile::fromJson(json(R"({"id": 7, "name": "Ana", "company": {"id": 1}})"));
    const UserProfile moved = user.withCompany(Company::fromJson(json(R"({"id": 2, "company_name": "New"})")));
    QCOMPARE(moved.company.companyName, QStringLiteral("New"));
    QCOMPARE(moved.name, user.name);
    // withCompany returns a changed copy, and the user it was called on keeps company 1.
    QCOMPARE(user.company.id, 1);
  }
};

// Supplies main with a core application and no GUI, so the test runs without a display. The moc
// file is included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AccountRecordsTest)
#include "account_records_test.moc"
