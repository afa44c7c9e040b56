// How a message bubble paints the parts its layout placed.
#include "features/chat/thread/message_bubble.h"

#include "features/chat/common/chat_display.h"
#include "features/chat/media/attachment_preview.h"
#include "features/chat/thread/message_bubble_cards.h"
#include "features/chat/thread/message_bubble_measures.h"
#include "l10n/app_localizations.h"
#include "shared/long_text.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

using bubble_rules::DeliveryMark;
using bubble_rules::MetaPlacement;
namespace measure = bubble_measures;

namespace {

// A pill whose label sits between fixed insets: 8 of padding, a 14 icon and a gap of 4 put the
// text at 26, and 8 stay free on the right, hence 34 in all. A chip 100 wide leaves 66 for the
// label, which is elided to that; below 34 the width is held at 0 instead of going negative.
void paintChip(QPainter &p, const QRect &rect, const QString &icon, const QString &label, const BubbleStyle &style) {
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(style.content, 0.08));
  p.drawRoundedRect(QRectF(rect), measure::kChipHeight / 2.0, measure::kChipHeight / 2.0);
  const QColor ink = withOpacity(style.content, 0.78);
  // QRect::center() rounds down: a chip 22 high at top 0 gives 10, so taking off 6.5 and not 7
  // puts the icon at 3.5 to 17.5, nearer the true middle.
  p.drawPixmap(QPointF(rect.left() + 8, rect.center().y() - 6.5), bubbleIcon(icon, 14, ink, style.dpr));
  p.setFont(style.small);
  p.setPen(ink);
  const QRectF text(rect.left() + 26, rect.top(), qMax(0, rect.width() - 34), rect.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(style.small).elidedText(label, Qt::ElideRight, text.width()));
}

// A line of a bubble's own (forwarded, deleted): an icon of `size`, then `text` in italics from
// `textLeft` on.
void paintItalicNote(QPainter &p, const QRect &r, const QString &icon, int size, int textLeft, const QFont &font,
                     const QColor &ink, const QString &text, const BubbleStyle &style) {
  p.drawPixmap(QPointF(r.left(), r.center().y() - size / 2.0), bubbleIcon(icon, size, ink, style.dpr));
  // A copy, since the font passed in is the shared style's.
  QFont italic = font;
  italic.setItalic(true);
  p.setFont(italic);
  p.setPen(ink);
  // Only the left edge moves. `textLeft` counts from the row's left and so includes the icon: 18
  // after an icon of 14 leaves a gap of 4, 22 after one of 16 leaves 6.
  p.drawText(QRectF(r).adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void paintRoundButton(QPainter &p, const QRect &rect, const QString &icon, bool hovered, const BubbleStyle &style) {
  p.drawPixmap(rect.topLeft(), bubbleRoundButton(icon, rect.size(), withOpacity(style.content, hovered ? 0.14 : 0.06),
                                                 withOpacity(style.content, 0.7), style.dpr));
}

}  // namespace

// Draws in the item's own coordinates; the thread has already moved the painter to the item's
// corner. The bubble's fill comes before its contents, which would otherwise be covered. Each part
// sets the pen, brush and font it needs, because the part before leaves its own behind, so a part
// added here must do the same.
void MessageBubble::paint(QPainter &p) const {
  const BubbleStyle &style = style_;
  const ChatMessage &m = options_.message;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  if (rects_.contains(QStringLiteral("checkbox"))) {
    QStyleOptionButton box;
    box.rect = rects_.value(QStringLiteral("checkbox"));
    box.state = QStyle::State_Enabled | (options_.isSelected ? QStyle::State_On : QStyle::State_Off);
    // There may be no host, or a host without a widget; the application's style then draws the
    // box.
    QWidget *widget = host() ? host()->hostWidget() : nullptr;
    (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, widget);
  }

  const QRect bubble = rects_.value(QStringLiteral("bubble"));
  const bubble_rules::BubbleColors colors = bubble_rules::colors(options_.isMine, options_.isSelected, style.dark);
  p.setBrush(colors.fill);
  p.setPen(colors.border ? QPen(*colors.border, 1.2) : Qt::NoPen);
  // The inset of 0.6 is half the 1.2 border, so the stroke stays within the bubble's rectangle. It
  // applies without a border too, so selecting a message does not change the bubble's size.
  p.drawRoundedRect(QRectF(bubble).adjusted(0.6, 0.6, -0.6, -0.6), bubble_rules::kRadius, bubble_rules::kRadius);

  const QColor content = style.content;
  // A part that was not placed has no entry in rects_; value() then gives a null rectangle, which
  // is empty, and the part is skipped. The parts below follow the same pattern.
  if (const QRect r = rects_.value(QStringLiteral("forwarded")); !r.isEmpty())
    paintItalicNote(p, r, QStringLiteral("forward"), 14, 18, style.meta, withOpacity(content, 0.68), forwarded_, style);
  if (const QRect r = rects_.value(QStringLiteral("quote")); !r.isEmpty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(content, style.dark ? 0.10 : 0.06));
    p.drawRoundedRect(QRectF(r), 6, 6);
    p.setBrush(QColor::fromRgba(kBubbleAccent));
    p.drawRoundedRect(QRectF(r.left() + 4, r.center().y() - measure::kQuoteBarHeight / 2.0, measure::kQuoteBar,
                             measure::kQuoteBarHeight),
                      1.5, 1.5);
    // The text starts 15 from the quote's left: 4 before the bar, 3 for the bar and 8 after it.
    const qreal x = r.left() + 4 + measure::kQuoteBar + 8;
    const QFontMetricsF names(style.semiBold);
    const QFontMetricsF lines(style.small);
    // The name and the quoted line are centred as one block. With heights of 18 and 16 the block
    // starts 17 above the centre. Drawing at a point takes a baseline, so each line adds its
    // font's ascent; it neither wraps nor elides, so both strings must already fit the width.
    const qreal top = r.center().y() - (names.height() + lines.height()) / 2;
    p.setFont(style.semiBold);
    p.setPen(style.primary);
    p.drawText(QPointF(x, top + names.ascent()), quoteName_);
    p.setFont(style.small);
    p.setPen(withOpacity(content, 0.78));
    p.drawText(QPointF(x, top + names.height() + lines.ascent()), quoteText_);
  }
  if (const QRect r = rects_.value(QStringLiteral("deleted")); !r.isEmpty())
    paintItalicNote(p, r, QStringLiteral("block"), 16, 22, style.text, withOpacity(content, 0.72), deletedLabel_,
                    style);
  if (const QRect r = rects_.value(QStringLiteral("text")); !r.isEmpty() && text_) {
    p.setPen(content);
    text_->draw(&p, r.topLeft());
  }
  if (const QRect r = rects_.value(QStringLiteral("show-all")); !r.isEmpty()) {
    // A text button in the bubble: the primary colour, filled lightly under the pointer.
    if (hovered_ == QLatin1String("show-all")) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(style.primary, style.dark ? 0.22 : 0.10));
      p.drawRoundedRect(QRectF(r), 6, 6);
    }
    p.setFont(style.semiBold);
    p.setPen(style.dark ? style.primary.lighter(160) : style.primary);
    // Only the side padding is taken off here; the vertical centring takes care of the space above
    // and below.
    p.drawText(QRectF(r).adjusted(measure::kShowAllPadX, 0, -measure::kShowAllPadX, 0),
               Qt::AlignLeft | Qt::AlignVCenter, showAllLabel_);
  }
  // The cards get a corner and no size. An existing card needs its rectangle in rects_: without
  // one the corner would be (0, 0), as these three calls test the card and not the rectangle.
  if (link_) link_->paint(p, rects_.value(QStringLiteral("link")).topLeft(), style);
  if (location_) location_->paint(p, rects_.value(QStringLiteral("location")).topLeft(), style);
  if (attachment_) attachment_->paint(p, rects_.value(QStringLiteral("attachment")).topLeft(), style);
  if (const QRect r = rects_.value(QStringLiteral("raw-type")); !r.isEmpty()) {
    p.setFont(style.text);
    p.setPen(content);
    p.drawText(QRectF(r), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(style.text).elidedText(rawType_, Qt::ElideRight, r.width()));
  }
  if (const QRect r = rects_.value(QStringLiteral("meta")); !r.isEmpty()) {
    // x runs along the row: each piece drawn moves it on by its width and kMetaGap, and a missing
    // piece takes no space. If "Edited" is 34 wide, the time starts 38 from the left.
    qreal x = r.left();
    const QFontMetricsF metrics(style.meta);
    // One baseline, from the upright font, serves both the italic "Edited" and the time, so the
    // two stand level.
    const qreal baseline = r.center().y() - metrics.height() / 2 + metrics.ascent();
    if (m.wasEdited() && !m.isDeletedForEveryone) {
      QFont italic = style.meta;
      italic.setItalic(true);
      p.setFont(italic);
      p.setPen(withOpacity(content, 0.65));
      p.drawText(QPointF(x, baseline), QStringLiteral("Edited"));
      // Measured in the italic font it was drawn with, whose widths can differ from the upright
      // one's.
      x += QFontMetricsF(italic).horizontalAdvance(QStringLiteral("Edited")) + measure::kMetaGap;
    }
    if (!time_.isEmpty()) {
      p.setFont(style.meta);
      p.setPen(withOpacity(content, 0.68));
      p.drawText(QPointF(x, baseline), time_);
      x += metrics.horizontalAdvance(time_) + measure::kMetaGap;
    }
    const DeliveryMark mark = deliveryMark();
    const QColor grey = withOpacity(content, 0.62);
    switch (mark) {
      case DeliveryMark::None:
        break;
      case DeliveryMark::Retry: {
        // The retry pill has a rectangle of its own and does not follow x, unlike the other marks;
        // its name is also what hovered_ is compared with.
        const QRect pill = rects_.value(QStringLiteral("retry"));
        const QColor red = measure::redAccent();
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(red, hovered_ == QLatin1String("retry") ? 0.22 : 0.12));
        p.drawRoundedRect(QRectF(pill), 10, 10);
        p.drawPixmap(QPointF(pill.left() + 6, pill.center().y() - 6.5),
                     bubbleIcon(QStringLiteral("error_outline"), 14, red, style.dpr));
        QFont bold = style.meta;
        bold.setWeight(QFont::DemiBold);
        p.setFont(bold);
        p.setPen(red);
        // The label starts at 23: 6 of padding, the 14 icon and a gap of 3.
        p.drawText(QRectF(pill).adjusted(23, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, retryLabel_);
        break;
      }
      case DeliveryMark::Clock:
        p.drawPixmap(QPointF(x, r.center().y() - measure::kMarkIcon / 2.0),
                     bubbleIcon(QStringLiteral("schedule"), measure::kMarkIcon, grey, style.dpr));
        break;
      case DeliveryMark::SingleTick:
        p.drawPixmap(QPointF(x, r.center().y() - measure::kMarkIcon / 2.0),
                     bubbleIcon(QStringLiteral("check"), measure::kMarkIcon, grey, style.dpr));
        break;
      // Delivered and read share the same icon and differ only in its colour.
      case DeliveryMark::DoubleTick:
      case DeliveryMark::ReadTick:
        p.drawPixmap(QPointF(x, r.center().y() - measure::kMarkIcon / 2.0),
                     bubbleIcon(QStringLiteral("done_all"), measure::kMarkIcon,
                                mark == DeliveryMark::ReadTick ? QColor::fromRgba(kReadTick) : grey, style.dpr));
        break;
    }
  }
  if (const QRect r = rects_.value(QStringLiteral("starred")); !r.isEmpty())
    paintChip(p, r, QStringLiteral("star"), QStringLiteral("Starred"), style);
  if (const QRect r = rects_.value(QStringLiteral("note")); !r.isEmpty())
    paintChip(p, r, QStringLiteral("sticky_note"), note_, style);

  if (!chipRects_.isEmpty()) {
    QFont chipFont = style.meta;
    chipFont.setWeight(QFont::DemiBold);
    // chipRects_ and chips_ are read by the same index, so they must have the same order and
    // chips_ at least as many entries.
    for (int i = 0; i < chipRects_.size(); ++i) {
      const QRectF r(chipRects_[i]);
      p.setPen(QPen(withOpacity(style.divider, 0.8), 1));
      p.setBrush(style.dark ? QColor(0xFF2B3936) : style.surface);
      p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
      p.setPen(content);
      const measure::ReactionChipText text = measure::reactionChipText(chips_[i], chipFont);
      // Emoji and count are centred together. In a chip 50 wide with an emoji of 18 and a count of
      // 12, the emoji starts at 10 and the count at 28. No gap is added between them: the count
      // brings its own leading blank.
      const qreal left = r.center().x() - (text.emojiWidth + text.countWidth) / 2;
      p.setFont(text.emojiFont);
      p.drawText(QRectF(left, r.top(), text.emojiWidth, r.height()), Qt::AlignCenter, text.emoji);
      if (!text.count.isEmpty()) {
        p.setFont(text.countFont);
        p.drawText(QRectF(left + text.emojiWidth, r.top(), text.countWidth, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text.count);
      }
    }
  }
  if (const QRect r = rects_.value(QStringLiteral("react")); !r.isEmpty())
    paintRoundButton(p, r, QStringLiteral("add_reaction"), hovered_ == QLatin1String("react"), style);
  if (const QRect r = rects_.value(QStringLiteral("actions")); !r.isEmpty())
    paintRoundButton(p, r, QStringLiteral("expand_more"), hovered_ == QLatin1String("actions"), style);
  // Pairs with the save at the top; a return added in between would leave the painter's state
  // unbalanced for what is drawn next.
  p.restore();
}
