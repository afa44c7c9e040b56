// test-label: session records
// The one-time-code answers, the risk challenge and the passkey options as the platform
// authenticator must receive them.
#include "core/records/session_records.h"
#include "core/auth/passkey_options.h"
#include "support/record_fixtures.h"

#include <QTest>

// Compares records and options built from JSON text with the values the rest of the client
// expects. Each slot with a _data twin runs once per row of that twin's table, and the others hold
// their cases inline. The JSON goes through the json() helper first, so the parsers meet the same
// object type that a parsed answer would give them. No server or application state is involved, so
// the slots can run in any order.
class SessionRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void retryAfterReadsOnlyWholeNumbers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("seconds");  // -1: none
    QTest::newRow("integer") << R"({"retry_after_seconds": 45})" << qint64(45);
    QTest::newRow("text") << R"({"retry_after_seconds": "45"})" << qint64(45);
    // The value equals 45 but is still refused, while the text "45" in the row above is accepted.
    // The written form decides, so parsing must not fold 45.0 into the integer 45.
    QTest::newRow("decimal") << R"({"retry_after_seconds": 45.0})" << qint64(-1);
    QTest::newRow("word") << R"({"retry_after_seconds": "soon"})" << qint64(-1);
    QTest::newRow("absent") << R"({})" << qint64(-1);
  }

  void retryAfterReadsOnlyWholeNumbers() {
    QFETCH(QString, answer);
    QFETCH(qint64, seconds);
    const OtpRequestState state = OtpRequestState::fromJson(json(answer));
    // The table cannot hold an empty optional, so a negative number stands for one: -1 becomes
    // std::nullopt, 45 becomes an optional holding 45.
    QCOMPARE(state.retryAfterSeconds, seconds < 0 ? std::nullopt : std::optional<qint64>(seconds));
  }

  void requestStateKeepsItsFourFields() {
    const OtpRequestState state = OtpRequestState::fromJson(json(QStringLiteral(
        R"({"challenge_id": "c1", "debug_code": "1", "delivery_channel": "sms", "fallback_from": "whatsapp",
            "resend_available_at": "2026-12-14T09:00:30Z", "anti_spam": {"action": "none"}})")));
    // The record's names differ from the answer's: delivery_channel is read into channelUsed and
    // fallback_from into failedChannel.
    QCOMPARE(state.channelUsed, QStringLiteral("sms"));
    QCOMPARE(state.failedChannel, QStringLiteral("whatsapp"));
    QVERIFY(state.resendAvailableAt);
    // The text is in UTC but the record must hold local time. The next check converts back to UTC,
    // so the result does not depend on the time zone of the machine.
    QCOMPARE(state.resendAvailableAt->timeSpec(), Qt::LocalTime);
    QCOMPARE(state.resendAvailableAt->toUTC(), QDateTime(QDate(2026, 12, 14), QTime(9, 0, 30), Qt::UTC));
    // A date that cannot be read must give an empty optional, not an optional holding an invalid
    // date.
    QVERIFY(
        !OtpRequestState::fromJson(json(QStringLiteral(R"({"resend_available_at": "tomorrow"})"))).resendAvailableAt);
  }

  void riskChallengeIsPendingUntilSaidOtherwise() {
    // An answer with an id but no status counts as pending, and a status that is present is taken
    // over unchanged.
    QCOMPARE(OtpRiskChallengeState::fromJson(json(QStringLiteral(R"({"id": 3})"))).challengeStatus,
             QStringLiteral("pending"));
    QCOMPARE(OtpRiskChallengeState::fromJson(json(QStringLiteral(R"({"status": "expired"})"))).challengeStatus,
             QStringLiteral("expired"));
  }

  void passkeyOptionsAreNormalised_data() {
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sign-in without a list stays without") << false << R"({"challenge": "x"})"
                                                          << R"({"challenge": "x"})";
    QTest::newRow("sign-in list of null becomes empty") << false << R"({"allowCredentials": null})"
                                                        << R"({"allowCredentials": []})";
    // Four entries become three: the text "b" is dropped, the number 7 turns into "7", and
    // transports that are a plain text or absent become an empty list.
    QTest::newRow("sign-in keeps objects only, transports as texts")
        << false
        << R"({"allowCredentials": [{"id": "a", "transports": ["usb", 7]}, "b", {"id": "c", "transports": "nfc"}, {"id": "d"}]})"
        << R"({"allowCredentials": [{"id": "a", "transports": ["usb", "7"]}, {"id": "c", "transports": []}, {"id": "d", "transports": []}]})";
    // Unlike the sign-in options, which stay without a list when they had none, creation options
    // gain an empty one.
    QTest::newRow("creation gains an empty list") << true << R"({"rp": {"id": "vemtor.app"}})"
                                                  << R"({"rp": {"id": "vemtor.app"}, "excludeCredentials": []})";
    QTest::newRow("creation list that is not a list") << true << R"({"excludeCredentials": {"id": "a"}})"
                                                      << R"({"excludeCredentials": []})";
  }

  void passkeyOptionsAreNormalised() {
    QFETCH(bool, registration);
    QFETCH(QString, options);
    QFETCH(QString, expected);
    const JsonObject in = json(options);
    const JsonObject out =
        registration ? normalizePasskeyRegistrationOptions(in) : normalizePasskeyAuthenticationOptions(in);
    // Both sides are converted to QJsonObject, whose comparison ignores the order in which the
    // members were written.
    QCOMPARE(out.toJsonObject(), json(expected).toJsonObject());
    QCOMPARE(in, json(options));  // the caller's copy stays as it was
  }
};

QTEST_MAIN(SessionRecordsTest)
#include "session_records_test.moc"
