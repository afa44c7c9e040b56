/*
 * Lays out, paints and handles clicks for a photo album shown as one bubble in the thread. layout
 * stores the width and footer height from which bubbleRect is computed; the tiles and the checkbox
 * are placed from that bubble, and painting and hit testing share these rectangles, so layout must
 * run first. Photos are created at the first paint, and each one's change is reported to the host
 * as a change of the item. Selection is not kept here: the item reads the ids in its options and
 * passes toggles to onSelect.
 */
#include "features/chat/media/photo_album.h"

#include "features/chat/media/chat_media_grouping.h"
#include "features/chat/media/chat_message_image.h"
#include "features/chat/media/photo_album_gallery.h"
#include "features/chat/thread/chat_accessible_texts.h"
#include "l10n/app_localizations_scope.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace photo_album {

// Two photos take a single row; other counts get the height of two rows.
int gridHeight(int n) { return n == 2 ? 174 : 276; }

// The gaps are taken off before dividing, so tiles and gaps together fill the grid exactly. Three
// photos leave the lower right place empty.
QList<QRectF> tileRects(int n, qreal width) {
  QList<QRectF> rects;
  const int shown = qMin(n, 4);
  const int rows = n == 2 ? 1 : 2;
  const qreal rowHeight = (gridHeight(n) - kGap * (rows - 1)) / qreal(rows);
  const qreal half = (width - kGap) / 2.0;
  for (int i = 0; i < shown; ++i) {
    const int row = i / 2;
    const int column = i % 2;
    rects.append(QRectF(column * (half + kGap), row * (rowHeight + kGap), half, rowHeight));
  }
  return rects;
}

// The fourth tile's own photo lies under the overlay and is counted too: of 5 photos, 3 show
// plainly and the fourth tile says +2.
int hiddenCount(int n, int tile) { return n >= 5 && tile == 3 ? n - 3 : 0; }

}  // namespace photo_album

using namespace photo_album;

namespace {
const QColor kBrandGreen(0x0F, 0x5F, 0x4C);
constexpr int kCheckboxArea = 40;
constexpr int kClipRadius = 9;

QColor bubbleFill(bool mine, bool dark) {
  if (mine) return dark ? QColor(0x07, 0x5E, 0x54) : QColor(0xD7, 0xF5, 0xDC);
  return dark ? QColor(0x20, 0x2C, 0x2B) : QColor(0xF0, 0xF2, 0xEF);
}
}  // namespace

PhotoAlbumItem::PhotoAlbumItem(ChatThreadItemHost *host, Options options)
    : ChatThreadItem(host), options_(std::move(options)) {}

// The photos are created without a parent, so the item owns them and must delete them.
PhotoAlbumItem::~PhotoAlbumItem() { qDeleteAll(photos_); }

QString PhotoAlbumItem::keyOf(const QList<ChatMessage> &oldestFirst) {
  return keyOf(oldestFirst.isEmpty() ? 0 : oldestFirst.first().id);
}

// Built from the oldest message, the key stays the same when newer photos join the album.
QString PhotoAlbumItem::keyOf(qint64 oldestId) { return QStringLiteral("photo-album-%1").arg(oldestId); }

// paint calls this, so layout and hit testing alone start no load. Photos are made for the tiles
// only, not for the members behind the "+n".
void PhotoAlbumItem::ensurePhotos() const {
  if (!photos_.isEmpty()) return;
  for (int i = 0; i < tileCount(); ++i) {
    auto *photo = new ChatPhoto(options_.api, options_.messages[i]);
    // The photo is also the connection's context, so the lambda goes when the destructor deletes
    // the photo and cannot run on a destroyed item.
    QObject::connect(photo, &ChatPhoto::changed, photo, [this] { host()->itemChanged(this); });
    photos_.append(photo);
  }
}

// Counts over the album's members, as the set of selected ids may also hold messages from
// elsewhere in the thread.
int PhotoAlbumItem::selectedCount() const {
  int k = 0;
  for (const ChatMessage &m : options_.messages)
    if (options_.selectedMessageIds.contains(m.id)) ++k;
  return k;
}

Qt::CheckState PhotoAlbumItem::checkState() const {
  const int k = selectedCount();
  // Testing zero first makes an empty album unchecked; otherwise 0 of 0 would pass for fully
  // selected.
  if (k == 0) return Qt::Unchecked;
  return k == options_.messages.size() ? Qt::Checked : Qt::PartiallyChecked;
}

QString PhotoAlbumItem::countText() const {
  const int n = int(options_.messages.size());
  return AppLocalizationsScope::nearestOrEnglish(host() ? host()->hostWidget() : nullptr).albumPhotos(n);
}

QString PhotoAlbumItem::footerText() const {
  QString text = countText();
  if (const int k = selectedCount()) text += QStringLiteral("  %1 selected  ").arg(k);
  const QString time = options_.messages.isEmpty() ? QString() : shortTime(options_.messages.last().createdAt);
  if (!time.isEmpty()) text += QStringLiteral("  ") + time;
  return text;
}

QString PhotoAlbumItem::accessibleName() const {
  return chat_accessible::albumText(options_.messages, AppLocalizationsScope::nearest(host()->hostWidget()));
}

void PhotoAlbumItem::toggleCheckbox() {
  if (!options_.onSelect) return;
  // Copies: each toggle may change the selection, and the thread may replace this item.
  const QList<ChatMessage> members = options_.messages;
  const QSet<qint64> selected = options_.selectedMessageIds;
  const auto onSelect = options_.onSelect;
  // Decided once, before the first toggle. With 1 of 4 selected, the other 3 are toggled and the
  // album ends fully selected; with 4 of 4, all are toggled and it ends cleared.
  const bool selectAll = checkState() != Qt::Checked;
  for (const ChatMessage &m : members)
    if (!selectAll || !selected.contains(m.id)) onSelect(m);
}

int PhotoAlbumItem::footerHeight() const { return footerHeight_; }

int PhotoAlbumItem::layout(int width) {
  width_ = width;
  const QWidget *widget = host() ? host()->hostWidget() : nullptr;
  // The text height plus 12, but at least 28: a font 16 high gives 28, one 20 high gives 32. It is
  // kept for bubbleRect, so a new font or width needs another layout.
  footerHeight_ = qMax(28, (widget ? widget->fontMetrics().height() : 16) + 12);
  return kInnerMargin * 2 + gridHeight(int(options_.messages.size())) + footerHeight_;
}

QRect PhotoAlbumItem::bubbleRect() const {
  // The same sum that layout returns; the two must change together or the bubble no longer fills
  // its row.
  const int h = kInnerMargin * 2 + gridHeight(int(options_.messages.size())) + footerHeight_;
  int x;
  // In selection mode own and received albums alike stand to the right of the checkbox column.
  // Otherwise own ones are right-aligned, and the clamp below keeps the left edge visible when the
  // thread is narrower than the bubble.
  if (options_.selectionMode)
    x = kCheckboxArea;
  else
    x = options_.isMine ? width_ - kBubbleWidth : 0;
  return QRect(qMax(0, x), 0, kBubbleWidth, h);
}

QRect PhotoAlbumItem::checkboxRect() const {
  if (!options_.selectionMode) return {};
  const QRect bubble = bubbleRect();
  return QRect(8, bubble.center().y() - 12, 24, 24);
}

QRect PhotoAlbumItem::tileRect(int index) const {
  const QRect bubble = bubbleRect();
  const QList<QRectF> rects = tileRects(int(options_.messages.size()), kBubbleWidth - 2 * kInnerMargin);
  // An index without a tile gives an empty rectangle, which contains no point and so is never hit.
  if (index < 0 || index >= rects.size()) return {};
  return rects[index].translated(bubble.left() + kInnerMargin, bubble.top() + kInnerMargin).toAlignedRect();
}

int PhotoAlbumItem::tileAt(QPoint point) const {
  for (int i = 0; i < tileCount(); ++i)
    if (tileRect(i).contains(point)) return i;
  return -1;
}

QString PhotoAlbumItem::hitTest(QPoint point) const {
  // The 24 pixel box is grown by 6 on each side to a 36 pixel target, which still ends before the
  // bubble at 40. click uses the same area and must stay in step.
  if (options_.selectionMode && checkboxRect().adjusted(-6, -6, 6, 6).contains(point))
    return QStringLiteral("checkbox");
  if (const int tile = tileAt(point); tile >= 0) return QStringLiteral("photo-%1").arg(options_.messages[tile].id);
  return {};
}

void PhotoAlbumItem::paint(QPainter &p) const {
  ensurePhotos();
  QWidget *widget = host()->hostWidget();
  const qreal dpr = widget ? widget->devicePixelRatioF() : 1.0;
  const QFont font = widget ? widget->font() : QFont();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(font);
  const VemtorTheme &theme = VemtorTheme::current();
  // Inset by half of the widest pen, 1.4, so that the outline stays inside the bubble's rectangle.
  const QRectF bubble = QRectF(bubbleRect()).adjusted(0.7, 0.7, -0.7, -0.7);
  const int k = selectedCount();
  p.setBrush(bubbleFill(options_.isMine, theme.dark));
  if (k > 0) {
    p.setPen(QPen(kBrandGreen, 1.4));
  } else {
    QColor divider = theme.scheme.outlineVariant;
    divider.setAlphaF(0.55f);
    p.setPen(QPen(divider, 1));
  }
  p.drawRoundedRect(bubble, 12, 12);

  // The grid, its outer corners clipped.
  const int n = int(options_.messages.size());
  const QRectF grid(bubbleRect().left() + kInnerMargin, bubbleRect().top() + kInnerMargin,
                    kBubbleWidth - 2 * kInnerMargin, gridHeight(n));
  QPainterPath clip;
  clip.addRoundedRect(grid, kClipRadius, kClipRadius);
  // This inner save confines the rounded clip to the tiles; without the matching restore the line
  // under the grid would be clipped away.
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  for (int i = 0; i < photos_.size(); ++i) {
    const QRectF tile = tileRect(i);
    p.fillRect(tile, theme.scheme.surfaceContainerHighest);
    photos_[i]->paint(p, tile, true, dpr);
    if (const int hidden = hiddenCount(n, i)) {
      p.fillRect(tile, QColor(0, 0, 0, int(0.58 * 255)));
      QFont big = font;
      big.setPixelSize(34);
      big.setWeight(QFont::DemiBold);
      p.setFont(big);
      p.setPen(Qt::white);
      p.drawText(tile, Qt::AlignCenter, QStringLiteral("+%1").arg(hidden));
      p.setFont(font);
    }
    const bool selected = options_.selectedMessageIds.contains(options_.messages[i].id);
    // Selection mode marks each tile, with an empty circle where it is not selected; outside that
    // mode only selected photos carry a mark. Selected members behind the "+n" have no mark but
    // still count in the footer.
    if (options_.selectionMode || selected) {
      const QRectF mark(tile.right() - 7 - 22, tile.top() + 7, 22, 22);
      p.setPen(QPen(Qt::white, 1.5));
      p.setBrush(selected ? kBrandGreen : QColor(0, 0, 0, int(0.45 * 255)));
      p.drawEllipse(mark);
      if (selected) {
        QPainterPath tick;
        tick.moveTo(mark.left() + 6, mark.center().y());
        tick.lineTo(mark.left() + 9.5, mark.center().y() + 3.5);
        tick.lineTo(mark.right() - 5.5, mark.top() + 7.5);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
      }
    }
  }
  p.restore();

  // The line under the grid.
  const QRectF line(grid.left() + 6, grid.bottom(), grid.width() - 12, footerHeight());
  const QColor ink = theme.dark ? QColor(Qt::white) : theme.ink;
  QColor muted = ink;
  muted.setAlphaF(0.72f);
  p.drawPixmap(QPointF(line.left(), line.center().y() - 8),
               tintedIcon(QStringLiteral("photo_library"), 16, muted, dpr));
  // Past the 16 pixel icon and a gap of 6.
  qreal x = line.left() + 22;
  const QFontMetricsF fm(font);
  const QString count = countText();
  p.setPen(muted);
  p.drawText(QRectF(x, line.top(), line.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
  // Moves on by the measured width, as the length of the count text depends on the language and
  // the number.
  x += fm.horizontalAdvance(count) + 8;
  if (k > 0) {
    const QString chosen = QStringLiteral("%1 selected  ").arg(k);
    p.setPen(theme.dark ? QColor(0x25, 0xD3, 0xA2) : kBrandGreen);
    p.drawText(QRectF(x, line.top(), line.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter, chosen);
  }
  p.setPen(muted);
  // Right-aligned over the whole line, independent of x. last() needs a member, so an album being
  // painted must not be empty.
  p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, shortTime(options_.messages.last().createdAt));

  if (options_.selectionMode && widget) {
    QStyleOptionButton box;
    box.rect = checkboxRect();
    box.state = QStyle::State_Enabled;
    // A partly selected album gets the style's third, undecided look.
    const Qt::CheckState state = checkState();
    box.state |= state == Qt::Checked     ? QStyle::State_On
                 : state == Qt::Unchecked ? QStyle::State_Off
                                          : QStyle::State_NoChange;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, widget);
  }
  p.restore();
}

// Returns whether the click was used: other buttons, the gaps between tiles and the footer give
// false. The checkbox is tested before the tiles, as in hitTest.
bool PhotoAlbumItem::click(QPoint point, Qt::MouseButton button) {
  if (button != Qt::LeftButton) return false;
  if (options_.selectionMode && checkboxRect().adjusted(-6, -6, 6, 6).contains(point)) {
    toggleCheckbox();
    return true;
  }
  const int tile = tileAt(point);
  if (tile < 0) return false;
  const ChatMessage message = options_.messages[tile];
  // While selecting, a tile only toggles its photo and the gallery stays closed; the click counts
  // as used even without a callback.
  if (options_.selectionMode) {
    if (options_.onSelect) options_.onSelect(message);
    return true;
  }
  // The gallery receives all of the album's messages, not just those with a tile, so the photos
  // behind the "+n" are included.
  if (QWidget *anchor = host()->hostWidget())
    openPhotoAlbumGallery(anchor, options_.api, options_.messages, message.id, options_.selectedMessageIds,
                          options_.onSelect);
  return true;
}

// Works outside selection mode too, so a long press on a tile can select the first photo; without
// a callback the press is left unused.
bool PhotoAlbumItem::longPress(QPoint point) {
  const int tile = tileAt(point);
  if (tile < 0 || !options_.onSelect) return false;
  const auto onSelect = options_.onSelect;
  onSelect(options_.messages[tile]);
  return true;
}
