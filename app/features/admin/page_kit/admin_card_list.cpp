/*
 * Paints cards as the rows of a list view, with no widget for the parts on them, and turns clicks,
 * hovers and keys on those parts into actions. The model holds the cards and which of them are
 * open. layoutFor works out where each part stands, and sizeHint, paint and hitTest read the same
 * cached rectangles, so a click meets what was drawn. Clicks, and the keys that press a part, end
 * in activate, which handles the body itself and emits signals carrying the card's key for the
 * rest. The cache depends on width, fonts and card content, so a change of any of them has to
 * invalidate it.
 */
#include "features/admin/page_kit/admin_card_list.h"

#include "features/admin/format/admin_colors.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_card_accessible.h"
#include "features/admin/page_kit/admin_views.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/current_row.h"
#include "shared/full_text_view.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/popup_placement.h"
#include "shared/press_burst.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace {

constexpr int kGap = 8;  // between two cards
constexpr int kPad = 14;
constexpr int kLeading = 40;
constexpr int kCheckIcon = 24;
constexpr int kSpacing = 12;
constexpr int kButton = 32;
constexpr int kButtonGap = 4;
constexpr int kLineGap = 2;
constexpr int kCardChipGap = 6;

// The open and the closed layout of a card are cached side by side, so toggling a card back finds
// its earlier layout again.
QString cacheKey(const AdminCard &card, bool open) { return open ? card.key + QStringLiteral("|open") : card.key; }

// Half the gap goes above the card and half below: a row 76 high shows a card of 68 with 4 pixels
// free on either side. hitTest uses the same rectangle, so these strips do not belong to the card.
QRect cardRect(const QRect &row) { return row.adjusted(0, kGap / 2, 0, -kGap / 2); }

// The card's title and subtitles read out in a row, each as much as a line holds.
QString readOut(const AdminCard &card, QLatin1String separator) {
  QStringList parts{long_text::lineOf(card.title)};
  for (const QString &subtitle : card.subtitles) parts.append(long_text::lineOf(subtitle));
  return parts.join(separator);
}

QString menuName(const AdminCard &card) {
  return card.menuTooltip.isEmpty() ? QStringLiteral("More actions") : card.menuTooltip;
}

// Gives null for an invalid index or one of another model; the delegate's methods check for that
// before they read a card.
const AdminCardModel *cardModel(const QModelIndex &index) {
  return index.isValid() ? qobject_cast<const AdminCardModel *>(index.model()) : nullptr;
}

// A trailing round button: its icon, on a soft circle while the pointer is over it.
void paintRoundButton(QPainter *painter, const QRect &rect, const QString &icon, bool hovered, qreal dpr,
                      const QColor &colour = {}) {
  const VemtorTheme &theme = VemtorTheme::current();
  if (hovered) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.scheme.surfaceContainerHighest);
    painter->drawEllipse(rect);
  }
  // The 6 pixels taken off each side and the kButton - 12 asked of the icon have to agree: both
  // come to 20. A colour left at its invalid default falls back to the muted one.
  painter->drawPixmap(rect.adjusted(6, 6, -6, -6),
                      tintedIcon(icon, kButton - 12, colour.isValid() ? colour : theme.muted, dpr));
}

constexpr int kIconInButton = 18;
constexpr int kButtonPad = 16;

// `text` in at most `maxLines` lines of `width`, broken between words where it can; the last
// line cut with "…" when the text goes on. `cut` tells whether it did. Only what the lines can
// hold is laid out and measured, so a text of any length costs the same.
QStringList linesOf(const QString &whole, const QFont &font, int width, int maxLines, bool *cut) {
  const QFontMetrics metrics(font);
  const long_text::Beginning beginning =
      long_text::beginningOf(whole, long_text::charsFor(maxLines, width), std::numeric_limits<int>::max());
  const QString &text = beginning.text;
  QStringList lines;
  *cut = beginning.cut;
  // A single line, or a text that fits on one, needs no line breaking. An empty text ends here too
  // and still returns one line, so an empty subtitle keeps a line's height. `cut` stays true when
  // beginningOf already dropped some of the text, even if what is left fits the width.
  if (maxLines <= 1 || metrics.horizontalAdvance(text) <= width) {
    *cut = *cut || metrics.horizontalAdvance(text) > width;
    return {long_text::elided(metrics, text, width)};
  }
  // The layout is never drawn; it only finds where the lines break. The strings it yields are
  // painted one by one.
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int start = 0;
  for (int i = 0; i < maxLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the start and length are read, since setting it decides how
    // much text the line takes.
    line.setLineWidth(width);
    start = line.textStart();
    lines.append(text.mid(start, line.textLength()).trimmed());
  }
  layout.endLayout();
  // The last line takes the rest of the text, cut at the width.
  const QString rest = text.mid(start).trimmed();
  // `start` is still where the last line begins, so `rest` holds that line and all that follows
  // it. With two lines and a second one starting at character 20, `rest` runs from 20 to the end;
  // if that is wider than the line, the text did not fit and the line is rebuilt with "…".
  if (!lines.isEmpty() && metrics.horizontalAdvance(rest) > width) {
    *cut = true;
    lines.last() = long_text::elided(metrics, rest, width);
  }
  return lines;
}

QColor buttonColour(const AdminCard::Button &button) {
  const VemtorTheme &theme = VemtorTheme::current();
  QColor colour = button.destructive ? theme.scheme.error : theme.muted;
  // The same 38 % that a disabled labelled button gives its ink, so both kinds of button fade
  // alike.
  if (!button.enabled) colour.setAlphaF(0.38f);
  return colour;
}

}  // namespace

// Replaces the cards with as little disturbance as possible. When the keys and their order stay
// the same, only the cards that differ are announced, and a view keeps its place; otherwise the
// model resets. The open keys are not touched either way, so a card that was open is still open
// after a reload.
void AdminCardModel::setCards(const QList<AdminCard> &cards) {
  // The sizes are compared first because std::equal with three iterators reads as many items from
  // the second list as the first one has.
  const bool sameRows = cards.size() == cards_.size() &&
                        std::equal(cards.cbegin(), cards.cend(), cards_.cbegin(),
                                   [](const AdminCard &a, const AdminCard &b) { return a.key == b.key; });
  if (!sameRows) {
    beginResetModel();
    cards_ = cards;
    endResetModel();
    return;
  }
  // From cards a, b, c to a, b with a new title, c, this emits one dataChanged, for row 1.
  for (qsizetype i = 0; i < cards.size(); ++i) {
    if (cards[i] == cards_[i]) continue;
    cards_[i] = cards[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}

// remove() tells whether the key was in the set: if so the card is now closed, and if not it is
// added and the card opens. dataChanged follows because an open card has another height, which the
// view must ask for again.
void AdminCardModel::toggleOpen(const QString &key) {
  if (!open_.remove(key)) open_.insert(key);
  for (qsizetype i = 0; i < cards_.size(); ++i)
    if (cards_[i].key == key) Q_EMIT dataChanged(index(int(i)), index(int(i)));
}

// The list is flat: a valid parent is a card, and cards have no rows under them.
int AdminCardModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cards_.size()); }

QVariant AdminCardModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= cards_.size()) return {};
  const AdminCard &card = cards_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return readOut(card, QLatin1String(", "));
    case Qt::CheckStateRole:
      // No value at all, rather than "unchecked", tells the view and screen readers that this card
      // has no check box.
      if (card.leading != AdminCard::Leading::Check) return {};
      return card.checked ? Qt::Checked : Qt::Unchecked;
    case OpenRole:
      return open_.contains(card.key);
    case KeyRole:
      return card.key;
    default:
      return {};
  }
}

AdminCardDelegate::AdminCardDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

// Fonts and layouts go together: the rectangles were measured with these fonts, so keeping either
// without the other would put texts in places that no longer fit them. Colours need no clearing,
// as they are read from the theme on each paint.
void AdminCardDelegate::clearLayouts() {
  layouts_.clear();
  laidOut_.clear();
  fonts_.reset();
}

const AdminCardDelegate::Fonts &AdminCardDelegate::fonts() const {
  // Built on first use and kept until clearLayouts, since measuring and painting ask for the fonts
  // many times per card.
  if (!fonts_) {
    QFont initials = adminStyleFont(view_, &AppTypography::chipLabel);
    initials.setBold(true);
    fonts_ = Fonts{adminStyleFont(view_, &AppTypography::cardTitle), adminStyleFont(view_, &AppTypography::bodySmall),
                   adminStyleFont(view_, &AppTypography::bodyMedium), initials,
                   adminStyleFont(view_, &AppTypography::buttonLabel)};
  }
  return *fonts_;
}

// Has to add up the same pieces that paintLabelledButton steps through: padding, icon with its 8
// pixel gap, text, padding. An icon and a text 50 wide give 16 + 26 + 50 + 16 = 108. Only labelled
// buttons show their tooltip as text, so a round one has a fixed width.
int AdminCardDelegate::buttonWidth(const AdminCard::Button &button) const {
  if (button.look == AdminCard::Button::Look::Round) return kButton;
  const int icon = button.icon.isEmpty() ? 0 : kIconInButton + 8;
  return kButtonPad + icon + QFontMetrics(fonts().button).horizontalAdvance(button.tooltip) + kButtonPad;
}

// Places every part of a card in coordinates that start at the row's top left corner, working
// downwards with `y` as the first free pixel. The result is a reference into the cache, so it
// should be used before the next call: one with another width empties the cache.
const AdminCardLayout &AdminCardDelegate::layoutFor(const AdminCard &card, bool open, int width) const {
  // The cache holds one width at a time. Each caller must pass the width of the row on screen, or
  // the layouts are thrown away and measured again on every change between the two.
  if (width != width_) {
    layouts_.clear();
    laidOut_.clear();
    width_ = width;
  }
  const QString key = cacheKey(card, open);
  auto found = layouts_.find(key);
  // The key alone is not enough, since a reload can bring new content under the same key.
  // Comparing with the card that was measured makes a changed card lay out again without the model
  // having to tell the delegate.
  if (found != layouts_.end() && laidOut_.value(key) == card) return *found;

  const QFontMetrics title(fonts().title);
  const QFontMetrics sub(fonts().subtitle);
  const QFontMetrics body(fonts().body);
  AdminCardLayout out;
  int x = kPad;
  if (card.leading != AdminCard::Leading::None) {
    out.leading = QRect(x, kPad, kLeading, kLeading);
    x += kLeading + kSpacing;
  }
  // At the end, right to left: the body's toggle, the menu, then the card's buttons unless they
  // stand under the text.
  const bool hasMenu = !card.menu.isEmpty();
  const bool opens = !card.body.isEmpty();
  // Sized before any button is placed, so that index i means the same button in the layout as in
  // the card, whichever end the placing starts from.
  out.buttons.resize(card.buttons.size());
  int right = width - kPad;
  bool trailing = false;
  // Takes a slot off the right end and moves `right` past it and a gap. In a card 400 wide,
  // `right` starts at 386; the toggle takes 354 to 385, and the menu then takes 318 to 349,
  // leaving `right` at 314.
  const auto placeAtEnd = [&](int w) {
    const QRect slot(right - w, kPad, w, kButton);
    right -= w + kButtonGap;
    trailing = true;
    return slot;
  };
  if (opens) out.toggle = placeAtEnd(kButton);
  if (hasMenu) out.menu = placeAtEnd(kButton);
  // Placed from the last to the first because the slots fill from the right; read from the left,
  // the buttons then stand in the card's own order.
  if (!card.buttonsBelow)
    for (qsizetype i = card.buttons.size() - 1; i >= 0; --i) out.buttons[i] = placeAtEnd(buttonWidth(card.buttons[i]));
  // Trades the gap after the last slot for the wider spacing to the text. In the example above 314
  // becomes 306, which is 12 pixels left of the menu at 318.
  if (trailing) right += kButtonGap - kSpacing;
  if (card.trailingChip) {
    const QSize size = tinyChipSize(*card.trailingChip, view_);
    // The chip gives way before the title does: 40 pixels of text and the spacing are kept back.
    // With the text starting at 66 and `right` at 306, the chip may be 188 wide at most, and the
    // title is then left exactly 40.
    const int w = qMin(size.width(), qMax(0, right - x - 40 - kSpacing));
    out.trailingChip = QRect(right - w, kPad + qMax(0, (title.height() - size.height()) / 2), w, size.height());
    right -= w + kSpacing;
  }
  // The lower bound keeps the width positive on a very narrow card, where the end's buttons can
  // leave no room at all.
  const int textWidth = qMax(40, right - x);
  int y = kPad;
  out.title = QRect(x, y, textWidth, title.height());
  // `cut` records that the title or a subtitle lost some text; toolTip then offers the full texts
  // for the card.
  out.cut = long_text::elided(title, card.title, textWidth) != card.title;
  y += title.height();
  for (qsizetype i = 0; i < card.subtitles.size(); ++i) {
    y += kLineGap;
    bool cut = false;
    // Only the subtitle at the index twoLineSubtitle may wrap to a second line; the others are cut
    // at one. The rectangle gets the height of the lines really used, so a short text leaves no
    // blank line.
    const QStringList lines =
        linesOf(card.subtitles[i], fonts().subtitle, textWidth, i == card.twoLineSubtitle ? 2 : 1, &cut);
    out.cut = out.cut || cut;
    out.subtitleLines.append(lines);
    out.subtitles.append(QRect(x, y, textWidth, sub.height() * int(lines.size())));
    y += sub.height() * int(lines.size());
  }
  // Chips of these sizes from the text's start, on as many lines as they need; `y` ends under them.
  const auto flowChips = [&](const QList<QSize> &sizes, QList<QRect> &into) {
    int chipHeight = 0;
    int cx = x;
    for (const QSize &size : sizes) {
      // The first chip of a line never wraps, or one wider than the text would leave an empty line
      // before it. With a text width of 200 and three chips of 90, the second ends at 186 and
      // stays, while the third would end at 282 and starts a new line.
      if (cx > x && cx + size.width() > x + textWidth) {
        cx = x;
        y += chipHeight + kCardChipGap;
      }
      chipHeight = qMax(chipHeight, size.height());
      // A chip wider than the whole text column is narrowed to it, as no line could hold it.
      into.append(QRect(cx, y, qMin(size.width(), textWidth), size.height()));
      cx += size.width() + kCardChipGap;
    }
    y += chipHeight;
  };
  if (!card.chips.isEmpty()) {
    y += 8;
    QList<QSize> sizes;
    for (const AdminCard::Chip &c : card.chips) sizes.append(tinyChipSize(c, view_));
    flowChips(sizes, out.chips);
  }
  if (!card.groupChips.isEmpty()) {
    y += 10;
    out.groupTitle = QRect(x, y, textWidth, sub.height());
    y += sub.height() + 6;
    QList<QSize> sizes;
    for (const AdminCard::Button &c : card.groupChips) sizes.append(tinyChipSize({c.icon, c.tooltip}, view_));
    flowChips(sizes, out.groupChips);
  }
  if (card.buttonsBelow && !card.buttons.isEmpty()) {
    y += 14;
    int bx = x;
    for (qsizetype i = 0; i < card.buttons.size(); ++i) {
      const int w = buttonWidth(card.buttons[i]);
      // These buttons may run on to the card's right padding, beyond the text column, because they
      // stand under the buttons at the end and not beside them. As with chips, the first of a line
      // stays even if it is too wide.
      if (bx > x && bx + w > width - kPad) {
        bx = x;
        y += kButton + kCardChipGap;
      }
      out.buttons[i] = QRect(bx, y, w, kButton);
      bx += w + 8;
    }
    y += kButton;
  }
  if (open && opens) {
    y += 10;
    // The body also reaches to the right padding, so it is usually wider than the title above it.
    const int bodyWidth = qMax(40, width - x - kPad);
    // Its beginning in place, and "Show all" under it when it goes on.
    const long_text::Beginning shown = long_text::beginningOf(card.body);
    // The height given here is only a bound that a wrapped text will not reach. Font, width and
    // wrap flag have to match the drawText in paint, or the body would be drawn taller than the
    // room kept for it.
    const QRect needed = body.boundingRect(QRect(0, 0, bodyWidth, 100000), Qt::TextWordWrap, shown.text);
    out.body = QRect(x, y, bodyWidth, needed.height());
    out.shownBody = shown.text;
    y += needed.height();
    if (shown.cut) {
      y += 6;
      const QFontMetrics link(fonts().button);
      out.showAll = QRect(x, y, link.horizontalAdvance(showAllText()) + 2, link.height() + 4);
      y += out.showAll.height();
    }
  }
  // A short text must not make the card lower than what stands beside it. QRect::bottom() is the
  // last pixel inside, so 1 is added to get the first free one: an avatar at 14 and 40 high has
  // its bottom at 53 and moves `y` to 54.
  y = qMax(y, out.leading.isNull() ? 0 : out.leading.bottom() + 1);
  y = qMax(y, trailing ? kPad + kButton : 0);
  y = qMax(y, out.trailingChip.isNull() ? 0 : out.trailingChip.bottom() + 1);
  // The row's height includes the gap that cardRect takes off again. A card whose avatar is its
  // lowest part comes to 54 + 14 + 8 = 76.
  out.height = y + kPad + kGap;
  laidOut_.insert(key, card);
  return *layouts_.insert(key, out);
}

// The height comes from the same layout that paint uses, so an opened body or a wrapped chip line
// makes the row grow by itself.
QSize AdminCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const AdminCardModel *model = cardModel(index);
  if (!model) return {};
  // The option may come without a rectangle; the viewport's width then stands in for the row's.
  const int width = option.rect.width() > 0 ? option.rect.width() : view_->viewport()->width();
  return {
      width,
      layoutFor(model->cards().at(index.row()), model->data(index, AdminCardModel::OpenRole).toBool(), width).height};
}

void AdminCardDelegate::paintLeading(QPainter *painter, const AdminCard &card, const QRect &rect, qreal dpr) const {
  const VemtorTheme &theme = VemtorTheme::current();
  const ColorScheme &scheme = theme.scheme;
  switch (card.leading) {
    case AdminCard::Leading::None:
      break;
    case AdminCard::Leading::Initials:
      painter->setPen(Qt::NoPen);
      painter->setBrush(card.leadingAlert ? scheme.errorContainer : scheme.primaryContainer);
      painter->drawEllipse(rect);
      painter->setPen(card.leadingAlert ? scheme.onErrorContainer : scheme.onPrimaryContainer);
      painter->setFont(fonts().initials);
      painter->drawText(rect, Qt::AlignCenter, admin_format::initials(card.leadingText));
      break;
    case AdminCard::Leading::Status:
      paintStatusAvatar(painter, rect, card.leadingText, dpr);
      break;
    case AdminCard::Leading::Icon:
      painter->setPen(Qt::NoPen);
      painter->setBrush(scheme.surfaceContainerHigh);
      painter->drawEllipse(rect);
      // 10 pixels off each side of the 40 pixel circle leave 20 for the icon, the size asked of
      // tintedIcon.
      painter->drawPixmap(
          rect.adjusted(10, 10, -10, -10),
          tintedIcon(card.leadingText, kLeading - 20,
                     card.leadingColour.isValid() ? admin_colors::readableOnCard(card.leadingColour) : theme.muted,
                     dpr));
      break;
    case AdminCard::Leading::Check: {
      // center() rounds down for an even size, and the + 1 makes up for it. A circle from 14 to 53
      // has its centre at 33, so the box starts at 33 - 12 + 1 = 22 and ends at 45, with 8 pixels
      // free on either side.
      const QRect box(rect.center().x() - kCheckIcon / 2 + 1, rect.center().y() - kCheckIcon / 2 + 1, kCheckIcon,
                      kCheckIcon);
      if (hoveredRow_.isValid() && hovered_.part == AdminCardPart::Check) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.surfaceContainerHighest);
        painter->drawEllipse(rect);
      }
      painter->drawPixmap(
          box, tintedIcon(card.checked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                          kCheckIcon, card.checked ? scheme.primary : theme.muted, dpr));
      break;
    }
  }
}

void AdminCardDelegate::paintLabelledButton(QPainter *painter, const QRect &rect, const AdminCard::Button &button,
                                            bool hovered, qreal dpr) const {
  const ColorScheme &scheme = VemtorTheme::current().scheme;
  using Look = AdminCard::Button::Look;
  const QColor strong = button.destructive ? scheme.error : scheme.primary;
  const QColor onStrong = button.destructive ? scheme.onError : scheme.onPrimary;
  QColor fill = button.look == Look::Filled  ? strong
                : button.look == Look::Tonal ? (button.destructive ? scheme.errorContainer : scheme.secondaryContainer)
                                             : QColor(Qt::transparent);
  QColor ink = button.look == Look::Filled ? onStrong
               : button.look == Look::Tonal
                   ? (button.destructive ? scheme.onErrorContainer : scheme.onSecondaryContainer)
                   : strong;
  // A look without a fill stays without one when disabled; only a visible fill is swapped for the
  // grey.
  if (!button.enabled) {
    // Material's disabled look: the ink at 38 %, a fill at 12 %.
    if (fill.alpha() > 0) fill = withOpacity(scheme.onSurface, 0.12);
    ink = withOpacity(scheme.onSurface, 0.38);
  }
  QPainterPath pill;
  // Moved in by half a pixel so that the one pixel outline falls on whole pixels and stays within
  // the button's rectangle.
  pill.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2.0, rect.height() / 2.0);
  painter->fillPath(pill, fill);
  // The hover wash is a thin layer of the ink, so it suits each look without a colour of its own.
  // paintTrailing reports no hover for a disabled button.
  if (hovered) painter->fillPath(pill, withOpacity(ink, 0.08));
  if (button.look == Look::Outlined) {
    painter->setPen(QPen(button.enabled ? scheme.outline : withOpacity(scheme.onSurface, 0.12), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(pill);
  }
  int x = rect.x() + kButtonPad;
  if (!button.icon.isEmpty()) {
    const QRect icon(x, rect.center().y() - kIconInButton / 2 + 1, kIconInButton, kIconInButton);
    painter->drawPixmap(icon, tintedIcon(button.icon, kIconInButton, ink, dpr));
    x += kIconInButton + 8;
  }
  painter->setFont(fonts().button);
  painter->setPen(ink);
  painter->drawText(QRect(x, rect.y(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    button.tooltip);
}

void AdminCardDelegate::paintTrailing(QPainter *painter, const AdminCard &card, bool open,
                                      const AdminCardLayout &layout, bool hoveredRow, qreal dpr) const {
  // A menu or toggle hit is made without a button index, so the -1 here has to equal the index
  // that such a Hit carries by default.
  const auto isHovered = [&](AdminCardPart part, int button = -1) {
    return hoveredRow && hovered_.part == part && hovered_.button == button;
  };
  if (card.trailingChip) paintTinyChip(painter, layout.trailingChip, *card.trailingChip, view_, dpr);
  for (qsizetype i = 0; i < layout.buttons.size(); ++i) {
    const AdminCard::Button &button = card.buttons[i];
    const bool hovered = button.enabled && isHovered(AdminCardPart::Button, int(i));
    if (button.look == AdminCard::Button::Look::Round)
      paintRoundButton(painter, layout.buttons[i], button.icon, hovered, dpr, buttonColour(button));
    else
      paintLabelledButton(painter, layout.buttons[i], button, hovered, dpr);
  }
  // A part the card does not have keeps a null rectangle in its layout, and that is what decides
  // whether it is painted.
  if (!layout.menu.isNull())
    paintRoundButton(painter, layout.menu, QStringLiteral("more_vert"), isHovered(AdminCardPart::Menu), dpr);
  if (!layout.toggle.isNull())
    paintRoundButton(painter, layout.toggle,
                     open ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("chevron_right"),
                     isHovered(AdminCardPart::Toggle), dpr);
}

// The background is drawn in the view's coordinates, then the painter moves to the row's corner
// and everything after that uses the layout's rectangles as they are. Order matters for the fills:
// the tint lies over the hover colour, and the border over both.
void AdminCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const AdminCardModel *model = cardModel(index);
  if (!model) return;
  const AdminCard &card = model->cards().at(index.row());
  const bool open = model->isOpen(card.key);
  const AdminCardLayout &layout = layoutFor(card, open, option.rect.width());
  const VemtorTheme &theme = VemtorTheme::current();
  const ColorScheme &scheme = theme.scheme;
  const qreal dpr = painter->device()->devicePixelRatioF();
  const bool hoveredRow = hoveredRow_.isValid() && hoveredRow_ == index;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter->fillPath(path, option.state & QStyle::State_MouseOver ? scheme.surfaceContainerLow : theme.cardBackground);
  if (card.tint.isValid()) painter->fillPath(path, card.tint);
  // The row keeps its focus state while the keyboard is elsewhere, so the view is asked as well
  // before the thick border is drawn.
  const bool focused = (option.state & QStyle::State_HasFocus) && view_->hasFocus();
  painter->setPen(focused ? QPen(scheme.primary, 2) : QPen(theme.border, 1));
  painter->drawPath(path);
  painter->translate(option.rect.topLeft());

  paintLeading(painter, card, layout.leading, dpr);
  const QFont &titleFont = fonts().title;
  painter->setFont(titleFont);
  painter->setPen(theme.ink);
  painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter,
                    long_text::elided(QFontMetrics(titleFont), card.title, layout.title.width()));
  const QFont &subFont = fonts().subtitle;
  const QFontMetrics subMetrics(subFont);
  painter->setFont(subFont);
  painter->setPen(theme.muted);
  for (qsizetype i = 0; i < layout.subtitles.size(); ++i) {
    const QRect &rect = layout.subtitles[i];
    // The lines were broken and cut during layout, so each is drawn as it stands, without wrapping
    // again.
    const QStringList &lines = layout.subtitleLines[i];
    for (qsizetype line = 0; line < lines.size(); ++line)
      painter->drawText(QRect(rect.x(), rect.y() + int(line) * subMetrics.height(), rect.width(), subMetrics.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, lines[line]);
  }
  for (qsizetype i = 0; i < layout.chips.size(); ++i)
    paintTinyChip(painter, layout.chips[i], card.chips[i], view_, dpr);
  if (!layout.groupTitle.isNull()) {
    QFont heavy = subFont;
    heavy.setWeight(QFont::ExtraBold);
    painter->setFont(heavy);
    painter->setPen(theme.ink);
    painter->drawText(layout.groupTitle, Qt::AlignLeft | Qt::AlignVCenter, card.groupTitle);
  }
  for (qsizetype i = 0; i < layout.groupChips.size(); ++i) {
    const AdminCard::Button &chip = card.groupChips[i];
    if (hoveredRow && hovered_.part == AdminCardPart::GroupChip && hovered_.button == int(i)) {
      QPainterPath pill;
      // Reaches one pixel beyond the chip on each side and is drawn before it, so the chip covers
      // its middle.
      pill.addRoundedRect(QRectF(layout.groupChips[i]).adjusted(-1, -1, 1, 1), layout.groupChips[i].height() / 2.0 + 1,
                          layout.groupChips[i].height() / 2.0 + 1);
      painter->fillPath(pill, scheme.primary);
    }
    paintTinyChip(painter, layout.groupChips[i], {chip.icon, chip.tooltip}, view_, dpr);
  }
  paintTrailing(painter, card, open, layout, hoveredRow, dpr);
  if (!layout.body.isNull()) {
    painter->setFont(fonts().body);
    painter->setPen(theme.ink);
    painter->drawText(layout.body, Qt::TextWordWrap, layout.shownBody);
  }
  if (!layout.showAll.isNull()) {
    QFont link = fonts().button;
    link.setUnderline(hoveredRow && hovered_.part == AdminCardPart::ShowAll);
    painter->setFont(link);
    painter->setPen(scheme.primary);
    painter->drawText(layout.showAll, Qt::AlignLeft | Qt::AlignVCenter, showAllText());
  }
  painter->restore();
}

// Finds the part under a point given in the viewport's coordinates. Parts the card lacks have null
// rectangles, which contain no point. The specific parts are tried first, and what none of them
// claims belongs to the card itself.
AdminCardDelegate::Hit AdminCardDelegate::hitTest(const AdminCard &card, bool open, const QRect &row,
                                                  const QPoint &pos) const {
  const AdminCardLayout &layout = layoutFor(card, open, row.width());
  const QPoint local = pos - row.topLeft();
  if (!cardRect(QRect(QPoint(), row.size())).contains(local)) return {};
  if (card.leading == AdminCard::Leading::Check && layout.leading.contains(local)) return {AdminCardPart::Check};
  // A disabled button is reported too. activate then ignores it, so a click on it does nothing
  // instead of opening the card behind it.
  for (qsizetype i = 0; i < layout.buttons.size(); ++i)
    if (layout.buttons[i].contains(local)) return {AdminCardPart::Button, int(i)};
  if (layout.menu.contains(local)) return {AdminCardPart::Menu};
  if (layout.toggle.contains(local)) return {AdminCardPart::Toggle};
  if (layout.showAll.contains(local)) return {AdminCardPart::ShowAll};
  if (layout.trailingChip.contains(local)) return {AdminCardPart::Chip};
  // A chip without a key answers no click, so a point on it counts as the card.
  for (qsizetype i = 0; i < layout.groupChips.size(); ++i)
    if (layout.groupChips[i].contains(local) && !card.groupChips[i].key.isEmpty())
      return {AdminCardPart::GroupChip, int(i)};
  return {AdminCardPart::Card};
}

AdminCardDelegate::Hit AdminCardDelegate::hitAt(const QModelIndex &index, const QPoint &pos) const {
  const AdminCardModel *model = cardModel(index);
  if (!model) return {};
  const AdminCard &card = model->cards().at(index.row());
  return hitTest(card, model->isOpen(card.key), view_->visualRect(index), pos);
}

QString AdminCardDelegate::toolTip(const AdminCard &card, bool open, const Hit &hit) const {
  switch (hit.part) {
    case AdminCardPart::Check:
      return card.checked ? QStringLiteral("Deselect") : QStringLiteral("Select");
    case AdminCardPart::Button:
      return card.buttons.value(hit.button).tooltip;
    case AdminCardPart::Menu:
      return menuName(card);
    case AdminCardPart::Toggle:
      return open ? QStringLiteral("Hide details") : QStringLiteral("Show details");
    case AdminCardPart::ShowAll:
      return showAllText();
    case AdminCardPart::Chip:
      return card.trailingChip ? card.trailingChip->text : QString();
    case AdminCardPart::GroupChip:
      return card.groupChips.value(hit.button).tooltip;
    case AdminCardPart::Card:
      // Passing the last width laid out keeps the cache intact. The card has a tooltip only when
      // its title or a subtitle was cut, and then shows them one per line.
      return layoutFor(card, open, width_).cut ? readOut(card, QLatin1String("\n")) : QString();
    case AdminCardPart::None:
      return {};
  }
  return {};
}

// The one place where pressing a part has its effect, shared by the mouse, the keyboard and the
// screen reader interface. Only checks, buttons and menus are reported outwards; opening the body
// and showing all of it happen here.
void AdminCardDelegate::activate(const QModelIndex &index, const Hit &hit) {
  auto *model = qobject_cast<AdminCardModel *>(view_->model());
  // An index of another model is refused, since its row would pick an unrelated card.
  if (!model || !index.isValid() || index.model() != model) return;
  // A copy, not a reference: a handler of the signals below may replace the model's cards, and the
  // key it was given has to outlive that.
  const AdminCard card = model->cards().at(index.row());
  switch (hit.part) {
    case AdminCardPart::Check:
      // Emits the state that is wanted, and does not change the card. The box shows the new state
      // once setCards brings a card that has it.
      Q_EMIT checkToggled(card.key, !card.checked);
      break;
    case AdminCardPart::Button:
      if (card.buttons.value(hit.button).enabled) Q_EMIT buttonClicked(card.key, card.buttons.value(hit.button).key);
      break;
    case AdminCardPart::GroupChip:
      Q_EMIT buttonClicked(card.key, card.groupChips.value(hit.button).key);
      break;
    case AdminCardPart::Menu: {
      const QRect menu = layoutFor(card, model->isOpen(card.key), view_->visualRect(index).width()).menu;
      // The layout counts from the row's corner, so the row's place in the viewport is added
      // before the point is mapped to the screen.
      const QPoint below = view_->visualRect(index).topLeft() + menu.bottomLeft();
      Q_EMIT menuRequested(card.key, view_->viewport()->mapToGlobal(below), false);
      break;
    }
    case AdminCardPart::Card:
      // A card with its own click key reports that and does not open. Without one, a click
      // anywhere on the card acts like its toggle, which does nothing when there is no body.
      if (!card.clickKey.isEmpty()) {
        Q_EMIT buttonClicked(card.key, card.clickKey);
        break;
      }
      [[fallthrough]];
    case AdminCardPart::Toggle:
      if (!card.body.isEmpty()) model->toggleOpen(card.key);
      break;
    case AdminCardPart::ShowAll:
      showFullText(view_, card.title, card.body);
      break;
    case AdminCardPart::Chip:
    case AdminCardPart::None:
      break;
  }
}

QString AdminCardDelegate::showAllText() const { return AppLocalizationsScope::nearestOrEnglish(view_).showAll(); }

// Tracks the part under the pointer, for the highlight and the cursor. A point outside the rows
// gives an invalid index and an empty hit, which clears both.
void AdminCardDelegate::hover(const QPoint &pos) {
  const QModelIndex index = view_->indexAt(pos);
  Hit hit = hitAt(index, pos);
  // The card and its trailing chip have no highlight of their own, so they count as no part and
  // keep the arrow cursor.
  if (hit.part == AdminCardPart::Card || hit.part == AdminCardPart::Chip) hit = {};
  // Moves within one part end here, so a repaint happens only when the pointer crosses into
  // another part or row.
  if (QPersistentModelIndex(index) == hoveredRow_ && hit == hovered_) return;
  // The old row is repainted as well as the new one; without that its highlight would stay behind.
  if (hoveredRow_.isValid()) view_->viewport()->update(view_->visualRect(hoveredRow_));
  hoveredRow_ = index;
  hovered_ = hit;
  if (index.isValid()) view_->viewport()->update(view_->visualRect(index));
  view_->viewport()->setCursor(hit.part != AdminCardPart::None ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool AdminCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) {
  if (event->type() != QEvent::MouseButtonRelease || !qobject_cast<AdminCardModel *>(model)) return false;
  const auto *mouse = static_cast<QMouseEvent *>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const Hit hit = hitAt(index, mouse->position().toPoint());
  // A release in the gap between two cards is left for the view to handle.
  if (hit.part == AdminCardPart::None) return false;
  activate(index, hit);
  return true;
}

bool AdminCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) {
  const AdminCardModel *model = cardModel(index);
  if (!model || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  const AdminCard &card = model->cards().at(index.row());
  const QString text = toolTip(card, model->isOpen(card.key), hitAt(index, event->pos()));
  // An empty text hides a tooltip that is still up from the part the pointer was on before.
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(event->globalPos(), plainToolTip(text), view);
  return true;
}

AdminCardList::AdminCardList(QWidget *parent)
    : QListView(parent), model_(new AdminCardModel(this)), delegate_(new AdminCardDelegate(this)) {
  // Every list asks for this, as repeated calls change nothing; the interface is then there with
  // the first list.
  installAdminCardAccessibility();
  setObjectName(QStringLiteral("adminCardList"));
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  // Which cards are ticked is part of the cards themselves (`checked`), so the view's own
  // selection is switched off.
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Cards differ in height with their subtitles, chips and open body, so the view may not take the
  // first row's size for all.
  setUniformItemSizes(false);
  // Without tracking, move events arrive only while a button is held, and hover would miss the
  // rest.
  setMouseTracking(true);
  setLayoutMode(QListView::Batched);
  viewport()->setAutoFillBackground(false);
  connect(delegate_, &AdminCardDelegate::buttonClicked, this, &AdminCardList::buttonClicked);
  connect(delegate_, &AdminCardDelegate::checkToggled, this, &AdminCardList::checkToggled);
  connect(delegate_, &AdminCardDelegate::menuRequested, this, &AdminCardList::openMenu);
  // A reload keeps the keyboard's card current, or the one that took its place.
  keepCurrentRow(this, AdminCardModel::KeyRole);
}

// Opens the menu of a card found by its key; a key no longer in the model opens nothing. The
// "more" button shows the card's menu entries alone. The keyboard asks for `withButtons` and also
// gets the card's buttons and the chips that answer, which it has no other way to reach.
void AdminCardList::openMenu(const QString &cardKey, const QPoint &globalPos, bool withButtons) {
  const auto found = std::find_if(model_->cards().cbegin(), model_->cards().cend(),
                                  [&cardKey](const AdminCard &card) { return card.key == cardKey; });
  if (found == model_->cards().cend()) return;
  QList<AdminCard::Button> entries = withButtons ? found->buttons + found->menu : found->menu;
  if (withButtons)
    for (const AdminCard::Button &chip : found->groupChips)
      if (!chip.key.isEmpty()) entries.append(chip);
  // The keyboard's way to a long body's "Show all".
  const bool showAll = withButtons && long_text::beginningOf(found->body).cut;
  if (entries.isEmpty() && !showAll) return;
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("adminCardMenu"));
  menu->setAccessibleName(menuName(*found));
  // The list is the parent, but each opening makes a new menu, so it deletes itself on closing
  // instead of piling up until the list goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const VemtorTheme &theme = VemtorTheme::current();
  for (const AdminCard::Button &entry : entries) {
    // Entries can hold data (a team member's name): an "&" in it shows as typed.
    QAction *action =
        menu->addAction(tintedIconSet(entry.icon, 20, theme.ink, devicePixelRatioF()), buttonText(entry.tooltip));
    action->setEnabled(entry.enabled);
    // The handlers keep copies of the keys and texts, because a reload while the menu is open may
    // replace the card that `found` points to.
    const QString entryKey = entry.key;
    connect(action, &QAction::triggered, this, [this, cardKey, entryKey] { Q_EMIT buttonClicked(cardKey, entryKey); });
  }
  if (showAll) {
    QAction *action = menu->addAction(AppLocalizationsScope::nearestOrEnglish(this).showAll());
    const QString title = found->title;
    const QString body = found->body;
    connect(action, &QAction::triggered, this, [this, title, body] { showFullText(this, title, body); });
  }
  popup_placement::popupInsideWindow(menu, globalPos, this);
}

// Acts on the current card and passes on to the list view whatever the card has no use for, such
// as the arrow keys.
void AdminCardList::keyPressEvent(QKeyEvent *event) {
  const QModelIndex index = currentIndex();
  if (index.isValid()) {
    const AdminCard &card = model_->cards().at(index.row());
    AdminCardDelegate::Hit hit;
    const bool hasActions = !card.buttons.isEmpty() || !card.menu.isEmpty();
    // The keys that open the card's actions: the menu key, and Shift+F10 for keyboards without
    // one; Return too on a card that has nothing else to do on it.
    const bool actionsKey = event->key() == Qt::Key_Menu ||
                            (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) ||
                            ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                             card.clickKey.isEmpty() && card.body.isEmpty() && hasActions);
    // A held key acts once on the card (press_burst.h).
    if (actionsKey) {
      const QRect row = visualRect(index);
      // The event is accepted even when a repeat is not acted on, so that a held key does not fall
      // through to the list view.
      if (press_burst::keyActs(event))
        openMenu(card.key, viewport()->mapToGlobal(QPoint(row.right() - 200, row.top() + 40)), true);
      event->accept();
      return;
    }
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // A card with neither a click key nor a body leaves `hit` empty, and the key goes on to
        // the list view.
        if (!card.clickKey.isEmpty() || !card.body.isEmpty()) hit = {AdminCardPart::Card};
        break;
      case Qt::Key_Space:
        // Space ticks the box if there is one, even on a card with a body; such a card is opened
        // with Return, unless its click key takes that.
        if (card.leading == AdminCard::Leading::Check)
          hit = {AdminCardPart::Check};
        else if (!card.body.isEmpty())
          hit = {AdminCardPart::Toggle};
        break;
      default:
        break;
    }
    if (hit.part != AdminCardPart::None) {
      if (press_burst::keyActs(event)) delegate_->activate(index, hit);
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

bool AdminCardList::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::MouseMove)
    delegate_->hover(static_cast<QMouseEvent *>(event)->position().toPoint());
  else if (event->type() == QEvent::Leave)
    delegate_->hover(QPoint(-1, -1));
  return QListView::viewportEvent(event);
}

void AdminCardList::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    // The kept fonts and rectangles belong to the old style, so they go first; the layout
    // scheduled next then measures every row afresh.
    delegate_->clearLayouts();
    scheduleDelayedItemsLayout();
  }
  QListView::changeEvent(event);
}

void AdminCardList::resizeEvent(QResizeEvent *event) {
  QListView::resizeEvent(event);
  // Text wraps by width, so a resize can change the height of any card, and the list view does not
  // lay its rows out again on its own with its default resize mode.
  scheduleDelayedItemsLayout();
}
