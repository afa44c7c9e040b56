// test-label: records
// Support and administration records read from JSON fixtures.
#include "core/records/support_records.h"
#include "core/records/json_read.h"
#include "support/record_fixtures.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<qint64>)

class SupportRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void ticketDefaultsAndReply() {
    const SupportTicket ticket = SupportTicket::fromJson(json(
        R"({"id": 3, "messages": [{"id": 1, "body": "help", "is_internal": true}], "assigned_to": {"name": "Mia"},
            "user": {"id": 4}})"));
    // Category, priority and status are absent from the fixture, so these three are the record's
    // defaults.
    QCOMPARE(ticket.category, QStringLiteral("other"));
    QCOMPARE(ticket.priority, QStringLiteral("normal"));
    QCOMPARE(ticket.status, QStringLiteral("open"));
    QCOMPARE(ticket.messages.size(), 1);
    QVERIFY(ticket.messages[0].isInternal);
    QCOMPARE(ticket.assignedToName, std::optional<QString>("Mia"));
    QCOMPARE(ticket.user->id, 4);
    // A plain text as assigned_to is passed over instead of failing, and the next line shows that
    // an empty user object counts as no user at all.
    QVERIFY(!SupportTicket::fromJson(json(R"({"assigned_to": "Mia", "user": {}})")).assignedToName.has_value());
    QVERIFY(!SupportTicket::fromJson(json(R"({"user": {}})")).user.has_value());
    // Replies are ruled out by "closed" alone among the statuses tried; an unknown one such as
    // "someday" still allows them.
    for (const char *status : {"open", "pending", "resolved", "someday"})
      QVERIFY(SupportTicket::fromJson(json(QStringLiteral("{\"status\": \"%1\"}").arg(status))).canReply());
    QVERIFY(!SupportTicket::fromJson(json(R"({"status": "closed"})")).canReply());
  }

  // The id is taken from sender_id first and from the sender object only without it, where a
  // number in text is accepted too: "9" reads as 9. The name comes from the sender object alone,
  // so in the second row, whose sender has no name, it falls back to "Support". A sender that is
  // plain text is ignored.
  void messageSender_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("senderId");
    QTest::addColumn<QString>("senderName");
    QTest::newRow("sender object text id")
        << R"({"sender": {"id": "9", "name": "Mia"}})" << std::optional<qint64>(9) << "Mia";
    QTest::newRow("sender_id wins") << R"({"sender_id": 4, "sender": {"id": 9}})" << std::optional<qint64>(4)
                                    << "Support";
    QTest::newRow("no sender") << "{}" << std::optional<qint64>() << "Support";
    QTest::newRow("sender text") << R"({"sender": "Mia"})" << std::optional<qint64>() << "Support";
  }
  void messageSender() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, senderId);
    QFETCH(QString, senderName);
    const SupportMessage message = SupportMessage::fromJson(json(text));
    QCOMPARE(message.senderId, senderId);
    QCOMPARE(message.senderName, senderName);
    QVERIFY(!message.hasAttachment());
  }

  // The member column holds the path of the expected failure, and an empty one means that the
  // record must read. Neighbouring rows show how fine the line is: a chat room that is plain text
  // is passed over, yet one whose id is text fails; an audit entry needs a true integer as id but
  // tolerates text in user_id.
  void strictAgainstLenient_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("member");
    QTest::newRow("ticket string message") << "ticket"
                                           << R"({"messages": [{"id": 1}, "hi"]})"
                                           << "messages[1]";
    QTest::newRow("ticket messages object") << "ticket"
                                            << R"({"messages": {}})"
                                            << "messages";
    QTest::newRow("ticket user bad id") << "ticket"
                                        << R"({"user": {"id": 1.5}})"
                                        << "user.id";
    QTest::newRow("report chat text id") << "report"
                                         << R"({"chat_room": {"id": "7"}})"
                                         << "chat_room.id";
    QTest::newRow("report chat string") << "report"
                                        << R"({"chat_room": "7"})"
                                        << "";
    QTest::newRow("report message text id") << "report"
                                            << R"({"evidence": {"recent_messages": [{"id": "1"}]}})"
                                            << "evidence.recent_messages[0].id";
    QTest::newRow("report participants text") << "report"
                                              << R"({"evidence": {"participants": "x"}})"
                                              << "evidence.participants";
    QTest::newRow("audit text id") << "audit"
                                   << R"({"id": "1"})"
                                   << "id";
    QTest::newRow("audit lenient ids") << "audit"
                                       << R"({"user_id": "5", "auditable_id": 2.0, "metadata": []})"
                                       << "";
    QTest::newRow("deletion words id") << "deletion"
                                       << R"({"id": "soon"})"
                                       << "";
    QTest::newRow("feedback decimal id") << "feedback"
                                         << R"({"id": 2.5})"
                                         << "id";
  }
  void strictAgainstLenient() {
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(QString, member);
    // The name in the row selects the record type, since a template argument cannot come from a
    // table. It must be one of these five; with another name nothing is read and the path stays
    // empty.
    QString failed;
    if (record == QLatin1String("ticket")) failed = failingMember<SupportTicket>(text);
    if (record == QLatin1String("report")) failed = failingMember<AdminReport>(text);
    if (record == QLatin1String("audit")) failed = failingMember<AuditEntry>(text);
    if (record == QLatin1String("deletion")) failed = failingMember<AccountDeletionRequestEntry>(text);
    if (record == QLatin1String("feedback")) failed = failingMember<FeedbackEntry>(text);
    QCOMPARE(failed, member);
  }

  // This id is read leniently, unlike those of the audit and feedback entries: a number in text
  // counts, and what is no integer gives 0 instead of failing. 15.5 is not rounded or cut to 15.
  void deletionRequestIdFromText_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<qint64>("id");
    QTest::newRow("text") << R"("15")" << qint64(15);
    QTest::newRow("number") << "15" << qint64(15);
    QTest::newRow("words") << R"("soon")" << qint64(0);
    QTest::newRow("decimal") << "15.5" << qint64(0);
  }
  void deletionRequestIdFromText() {
    QFETCH(QString, member);
    QFETCH(qint64, id);
    const AccountDeletionRequestEntry entry =
        AccountDeletionRequestEntry::fromJson(json(QStringLiteral("{\"id\": %1}").arg(member)));
    QCOMPARE(entry.id, id);
    // No row gives a status, so a request without one has to count as pending.
    QVERIFY(entry.isPending());
  }

  void auditAndFeedback() {
    const AuditEntry audit = AuditEntry::fromJson(
        json(R"({"id": 1, "user_id": "5", "auditable_id": 7, "metadata": {"k": 1}, "user": {"id": 5}})"));
    // A user_id in text gives no value, and the id 5 inside the user object does not fill the gap.
    // The feedback rating below is more tolerant: there the text "4" reads as 4.
    QVERIFY(!audit.userId.has_value());
    QCOMPARE(audit.auditableId, std::optional<qint64>(7));
    QCOMPARE(audit.metadata.value(QStringLiteral("k")).toInteger(), 1);
    QVERIFY(AuditEntry::fromJson(json(R"({"metadata": "x"})")).metadata.isEmpty());
    const FeedbackEntry feedback = FeedbackEntry::fromJson(json(R"({"id": 2, "rating": "4"})"));
    QCOMPARE(feedback.rating, std::optional<qint64>(4));
    QCOMPARE(feedback.status, QStringLiteral("new"));
    QCOMPARE(feedback.category, QStringLiteral("other"));
  }

  // The rows fix the order in which a label is chosen: name of the reported user, load, vehicle,
  // chat room, and last the report's own id. In the first row the name wins although chat room 12
  // is present too. An empty name is skipped, which gives "Chat #12", and a chat room without an
  // id is skipped as well, which leaves "Report #3".
  void reportSubjectLabel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("reported user") << R"({"id": 3, "reported_user": {"id": 1, "name": "Ivo"}, "chat_room": {"id": 12}})"
                                   << "Ivo";
    QTest::newRow("load") << R"({"id": 3, "freight_load": {"reference_number": "L-1"}, "chat_room": {"id": 12}})"
                          << "Load L-1";
    QTest::newRow("vehicle") << R"({"id": 3, "vehicle": {"truck_type": "Mega"}})"
                             << "Mega";
    QTest::newRow("chat") << R"({"id": 3, "reported_user": {"id": 1, "name": ""}, "chat_room": {"id": 12}})"
                          << "Chat #12";
    QTest::newRow("report") << R"({"id": 3, "reported_user": {"id": 1, "name": ""}, "chat_room": {}})"
                            << "Report #3";
  }
  void reportSubjectLabel() {
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(AdminReport::fromJson(json(text)).subjectLabel(), label);
  }

  void evidence() {
    // Stray items are dropped and not counted: the number 3 among the participants and the "x"
    // between the messages disappear, so the message with id 2 moves up to index 1. That is milder
    // than for a list of the wrong kind, as participants given as text make the whole report fail.
    const AdminReport report = AdminReport::fromJson(json(R"({"id": 1, "evidence": {
        "participants": [3, {"id": 4, "name": "Ana"}],
        "recent_messages": [{"id": 1, "body": "  hi  "}, "x", {"id": 2, "attachment_name": "a.pdf"}],
        "load": {"reference_number": "L-9", "weight": 1500, "rate": 12.5, "posted_by": {"id": 4}}, "vehicle": 5}})"));
    QCOMPARE(report.evidence.participants.size(), 1);
    QCOMPARE(report.evidence.participants[0].name, QStringLiteral("Ana"));
    QCOMPARE(report.evidence.recentMessages.size(), 2);
    // The preview trims the body, and a message without one is described by its attachment name
    // instead.
    QCOMPARE(report.evidence.recentMessages[0].preview(), QStringLiteral("hi"));
    QCOMPARE(report.evidence.recentMessages[1].preview(), QStringLiteral("Attachment: a.pdf"));
    QCOMPARE(report.evidence.load->title(), QStringLiteral("Load L-9"));
    // Weight and rate are kept as text even when they arrive as numbers, so 1500 becomes "1500"
    // and 12.5 becomes "12.5".
    QCOMPARE(report.evidence.load->weight, std::optional<QString>("1500"));
    QCOMPARE(report.evidence.load->rate, std::optional<QString>("12.5"));
    QCOMPARE(report.evidence.load->postedBy->id, 4);
    QVERIFY(!report.evidence.vehicle.has_value());
    QCOMPARE(AdminReport::fromJson(json(R"({"evidence": "x"})")).evidence, ReportEvidence::empty());
    // Reading from an optional object is a separate overload. Without an object, evidence comes
    // back as the empty record, whereas post evidence comes back as no record; given a plain
    // object, the post overload returns the record itself, so title() can be called on it
    // directly.
    QCOMPARE(ReportEvidence::fromJson(std::optional<JsonObject>()), ReportEvidence::empty());
    QVERIFY(!ReportPostEvidence::fromJson(std::optional<JsonObject>()).has_value());
    QCOMPARE(ReportPostEvidence::fromJson(json(R"({"truck_type": "Mega"})")).title(), QStringLiteral("Mega"));
    // With neither a reference number nor a truck type the title falls back to a fixed text.
    QCOMPARE(ReportPostEvidence().title(), QStringLiteral("Linked post"));
  }

  // The preview falls through from trimmed body to attachment name to message type, and an empty
  // attachment name is skipped like a missing one. The type is treated differently: only a missing
  // one becomes "Message", while an empty one is returned as it is and gives an empty preview.
  void messagePreview_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");
    QTest::newRow("blank body, nothing else") << R"({"body": "   "})"
                                              << "Message";
    QTest::newRow("empty type") << R"({"body": " ", "message_type": ""})"
                                << "";
    QTest::newRow("type") << R"({"message_type": "location"})"
                          << "location";
    QTest::newRow("empty attachment name") << R"({"attachment_name": "", "message_type": "file"})"
                                           << "file";
  }
  void messagePreview() {
    QFETCH(QString, text);
    QFETCH(QString, preview);
    QCOMPARE(ReportMessageEvidence::fromJson(json(text)).preview(), preview);
  }
};

QTEST_GUILESS_MAIN(SupportRecordsTest)
#include "support_records_test.moc"
