// test-label: records
// Chat records read from JSON fixtures, their copyWith operations, the receipt merge and the
// wallpaper table.
#include "core/records/chat_records.h"
#include "core/records/chat_receipts.h"
#include "core/records/chat_wallpapers.h"
#include "core/records/json_read.h"
#include "support/record_fixtures.h"

#include <QTest>

// Checks how chat rooms and messages are read from JSON, how copyWith derives changed copies, how
// a receipt updates message states, and how wallpapers are looked up by key. Two helpers build
// rooms and receipts for the receipt tests, while the reading tests start from JSON text. Receipt
// tests also look at list sharing: a receipt that changes nothing must hand back the very list it
// was given. The optional integer is declared to Qt's type system here because the paging table
// uses it as a column type.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// A chat whose messages 1..count alternate between the user (odd ids) and the other side.
ChatRoom chatWithMessages(qint64 chatId, qint64 userId, qint64 otherId, int count) {
  QList<ChatMessage> messages;
  for (int i = 1; i <= count; ++i) {
    ChatMessage m;
    m.id = i;
    m.chatRoomId = chatId;
    // With user 1, other side 2 and count 3, the senders are 1, 2, 1. A caller that swaps the two
    // ids makes the user the author of the even messages.
    m.sender.id = (i % 2) ? userId : otherId;
    messages.append(m);
  }
  ChatRoom room;
  room.id = chatId;
  // The unread count and last message time are set to values that differ from an empty room's, so
  // a test can see that a receipt leaves them alone.
  room.unreadCount = 3;
  room.lastMessageAt = QStringLiteral("2024-01-01");
  return room.copyWith({.messages = messages});
}

// The receipt belongs to user 1, and by default reader 2 sent it, which is the case that marks
// messages. Passing reader 1 makes it the user's own reading.
MessageReceipt receipt(qint64 chat, qint64 last, bool read, const QString &at, qint64 reader = 2) {
  return MessageReceipt{
      .chatRoomId = chat, .userId = 1, .lastMessageId = last, .isRead = read, .at = at, .readerId = reader};
}

// The link's slashes are escaped: moc takes two slashes inside a raw string for a comment.
const char kMessageReadsEveryField[] = R"({
      "id": 10, "chat_room_id": 5, "sender": {"id": 2, "name": "Ivo"}, "message_type": "location",
      "reactions": [{"id": 1, "user_id": 2, "user_name": 7, "reaction": "👍"}],
      "reply_to": {"id": 9, "body": "quoted"}, "body": null,
      "link_preview": {"url": "https:\/\/x.test", "title": 5}, "location": {"latitude": "45.5", "label": "Depot"},
      "attachment_name": "a.pdf", "attachment_size": "2048", "voice_duration_seconds": 12,
      "is_deleted_for_everyone": false, "edited_at": "e", "forwarded_at": "", "status": "read",
      "read_at": "r", "created_at": "c"})";

// Some members are deliberately of another type: is_muted is text, older_cursor is a number in
// quotes, and the draft's reply id is a word. None of them fails the room.
const char kRoomReadsEveryField[] = R"({
      "id": 5, "context_type": "vehicle", "started_by": {"id": 1, "name": "Ana"},
      "participants": [{"id": 1}, {"id": 2}], "messages": [{"id": 10, "body": "hi"}],
      "unread_count": 2, "is_marked_unread": true, "is_muted": "true", "muted_until": "2030-01-01",
      "muted_forever": true, "is_pinned": true, "pinned_at": "p", "is_archived": true, "archived_at": "a",
      "message_pagination": {"loaded": false, "has_older": true, "older_cursor": "117"},
      "load": {"id": 3}, "vehicle": null, "latest_reference": {"id": 4, "summary": "Köln → Niš"},
      "last_message_at": "2024-01-01T00:00:00Z", "draft": {"body": "unsent", "reply_to_message_id": "x"}})";

}  // namespace

class ChatRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void roomReadsEveryField() {
    const ChatRoom room = ChatRoom::fromJson(json(kRoomReadsEveryField));
    QCOMPARE(room.id, 5);
    QCOMPARE(room.contextType, QStringLiteral("vehicle"));
    QCOMPARE(room.startedBy.name, QStringLiteral("Ana"));
    QCOMPARE(room.participants.size(), 2);
    QCOMPARE(room.messages.at(0).body, std::optional<QString>("hi"));
    QCOMPARE(room.unreadCount, 2);
    // The flags are read independently. The text "true" leaves isMuted false, while the literal
    // true sets mutedForever, so mutedForever does not imply isMuted.
    QVERIFY(room.isMarkedUnread && !room.isMuted && room.mutedForever && room.isPinned && room.isArchived);
    QVERIFY(!room.messagesLoaded);
    QVERIFY(room.hasOlderMessages);
    QCOMPARE(room.olderMessagesCursor, std::optional<qint64>(117));
    QCOMPARE(room.load->id, 3);
    QVERIFY(!room.vehicle.has_value());
    QCOMPARE(room.latestReference->summary, QStringLiteral("Köln → Niš"));
    QCOMPARE(room.draft->body, std::optional<QString>("unsent"));
  }

  // Without usable paging data a room counts as loaded, with no older messages and no cursor. Each
  // row changes part of that and checks that the rest keeps its default.
  void paging_data() {
    QTest::addColumn<QString>("paging");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("older");
    QTest::addColumn<std::optional<qint64>>("cursor");
    QTest::newRow("absent") << "" << true << false << std::optional<qint64>();
    // An array in place of the paging object is treated as absent. It does not fail the room,
    // unlike an array given as the draft.
    QTest::newRow("not an object") << R"(, "message_pagination": [1])" << true << false << std::optional<qint64>();
    QTest::newRow("cursor number") << R"(, "message_pagination": {"older_cursor": 117, "has_older": true})" << true
                                   << true << std::optional<qint64>(117);
    QTest::newRow("cursor words") << R"(, "message_pagination": {"older_cursor": "next"})" << true << false
                                  << std::optional<qint64>();
    // Just the literal false marks messages as not loaded, as the next row shows. The text "false"
    // leaves the default of true.
    QTest::newRow("loaded text false") << R"(, "message_pagination": {"loaded": "false"})" << true << false
                                       << std::optional<qint64>();
    QTest::newRow("loaded false") << R"(, "message_pagination": {"loaded": false})" << false << false
                                  << std::optional<qint64>();
  }
  void paging() {
    QFETCH(QString, paging);
    QFETCH(bool, loaded);
    QFETCH(bool, older);
    QFETCH(std::optional<qint64>, cursor);
    // The fragment carries its own leading comma, so the empty row yields {"id": 1} and remains
    // valid JSON.
    const ChatRoom room = ChatRoom::fromJson(json(QStringLiteral("{\"id\": 1%1}").arg(paging)));
    QCOMPARE(room.messagesLoaded, loaded);
    QCOMPARE(room.hasOlderMessages, older);
    QCOMPARE(room.olderMessagesCursor, cursor);
  }

  void messageReadsEveryField() {
    const ChatMessage m = ChatMessage::fromJson(json(kMessageReadsEveryField));
    QCOMPARE(m.id, 10);
    QCOMPARE(m.sender.name, QStringLiteral("Ivo"));
    QCOMPARE(m.messageType, QStringLiteral("location"));
    QCOMPARE(m.reactions.size(), 1);
    QCOMPARE(m.reactions[0].reaction, QStringLiteral("👍"));
    QCOMPARE(m.replyTo->body, std::optional<QString>("quoted"));
    QVERIFY(!m.body.has_value());
    // The preview's title was the number 5 and is converted to text, whereas a numeric message
    // body fails the record.
    QCOMPARE(m.linkPreview->title, QStringLiteral("5"));
    QCOMPARE(m.location->latitude, 45.5);
    // The fixture has no longitude. The location is still kept, with 0.0 in its place.
    QCOMPARE(m.location->longitude, 0.0);
    QCOMPARE(m.attachmentSize, std::optional<qint64>(2048));
    QCOMPARE(m.voiceDurationSeconds, std::optional<qint64>(12));
    // The fixture gives an attachment name and size but no attachment_url, and that is enough to
    // count as an attachment.
    QVERIFY(m.hasAttachment());
    QVERIFY(m.wasEdited());
    // forwarded_at is present but empty, which counts as not forwarded, while the non-empty
    // edited_at counts as edited.
    QVERIFY(!m.wasForwarded());
    QCOMPARE(m.status, QStringLiteral("read"));

    const ChatMessage plain = ChatMessage::fromJson({});
    QCOMPARE(plain.id, 0);
    QCOMPARE(plain.status, QStringLiteral("sent"));
    QCOMPARE(plain.messageType, QStringLiteral("text"));
    QCOMPARE(plain.sender.id, 0);
    QVERIFY(!plain.hasAttachment());
    QCOMPARE(ChatMessage::fromJson(json(R"({"attachment_size": 12.5})")).attachmentSize, std::optional<qint64>());
    // A location that is not an object is dropped and the message is kept. A reply_to of the wrong
    // type fails instead.
    QVERIFY(!ChatMessage::fromJson(json(R"({"link_preview": "x", "location": 3})")).location.has_value());
  }

  void hostileValuesAreReadOrRefused() {
    // The reader's deepest nesting as a chain of quoted messages.
    const int depth = 500;
    // Builds the nesting as text: openers, one innermost empty object, then as many closers. A
    // depth of 2 would give {"reply_to":{"reply_to":{}}}.
    const QString deep =
        QStringLiteral("{\"reply_to\":").repeated(depth) + QStringLiteral("{}") + QStringLiteral("}").repeated(depth);
    const ChatMessage quoted = ChatMessage::fromJson(parseJsonObject(deep));
    QVERIFY(quoted.replyTo != nullptr);
    // 1 << 20 is 1048576 characters, and the body must come back at full length.
    const QString longText = QString(1 << 20, u'x');
    const ChatMessage longBody = ChatMessage::fromJson(
        json(QStringLiteral("{\"body\": \"%1\", \"attachment_size\": -0.0, \"voice_duration_seconds\": 1e308}")
                 .arg(longText)));
    QCOMPARE(longBody.body->size(), longText.size());
    // Neither number is taken as a whole number: -0.0 is written with a fraction, and 1e308 is far
    // above the largest qint64, about 9.2e18. Both must end as no value and not as a converted
    // integer.
    QVERIFY(!longBody.attachmentSize && !longBody.voiceDurationSeconds);
  }

  // The deleted flag outweighs the attachment data, so a URL left in the record does not bring the
  // attachment back.
  void deletedMessageHasNoAttachment() {
    const ChatMessage m = ChatMessage::fromJson(json(R"({"is_deleted_for_everyone": true, "attachment_url": "/f/1"})"));
    QVERIFY(!m.hasAttachment());
  }

  // Every row is read as a whole room, so the paths start at the room and show that a fault deep
  // inside, such as a reaction's user id, fails the entire room.
  void badMembersFail_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("member");
    QTest::newRow("message text id") << R"({"messages": [{"id": "10"}]})"
                                     << "messages[0].id";
    QTest::newRow("message numeric body") << R"({"messages": [{"body": 5}]})"
                                          << "messages[0].body";
    QTest::newRow("reaction text user") << R"({"messages": [{"reactions": [{"user_id": "2"}]}]})"
                                        << "messages[0].reactions[0].user_id";
    QTest::newRow("reply not object") << R"({"messages": [{"reply_to": "9"}]})"
                                      << "messages[0].reply_to";
    QTest::newRow("message type number") << R"({"messages": [{"message_type": 1}]})"
                                         << "messages[0].message_type";
    QTest::newRow("context number") << R"({"context_type": 2})"
                                    << "context_type";
    QTest::newRow("started by text") << R"({"started_by": "Ana"})"
                                     << "started_by";
    QTest::newRow("participant text") << R"({"participants": ["Ana"]})"
                                      << "participants[0]";
    QTest::newRow("load text") << R"({"load": "x"})"
                               << "load";
    QTest::newRow("load bad notes") << R"({"load": {"notes": 1}})"
                                    << "load.notes";
    QTest::newRow("reference text id") << R"({"latest_reference": {"id": "4"}})"
                                       << "latest_reference.id";
    QTest::newRow("draft array") << R"({"draft": []})"
                                 << "draft";
    // A count has to be written as a whole number. 1.0 is refused although it equals 1.
    QTest::newRow("unread decimal") << R"({"unread_count": 1.0})"
                                    << "unread_count";
  }
  void badMembersFail() {
    QFETCH(QString, text);
    QFETCH(QString, member);
    try {
      ChatRoom::fromJson(json(text));
      // Reached when the room was read without complaint. By default QFAIL records the failure and
      // returns from the method, so the handler below is not involved.
      QFAIL("expected a failure");
    } catch (const RecordFormatException &error) {
      QCOMPARE(error.member(), member);
    }
  }

  void roomCopyWith() {
    const ChatRoom room = ChatRoom::fromJson(json(R"({"id": 1, "is_muted": true, "unread_count": 4,
                                    "message_pagination": {"older_cursor": 50, "has_older": true}})"));
    // 0 is a given value and not a sign of "keep", so the count goes from 4 to 0 while the cursor
    // 50 and the flags carry over.
    const ChatRoom kept = room.copyWith({.unreadCount = 0});
    QCOMPARE(kept.unreadCount, 0);
    QCOMPARE(kept.olderMessagesCursor, std::optional<qint64>(50));
    QVERIFY(kept.isMuted && kept.hasOlderMessages);
    // The cursor argument has three states: left out keeps the old cursor, an empty optional
    // clears it, and a number replaces it. Merging the first two would make it impossible to clear
    // a cursor.
    const ChatRoom cleared = room.copyWith({.olderMessagesCursor = std::optional<qint64>()});
    QVERIFY(!cleared.olderMessagesCursor.has_value());
    QCOMPARE(cleared.unreadCount, 4);
    QCOMPARE(room.copyWith({.olderMessagesCursor = 9}).olderMessagesCursor, std::optional<qint64>(9));
  }

  // The message stands for one still being sent: it has a negative id, local bytes and upload
  // progress. A change of status must carry the bytes and progress along, or they would be lost
  // with the copy.
  void messageCopyWithKeepsWhatIsNotGiven() {
    ChatMessage pending;
    pending.id = -1;
    pending.status = QStringLiteral("pending");
    pending.localBytes = QByteArray("abc");
    pending.uploadProgress = 0.5;
    const ChatMessage failed = pending.copyWith({.status = QStringLiteral("failed")});
    QCOMPARE(failed.status, QStringLiteral("failed"));
    QCOMPARE(failed.uploadProgress, std::optional<double>(0.5));
    QCOMPARE(failed.localBytes, std::optional<QByteArray>("abc"));
    QCOMPARE(pending.copyWith({}).uploadProgress, std::optional<double>(0.5));
    QCOMPARE(pending.copyWith({.uploadProgress = 0.75}).uploadProgress, std::optional<double>(0.75));
  }

  void readReceiptMarksTheUsersMessagesUpToTheLast() {
    // Chat 7 is empty and comes first, to show that chats the receipt does not concern keep their
    // place. In chat 9 the user wrote the odd messages from 1 to 121.
    const QList<ChatRoom> chats{chatWithMessages(7, 1, 2, 0), chatWithMessages(9, 1, 2, 121)};
    const QList<ChatRoom> out = applyMessageReceiptToChats(chats, receipt(9, 120, true, QStringLiteral("T1")));
    // isSharedWith tells whether two lists use the same storage. A change must produce a new list
    // and leave the input as it was.
    QVERIFY(!out.isSharedWith(chats));
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0].id, 7);
    const ChatRoom &room = out[1];
    // The receipt reports on messages the user sent, so the user's own unread count stays at 3.
    QCOMPARE(room.unreadCount, 3);
    QCOMPARE(room.lastMessageAt, std::optional<QString>("2024-01-01"));
    for (const ChatMessage &m : room.messages) {
      const bool mine = m.sender.id == 1;
      // Both conditions matter: 119 is the user's and gets marked, 120 is in range but from the
      // other side, and 121 is the user's but out of range.
      const bool covered = mine && m.id <= 120;
      QCOMPARE(m.status, covered ? QStringLiteral("read") : QStringLiteral("sent"));
      QCOMPARE(m.readAt, covered ? std::optional<QString>("T1") : std::nullopt);
    }
    QCOMPARE(room.messages.last().id, 121);  // the user's, beyond the receipt
    QCOMPARE(room.messages.last().status, QStringLiteral("sent"));

    // The same receipt again changes nothing and hands back the same list.
    const QList<ChatRoom> again = applyMessageReceiptToChats(out, receipt(9, 120, true, QStringLiteral("T1")));
    // Shared storage is a stricter check than equality: it shows that no new list was built for a
    // repeated receipt.
    QVERIFY(again.isSharedWith(out));

    // A later delivery receipt leaves read messages read and marks only the rest.
    const QList<ChatRoom> delivered = applyMessageReceiptToChats(out, receipt(9, 121, false, QStringLiteral("T2")));
    // Index 0 holds message 1, which was already read. A delivery receipt must not take it back
    // from read to delivered.
    QCOMPARE(delivered[1].messages[0].status, QStringLiteral("read"));
    // Index 120 holds message 121, the user's one message that the read receipt did not reach.
    QCOMPARE(delivered[1].messages[120].status, QStringLiteral("delivered"));
    QCOMPARE(delivered[1].messages[120].deliveredAt, std::optional<QString>("T2"));
    QVERIFY(
        applyMessageReceiptToChats(delivered, receipt(9, 121, false, QStringLiteral("T2"))).isSharedWith(delivered));
    // A new read time re-reads.
    QCOMPARE(applyMessageReceiptToChats(out, receipt(9, 1, true, QStringLiteral("T3")))[1].messages[0].readAt,
             std::optional<QString>("T3"));
  }

  // Each row spoils one condition that a receipt needs: a reader other than the user, a time, a
  // listed chat, non-zero ids, and at least one covered message written by the user.
  void receiptsThatChangeNothingReturnTheSameList_data() {
    QTest::addColumn<qint64>("chat");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QString>("at");
    QTest::addColumn<qint64>("reader");
    QTest::newRow("own reading") << qint64(9) << qint64(10) << "T" << qint64(1);
    QTest::newRow("empty time") << qint64(9) << qint64(10) << "" << qint64(2);
    QTest::newRow("chat not listed") << qint64(8) << qint64(10) << "T" << qint64(2);
    QTest::newRow("no chat") << qint64(0) << qint64(10) << "T" << qint64(2);
    QTest::newRow("no last message") << qint64(9) << qint64(0) << "T" << qint64(2);
    QTest::newRow("no reader") << qint64(9) << qint64(10) << "T" << qint64(0);
    QTest::newRow("only the other side covered") << qint64(9) << qint64(1) << "T" << qint64(2);
  }
  void receiptsThatChangeNothingReturnTheSameList() {
    QFETCH(qint64, chat);
    QFETCH(qint64, last);
    QFETCH(QString, at);
    QFETCH(qint64, reader);
    // The other side (2) wrote the odd messages, the user (1) the even ones: message 1 alone is
    // the other side's only.
    const QList<ChatRoom> chats{chatWithMessages(9, 2, 1, 10)};
    QVERIFY(applyMessageReceiptToChats(chats, receipt(chat, last, true, at, reader)).isSharedWith(chats));
  }

  // A pending message has id -1, which is below any last message id, so comparing ids alone would
  // mark it as read. The receipt must pass over it and still mark message 1 behind it.
  void pendingMessagesAreNeverMarked() {
    ChatRoom room = chatWithMessages(9, 1, 2, 2);
    ChatMessage pending;
    pending.id = -1;
    pending.sender.id = 1;
    pending.status = QStringLiteral("pending");
    // Puts the pending message in front, so index 0 is the pending one and index 1 is message 1 in
    // the checks below.
    room = room.copyWith({.messages = QList<ChatMessage>{pending} + room.messages.toList()});
    const QList<ChatRoom> out = applyMessageReceiptToChats({room}, receipt(9, 5, true, QStringLiteral("T")));
    QCOMPARE(out[0].messages[0].status, QStringLiteral("pending"));
    QCOMPARE(out[0].messages[1].status, QStringLiteral("read"));
  }

  // Keys are matched exactly, without trimming or folding case. Anything not found, the empty key
  // included, gives the default wallpaper, so the lookup has a result for unknown keys too.
  void wallpapers_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("ocean") << "ocean"
                           << "Ocean";
    QTest::newRow("black") << "black"
                           << "Black";
    QTest::newRow("letter case") << "Ocean"
                                 << "Default";
    QTest::newRow("blank around") << " ocean"
                                  << "Default";
    QTest::newRow("empty") << ""
                           << "Default";
    QTest::newRow("unknown") << "purple"
                             << "Default";
  }
  void wallpapers() {
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(QString(chatWallpaperByKey(key).label), label);
  }

  void wallpaperTable() {
    // Adding or removing a wallpaper means changing this count and the one at the end of the test.
    // The default entry has to stay first.
    QCOMPARE(chatWallpaperOptions.size(), size_t(24));
    QCOMPARE(QString(chatWallpaperOptions.front().key), QStringLiteral("default"));
    const ChatWallpaperOption &ocean = chatWallpaperByKey(u"ocean");
    QCOMPARE(ocean.light, 0xFF3896BAu);
    QCOMPARE(ocean.dark, 0xFF072530u);
    QSet<QString> keys;
    for (const ChatWallpaperOption &o : chatWallpaperOptions) {
      keys.insert(QString(o.key));
      // Shifting right by 24 bits leaves the top byte, so 0xFF3896BA gives 0xFF. Both colours of
      // each entry must have that byte fully set.
      QCOMPARE(o.light >> 24, 0xFFu);
      QCOMPARE(o.dark >> 24, 0xFFu);
    }
    // The set drops repeated keys, so its size equals the table's only if all keys differ. With a
    // duplicate, a lookup by key could not tell the two entries apart.
    QCOMPARE(keys.size(), 24);
  }
};

QTEST_GUILESS_MAIN(ChatRecordsTest)
#include "chat_records_test.moc"
