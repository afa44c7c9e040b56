// The texts that the chat views make of chats, messages and timestamps: the time formats, the
// message preview, titles and context lines, avatar labels, the typing text and two chat tests.
// Pure functions: the present instant, the time zone and the language come in as arguments.
#pragma once

#include "core/records/chat_records.h"
#include "shared/date_skeleton.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <optional>

class AppLocalizations;

namespace chat_display {

// The present instant and the local time zone the time texts are made against.
struct ChatClock {
  QDateTime now;
  QTimeZone zone;
  // The computer's clock and time zone.
  static ChatClock system();
};

// The computer's time zone. Asking the system reads its zone files each time, and a thread
// asks for every bubble it lays out, so the answer is kept for a second.
QTimeZone systemZone();

// Whether the system wants times of day on the 24-hour clock: its locale's short time format
// has no AM/PM marker. Tests pin the answer with the override (none gives the system's again).
bool systemUses24HourClock();
void overrideSystemUses24HourClock(std::optional<bool> uses24Hour);

// An ISO 8601 date-time ("T" or a blank before the time; an offset or "Z", or none for local
// time in the clock's zone), in the clock's zone; invalid when it does not parse.
QDateTime parseChatTimestamp(const QString &text, const QTimeZone &zone);

using ::formatSkeleton;

// "HH:mm" today, else "M/d" without the year.
QString chatTime(const std::optional<QString> &timestamp, const ChatClock &clock = ChatClock::system());
// The time of a conversation row: the time of day today, "Yesterday", the weekday within a
// week, else the numeric date (also for a day in the future).
QString chatListTime(const AppLocalizations &texts, const std::optional<QString> &timestamp,
                     const ChatClock &clock = ChatClock::system());
// The day separator of a thread: "Today", "Yesterday", the weekday within a week, else the date
// with weekday and month, with the year only for another year.
QString chatDateLabel(const AppLocalizations &texts, QDate day, const ChatClock &clock = ChatClock::system());
// The time of day of a bubble, 24-hour when the system asks for it, else the language's own form.
QString messageBubbleTime(const AppLocalizations &texts, const std::optional<QString> &timestamp,
                          const ChatClock &clock = ChatClock::system());
// The local day of the earliest message with a usable time, or none.
std::optional<QDate> chatGroupLocalDate(const QList<ChatMessage> &messages,
                                        const QTimeZone &zone = QTimeZone::systemTimeZone());
bool isSameCalendarDay(const QDateTime &a, const QDateTime &b);

// One line for a message: its text, else its file's name, else its kind; in the language of
// `texts` where one is given.
QString messagePreview(const std::optional<ChatMessage> &message, const AppLocalizations *texts = nullptr);
// What copying a message takes: its whole trimmed text, of any length, where the preview shows
// only a line's beginning; the preview for a message without text.
QString messageCopyText(const ChatMessage &message);
QString chatContextLabel(const ChatRoom &chat);
QString chatDisplayTitle(const std::optional<UserProfile> &participant, const AppLocalizations &texts);
QString chatAvatarLabel(const std::optional<UserProfile> &participant);
// The first character of the first two words, upper-cased; whole characters, so an emoji
// stays whole.
QString initials(const QString &text);
UserProfile chatOtherParticipant(const ChatRoom &chat, qint64 userId);
std::optional<ChatMessage> lastMessage(const ChatRoom &chat);
QString typingText(const QStringList &names);
bool isChatUnread(const ChatRoom &chat);
// Judged on the loaded messages only.
bool isAdvertisementChat(const ChatRoom &chat);

}  // namespace chat_display
