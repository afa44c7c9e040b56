// test-label: thread
// The thread's quick reading of local days gives the days of the general reading: for every
// timestamp form (also those only the general reading takes), in zones with and without clock
// changes, across transitions, in and out of time order.
#include "features/chat/thread/chat_local_days.h"
#include "features/chat/common/chat_display.h"

#include <QTest>

namespace {

// Compares ChatLocalDays::groupDay() with chat_display::chatGroupLocalDate() on the same messages
// and zone, and takes the second as the right answer. One test reads written-out timestamps one at
// a time, another walks through two years with groups of three. Both keep one ChatLocalDays over
// many calls, so that anything it holds from one reading meets the next. The last test covers
// messages without a time and an empty group.
ChatMessage at(const std::optional<QString> &createdAt) {
  ChatMessage m;
  m.createdAt = createdAt;
  return m;
}

const QStringList &zones() {
  static const QStringList names{
      "UTC", "Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe", "Pacific/Kiritimati", "America/St_Johns"};
  return names;
}

}  // namespace

class ChatLocalDaysTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyFormReadsAsTheGeneralReading_data() {
    QTest::addColumn<QStringList>("timestamps");
    // Berlin's summer time starts at 01:00 UTC on this day, between the first two. The third steps
    // back in time, yet is 00:30 on 29 March in Berlin.
    QTest::newRow("utc") << QStringList{"2026-03-29T00:59:59Z", "2026-03-29T01:00:00Z", "2026-03-28T23:30:00Z"};
    // The first two name the same instant, 00:30 UTC, half an hour before Berlin's summer time
    // ends; the last two fall in another year once read in UTC.
    QTest::newRow("offsets") << QStringList{"2026-10-25T01:30:00+01:00", "2026-10-25T02:30:00+02:00",
                                            "2026-12-31T23:59:59-12:30", "2026-01-01T00:00:00+14:00"};
    // Berlin's midnight is 22:00 UTC here, so a fraction rounded up to the next second would
    // change the day.
    QTest::newRow("fractions") << QStringList{"2026-09-01T21:59:59.998Z", "2026-09-01T21:59:59.123456Z",
                                              "2026-09-01T21:59:59.9996Z", "2026-09-01T23:59:59.99999+00:00",
                                              "2026-09-01T06:00:00.5Z"};
    QTest::newRow("blank before the time") << QStringList{"2026-03-19 23:50:00", "2026-03-19 23:50:00Z"};
    QTest::newRow("forms of the general reading only") << QStringList{
        "2026-09-01T06:00:00+0200", "2026-09-01T06:00:00+02", "2026-09-01T06:00:00+15:00", "2026-09-01T24:00:00Z",
        "2026-09-01T06:00Z",        "2026-09-01T06:00:00,5Z", "2026-09-01T06:00:00z",      "2026-09-01T06:00:00.5",
        " 2026-09-01T06:00:00Z ",   "2026-09-01T06:00:00"};
    QTest::newRow("unreadable") << QStringList{"",
                                               "   ",
                                               "never",
                                               "2026-02-30T06:00:00Z",
                                               "2026-09-01T06:00:60Z",
                                               "2026-09-01T06:00:00.Z",
                                               "2026-09-01T06:00:00+02:60",
                                               "0000-01-01T00:00:00Z",
                                               "２０２６-09-01T06:00:00Z"};
  }
  void everyFormReadsAsTheGeneralReading() {
    QFETCH(QStringList, timestamps);
    for (const QString &zoneName : zones()) {
      const QTimeZone zone(zoneName.toLatin1());
      QVERIFY(zone.isValid());
      // Shared by the whole row: a new one for each timestamp would hide a wrong offset carried
      // over from the one before.
      ChatLocalDays days(zone);
      for (const QString &text : timestamps) {
        const ChatMessage m = at(text);
        const ChatMessage *one = &m;
        QCOMPARE(days.groupDay(&one, 1), chat_display::chatGroupLocalDate({m}, zone));
      }
    }
  }

  // Hours apart over years, in both directions, so that the kept offset crosses every clock
  // change; groups of three mix the forms and take the earliest.
  void runsAcrossTransitionsReadAsTheGeneralReading() {
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 17, 29), Qt::UTC);
    for (const QString &zoneName : zones()) {
      const QTimeZone zone(zoneName.toLatin1());
      // The odd seconds shift the time of day with each step. Two years hold 2501 steps forward
      // and 3496 back.
      for (const int step : {7 * 3600 + 13, -(5 * 3600 + 41)}) {
        ChatLocalDays days(zone);
        QDateTime instant = step > 0 ? start : start.addYears(2);
        for (int i = 0; i < 2 * 365 * 24 * 3600 / std::abs(step); ++i, instant = instant.addSecs(step)) {
          // The second member is the earliest, by 61 seconds, and is written at -03:30. Just after
          // a local midnight it lies on the day before the other two, so taking the first member
          // would fail.
          const QList<ChatMessage> group{
              at(instant.toString(Qt::ISODate)),
              at(instant.addSecs(-61).toOffsetFromUtc(-3 * 3600 - 1800).toString(Qt::ISODate)),
              at(instant.addSecs(90).toString(Qt::ISODateWithMs))};
          const ChatMessage *members[] = {&group[0], &group[1], &group[2]};
          const std::optional<QDate> expected = chat_display::chatGroupLocalDate(group, zone);
          // Fails by hand to name the instant and zone, which no data row shows here.
          if (days.groupDay(members, 3) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 in %2").arg(instant.toString(Qt::ISODate), zoneName)));
        }
      }
    }
  }

  void noUsableTimeIsNoDay() {
    ChatLocalDays days(QTimeZone("Europe/Berlin"));
    const ChatMessage none = at(std::nullopt), blank = at(QStringLiteral(" "));
    const ChatMessage *members[] = {&none, &blank};
    QCOMPARE(days.groupDay(members, 2), std::nullopt);
    // The count decides, not the pointer: with 0 the two members are not looked at.
    QCOMPARE(days.groupDay(members, 0), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(ChatLocalDaysTest)
#include "chat_local_days_test.moc"
