// test-label: chat-screen
// The chat's display texts: the time formats against an injected clock and zone in English and
// German (also across a clock change), previews, titles, initials and the chat tests.
#include "features/chat/common/chat_display.h"
#include "l10n/app_localizations_scope.h"
#include "support/record_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace chat_display;

// Makes ChatClock known to Qt's meta-type system, so that listTimes_data can use it as a column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(chat_display::ChatClock)

namespace {

// Given by name and not taken from the system, so the results do not depend on where the test
// runs. Its rules include the change to summer time that two rows need.
const QTimeZone kBerlin("Europe/Berlin");

// Friday 20 March 2026, 15:00 in Berlin (winter time, UTC+1).
ChatClock friday() { return ChatClock{QDateTime(QDate(2026, 3, 20), QTime(15, 0), kBerlin), kBerlin}; }

// Both scopes are built once, on the first call, and belong to a static root, so the returned
// references stay valid for all tests. Every language other than "de" gets the English texts.
const AppLocalizations &texts(const QString &language) {
  static QObject root;
  static auto *en = new AppLocalizationsScope(&root, QLocale(QLocale::English));
  static auto *de = new AppLocalizationsScope(&root, QLocale(QLocale::German));
  return language == QLatin1String("de") ? de->localizations() : en->localizations();
}

// Goes through the same fromJson as data in the server's form, so missing keys give the model's
// own defaults. The text is read as UTF-8 because some samples hold accented letters.
ChatMessage messageFrom(const char *text) { return ChatMessage::fromJson(json(QString::fromUtf8(text))); }

ChatRoom roomFrom(const char *text) { return ChatRoom::fromJson(json(QString::fromUtf8(text))); }

}  // namespace

// The tests call the display functions directly, without any widgets or server. Most are pairs: a
// slot ending in _data fills a table, and the slot of the same name runs once per row. Times are
// always measured against a fixed ChatClock, either friday() or the one after the clock change, so
// that words like "Yesterday" stay true on any day. Language comes from texts(), and messages,
// rooms and users are built from short JSON samples that hold only the keys a case needs.
class ChatDisplayTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test calls this after every test function and every data row, also after a failed one. The
  // override set by bubbleTimes therefore cannot leak into the next row.
  void cleanup() { overrideSystemUses24HourClock(std::nullopt); }
  void chatTimes_data();
  void chatTimes();
  void listTimes_data();
  void listTimes();
  void dateLabels_data();
  void dateLabels();
  void bubbleTimes_data();
  void bubbleTimes();
  void groupDateTakesEarliestUsableTime();
  void previews_data();
  void previews();
  void titlesAndAvatarLabels_data();
  void titlesAndAvatarLabels();
  void initialsTakeWholeCharacters_data();
  void initialsTakeWholeCharacters();
  void contextLabels();
  void participantsAndLastMessage();
  void typingTexts();
  void unreadAndAdvertisementTests();
};

void ChatDisplayTest::chatTimes_data() {
  QTest::addColumn<QString>("timestamp");
  QTest::addColumn<QString>("expected");
  // 08:05 UTC is 09:05 in Berlin, which is still at UTC+1 on 20 March.
  QTest::newRow("today, UTC") << "2026-03-20T08:05:00Z"
                              << "09:05";
  // Without a zone the time is taken as local already, so nothing is added to it.
  QTest::newRow("today, blank, local") << "2026-03-20 09:05:00"
                                       << "09:05";
  // From yesterday on, this format shows month and day and no word such as "Yesterday".
  QTest::newRow("yesterday") << "2026-03-19T08:05:00Z"
                             << "3/19";
  // 23:30 at -02:00 is 01:30 UTC on the 8th and 02:30 in Berlin. The day has to be taken after the
  // conversion, or this would show 3/7.
  QTest::newRow("offset turns the day") << "2026-03-07T23:30:00-02:00"
                                        << "3/8";
  // Six digits of fraction are more than the milliseconds QDateTime keeps, and must not make the
  // time unreadable.
  QTest::newRow("microseconds") << "2026-03-20T08:05:00.000000Z"
                                << "09:05";
  QTest::newRow("empty") << ""
                         << "";
  // Text that is no time gives an empty string; the raw input must not reach the screen.
  QTest::newRow("garbage") << "yesterday at noon"
                           << "";
}

void ChatDisplayTest::chatTimes() {
  QFETCH(QString, timestamp);
  QFETCH(QString, expected);
  QCOMPARE(chatTime(timestamp, friday()), expected);
  // A missing timestamp behaves like an empty one. The check does not depend on the row and simply
  // runs with each.
  QCOMPARE(chatTime(std::nullopt, friday()), QString());
}

void ChatDisplayTest::listTimes_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<ChatClock>("clock");
  QTest::addColumn<QString>("timestamp");
  QTest::addColumn<QString>("expected");
  // Runs the same seven cases in both languages; the name of each row starts with the language,
  // which keeps the names distinct.
  for (const char *language : {"en", "de"}) {
    const bool de = QByteArray(language) == "de";
    // Starts a row with its language already filled in and returns it, so the caller streams the
    // remaining columns in their order: clock, timestamp, expected.
    const auto row = [&](const char *name) -> QTestData & {
      return QTest::addRow("%s %s", language, name) << QString(language);
    };
    row("0 days") << friday() << "2026-03-20T08:05:00Z"
                  << "09:05";
    // 22:59 UTC is 23:59 in Berlin on the 19th, just before midnight. Only 15 hours have passed,
    // yet the calendar day makes it yesterday.
    row("1 day") << friday() << "2026-03-19T22:59:00Z" << (de ? "Gestern" : "Yesterday");
    row("3 days") << friday() << "2026-03-17T10:00:00Z" << (de ? "Dienstag" : "Tuesday");
    // Six days back still gives a weekday; the eight days of the next row give a full date. A
    // weekday further back could be mistaken for the current week's.
    row("6 days") << friday() << "2026-03-14T10:00:00Z" << (de ? "Samstag" : "Saturday");
    row("8 days") << friday() << "2026-03-12T10:00:00Z" << (de ? "12.3.2026" : "3/12/2026");
    // A day ahead gets the full date. Its distance in days is negative, so a test for "less than a
    // week" alone would wrongly give a weekday.
    row("future") << friday() << "2026-03-21T10:00:00Z" << (de ? "21.3.2026" : "3/21/2026");
    // Shaped like a date, but there is no month 13, so the result is empty.
    row("unparsable") << friday() << "2026-13-45"
                      << "";
  }
  // 29 March 2026 is 23 hours long in Berlin: counted in calendar days it is still yesterday
  // half an hour after the following midnight, and the day before it is two days back.
  const ChatClock afterChange{QDateTime(QDate(2026, 3, 30), QTime(0, 30), kBerlin), kBerlin};
  // 00:30 at +01:00 on the 29th is 23:30 UTC on the 28th, exactly 23 hours before the clock.
  // Counting whole periods of 24 hours would give 0 days and show a time of day.
  QTest::newRow("clock change, yesterday") << "en" << afterChange << "2026-03-29T00:30:00+01:00"
                                           << "Yesterday";
  // This is 35.5 hours before the clock, which is one full period of 24 hours but two calendar
  // days, hence the weekday and not "Yesterday".
  QTest::newRow("clock change, 2 days") << "en" << afterChange << "2026-03-28T12:00:00+01:00"
                                        << "Saturday";
}

void ChatDisplayTest::listTimes() {
  QFETCH(QString, language);
  QFETCH(ChatClock, clock);
  QFETCH(QString, timestamp);
  QFETCH(QString, expected);
  QCOMPARE(chatListTime(texts(language), timestamp, clock), expected);
}

void ChatDisplayTest::dateLabels_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QDate>("day");
  QTest::addColumn<QString>("expected");
  QTest::newRow("en today") << "en" << QDate(2026, 3, 20) << "Today";
  QTest::newRow("de yesterday") << "de" << QDate(2026, 3, 19) << "Gestern";
  QTest::newRow("en 3 days") << "en" << QDate(2026, 3, 17) << "Tuesday";
  // Beyond the weekday range the label has weekday, day and month, but no year while it is the
  // clock's own.
  QTest::newRow("en 10 days, this year") << "en" << QDate(2026, 3, 10) << "Tue, Mar 10";
  QTest::newRow("de 10 days, this year") << "de" << QDate(2026, 3, 10) << "Di., 10. März";
  // The year is added because it differs from the clock's, although the day is less than three
  // months back.
  QTest::newRow("en last year") << "en" << QDate(2025, 12, 24) << "Wed, Dec 24, 2025";
  QTest::newRow("de last year") << "de" << QDate(2025, 12, 24) << "Mi., 24. Dez. 2025";
}

void ChatDisplayTest::dateLabels() {
  QFETCH(QString, language);
  QFETCH(QDate, day);
  QFETCH(QString, expected);
  // The day is passed as a plain date, so no zone conversion takes place here; the clock only
  // supplies today.
  QCOMPARE(chatDateLabel(texts(language), day, friday()), expected);
}

void ChatDisplayTest::bubbleTimes_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<bool>("uses24Hour");
  QTest::addColumn<QString>("timestamp");
  QTest::addColumn<QString>("expected");
  // U+202F is the narrow no-break space that stands between the time and AM or PM in the English
  // format. An ordinary space looks much the same but would fail the comparison.
  const QString narrowSpace(QChar(0x202F));
  // Blanks around the timestamp are trimmed before it is parsed.
  QTest::newRow("en 24h, blank") << "en" << true << " 2026-03-20 21:05:00 "
                                 << "21:05";
  QTest::newRow("en 12h, blank") << "en" << false << "2026-03-20 21:05:00"
                                 << "9:05" + narrowSpace + "PM";
  // 08:05 UTC becomes 9:05 in Berlin, and the 12-hour form has no leading zero.
  QTest::newRow("en 12h, morning") << "en" << false << "2026-03-20T08:05:00Z"
                                   << "9:05" + narrowSpace + "AM";
  // The German format stays at 24 hours even when the override asks for 12; the setting only
  // matters where the language has a 12-hour form.
  QTest::newRow("de 12h asked, German clock") << "de" << false << "2026-03-20 21:05:00"
                                              << "21:05";
  QTest::newRow("blank") << "en" << true << "   "
                         << "";
  // A time of day without a date is no timestamp, so it gives an empty text and is not passed
  // through.
  QTest::newRow("unparsable") << "en" << true << "21:05"
                              << "";
}

void ChatDisplayTest::bubbleTimes() {
  QFETCH(QString, language);
  QFETCH(bool, uses24Hour);
  QFETCH(QString, timestamp);
  QFETCH(QString, expected);
  // Has to come before the call, since messageBubbleTime takes no argument for the hour format.
  // cleanup() undoes it.
  overrideSystemUses24HourClock(uses24Hour);
  QCOMPARE(messageBubbleTime(texts(language), timestamp, friday()), expected);
}

void ChatDisplayTest::groupDateTakesEarliestUsableTime() {
  // In Berlin the first message is from 00:30 on the 20th and the second from 23:50 on the 19th,
  // 40 minutes earlier. The second must win although it comes later in the list; the last two have
  // no usable time and are passed over.
  const QList<ChatMessage> messages{messageFrom(R"({"id": 1, "created_at": "2026-03-20T00:30:00+01:00"})"),
                                    messageFrom(R"({"id": 2, "created_at": "2026-03-19 23:50:00"})"),
                                    messageFrom(R"({"id": 3, "created_at": "  "})"),
                                    messageFrom(R"({"id": 4, "created_at": "never"})")};
  QCOMPARE(chatGroupLocalDate(messages, kBerlin), std::optional<QDate>(QDate(2026, 3, 19)));
  // mid(2) leaves only the two unusable messages, and the result is no date at all, not today's.
  QCOMPARE(chatGroupLocalDate(messages.mid(2), kBerlin), std::nullopt);
  // Almost 24 hours apart but on one day; the next line has one minute between two days. Only the
  // date may count, not the distance.
  QVERIFY(isSameCalendarDay(QDateTime(QDate(2026, 3, 19), QTime(0, 1)), QDateTime(QDate(2026, 3, 19), QTime(23, 59))));
  QVERIFY(!isSameCalendarDay(QDateTime(QDate(2026, 3, 19), QTime(23, 59)), QDateTime(QDate(2026, 3, 20), QTime(0, 0))));
}

void ChatDisplayTest::previews_data() {
  QTest::addColumn<QString>("json");
  QTest::addColumn<QString>("expected");
  // The deleted flag comes before the body, so the old text must not show through in the preview.
  QTest::newRow("deleted for everyone") << R"({"body": "Hi", "is_deleted_for_everyone": true})"
                                        << "Deleted message";
  QTest::newRow("body trimmed") << R"({"body": "  Load ready  "})"
                                << "Load ready";
  // A blank body counts as missing and the attachment's name takes its place. The name keeps its
  // leading blank, while a body is trimmed.
  QTest::newRow("blank body, attachment name kept") << R"({"message_type": "image", "body": "   ",
      "attachment_name": " cmr scan.jpg"})"
                                                    << " cmr scan.jpg";
  QTest::newRow("image") << R"({"message_type": "image"})"
                         << "Image";
  QTest::newRow("video") << R"({"message_type": "video"})"
                         << "Video";
  QTest::newRow("document") << R"({"message_type": "document"})"
                            << "Document";
  QTest::newRow("voice") << R"({"message_type": "voice"})"
                         << "Voice note";
  QTest::newRow("location with label") << R"({"message_type": "location", "location": {"label": "Depot"}})"
                                       << "Depot";
  QTest::newRow("location without label") << R"({"message_type": "location"})"
                                          << "Location";
  // A type without a label of its own is shown by its raw name, so the preview does not stay
  // empty.
  QTest::newRow("other type") << R"({"message_type": "ad_context"})"
                              << "ad_context";
}

void ChatDisplayTest::previews() {
  QFETCH(QString, json);
  QFETCH(QString, expected);
  // The model is built from a UTF-8 copy of the column; that temporary lives until the whole
  // expression ends, so the pointer is valid throughout.
  QCOMPARE(messagePreview(messageFrom(json.toUtf8().constData())), expected);
  QCOMPARE(messagePreview(std::nullopt), QStringLiteral("No messages yet"));
}

void ChatDisplayTest::titlesAndAvatarLabels_data() {
  QTest::addColumn<QString>("json");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("avatar");
  // Both parts are trimmed before they are joined. The avatar uses the company alone.
  QTest::newRow("company and name") << R"({"name": " Elira ", "company": {"id": 3, "company_name": " Balkan Cargo "}})"
                                    << "Balkan Cargo - Elira"
                                    << "Balkan Cargo";
  // When name and company are the same, the title shows the text once, without the dash.
  QTest::newRow("name equals company") << R"({"name": "Stojanović Prevoz", "company": {"id": 3,
      "company_name": "Stojanović Prevoz"}})"
                                       << "Stojanović Prevoz"
                                       << "Stojanović Prevoz";
  QTest::newRow("name only, no company") << R"({"name": "Goran"})"
                                         << "Goran"
                                         << "Goran";
  // A blank name without a company counts as nothing: the title falls back to a text in the chosen
  // language, the avatar label to a question mark.
  QTest::newRow("nothing") << R"({"name": "  "})"
                           << "Privater Kontakt"
                           << "?";
}

void ChatDisplayTest::titlesAndAvatarLabels() {
  QFETCH(QString, json);
  QFETCH(QString, title);
  QFETCH(QString, avatar);
  // The leading :: is needed because the local variable fetched above has the same name and hides
  // the json function.
  const UserProfile user = UserProfile::fromJson(::json(json));
  QCOMPARE(chatDisplayTitle(user, texts("de")), title);
  QCOMPARE(chatAvatarLabel(user), avatar);
  QCOMPARE(chatDisplayTitle(std::nullopt, texts("en")), QStringLiteral("Private contact"));
}

void ChatDisplayTest::initialsTakeWholeCharacters_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  // Only the first two words count, so "schmidt" adds nothing. Runs of blanks and tabs separate
  // words without making empty ones.
  QTest::newRow("three words, extra blanks") << "  anna \t maria   schmidt "
                                             << "AM";
  QTest::newRow("one letter") << "x"
                              << "X";
  QTest::newRow("empty") << "   "
                         << "";
  // The truck is outside the basic plane and takes two UTF-16 units. Taking the first QChar would
  // leave half a character.
  QTest::newRow("emoji") << QStringLiteral("🚚 trans") << QStringLiteral("🚚T");
  // Thumb and skin tone are two code points, four UTF-16 units in all, but one visible character.
  // They must stay together as a single initial.
  QTest::newRow("emoji with skin tone") << QStringLiteral("👍🏽") << QStringLiteral("👍🏽");
  QTest::newRow("accented") << QStringLiteral("élan ödön") << QStringLiteral("ÉÖ");
}

void ChatDisplayTest::initialsTakeWholeCharacters() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  const QString got = initials(text);
  QCOMPARE(got, expected);
  // Never half a surrogate pair at the end.
  QVERIFY(got.isEmpty() || !got.back().isHighSurrogate());
}

void ChatDisplayTest::contextLabels() {
  // The summary of the latest reference comes before the load, which is present here too but not
  // used.
  QCOMPARE(chatContextLabel(roomFrom(R"({"latest_reference": {"summary": "VT-0501"}, "load": {"origin_city": "A"}})")),
           QStringLiteral("VT-0501"));
  QCOMPARE(chatContextLabel(roomFrom(R"({"load": {"origin_city": "Prishtinë", "destination_city": "München"}})")),
           QStringLiteral("Prishtinë to München"));
  QCOMPARE(chatContextLabel(roomFrom(R"({"vehicle": {"truck_type": "Reefer", "destination_preference": "Germany"}})")),
           QStringLiteral("Reefer to Germany"));
  // Without a destination the vehicle's type stands alone, with no dangling "to".
  QCOMPARE(chatContextLabel(roomFrom(R"({"vehicle": {"truck_type": "Reefer"}})")), QStringLiteral("Reefer"));
  // The context type alone gives no label; without load, vehicle or reference data the general
  // text is used.
  QCOMPARE(chatContextLabel(roomFrom(R"({"context_type": "load"})")), QStringLiteral("Private conversation"));
}

void ChatDisplayTest::participantsAndLastMessage() {
  // The participants come before the starter, and the pending message stands last in the list, so
  // neither "the starter" nor "the last entry" gives the right answer.
  const ChatRoom room = roomFrom(R"({"started_by": {"id": 9, "name": "Starter"},
      "participants": [{"id": 1, "name": "Me"}, {"id": 7, "name": "Other"}],
      "messages": [{"id": 5}, {"id": 12}, {"id": -1}]})");
  QCOMPARE(chatOtherParticipant(room, 1).name, QStringLiteral("Other"));
  // If oneself is the only participant, that entry is returned, so the caller still has a name to
  // show.
  QCOMPARE(chatOtherParticipant(roomFrom(R"({"participants": [{"id": 1, "name": "Me"}]})"), 1).name,
           QStringLiteral("Me"));
  // Only without any participants does the chat's starter take their place.
  QCOMPARE(chatOtherParticipant(roomFrom(R"({"started_by": {"id": 9, "name": "Starter"}})"), 1).name,
           QStringLiteral("Starter"));
  // A pending message (negative id) is the last one only while it is alone.
  QCOMPARE(lastMessage(room)->id, 12);
  QCOMPARE(lastMessage(roomFrom(R"({"messages": [{"id": -1}]})"))->id, -1);
  // A room without messages gives an empty optional, so callers must check before they dereference
  // it.
  QVERIFY(!lastMessage(roomFrom("{}")));
}

void ChatDisplayTest::typingTexts() {
  QCOMPARE(typingText({}), QString());
  QCOMPARE(typingText({"Elira"}), QStringLiteral("Elira is typing..."));
  QCOMPARE(typingText({"Elira", "Goran"}), QStringLiteral("Elira and Goran are typing..."));
  // With four people the text gives only their number, which keeps it short however many are
  // typing.
  QCOMPARE(typingText({"A", "B", "C", "D"}), QStringLiteral("4 people are typing..."));
}

void ChatDisplayTest::unreadAndAdvertisementTests() {
  // Either sign is enough: a count above zero, or the mark set by hand without any count.
  QVERIFY(isChatUnread(roomFrom(R"({"unread_count": 2})")));
  QVERIFY(isChatUnread(roomFrom(R"({"is_marked_unread": true})")));
  // The string "true" is not the boolean true and must not mark the chat as unread.
  QVERIFY(!isChatUnread(roomFrom(R"({"is_marked_unread": "true"})")));
  QVERIFY(isAdvertisementChat(roomFrom(R"({"messages": [{"id": 1, "message_type": "ad_context"}]})")));
  // An ordinary message also makes it an advertisement chat when its body starts with this prefix.
  // The body of the next line has a leading blank and small letters, and does not count.
  QVERIFY(isAdvertisementChat(roomFrom(R"({"messages": [{"id": 1, "body": "ADVERTISEMENT: Groupage"}]})")));
  QVERIFY(!isAdvertisementChat(roomFrom(R"({"messages": [{"id": 1, "body": " advertisement: late"}]})")));
  // Only loaded messages count: an advertisement on an older page does not.
  QVERIFY(!isAdvertisementChat(roomFrom(R"({"messages": [{"id": 80, "body": "Hello"}],
      "message_pagination": {"has_older": true}})")));
}

// Supplies main() and runs the slots above. The .moc include below brings in the meta-object code
// that Q_OBJECT needs for a class defined in a source file.
QTEST_MAIN(ChatDisplayTest)
#include "chat_display_test.moc"
