/*
 * Shows cards as painted list rows whose buttons and fold-out body react to the mouse without
 * child widgets. The model holds the cards and the keys of the open ones; the delegate turns a
 * card, its open state and the row width into a cached set of rectangles. Measuring, painting,
 * clicks and tooltips all go through that one layout, so a button is hit exactly where it is
 * drawn. A click either toggles the card in the model or leaves the delegate as buttonClicked,
 * which the list passes on.
 */
#include "features/admin/admin_card_list.h"

#include "features/admin/admin_format.h"
#include "features/admin/admin_views.h"
#include "shared/icons.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kGap = 8;  // between two cards
constexpr int kPad = 14;
constexpr int kLeading = 40;
constexpr int kSpacing = 12;
constexpr int kButton = 32;
constexpr int kButtonGap = 4;
constexpr int kLineGap = 2;
constexpr int kChipGap = 6;

// A card has two layouts, folded and open, and each needs its own entry in the cache.
QString cacheKey(const AdminCard &card, bool open) { return open ? card.key + QStringLiteral("|open") : card.key; }

// Half the gap goes above the card and half below, so 4 + 4 pixels part two neighbours.
QRect cardRect(const QRect &row) { return row.adjusted(0, kGap / 2, 0, -kGap / 2); }

}  // namespace

void AdminCardModel::setCards(const QList<AdminCard> &cards) {
  // The sizes are compared first because std::equal reads as many entries from cards_ as cards
  // has, and would run past the end of a shorter list.
  const bool sameRows = cards.size() == cards_.size() &&
                        std::equal(cards.cbegin(), cards.cend(), cards_.cbegin(),
                                   [](const AdminCard &a, const AdminCard &b) { return a.key == b.key; });
  // Other keys or another order mean a full reset. open_ is left alone, so a card that goes away
  // and later returns under its key is still open.
  if (!sameRows) {
    beginResetModel();
    cards_ = cards;
    endResetModel();
    return;
  }
  for (qsizetype i = 0; i < cards.size(); ++i) {
    // With the same keys in the same order, only rows whose content differs are announced, and the
    // view keeps its place.
    if (cards[i] == cards_[i]) continue;
    cards_[i] = cards[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}

void AdminCardModel::toggleOpen(const QString &key) {
  // remove() answers false when the key was not in the set, which means the card was folded and
  // now opens.
  if (!open_.remove(key)) open_.insert(key);
  for (qsizetype i = 0; i < cards_.size(); ++i)
    if (cards_[i].key == key) Q_EMIT dataChanged(index(int(i)), index(int(i)));
}

int AdminCardModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cards_.size()); }

QVariant AdminCardModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= cards_.size()) return {};
  const AdminCard &card = cards_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return (QStringList{card.title} + card.subtitles).join(QStringLiteral(", "));
    case OpenRole:
      return open_.contains(card.key);
    default:
      return {};
  }
}

AdminCardDelegate::AdminCardDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

// Rectangles are measured with the fonts, so the three caches have to go together; keeping one
// would mix old and new sizes.
void AdminCardDelegate::clearLayouts() {
  layouts_.clear();
  laidOut_.clear();
  fonts_.reset();
}

const AdminCardDelegate::Fonts &AdminCardDelegate::fonts() const {
  // Built at first use and kept until clearLayouts(), as every row asks for them while measuring
  // and painting.
  if (!fonts_)
    fonts_ = Fonts{adminStyleFont(view_, &AppTypography::cardTitle), adminStyleFont(view_, &AppTypography::bodySmall),
                   adminStyleFont(view_, &AppTypography::bodyMedium)};
  return *fonts_;
}

// Coordinates are relative to the row's top left corner. The reference points into the cache, so
// use it before the next call to layoutFor() or clearLayouts(), either of which may replace or
// drop the entry.
const AdminCardLayout &AdminCardDelegate::layoutFor(const AdminCard &card, bool open, int width) const {
  // The cache holds one width at a time; calls that alternate between two widths would measure
  // afresh each time.
  if (width != width_) {
    layouts_.clear();
    laidOut_.clear();
    width_ = width;
  }
  const QString key = cacheKey(card, open);
  auto found = layouts_.find(key);
  // The key alone isn't enough: setCards() can put new content under the same key, so the card
  // that was measured is compared too.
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
  // A card with a body gets a fold arrow, which takes one more button place at the far right.
  const int buttons = int(card.buttons.size()) + (card.body.isEmpty() ? 0 : 1);
  // Where the text has to end. At width 400 with two buttons and a body there are three places:
  // 400 - 14 - (96 + 8 + 12) = 270.
  const int right = width - kPad - (buttons > 0 ? buttons * kButton + (buttons - 1) * kButtonGap + kSpacing : 0);
  // Placed from the right edge. In the same example the buttons start at 282 and 318 and the arrow
  // at 354, each 32 wide with 4 between them.
  for (int i = 0; i < int(card.buttons.size()); ++i)
    out.buttons.append(
        QRect(width - kPad - (buttons - i) * kButton - (buttons - 1 - i) * kButtonGap, kPad, kButton, kButton));
  if (!card.body.isEmpty()) out.toggle = QRect(width - kPad - kButton, kPad, kButton, kButton);
  // The minimum keeps the width positive in a very narrow view.
  const int textWidth = qMax(40, right - x);
  int y = kPad;
  out.title = QRect(x, y, textWidth, title.height());
  y += title.height();
  for (qsizetype i = 0; i < card.subtitles.size(); ++i) {
    y += kLineGap;
    out.subtitles.append(QRect(x, y, textWidth, sub.height()));
    y += sub.height();
  }
  if (!card.chips.isEmpty()) {
    y += 8;
    int chipHeight = 0;
    int cx = x;
    for (const AdminCard::Chip &c : card.chips) {
      const QSize size = tinyChipSize(c, view_);
      const int w = size.width();
      chipHeight = qMax(chipHeight, size.height());
      // Wraps a chip that would pass the text's right edge, but never the first of a line, which
      // would only leave an empty line above it. With text from 66 to 270 and chips 90, 90 and 60
      // wide, the first two sit at 66 and 162; the third would end at 318 and moves down.
      if (cx > x && cx + w > x + textWidth) {
        cx = x;
        y += chipHeight + kChipGap;
      }
      // A chip wider than the whole text column is cut to that column.
      out.chips.append(QRect(cx, y, qMin(w, textWidth), chipHeight));
      cx += w + kChipGap;
    }
    y += chipHeight;
  }
  if (open && !card.body.isEmpty()) {
    y += 10;
    // The body runs on to the right padding, beneath the button column: 400 - 66 - 14 = 320 here,
    // against 204 for the title.
    const int bodyWidth = width - x - kPad;
    // The large height leaves the wrapped text unbounded downwards. The wrap flag and font have to
    // match those in paint(), or the reserved height won't fit the text.
    const QRect needed = body.boundingRect(QRect(0, 0, bodyWidth, 100000), Qt::TextWordWrap, card.body);
    out.body = QRect(x, y, bodyWidth, needed.height());
    y += needed.height();
  }
  y = qMax(y, out.leading.isNull() ? 0 : out.leading.bottom() + 1);
  y = qMax(y, out.buttons.isEmpty() && out.toggle.isNull() ? 0 : kPad + kButton);
  // This is the height of the row, not of the card, so the gap that cardRect() takes off again is
  // included: 54 + 14 + 8 = 76.
  out.height = y + kPad + kGap;
  // Both maps are filled under the same key; the lookup above needs the pair to find a match.
  laidOut_.insert(key, card);
  return *layouts_.insert(key, out);
}

QSize AdminCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const auto *model = qobject_cast<const AdminCardModel *>(index.model());
  if (!model) return {};
  // Falls back to the viewport when the option carries no width yet.
  const int width = option.rect.width() > 0 ? option.rect.width() : view_->viewport()->width();
  return {width,
          layoutFor(model->cards().at(index.row()), index.data(AdminCardModel::OpenRole).toBool(), width).height};
}

void AdminCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const auto *model = qobject_cast<const AdminCardModel *>(index.model());
  if (!model) return;
  const AdminCard &card = model->cards().at(index.row());
  const bool open = index.data(AdminCardModel::OpenRole).toBool();
  const AdminCardLayout &layout = layoutFor(card, open, option.rect.width());
  const VemtorTheme &theme = VemtorTheme::current();
  const ColorScheme &scheme = theme.scheme;
  const qreal dpr = painter->device()->devicePixelRatioF();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect cardArea = cardRect(option.rect);
  QPainterPath path;
  // Half a pixel inwards puts the one-pixel border on whole pixels, so antialiasing doesn't blur
  // it.
  path.addRoundedRect(QRectF(cardArea).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  const bool hovered = option.state & QStyle::State_MouseOver;
  painter->fillPath(path, hovered ? scheme.surfaceContainerLow : theme.cardBackground);
  painter->setPen(QPen(theme.border, 1));
  painter->drawPath(path);
  // Has to follow the card's outline, which is in the view's coordinates; everything below uses
  // the layout's, which start at the row's corner.
  painter->translate(option.rect.topLeft());

  // leadingText is read according to the kind: a text to take initials from, a status, or the name
  // of an icon.
  switch (card.leading) {
    case AdminCard::Leading::None:
      break;
    case AdminCard::Leading::Initials: {
      painter->setPen(Qt::NoPen);
      painter->setBrush(scheme.primaryContainer);
      painter->drawEllipse(layout.leading);
      painter->setPen(scheme.onPrimaryContainer);
      QFont font = adminStyleFont(view_, &AppTypography::chipLabel);
      font.setBold(true);
      painter->setFont(font);
      painter->drawText(layout.leading, Qt::AlignCenter, admin_format::initials(card.leadingText));
      break;
    }
    case AdminCard::Leading::Status:
      paintStatusAvatar(painter, layout.leading, card.leadingText, dpr);
      break;
    case AdminCard::Leading::Icon:
      painter->setPen(Qt::NoPen);
      painter->setBrush(scheme.surfaceContainerHigh);
      painter->drawEllipse(layout.leading);
      painter->drawPixmap(layout.leading.adjusted(10, 10, -10, -10),
                          tintedIcon(card.leadingText, kLeading - 20, theme.muted, dpr));
      break;
  }

  const QFont titleFont = fonts().title;
  painter->setFont(titleFont);
  painter->setPen(theme.ink);
  painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(card.title, Qt::ElideRight, layout.title.width()));
  const QFont subFont = fonts().subtitle;
  const QFontMetrics subMetrics(subFont);
  painter->setFont(subFont);
  painter->setPen(theme.muted);
  for (qsizetype i = 0; i < layout.subtitles.size(); ++i)
    painter->drawText(layout.subtitles[i], Qt::AlignLeft | Qt::AlignVCenter,
                      subMetrics.elidedText(card.subtitles[i], Qt::ElideRight, layout.subtitles[i].width()));
  for (qsizetype i = 0; i < layout.chips.size(); ++i)
    paintTinyChip(painter, layout.chips[i], card.chips[i], view_, dpr);
  // The icon is inset by 6 on each side, 20 pixels in a place of 32, while hitTest() accepts the
  // full 32.
  for (qsizetype i = 0; i < layout.buttons.size(); ++i)
    painter->drawPixmap(layout.buttons[i].adjusted(6, 6, -6, -6),
                        tintedIcon(card.buttons[i].icon, kButton - 12, theme.muted, dpr));
  if (!layout.toggle.isNull())
    painter->drawPixmap(layout.toggle.adjusted(6, 6, -6, -6),
                        tintedIcon(open ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("chevron_right"),
                                   kButton - 12, theme.muted, dpr));
  // The layout has a body rectangle only when the card is open and has text.
  if (!layout.body.isNull()) {
    painter->setFont(fonts().body);
    painter->setPen(theme.ink);
    painter->drawText(layout.body, Qt::TextWordWrap, card.body);
  }
  painter->restore();
}

AdminCardDelegate::Hit AdminCardDelegate::hitTest(const AdminCard &card, bool open, const QRect &row,
                                                  const QPoint &pos) const {
  const AdminCardLayout &layout = layoutFor(card, open, row.width());
  const QPoint local = pos - row.topLeft();
  Hit hit;
  for (qsizetype i = 0; i < layout.buttons.size(); ++i)
    if (layout.buttons[i].contains(local)) hit.button = int(i);
  // Buttons come first; elsewhere a card with a body toggles over its whole area, not just on the
  // arrow. The gap between cards belongs to neither: in a row 100 high only 4 to 95 count.
  hit.toggle = !card.body.isEmpty() && hit.button < 0 && cardRect(QRect(QPoint(), row.size())).contains(local);
  return hit;
}

bool AdminCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) {
  auto *cards = qobject_cast<AdminCardModel *>(model);
  if (!cards || event->type() != QEvent::MouseButtonRelease) return false;
  const auto *mouse = static_cast<QMouseEvent *>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  // A copy, because a slot connected to buttonClicked may call setCards() and replace the list
  // while the keys passed to it are still in use.
  const AdminCard card = cards->cards().at(index.row());
  const Hit hit = hitTest(card, cards->isOpen(card.key), option.rect, mouse->position().toPoint());
  if (hit.button >= 0) {
    Q_EMIT buttonClicked(card.key, card.buttons[hit.button].key);
    return true;
  }
  if (hit.toggle) {
    cards->toggleOpen(card.key);
    return true;
  }
  return false;
}

bool AdminCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) {
  const auto *cards = qobject_cast<const AdminCardModel *>(index.model());
  if (!cards || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  const AdminCard &card = cards->cards().at(index.row());
  const Hit hit = hitTest(card, cards->isOpen(card.key), option.rect, event->pos());
  if (hit.button >= 0) {
    QToolTip::showText(event->globalPos(), card.buttons[hit.button].tooltip, view);
    return true;
  }
  // Away from the buttons a tip left from one of them is taken down, and the event counts as
  // handled.
  QToolTip::hideText();
  return true;
}

AdminCardList::AdminCardList(QWidget *parent)
    : QListView(parent), model_(new AdminCardModel(this)), delegate_(new AdminCardDelegate(this)) {
  setObjectName(QStringLiteral("adminCardList"));
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Heights differ with subtitles, chips and open bodies, so the view has to ask for each row's
  // size.
  setUniformItemSizes(false);
  // Sends mouse moves without a pressed button, so the hover colour can follow the pointer.
  setMouseTracking(true);
  setLayoutMode(QListView::Batched);
  viewport()->setAutoFillBackground(false);
  connect(delegate_, &AdminCardDelegate::buttonClicked, this, &AdminCardList::buttonClicked);
}

void AdminCardList::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    // Emptied before the new layout is scheduled, or sizeHint() would answer with heights measured
    // in the old fonts.
    delegate_->clearLayouts();
    scheduleDelayedItemsLayout();
  }
  QListView::changeEvent(event);
}

void AdminCardList::resizeEvent(QResizeEvent *event) {
  QListView::resizeEvent(event);
  // Width decides how chips and bodies wrap, so the rows need new heights after a resize.
  scheduleDelayedItemsLayout();
}
