/*
 * Turns message records into single lines of text by collecting parts in a list, dropping the
 * empty ones and joining the rest. A message goes through the bubble's own rules for its shown
 * text and delivery mark, so the spoken line agrees with the painted one. Attachment, delivery and
 * time helpers supply the parts that need localized words, and they are called only when
 * localizations are given.
 */
#include "features/chat/thread/chat_accessible_texts.h"

#include "features/chat/common/chat_display.h"
#include "features/chat/thread/message_bubble_rules.h"
#include "l10n/app_localizations.h"
#include "shared/long_text.h"

namespace {

// The kind of the attachment in the language of the moment, with the file's name.
QString attachmentText(const ChatMessage &m, const AppLocalizations &texts) {
  // The named types are tested before the general attachment test, so an image is never called a
  // document. A plain text without an attachment leaves `kind` empty.
  const QString &type = m.messageType;
  QString kind;
  if (type == QLatin1String("image"))
    kind = texts.image();
  else if (type == QLatin1String("video"))
    kind = texts.videoMessage();
  else if (type == QLatin1String("voice"))
    kind = texts.voiceNote();
  else if (type == QLatin1String("location"))
    kind = texts.locationMessage();
  else if (m.hasAttachment())
    kind = texts.document();
  QStringList parts{kind};
  if (m.attachmentName) parts.append(long_text::lineOf(*m.attachmentName).trimmed());
  if (type == QLatin1String("location") && m.location) parts.append(long_text::lineOf(m.location->label).trimmed());
  // Removes empty entries, so a missing kind or a blank label leaves no stray space in the joined
  // text.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" "));
}

QString deliveryText(bubble_rules::DeliveryMark mark, const AppLocalizations &texts) {
  switch (mark) {
    case bubble_rules::DeliveryMark::Retry:
      return texts.messageNotSent();
    case bubble_rules::DeliveryMark::Clock:
      return texts.messageSending();
    case bubble_rules::DeliveryMark::SingleTick:
      return texts.sent();
    case bubble_rules::DeliveryMark::DoubleTick:
      return texts.delivered();
    case bubble_rules::DeliveryMark::ReadTick:
      return texts.read();
    // Gives an empty string, which the caller drops from its list.
    case bubble_rules::DeliveryMark::None:
      break;
  }
  return {};
}

QString timeOf(const ChatMessage &m, const AppLocalizations &texts) {
  // The bubble's own clock: the time of day in the computer's zone.
  return chat_display::messageBubbleTime(texts, m.createdAt, chat_display::ChatClock{{}, chat_display::systemZone()});
}

}  // namespace

QString chat_accessible::messageText(const ChatMessage &m, bool mine, bool readReceipts,
                                     const AppLocalizations *texts) {
  // What the bubble shows: a name's line, the text's beginning.
  QStringList parts{long_text::lineOf(m.sender.name).trimmed()};
  // A deleted message is read as its preview, so its former text and attachment are not spoken.
  // Without localizations the preview also stands in for both.
  if (m.isDeletedForEveryone || !texts) {
    parts.append(chat_display::messagePreview(m, texts));
  } else {
    parts.append(bubble_rules::shownText(m).text);
    parts.append(attachmentText(m, *texts));
    // Empty parts are still in the list here, so the positions are fixed: 0 is the sender, 1 the
    // text, 2 the attachment. When the last two are empty, the preview keeps the message from
    // being read as a bare name and time.
    if (parts.size() == 3 && parts[1].isEmpty() && parts[2].isEmpty())
      parts.append(chat_display::messagePreview(m, texts));
  }
  if (texts) {
    parts.append(timeOf(m, *texts));
    parts.append(deliveryText(bubble_rules::deliveryMark(m, mine, readReceipts), *texts));
  }
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

// Sender and time come from the last entry, so the order of the list matters. Without
// localizations the sender's name is all that remains.
QString chat_accessible::albumText(const QList<ChatMessage> &oldestFirst, const AppLocalizations *texts) {
  if (oldestFirst.isEmpty()) return {};
  const ChatMessage &newest = oldestFirst.last();
  QStringList parts{long_text::lineOf(newest.sender.name).trimmed()};
  if (texts) {
    parts.append(texts->albumPhotos(int(oldestFirst.size())));
    parts.append(timeOf(newest, *texts));
  }
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}
