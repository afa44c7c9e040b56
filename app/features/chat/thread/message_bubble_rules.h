// The rules a message bubble follows, apart from its drawing: the colour table, the margin,
// where the time goes, which delivery mark an own message shows and how reactions are counted.
#pragma once

#include "core/records/chat_records.h"
#include "shared/long_text.h"

#include <QColor>
#include <QList>
#include <QString>

namespace bubble_rules {

// The bubble's fill and, for a selected one, its border (none otherwise).
struct BubbleColors {
  QColor fill;
  std::optional<QColor> border;
};
BubbleColors colors(bool isMine, bool isSelected, bool dark);

inline constexpr int kMaxWidth = 420;
inline constexpr int kRadius = 12;
// An attachment alone (no text, no reply) fills the bubble up to a thin edge.
bool isAttachmentOnly(const ChatMessage &message);
// The inner margin: {horizontal, vertical}.
QSize innerMargin(const ChatMessage &message);

// Where the time, edited mark and delivery mark go.
enum class MetaPlacement { None, AfterText, InAttachment, OwnRow };
// `timeText` is the bubble's time of the message (empty when it has none).
MetaPlacement metaPlacement(const ChatMessage &message, bool isMine, const QString &timeText);

enum class DeliveryMark { None, Retry, Clock, SingleTick, DoubleTick, ReadTick };
// Own messages only; `readReceipts` is the user's "read_receipts_enabled".
DeliveryMark deliveryMark(const ChatMessage &message, bool isMine, bool readReceipts);

// One pill per distinct reaction in first-seen order: the reaction, then " N" when N > 1.
QStringList reactionChips(const QList<MessageReaction> &reactions);

// What the bubble shows of the message's trimmed text: its beginning, the kit's bound of a
// text another person wrote, and whether the text goes on ("Show all" opens the whole of it).
// None for a message deleted for everyone or without text.
long_text::Beginning shownText(const ChatMessage &message);

// Whether the react and actions buttons and the action overlay are offered.
bool offersActions(const ChatMessage &message);

}  // namespace bubble_rules
