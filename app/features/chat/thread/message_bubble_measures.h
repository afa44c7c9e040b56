// The measures a message bubble's layout and its painting share: the spaces and sizes of its
// parts, and how a reaction chip's text is set.
#pragma once

#include "shared/reaction_picker.h"
#include "theme/theme.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

namespace bubble_measures {

constexpr int kMetaGap = 4;
constexpr int kMarkIcon = 16;
constexpr int kCardGap = 8;
constexpr int kCardMinWidth = 240;
constexpr int kChipHeight = 22;
constexpr int kReactionHeight = 24;
constexpr int kQuoteBar = 3;
constexpr int kQuoteBarHeight = 32;
constexpr int kMenuMinWidth = 310;
// "Show all" under a text that goes on: its space above, and its padding, which a hover fills.
constexpr int kShowAllGap = 2;
constexpr int kShowAllPadX = 6;
constexpr int kShowAllPadY = 3;

inline bool hasText(const QString &s) { return !s.isEmpty(); }

inline QColor redAccent() { return VemtorTheme::current().scheme.error; }

// A reaction chip ("❤" or "❤ 3"): the emoji in the colour emoji font, as the picker draws it,
// and the count in the chip's own font (the emoji font's digits are not the text's).
struct ReactionChipText {
  QString emoji;
  QString count;  // with its leading blank, or empty
  QFont emojiFont;
  QFont countFont;
  qreal emojiWidth = 0;
  qreal countWidth = 0;
};

inline ReactionChipText reactionChipText(const QString &chip, const QFont &chipFont) {
  ReactionChipText text;
  const qsizetype blank = chip.lastIndexOf(u' ');
  bool counted = false;
  if (blank > 0) chip.sliced(blank + 1).toInt(&counted);
  text.emoji = counted ? chip.left(blank) : chip;
  text.count = counted ? chip.sliced(blank) : QString();
  text.countFont = chipFont;
  text.emojiFont = reaction_catalogue::emojiFont(chipFont, qMax(1, QFontInfo(chipFont).pixelSize()));
  text.emojiWidth = QFontMetricsF(text.emojiFont).horizontalAdvance(text.emoji);
  text.countWidth = text.count.isEmpty() ? 0 : QFontMetricsF(chipFont).horizontalAdvance(text.count);
  return text;
}

}  // namespace bubble_measures
