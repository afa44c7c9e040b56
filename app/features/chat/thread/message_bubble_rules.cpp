/*
 * Turns a message's fields, whose message it is and the user's settings into the choices that the
 * bubble's layout and painting follow. The functions keep no state, so equal arguments give equal
 * answers. Several of them rest on one test of the body, by which a text of blanks alone counts as
 * no text; the shown text, the margin and the time's place therefore agree.
 */
#include "features/chat/thread/message_bubble_rules.h"

#include "shared/long_text.h"

#include <QSize>

namespace bubble_rules {

namespace {

// Read up to its first character that is not a blank: a long text is not copied to be trimmed.
bool hasBody(const ChatMessage &m) {
  if (!m.body) return false;
  for (const QChar c : *m.body)
    if (!c.isSpace()) return true;
  return false;
}

// More than any reaction (an emoji with its modifiers) holds.
constexpr int kReactionChars = 32;

}  // namespace

long_text::Beginning shownText(const ChatMessage &m) {
  if (m.isDeletedForEveryone || !hasBody(m)) return {};
  return long_text::beginningOf(m.body->trimmed());
}

BubbleColors colors(bool isMine, bool isSelected, bool dark) {
  // Selection is tested first, so a selected bubble looks the same whoever sent it.
  if (isSelected) return {dark ? QColor(0xFF31413D) : QColor(0xFFDDEAE3), QColor(0xFF0F5F4C)};
  if (isMine) return {dark ? QColor(0xFF075E54) : QColor(0xFFD7F5DC), std::nullopt};
  return {dark ? QColor(0xFF202C2B) : QColor(0xFFF0F2EF), std::nullopt};
}

bool isAttachmentOnly(const ChatMessage &m) { return m.hasAttachment() && !hasBody(m) && !m.replyTo; }

QSize innerMargin(const ChatMessage &m) { return isAttachmentOnly(m) ? QSize(3, 3) : QSize(13, 9); }

MetaPlacement metaPlacement(const ChatMessage &m, bool isMine, const QString &timeText) {
  if (m.isDeletedForEveryone) return MetaPlacement::None;
  const bool exists = m.wasEdited() || isMine || !timeText.isEmpty();
  if (!exists) return MetaPlacement::None;
  if (hasBody(m) && !m.hasAttachment() && !m.linkPreview) return MetaPlacement::AfterText;
  if (!hasBody(m) && m.hasAttachment()) return MetaPlacement::InAttachment;
  // Left over are an attachment with text, a text with a link preview, and a message with neither
  // text nor attachment.
  return MetaPlacement::OwnRow;
}

DeliveryMark deliveryMark(const ChatMessage &m, bool isMine, bool readReceipts) {
  if (!isMine) return DeliveryMark::None;
  if (m.status == QLatin1String("failed")) return DeliveryMark::Retry;
  if (m.status == QLatin1String("pending")) return DeliveryMark::Clock;
  // A non-empty readAt is enough, even if the status still says "delivered". Being read implies
  // being delivered below.
  const bool read = readReceipts && (m.status == QLatin1String("read") || (m.readAt && !m.readAt->isEmpty()));
  const bool delivered = read || m.status == QLatin1String("delivered") || (m.deliveredAt && !m.deliveredAt->isEmpty());
  if (read) return DeliveryMark::ReadTick;
  return delivered ? DeliveryMark::DoubleTick : DeliveryMark::SingleTick;
}

QStringList reactionChips(const QList<MessageReaction> &reactions) {
  // The hash has no order of its own, so this list keeps the first-seen one: ❤, 👍, ❤ gives "❤ 2",
  // "👍".
  QStringList order;
  QHash<QString, int> counts;
  for (const MessageReaction &r : reactions) {
    if (r.reaction.isEmpty()) continue;
    // A chip shows a reaction, not a text of any length that someone sent as one.
    const QString reaction = long_text::lineOf(r.reaction, kReactionChars);
    if (!counts.contains(reaction)) order.append(reaction);
    ++counts[reaction];
  }
  QStringList chips;
  for (const QString &reaction : order) {
    const int n = counts.value(reaction);
    // reactionChipText splits the chip at its last blank to find the count, so the two must keep
    // the same form.
    chips.append(n > 1 ? reaction + QStringLiteral(" ") + QString::number(n) : reaction);
  }
  return chips;
}

bool offersActions(const ChatMessage &m) {
  // The two states that deliveryMark shows as Clock and Retry.
  return m.status != QLatin1String("pending") && m.status != QLatin1String("failed");
}

}  // namespace bubble_rules
