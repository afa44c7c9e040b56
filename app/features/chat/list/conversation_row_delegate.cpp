/*
 * Turns one conversation into the texts and flags its row shows, and paints that row by hand.
 * paint() asks conversationRowLook() for a fresh look and the swipe object for the row's slide,
 * draws the two action panes first and then the card moved over them. The rectangle helpers are
 * public, so presses can be tested against the same numbers that painting uses. Fonts and the
 * common row height come from restyle(), which has to run again after a change of font or text
 * scale, while colours are read at each paint.
 */
#include "features/chat/list/conversation_row_delegate.h"

#include "features/chat/common/chat_avatar_paint.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/list/conversation_swipe.h"
#include "l10n/app_localizations.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kPad = 12;
constexpr int kAvatarRadius = 23;
constexpr int kGap = 12;
constexpr int kMetaWidth = 78;
// Acts as a floor for the row's content height: the menu button starts 29 below the padding and is
// 26 high, so it ends at 55 and fits within 58 however small the text is.
constexpr int kMetaHeight = 58;
constexpr int kMenuSide = 26;
constexpr int kMenuTop = 29;
// Measured from the menu button's right edge. The button is 26 wide, so a badge ends 6 pixels left
// of it.
constexpr int kBadgeFromRight = 32;
constexpr double kRadius = 10;
constexpr int kMarkSize = 15;

QColor rgb(QRgb value) { return QColor::fromRgba(value); }

struct Colours {
  QColor card, openCard, ink, context, muted, previewText, accent, typing, error, primary, onPrimary, container,
      onContainer;
  static Colours current() {
    const VemtorTheme &t = VemtorTheme::current();
    Colours c;
    c.card = t.scheme.surface;
    c.openCard = t.dark ? rgb(0xFF2B3230) : rgb(0xFFE8F2ED);
    c.ink = t.ink;
    c.context = t.dark ? rgb(0xFF8CE0C9) : rgb(0xFF093D32);
    c.muted = rgb(0xFF64706A);
    c.previewText = t.dark ? rgb(0xFFB7C3BF) : rgb(0xFF64706A);
    c.accent = t.dark ? rgb(0xFF5BB99D) : rgb(0xFF0F7B62);
    // The typing line keeps the brand green; on the dark surface its light counterpart reads.
    c.typing = t.dark ? rgb(0xFF8CE0C9) : rgb(0xFF0F5F4C);
    c.error = t.scheme.error;
    c.primary = t.scheme.primary;
    c.onPrimary = t.scheme.onPrimary;
    c.container = t.scheme.surfaceContainer;
    c.onContainer = t.scheme.onSurface;
    return c;
  }
};

}  // namespace

// Gathers what the row shows without needing a widget, so painting and the spoken description can
// work from the same kind of result. The preview has a fixed order of precedence: typing wins over
// a draft, and a draft over the last message.
ConversationRowLook conversationRowLook(const ConversationRow &row, const AppLocalizations &texts,
                                        const chat_display::ChatClock &clock) {
  const ChatRoom &chat = row.chat;
  ConversationRowLook look;
  look.title = chat_display::chatDisplayTitle(row.other, texts);
  look.unread = chat_display::isChatUnread(chat);
  look.pinned = chat.isPinned;
  look.muted = chat.isMuted;
  look.context = chat_display::chatContextLabel(chat);
  const std::optional<ChatMessage> last = chat_display::lastMessage(chat);
  // The draft is one line of the row: its beginning is all the row shows.
  const QString draft = chat.draft ? long_text::lineOf(chat.draft->body.value_or(QString())).trimmed() : QString();
  if (!row.typing.isEmpty()) {
    look.previewKind = ConversationRowLook::Preview::typing;
    look.preview = chat_display::typingText(row.typing);
  } else if (!draft.isEmpty()) {
    look.previewKind = ConversationRowLook::Preview::draft;
    look.preview = draft;
  } else {
    look.preview = chat_display::messagePreview(last, &texts);
  }
  const std::optional<QString> at =
      last && last->createdAt && !last->createdAt->isEmpty() ? last->createdAt : chat.lastMessageAt;
  look.time = chat_display::chatListTime(texts, at, clock);
  // A chat can be unread with a count of 0. The badge text then stays empty, which badgeRect() and
  // paintContent() take as the sign for a plain dot.
  if (look.unread && chat.unreadCount > 0) look.badge = QString::number(chat.unreadCount);
  look.initials = chat_display::initials(chat_display::chatAvatarLabel(row.other));
  look.pictureUrl = row.other.company.profilePictureUrl.value_or(QString()).trimmed();
  look.open = row.open;
  look.readAction = look.unread ? QStringLiteral("Read") : QStringLiteral("Unread");
  look.pinAction = chat.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin");
  look.archiveAction = chat.isArchived ? QStringLiteral("Inbox") : QStringLiteral("Archive");
  return look;
}

QString conversationRowDescription(const ConversationRowLook &look, const AppLocalizations &texts) {
  QStringList parts{look.context};
  if (look.previewKind == ConversationRowLook::Preview::draft)
    parts.append(texts.draft() + QStringLiteral(": ") + look.preview);
  else
    parts.append(look.preview);
  parts.append(look.time);
  if (!look.badge.isEmpty())
    parts.append(texts.unreadCount(look.badge.toInt()));
  else if (look.unread)
    parts.append(texts.unread());
  if (look.pinned) parts.append(texts.chatPinnedMark());
  if (look.muted) parts.append(texts.chatMutedMark());
  // Trimming comes before removeAll(), because a part made of blanks equals an empty string only
  // once trimmed.
  for (QString &part : parts) part = part.trimmed();
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

// The view is the delegate's parent and also the context of the connection, so the repaint can't
// run after the view is gone. restyle() is called here because sizeHint() and paint() need the
// fonts and the height from the start.
ConversationRowDelegate::ConversationRowDelegate(ConversationListModel *model, ConversationSwipe *swipe, QWidget *view)
    : QStyledItemDelegate(view), model_(model), swipe_(swipe), view_(view), pictures_(new ChatAvatarPictures(view)) {
  connect(pictures_, &ChatAvatarPictures::loaded, view, [view] { view->update(); });
  restyle();
}

void ConversationRowDelegate::restyle() {
  const AppTypography type = AppTypography::of(view_);
  const DesktopPreferenceTextScaler scaler = MediaData::of(view_).textScaler;
  const QFont base = view_->font();
  title_ = type.chatTitle.font(scaler, base);
  title_.setWeight(QFont::DemiBold);
  titleBold_ = title_;
  titleBold_.setWeight(QFont::Bold);
  context_ = type.chatContext.font(scaler, base);
  preview_ = scaledFont(type.chatPreview.font(scaler, base), 14.0 / 15.0);
  previewStrong_ = preview_;
  previewStrong_.setWeight(QFont::DemiBold);
  time_ = type.captionText.font(scaler, base);
  timeStrong_ = time_;
  timeStrong_.setWeight(QFont::DemiBold);
  badge_ = type.badgeLabel.font(scaler, base);
  badge_.setWeight(QFont::Bold);
  pane_ = type.captionText.font(scaler, base);
  pane_.setWeight(QFont::DemiBold);
  // The 4 stands for the two gaps of 2 that paintContent() leaves between the three lines; change
  // both together, or the preview runs into the padding.
  const int text =
      QFontMetrics(title_).height() + QFontMetrics(context_).height() + QFontMetrics(preview_).height() + 4;
  // The tallest of text, avatar (46) and meta column (58) sets the height. With text of 50 the row
  // is 6 + 24 + 58 = 88, and with text of 70 it is 100. One height serves all rows, so it can't
  // depend on what a row shows.
  rowHeight_ = 2 * kMarginV + 2 * kPad + std::max({text, 2 * kAvatarRadius, kMetaHeight});
}

QSize ConversationRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(option.rect.width(), rowHeight_);
}

QRect ConversationRowDelegate::cardRect(const QRect &item) {
  return item.adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV);
}

QRect ConversationRowDelegate::menuRect(const QRect &item) const {
  const QRect card = cardRect(item);
  return QRect(card.right() - kPad - kMenuSide + 1, card.top() + kPad + kMenuTop, kMenuSide, kMenuSide);
}

// Places the badge by its right edge, so a longer count grows to the left, away from the menu
// button. The y offsets centre it on the button: center() of a 26 high rectangle is 12 below its
// top, so the 20 high badge starts at 3 and the 10 high dot at 8.
QRect ConversationRowDelegate::badgeRect(const QRect &item, const ConversationRowLook &look) const {
  const QRect menu = menuRect(item);
  const int right = menu.right() + 1 - kBadgeFromRight;
  if (look.badge.isEmpty()) return QRect(right - 10, menu.center().y() - 4, 10, 10);
  // The width never falls below the height of 20, so a short count gets a circle: a text 7 wide
  // gives max(20, 19) = 20, one 21 wide gives 33.
  const int width = std::max(20, QFontMetrics(badge_).horizontalAdvance(look.badge) + 12);
  return QRect(right - width, menu.center().y() - 9, width, 20);
}

// Splits the uncovered strip into two equal halves, as paintPanes() does. On a card 300 wide at
// offset 0.44 the strip is 132 wide: from the left, x below 66 is read and 66 up to 132 is pin; at
// -0.44 the outer 66 pixels on the right are archive and the next 66 are more. A press on the slid
// card itself, or on a row at rest, gives none.
ConversationRowDelegate::SwipeAction ConversationRowDelegate::actionAt(const QRect &item, double offset,
                                                                       const QPoint &pos) {
  const QRect card = cardRect(item);
  if (offset == 0 || !card.contains(pos)) return SwipeAction::none;
  const double shown = std::abs(offset) * card.width();
  const double x = pos.x() - card.left();
  if (offset > 0) {
    if (x >= shown) return SwipeAction::none;
    return x < shown / 2 ? SwipeAction::read : SwipeAction::pin;
  }
  const double fromRight = card.right() + 1 - pos.x();
  if (fromRight > shown) return SwipeAction::none;
  return fromRight <= shown / 2 ? SwipeAction::archive : SwipeAction::more;
}

void ConversationRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
  // The row is read from model_ and not through the index's data, so a row number beyond the
  // model's present count has to be turned away before row() is called.
  if (!index.isValid() || index.row() >= model_->rowCount()) return;
  const ConversationRow &row = model_->row(index.row());
  const ConversationRowLook look =
      conversationRowLook(row, AppLocalizations::of(view_), chat_display::ChatClock::system());
  const QRect card = cardRect(option.rect);
  const double offset = swipe_->offsetOf(row.chat.id);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (offset != 0) {
    // Panes are drawn before the painter is moved, so they stay in place while the card slides off
    // them.
    paintPanes(*painter, card, offset, look);
    painter->translate(qRound(offset * card.width()), 0);
  }
  paintContent(*painter, card, look);
  painter->restore();
  // Drawn after restore(), so the ring stands round the card's resting place and doesn't slide. It
  // sits one pixel inside the card, with the radius one smaller to keep the curves parallel.
  if ((option.state & QStyle::State_HasFocus) && focus_ring::shows(view_))
    focus_ring::paint(*painter, QRectF(card).adjusted(1, 1, -1, -1), kRadius - 1);
}

void ConversationRowDelegate::paintPanes(QPainter &painter, const QRect &card, double offset,
                                         const ConversationRowLook &look) const {
  const Colours c = Colours::current();
  const double shown = std::abs(offset) * card.width();
  struct Pane {
    QString label, icon;
    QColor fill, ink;
  };
  Pane first, second;  // left to right
  QRectF area;
  if (offset > 0) {
    area = QRectF(card.left(), card.top(), shown, card.height());
    first = {look.readAction, look.unread ? QStringLiteral("mark_chat_read") : QStringLiteral("mark_chat_unread"),
             c.primary, c.onPrimary};
    second = {look.pinAction, look.pinned ? QStringLiteral("push_pin_filled") : QStringLiteral("push_pin"), c.container,
              c.onContainer};
  } else {
    area = QRectF(card.right() + 1 - shown, card.top(), shown, card.height());
    first = {QStringLiteral("More"), QStringLiteral("more_vert"), c.container, c.onContainer};
    // The look has no archived flag of its own, so the icon is chosen by the label; a changed or
    // translated "Inbox" in conversationRowLook() has to be changed here too.
    second = {look.archiveAction,
              look.archiveAction == QLatin1String("Inbox") ? QStringLiteral("inbox") : QStringLiteral("archive"),
              c.primary, c.onPrimary};
  }
  QPainterPath clip;
  clip.addRoundedRect(QRectF(card), kRadius, kRadius);
  // This inner save and restore confine the clip to the panes. Left in force, it would cut off the
  // part of the slid card that lies beyond its resting rectangle.
  painter.save();
  painter.setClipPath(clip);
  const qreal dpr = view_->devicePixelRatioF();
  const QFontMetrics metrics(pane_);
  for (int i = 0; i < 2; ++i) {
    const Pane &pane = i == 0 ? first : second;
    const QRectF r(area.left() + i * area.width() / 2, area.top(), area.width() / 2, area.height());
    painter.fillRect(r, pane.fill);
    if (r.width() < 24) continue;
    const QPixmap icon = tintedIcon(pane.icon, 22, pane.ink, dpr);
    const double top = r.center().y() - (22 + 4 + metrics.height()) / 2.0;
    painter.drawPixmap(QPointF(r.center().x() - 11, top), icon);
    painter.setFont(pane_);
    painter.setPen(pane.ink);
    painter.drawText(QRectF(r.left() + 2, top + 26, r.width() - 4, metrics.height()), Qt::AlignCenter,
                     long_text::elided(metrics, pane.label, int(r.width()) - 4));
  }
  painter.restore();
}

void ConversationRowDelegate::paintContent(QPainter &painter, const QRect &card,
                                           const ConversationRowLook &look) const {
  const Colours c = Colours::current();
  const qreal dpr = view_->devicePixelRatioF();
  QPainterPath path;
  path.addRoundedRect(QRectF(card), kRadius, kRadius);
  painter.fillPath(path, look.open ? c.openCard : c.card);

  const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);
  // Avatar, centred on the row's height.
  const QRectF circle(inner.left(), card.center().y() - kAvatarRadius + 0.5, 2 * kAvatarRadius, 2 * kAvatarRadius);
  const QPixmap picture =
      look.pictureUrl.isEmpty() ? QPixmap() : pictures_->picture(look.pictureUrl, 2 * kAvatarRadius, dpr);
  if (!picture.isNull())
    painter.drawPixmap(circle.topLeft(), picture);
  else
    paintChatInitialsAvatar(painter, circle, look.initials, look.open, view_->font());

  // The text gets what lies between the avatar and the meta column, less a gap of 8. For a card
  // 300 wide, inner is 276 wide, the text starts 58 into it and the column 198, which leaves 132.
  const int metaLeft = inner.right() + 1 - kMetaWidth;
  const int textLeft = inner.left() + 2 * kAvatarRadius + kGap;
  const int textWidth = metaLeft - 8 - textLeft;

  // Title, then the pin and mute marks right after it.
  const QFont &titleFont = look.unread ? titleBold_ : title_;
  const QFontMetrics titleMetrics(titleFont);
  // Room for the marks is taken off before the title is cut, so a long title can't push them into
  // the time: each needs 15 + 4, and of 132 pixels both together leave 94.
  const int marks = (look.pinned ? kMarkSize + 4 : 0) + (look.muted ? kMarkSize + 4 : 0);
  const QString title = long_text::elided(titleMetrics, look.title, std::max(0, textWidth - marks));
  int y = inner.top();
  painter.setFont(titleFont);
  painter.setPen(c.ink);
  painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
  int markX = textLeft + titleMetrics.horizontalAdvance(title) + 4;
  const int markY = y + (titleMetrics.height() - kMarkSize) / 2;
  if (look.pinned) {
    painter.drawPixmap(markX, markY, tintedIcon(QStringLiteral("push_pin"), kMarkSize, c.muted, dpr));
    markX += kMarkSize + 4;
  }
  if (look.muted)
    painter.drawPixmap(markX, markY, tintedIcon(QStringLiteral("notifications_off"), kMarkSize, c.muted, dpr));
  y += titleMetrics.height() + 2;

  const QFontMetrics contextMetrics(context_);
  painter.setFont(context_);
  painter.setPen(c.context);
  painter.drawText(QRect(textLeft, y, textWidth, contextMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   long_text::elided(contextMetrics, look.context, textWidth));
  y += contextMetrics.height() + 2;

  const QFontMetrics previewMetrics(preview_);
  const QRect previewLine(textLeft, y, textWidth, previewMetrics.height());
  if (look.previewKind == ConversationRowLook::Preview::typing) {
    painter.setFont(previewStrong_);
    painter.setPen(c.typing);
    painter.drawText(previewLine, Qt::AlignLeft | Qt::AlignVCenter,
                     long_text::elided(QFontMetrics(previewStrong_), look.preview, textWidth));
  } else {
    int x = textLeft;
    if (look.previewKind == ConversationRowLook::Preview::draft) {
      const QString label = AppLocalizations::of(view_).draft() + QStringLiteral(": ");
      painter.setFont(previewStrong_);
      painter.setPen(c.error);
      painter.drawText(previewLine, Qt::AlignLeft | Qt::AlignVCenter, label);
      x += QFontMetrics(previewStrong_).horizontalAdvance(label);
    }
    painter.setFont(preview_);
    painter.setPen(c.previewText);
    const int width = textLeft + textWidth - x;
    painter.drawText(QRect(x, y, std::max(0, width), previewMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     long_text::elided(previewMetrics, look.preview, std::max(0, width)));
  }

  // Meta column: time at the top right, the menu button, the badge left of it.
  const QFont &timeFont = look.unread ? timeStrong_ : time_;
  painter.setFont(timeFont);
  painter.setPen(look.unread ? c.accent : c.muted);
  painter.drawText(QRect(metaLeft, inner.top(), kMetaWidth, QFontMetrics(timeFont).height()),
                   Qt::AlignRight | Qt::AlignVCenter, look.time);
  // Undoes cardRect(), because menuRect() and badgeRect() take the whole item.
  const QRect item = card.adjusted(-kMarginH, -kMarginV, kMarginH, kMarginV);
  const QRect menu = menuRect(item);
  // The + 1 makes up for center() rounding down: 12 - 10 + 1 = 3 pixels are left on either side of
  // the 20 pixel icon.
  painter.drawPixmap(menu.center().x() - 10 + 1, menu.center().y() - 10 + 1,
                     tintedIcon(QStringLiteral("keyboard_arrow_down"), 20, c.muted, dpr));
  if (look.unread) {
    const QRect badge = badgeRect(item, look);
    QColor glow = c.accent;
    glow.setAlphaF(0.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRoundedRect(QRectF(badge).adjusted(-1.5, -0.5, 1.5, 2.5), badge.height() / 2.0 + 1.5,
                            badge.height() / 2.0 + 1.5);
    painter.setBrush(c.accent);
    painter.drawRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
    if (!look.badge.isEmpty()) {
      painter.setFont(badge_);
      painter.setPen(Qt::white);
      painter.drawText(badge, Qt::AlignCenter, look.badge);
    }
  }
}
