// test-label: viewer
// Which neighbouring photos form an album.
#include "features/chat/media/chat_media_grouping.h"

#include <QTest>

namespace {

// Builds lists of photo messages, passes them to groupImageOnlyChatMessages and compares the
// resulting split with a short text. A data row holds Spec values and the expected text; the test
// turns each Spec into a ChatMessage through make, adds the time itself, and shape writes the
// groups back as text. kZone serves both to turn the rows' wall times into UTC and as the zone
// given to the grouping, so the row about local midnight does not depend on the machine. A second
// test checks how single time strings are read.
const QTimeZone kZone("Europe/Berlin");

// The defaults describe a sent JPEG without caption from sender 7, so a row changes just the
// property it is about. id stands first because rows write Spec{3} and leave the rest to the
// defaults.
struct Spec {
  qint64 id;
  qint64 sender = 7;
  QString createdAt;  // wall time in kZone, or empty for none
  QString name = QStringLiteral("photo.jpg");
  QString mime = QStringLiteral("image/jpeg");
  QString body;
  QString status = QStringLiteral("sent");
  bool reply = false;
  bool forwarded = false;
};

// Leaves createdAt unset, since the test function still has to convert the wall time with kZone.
ChatMessage make(const Spec &s) {
  ChatMessage m;
  m.id = s.id;
  m.sender.id = s.sender;
  m.attachmentName = s.name;
  // An empty type leaves the field as ChatMessage creates it, which is how a row says that a
  // message has no type.
  if (!s.mime.isEmpty()) m.attachmentMime = s.mime;
  m.attachmentUrl = QStringLiteral("/api/chat-media/1/%1").arg(s.name);
  if (!s.body.isEmpty()) m.body = s.body;
  m.status = s.status;
  // An empty message is enough: the row is about a reply being present, not about what it answers.
  if (s.reply) m.replyTo = std::make_shared<const ChatMessage>();
  if (s.forwarded) m.forwardedAt = QStringLiteral("2026-12-14T08:00:00Z");
  return m;
}

// The groups as text, e.g. "3,2|1": members' identifiers per group, newest first.
QString shape(const QList<ChatMessageDisplayGroup> &groups) {
  QStringList out;
  for (const ChatMessageDisplayGroup &g : groups) {
    QStringList ids;
    for (const ChatMessage &m : g.messages) ids << QString::number(m.id);
    out << ids.join(QLatin1Char(','));
  }
  return out.join(QLatin1Char('|'));
}

}  // namespace

// Lets a data column hold the list. The macro specializes a global Qt template, so it has to stand
// outside the namespace.
Q_DECLARE_METATYPE(QList<Spec>)

class ChatMediaGroupingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void groupsNeighbouringPhotos_data() {
    QTest::addColumn<QList<Spec>>("newestFirst");
    QTest::addColumn<QString>("expected");
    const auto photo = [](qint64 id, const QString &wall) {
      Spec s{id};
      s.createdAt = wall;
      return s;
    };
    QTest::newRow("119 s apart form an album")
        << QList<Spec>{photo(2, "2026-12-14T10:01:59"), photo(1, "2026-12-14T10:00:00")} << "2,1";
    // Together with the rows for 119 s and 121 s this fixes the limit as inclusive.
    QTest::newRow("exactly 120 s still counts")
        << QList<Spec>{photo(2, "2026-12-14T10:02:00"), photo(1, "2026-12-14T10:00:00")} << "2,1";
    QTest::newRow("121 s apart stay apart")
        << QList<Spec>{photo(2, "2026-12-14T10:02:01"), photo(1, "2026-12-14T10:00:00")} << "2|1";
    // Only the local date can split this pair: in UTC the times are 22:59:30 and 23:00:30, both on
    // 14 December, and 60 s is well within the limit.
    QTest::newRow("local midnight splits 60 s")
        << QList<Spec>{photo(2, "2026-12-15T00:00:30"), photo(1, "2026-12-14T23:59:30")} << "2|1";
    QList<Spec> chain;
    // Counts down to give newest first: i = 4 is 400 s, so photo 5 at 10:06:40, and i = 0 is photo
    // 1 at 10:00:00. The ends lie far over 120 s apart, but each step is 100 s, so the chain
    // holds.
    for (int i = 4; i >= 0; --i)
      chain << photo(i + 1, QStringLiteral("2026-12-14T10:%1:%2")
                                .arg(i * 100 / 60, 2, 10, QLatin1Char('0'))
                                .arg(i * 100 % 60, 2, 10, QLatin1Char('0')));
    QTest::newRow("a 400 s chain of 100 s steps") << chain << "5,4,3,2,1";
    Spec captioned = photo(2, "2026-12-14T10:00:30");
    captioned.body = QStringLiteral("Loaded and strapped");
    // Photos 3 and 1 would match each other at 60 s, yet they do not join across the message
    // between them.
    QTest::newRow("a caption splits in three")
        << QList<Spec>{photo(3, "2026-12-14T10:01:00"), captioned, photo(1, "2026-12-14T10:00:00")} << "3|2|1";
    Spec nameCaption = photo(2, "2026-12-14T10:00:30");
    // The body equals the default file name once the blanks around it are dropped, so it does not
    // count as a caption.
    nameCaption.body = QStringLiteral("  photo.jpg ");
    QTest::newRow("the file name as caption joins")
        << QList<Spec>{photo(3, "2026-12-14T10:01:00"), nameCaption, photo(1, "2026-12-14T10:00:00")} << "3,2,1";
    Spec pending = photo(2, "2026-12-14T10:00:30");
    pending.status = QStringLiteral("pending");
    Spec failed = photo(2, "2026-12-14T10:00:30");
    failed.status = QStringLiteral("failed");
    QTest::newRow("pending stays single")
        << QList<Spec>{photo(3, "2026-12-14T10:01:00"), pending, photo(1, "2026-12-14T10:00:00")} << "3|2|1";
    QTest::newRow("failed stays single") << QList<Spec>{photo(3, "2026-12-14T10:01:00"), failed,
                                                        photo(1, "2026-12-14T10:00:00")}
                                         << "3|2|1";
    Spec heic = photo(2, "2026-12-14T10:00:30");
    heic.name = QStringLiteral("IMG_0042.HEIC");
    // Without a type the name has to decide, and its upper-case ending must be recognised too.
    heic.mime.clear();
    QTest::newRow(".HEIC without a type is a photo") << QList<Spec>{heic, photo(1, "2026-12-14T10:00:00")} << "2,1";
    Spec pdfName = photo(2, "2026-12-14T10:00:30");
    pdfName.name = QStringLiteral("scan.pdf");
    pdfName.mime = QStringLiteral("image/png");
    QTest::newRow("a PDF name with image/png is a photo")
        << QList<Spec>{pdfName, photo(1, "2026-12-14T10:00:00")} << "2,1";
    Spec realPdf = pdfName;
    // Differs from the row before in the type alone, which shows that a given type outweighs the
    // name.
    realPdf.mime = QStringLiteral("application/pdf");
    QTest::newRow("a real PDF is not") << QList<Spec>{realPdf, photo(1, "2026-12-14T10:00:00")} << "2|1";
    // A pair in which one time is missing is not split by the time rule, whichever side lacks it.
    QTest::newRow("missing times join the run")
        << QList<Spec>{photo(3, QString()), photo(2, "2026-12-14T10:00:00"), photo(1, QString())} << "3,2,1";
    Spec other = photo(2, "2026-12-14T10:00:30");
    other.sender = 8;
    QTest::newRow("another sender splits")
        << QList<Spec>{photo(3, "2026-12-14T10:01:00"), other, photo(1, "2026-12-14T10:00:00")} << "3|2|1";
    Spec reply = photo(2, "2026-12-14T10:00:30");
    reply.reply = true;
    Spec forwarded = photo(2, "2026-12-14T10:00:30");
    forwarded.forwarded = true;
    QTest::newRow("a reply splits") << QList<Spec>{photo(3, "2026-12-14T10:01:00"), reply,
                                                   photo(1, "2026-12-14T10:00:00")}
                                    << "3|2|1";
    QTest::newRow("a forwarded photo splits")
        << QList<Spec>{photo(3, "2026-12-14T10:01:00"), forwarded, photo(1, "2026-12-14T10:00:00")} << "3|2|1";
    // Each member is compared with its newer neighbour, not the group's first.
    QTest::newRow("a text ends one album and the next starts after it")
        << QList<Spec>{photo(5, "2026-12-14T10:03:00"), photo(4, "2026-12-14T10:02:00"),
                       [] {
                         // The text lies 30 s from both neighbours, so its kind and not the time
                         // ends the album.
                         Spec t{3};
                         t.name.clear();
                         t.mime.clear();
                         t.body = QStringLiteral("hello");
                         t.createdAt = QStringLiteral("2026-12-14T10:01:30");
                         return t;
                       }(),
                       photo(2, "2026-12-14T10:01:00"), photo(1, "2026-12-14T10:00:00")}
        << "5,4|3|2,1";
  }

  void groupsNeighbouringPhotos() {
    QFETCH(QList<Spec>, newestFirst);
    QFETCH(QString, expected);
    QList<ChatMessage> messages;
    for (Spec s : newestFirst) {
      if (!s.createdAt.isEmpty()) {
        // Wall time in kZone, whatever the zone of the machine running the test.
        const QDateTime wall = QDateTime::fromString(s.createdAt, Qt::ISODate);
        s.createdAt.clear();
        ChatMessage m = make(s);
        // In December the zone is one hour ahead of UTC, so 10:00:00 becomes 2026-12-14T09:00:00Z.
        m.createdAt = QDateTime(wall.date(), wall.time(), kZone).toUTC().toString(Qt::ISODate);
        messages << m;
      } else {
        messages << make(s);
      }
    }
    QCOMPARE(shape(groupImageOnlyChatMessages(messages, kZone)), expected);
  }

  void readsBlankSeparatedTimes() {
    ChatMessage m;
    m.createdAt = QStringLiteral("2026-12-14 10:00:00Z");
    QVERIFY(chat_media_grouping::messageTime(m).has_value());
    // Text that is no time must give an empty result, which the grouping can then treat as a
    // missing time.
    m.createdAt = QStringLiteral("yesterday");
    QVERIFY(!chat_media_grouping::messageTime(m).has_value());
  }
};

QTEST_GUILESS_MAIN(ChatMediaGroupingTest)
#include "chat_media_grouping_test.moc"
