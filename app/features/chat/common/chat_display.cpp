#include "features/chat/common/chat_display.h"

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/long_text.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace chat_display {

namespace {

std::optional<bool> &uses24HourOverride() {
  static std::optional<bool> value;
  return value;
}

std::optional<QDateTime> parsed(const std::optional<QString> &timestamp, const QTimeZone &zone) {
  if (!timestamp || timestamp->trimmed().isEmpty()) return std::nullopt;
  const QDateTime at = parseChatTimestamp(*timestamp, zone);
  if (!at.isValid()) return std::nullopt;
  return at;
}

// Calendar days from `day` to today. Counting days rather than hours keeps a day that is 23 or
// 25 hours long (a clock change) one day.
qint64 daysBack(QDate day, const ChatClock &clock) { return day.daysTo(clock.now.toTimeZone(clock.zone).date()); }

}  // namespace

QTimeZone systemZone() {
  thread_local QTimeZone zone;
  thread_local QElapsedTimer age;
  if (!age.isValid() || age.hasExpired(1000)) {
    zone = QTimeZone::systemTimeZone();
    age.start();
  }
  return zone;
}

ChatClock ChatClock::system() { return ChatClock{QDateTime::currentDateTime(), systemZone()}; }

bool systemUses24HourClock() {
  if (uses24HourOverride()) return *uses24HourOverride();
  const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
  return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

void overrideSystemUses24HourClock(std::optional<bool> uses24Hour) { uses24HourOverride() = uses24Hour; }

QDateTime parseChatTimestamp(const QString &text, const QTimeZone &zone) {
  QString normalized = text.trimmed();
  // The date and the time may be parted by a blank instead of "T".
  if (const qsizetype blank = normalized.indexOf(QLatin1Char(' ')); blank == 10) normalized[blank] = QLatin1Char('T');
  const QDateTime at = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!at.isValid()) return {};
  // Without an offset the text is a wall-clock time of the local zone.
  if (at.timeSpec() == Qt::LocalTime) return QDateTime(at.date(), at.time(), zone);
  return at.toTimeZone(zone);
}

QString chatTime(const std::optional<QString> &timestamp, const ChatClock &clock) {
  const std::optional<QDateTime> at = parsed(timestamp, clock.zone);
  if (!at) return {};
  if (at->date() == clock.now.toTimeZone(clock.zone).date()) return at->toString(QStringLiteral("HH:mm"));
  return QStringLiteral("%1/%2").arg(at->date().month()).arg(at->date().day());
}

QString chatListTime(const AppLocalizations &texts, const std::optional<QString> &timestamp, const ChatClock &clock) {
  const std::optional<QDateTime> at = parsed(timestamp, clock.zone);
  if (!at) return {};
  const QString language = texts.languageCode();
  const qint64 days = daysBack(at->date(), clock);
  if (days == 0) return formatSkeleton(language, "Hm", *at);
  if (days == 1) return texts.yesterday();
  if (days >= 2 && days <= 6) return formatSkeleton(language, "EEEE", *at);
  return formatSkeleton(language, "yMd", *at);
}

QString chatDateLabel(const AppLocalizations &texts, QDate day, const ChatClock &clock) {
  const qint64 days = daysBack(day, clock);
  if (days == 0) return texts.today();
  if (days == 1) return texts.yesterday();
  const QDateTime noon(day, QTime(12, 0), Qt::UTC);
  const QString language = texts.languageCode();
  if (days >= 2 && days <= 6) return formatSkeleton(language, "EEEE", noon);
  const bool thisYear = day.year() == clock.now.toTimeZone(clock.zone).date().year();
  return formatSkeleton(language, thisYear ? "MMMEd" : "yMMMEd", noon);
}

QString messageBubbleTime(const AppLocalizations &texts, const std::optional<QString> &timestamp,
                          const ChatClock &clock) {
  const std::optional<QDateTime> at = parsed(timestamp, clock.zone);
  if (!at) return {};
  // "jm" is the language's own hour cycle (AM/PM in English), "Hm" always the 24-hour clock.
  return formatSkeleton(texts.languageCode(), systemUses24HourClock() ? "Hm" : "jm", *at);
}

std::optional<QDate> chatGroupLocalDate(const QList<ChatMessage> &messages, const QTimeZone &zone) {
  std::optional<QDateTime> earliest;
  for (const ChatMessage &message : messages) {
    const std::optional<QDateTime> at = parsed(message.createdAt, zone);
    if (at && (!earliest || *at < *earliest)) earliest = at;
  }
  if (!earliest) return std::nullopt;
  return earliest->date();
}

bool isSameCalendarDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

QString messagePreview(const std::optional<ChatMessage> &message, const AppLocalizations *texts) {
  if (!message) return QStringLiteral("No messages yet");
  const AppLocalizations &l10n = texts ? *texts : AppLocalizationsScope::english();
  if (message->isDeletedForEveryone) return l10n.deletedMessage();
  // A preview stands on one line: the beginning of a long text is all it can show.
  if (const QString body = message->body.value_or(QString()).trimmed(); !body.isEmpty())
    return long_text::beginningOf(body, long_text::kLineChars, long_text::kLineChars).text;
  if (message->attachmentName && !message->attachmentName->isEmpty()) return *message->attachmentName;
  const QString &type = message->messageType;
  if (type == QLatin1String("image")) return l10n.image();
  if (type == QLatin1String("video")) return l10n.videoMessage();
  if (type == QLatin1String("document")) return l10n.document();
  if (type == QLatin1String("voice")) return l10n.voiceNote();
  if (type == QLatin1String("location")) {
    if (message->location && !message->location->label.isEmpty()) return message->location->label;
    return l10n.locationMessage();
  }
  return type;
}

QString messageCopyText(const ChatMessage &message) {
  if (!message.isDeletedForEveryone)
    if (const QString body = message.body.value_or(QString()).trimmed(); !body.isEmpty()) return body;
  return messagePreview(message);
}

QString chatContextLabel(const ChatRoom &chat) {
  // One line of what the server sent, however long.
  using long_text::lineOf;
  if (chat.latestReference && !chat.latestReference->summary.isEmpty()) return lineOf(chat.latestReference->summary);
  if (chat.load) return lineOf(chat.load->originCity) + QStringLiteral(" to ") + lineOf(chat.load->destinationCity);
  if (chat.vehicle) {
    const QString destination = chat.vehicle->destinationPreference.value_or(QString());
    if (!destination.isEmpty()) return lineOf(chat.vehicle->truckType) + QStringLiteral(" to ") + lineOf(destination);
    return lineOf(chat.vehicle->truckType);
  }
  return QStringLiteral("Private conversation");
}

namespace {
// Names, titles and places stand on one line: a line's beginning is all of them a title holds,
// however long the server's text.
QString lineOfText(const QString &text) { return long_text::lineOf(text).trimmed(); }

// A user without a company holds the empty company record.
QString companyOf(const std::optional<UserProfile> &participant) {
  if (!participant || participant->company == Company()) return {};
  return lineOfText(participant->company.companyName);
}
}  // namespace

QString chatDisplayTitle(const std::optional<UserProfile> &participant, const AppLocalizations &texts) {
  const QString company = companyOf(participant);
  const QString name = participant ? lineOfText(participant->name) : QString();
  if (!company.isEmpty() && !name.isEmpty() && company != name) return company + QStringLiteral(" - ") + name;
  if (!company.isEmpty()) return company;
  if (!name.isEmpty()) return name;
  return texts.privateContact();
}

QString chatAvatarLabel(const std::optional<UserProfile> &participant) {
  if (const QString company = companyOf(participant); !company.isEmpty()) return company;
  if (const QString name = participant ? lineOfText(participant->name) : QString(); !name.isEmpty()) return name;
  return QStringLiteral("?");
}

QString initials(const QString &text) {
  // Only the first two words count: a line's beginning holds them.
  const QStringList words = long_text::lineOf(text).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QString out;
  for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, words[i]);
    const qsizetype end = graphemes.toNextBoundary();
    out += words[i].left(end > 0 ? end : words[i].size());
  }
  return out.toUpper();
}

UserProfile chatOtherParticipant(const ChatRoom &chat, qint64 userId) {
  if (chat.participants.isEmpty()) return chat.startedBy;
  for (const UserProfile &participant : chat.participants)
    if (participant.id != userId) return participant;
  return chat.participants.first();
}

namespace {

// What the list, its rows and the chips read of a chat's messages, worked out once per version
// of its message list. The entry holds that list, so its buffer (the key) stays the chat's until
// the chat changes; a changed chat has a new buffer.
struct MessageFacts {
  ChatMessageList messages;
  std::optional<ChatMessage> last;
  bool advertisement = false;
};

const MessageFacts &factsOf(const ChatRoom &chat) {
  static QHash<qint64, MessageFacts> held;
  auto it = held.find(chat.id);
  if (it != held.end() && it->messages.constData() == chat.messages.constData() &&
      it->messages.size() == chat.messages.size())
    return *it;
  MessageFacts facts;
  facts.messages = chat.messages;
  // One pass without a copy of any text: a long chat is read at every step of an upload.
  const ChatMessage *last = nullptr;
  for (const ChatMessage &m : chat.messages) {
    if (!last || m.id > last->id) last = &m;
    if (!facts.advertisement)
      facts.advertisement = m.messageType == QLatin1String("ad_context") ||
                            (m.body && m.body->startsWith(QLatin1String("advertisement:"), Qt::CaseInsensitive));
  }
  if (last) facts.last = *last;
  return *held.insert(chat.id, std::move(facts));
}

}  // namespace

std::optional<ChatMessage> lastMessage(const ChatRoom &chat) { return factsOf(chat).last; }

QString typingText(const QStringList &names) {
  if (names.size() == 1) return lineOfText(names.first()) + QStringLiteral(" is typing...");
  if (names.size() == 2)
    return lineOfText(names[0]) + QStringLiteral(" and ") + lineOfText(names[1]) + QStringLiteral(" are typing...");
  if (names.isEmpty()) return {};
  return QString::number(names.size()) + QStringLiteral(" people are typing...");
}

bool isChatUnread(const ChatRoom &chat) { return chat.unreadCount >= 1 || chat.isMarkedUnread; }

bool isAdvertisementChat(const ChatRoom &chat) { return factsOf(chat).advertisement; }

}  // namespace chat_display
