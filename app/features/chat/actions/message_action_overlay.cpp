/*
 * Opens a layer over the chat window for one message: a blurred, tinted picture of the
 * conversation with quick reactions, a preview of the message and a panel of actions on top.
 * open() works out the placement, grabs and blurs the backdrop, and then builds the overlay, which
 * fades in as a still image before the live widgets take over. A chosen action is not run on the
 * spot: it is stored, the overlay goes away, and the destructor passes it to the event loop.
 * Dismissing fades out and runs nothing. The last class offers the quick reactions as an entry of
 * an ordinary menu.
 */
#include "features/chat/actions/message_action_overlay.h"

#include "features/chat/actions/message_operations.h"
#include "features/chat/common/chat_display.h"
#include "l10n/app_localizations.h"
#include "shared/content_scroll_area.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/reaction_picker.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kStackWidth = 288;
constexpr int kTopMin = 140;
constexpr double kBlurSigma = 14;
// In milliseconds. Zero or less skips both fades: the overlay then appears and goes at once.
int animationDuration = 180;

// A static inside a function is made at its first use, so a factory can be set without depending
// on the order in which globals are initialised.
MessagePreviewItemFactory &previewFactory() {
  static MessagePreviewItemFactory factory;
  return factory;
}

QFont styleFont(const QWidget *widget, TextStyle AppTypography::*style) {
  return (AppTypography::of(widget).*style).font(MediaData::of(widget).textScaler, widget->font());
}

// ---- Blur: three box passes come within a few per cent of a Gaussian.

void boxPass(QImage &image, int radius, bool horizontal) {
  // Averages every pixel of a row or column with its neighbours up to radius away. A running sum
  // gains the pixel that enters the window and loses the one that leaves, so the cost per pixel
  // does not grow with the radius.
  const int w = image.width(), h = image.height();
  const int lines = horizontal ? h : w, length = horizontal ? w : h;
  QList<QRgb> line(length);
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> QRgb & {
      return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                        : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
    };
    // The line is copied first, because the results overwrite the image while the window still
    // needs the old values.
    for (int i = 0; i < length; ++i) line[i] = at(i);
    int sum[4] = {0, 0, 0, 0};
    const auto add = [&](QRgb c, int sign) {
      sum[0] += sign * qAlpha(c);
      sum[1] += sign * qRed(c);
      sum[2] += sign * qGreen(c);
      sum[3] += sign * qBlue(c);
    };
    // Beyond the ends the edge pixel is repeated, which keeps borders from darkening. For 10 20 30
    // 40 50 and radius 2 the first window is 10 10 10 20 30, a sum of 80 and a mean of 16; the
    // next step adds 40 and drops a 10, giving 110 and 22.
    for (int i = -radius; i <= radius; ++i) add(line[std::clamp(i, 0, length - 1)], 1);
    for (int i = 0; i < length; ++i) {
      at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
      add(line[std::min(i + radius + 1, length - 1)], 1);
      add(line[std::max(i - radius, 0)], -1);
    }
  }
}

QImage gaussianBlur(const QImage &source, double sigma) {
  // At half size with half the sigma: the same look for a quarter of the work.
  QImage image = source
                     .scaled(std::max(1, source.width() / 2), std::max(1, source.height() / 2), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Finds box widths whose combined spread matches the sigma. For 14, halved to 7, the root is
  // about 14.04, so low is 14, made odd as 13, and high is 15. The formula for m gives 1.5,
  // rounded to 2: two passes use radius 6 and one uses radius 7.
  const double s = sigma / 2;
  const int n = 3;
  int low = int(std::floor(std::sqrt(12 * s * s / n + 1)));
  // An odd width has a middle pixel, so the blur does not shift the image.
  if (low % 2 == 0) --low;
  const int high = low + 2;
  const int m = int(std::round((12 * s * s - n * low * low - 4 * n * low - 3 * n) / (-4.0 * low - 4)));
  for (int pass = 0; pass < n; ++pass) {
    const int radius = ((pass < m ? low : high) - 1) / 2;
    boxPass(image, radius, true);
    boxPass(image, radius, false);
  }
  return image.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- The plain preview until the bubble's own is set.

class PlainMessageItem : public ChatThreadItem {
 public:
  PlainMessageItem(ChatThreadItemHost *host, MessagePreviewLook look) : ChatThreadItem(host), look_(std::move(look)) {}
  QString key() const override { return QStringLiteral("message-%1").arg(look_.message.id); }
  // Measures the bubble and stores its text, time and rectangle. paint() relies on these, so a
  // layout must come before the first paint and after each change of width, font or language.
  int layout(int width) override {
    width_ = width;
    const QWidget *w = host()->hostWidget();
    const QFont font = styleFont(w, &AppTypography::messageText);
    const QFontMetrics metrics(font);
    // The bubble may take 82 % of the width, less 14 of padding on either side: of 288 that leaves
    // 208 for the text. The minimum of 40 keeps the wrap width positive in a very narrow column.
    const int maxText = std::max(40, int(width * 0.82) - 28);
    text_ = look_.message.isDeletedForEveryone ? QStringLiteral("This message was deleted")
                                               : chat_display::messagePreview(look_.message);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, text_);
    const QFontMetrics meta(styleFont(w, &AppTypography::messageMeta));
    const AppLocalizations &texts = AppLocalizations::of(w);
    time_ = chat_display::messageBubbleTime(texts, look_.message.createdAt);
    textSize_ = bounds.size();
    // The 28 are the side paddings; the 20 are 8 above the text, 6 under the time and 6 between
    // them. A text of 120 x 40 with a time of 60 x 14 makes a bubble of 148 x 74. A long time
    // widens the bubble of a short text.
    bubble_ = QRect(0, 0, std::max(textSize_.width(), meta.horizontalAdvance(time_)) + 28,
                    textSize_.height() + meta.height() + 20);
    // QRect's right edge is its last pixel, so width - 1 puts the bubble flush against the side.
    if (look_.isMine) bubble_.moveRight(width - 1);
    return bubble_.height();
  }
  void paint(QPainter &p) const override {
    const QWidget *w = host()->hostWidget();
    const VemtorTheme &theme = VemtorTheme::current();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look_.isMine ? theme.scheme.primaryContainer : theme.scheme.surfaceContainerLowest);
    p.drawRoundedRect(bubble_, 16, 16);
    const QColor ink = look_.isMine ? theme.scheme.onPrimaryContainer : theme.scheme.onSurface;
    p.setPen(ink);
    p.setFont(styleFont(w, &AppTypography::messageText));
    p.drawText(QRect(bubble_.left() + 14, bubble_.top() + 8, textSize_.width(), textSize_.height()), Qt::TextWordWrap,
               text_);
    p.setFont(styleFont(w, &AppTypography::messageMeta));
    p.setPen(withOpacity(ink, 0.7));
    p.drawText(bubble_.adjusted(14, 0, -14, -6), Qt::AlignRight | Qt::AlignBottom, time_);
  }
  QString accessibleName() const override { return text_; }

 private:
  MessagePreviewLook look_;
  int width_ = 0;
  QString text_, time_;
  QSize textSize_;
  QRect bubble_;
};

}  // namespace

// Applies to previews made from now on; one that is already open keeps its item. An empty factory
// brings the plain bubble back.
void setMessagePreviewItemFactory(MessagePreviewItemFactory factory) { previewFactory() = std::move(factory); }

// ---- Preview.

MessageContextPreview::MessageContextPreview(MessagePreviewLook look, QWidget *parent)
    : QWidget(parent), look_(std::move(look)) {
  setObjectName(QStringLiteral("message-action-preview-%1").arg(look_.message.id));
  // The preview is a picture of the message, not a control, so the mouse passes it by.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  ChatThreadItemHost *host = this;
  if (previewFactory()) item_ = previewFactory()(host, look_);
  // Also catches a factory that returns nothing, so the other methods can use item_ without a
  // check.
  if (!item_) item_ = std::make_unique<PlainMessageItem>(host, look_);
  setAccessibleName(item_->accessibleName());
}

MessageContextPreview::~MessageContextPreview() = default;

// Asking for a height lays the item out for that width, and it keeps that geometry. resizeEvent()
// therefore lays it out again for the width the widget really gets.
int MessageContextPreview::heightForWidth(int width) const { return item_->layout(width); }

QSize MessageContextPreview::sizeHint() const { return QSize(kStackWidth, heightForWidth(kStackWidth)); }

void MessageContextPreview::resizeEvent(QResizeEvent *event) {
  item_->layout(width());
  QWidget::resizeEvent(event);
}

void MessageContextPreview::changeEvent(QEvent *event) {
  // Another style or language can alter the wrapped height, so the item is measured again and the
  // surrounding layout is told before the repaint.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::LanguageChange) {
    item_->layout(width());
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

void MessageContextPreview::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  item_->paint(painter);
}

QRect MessageContextPreview::windowRect(const ChatThreadItem *, const QRect &itemRect) const {
  return QRect(mapTo(window(), itemRect.topLeft()), itemRect.size());
}

// ---- Placement.

MessageActionPlacement placeMessageActionStack(QSize canvas, QMargins safeArea, std::optional<QPoint> anchor,
                                               std::optional<QRect> bubbleRect, std::optional<QRect> paneRect,
                                               bool isMine) {
  // Pure geometry without any widget, so open() can call it for the backdrop's area before the
  // overlay exists, and place() again at each resize. A bubble rectangle takes precedence over an
  // anchor point; with neither, the stack is centred.
  MessageActionPlacement out;
  const QRect whole(QPoint(0, 0), canvas);
  // A missing pane, or one that lies outside the canvas, falls back to blurring the whole canvas.
  out.blur = paneRect ? paneRect->intersected(whole) : QRect();
  if (out.blur.isEmpty()) out.blur = whole;

  // From here on positions are relative to the safe area; the origin is added back at the end.
  const QPoint origin(safeArea.left(), safeArea.top());
  if (anchor) *anchor -= origin;
  if (bubbleRect) bubbleRect->translate(-origin);
  const int w = canvas.width() - safeArea.left() - safeArea.right();
  const int h = canvas.height() - safeArea.top() - safeArea.bottom();
  // The 152 are the 140 kept free above and 12 below. At a height of 800 the limit is 480 and the
  // lowest top 308; at 600 the limit is 448 and the top can only be 140, which ends the stack at
  // 588.
  const int limit = std::min(480, h - 152);
  const int maxTop = std::max(h - limit - 12, kTopMin);
  int top = (h - limit) / 2;
  if (bubbleRect) {
    // The 46 are the reaction bar's 38 and the gap of 8 that place() counts as well, so the
    // preview lands on the bubble it copies: a bubble at 300 puts the stack at 254.
    top = bubbleRect->top() - 46;
  } else if (anchor) {
    top = anchor->y() + 8;
    // Flips above the point when there is too little room below and enough above. At a height of
    // 800, a point at 700 gives 700 - 480 - 8 = 212. A point at 400 has no room above either and
    // ends at 308 through the clamp.
    if (top > maxTop && anchor->y() - limit - 8 >= kTopMin) top = anchor->y() - limit - 8;
  }
  // std::clamp needs its lower bound not to exceed the upper one; the std::max in maxTop
  // guarantees that, and the one in the clamp of left does the same.
  top = std::clamp(top, kTopMin, maxTop);
  int left = (w - kStackWidth) / 2;
  if (bubbleRect)
    left = isMine ? bubbleRect->x() + bubbleRect->width() - kStackWidth : bubbleRect->left();
  else if (anchor)
    left = isMine ? anchor->x() - kStackWidth + 28 : anchor->x() - 28;
  left = std::clamp(left, 12, std::max(12, w - kStackWidth - 12));
  out.topLeft = QPoint(left, top) + origin;
  out.maxHeight = limit;
  return out;
}

// ---- Tile.

MessageActionTile::MessageActionTile(const QString &icon, const QString &label, bool destructive, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), destructive_(destructive) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MessageActionTile::sizeHint() const {
  const QFontMetrics metrics(styleFont(this, &AppTypography::bodyMedium));
  // Margin 16, icon 20 and gap 12 add up to the 48 where paintEvent() starts the text; with 16 on
  // the right, that makes the 64 it takes off before eliding.
  return QSize(16 + 20 + 12 + metrics.horizontalAdvance(text()) + 16, 10 + std::max(20, metrics.height()) + 10);
}

void MessageActionTile::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter p(this);
  if (!isEnabled()) p.setOpacity(0.35);
  if (isEnabled() && (underMouse() || isDown()))
    p.fillRect(rect(), withOpacity(theme.scheme.onSurface, isDown() ? 0.10 : 0.06));
  const QColor color = destructive_ ? (theme.dark ? QColor(0xFFFF8A80) : QColor(0xFFE5484D)) : theme.scheme.onSurface;
  p.drawPixmap(16, (height() - 20) / 2, tintedIcon(icon_, 20, color, devicePixelRatioF()));
  p.setPen(color);
  p.setFont(styleFont(this, &AppTypography::bodyMedium));
  p.drawText(rect().adjusted(48, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft,
             long_text::elided(p.fontMetrics(), text(), width() - 64));
  if (focus_ring::shows(this)) focus_ring::paintInside(p, QRectF(rect()), 10, theme.scheme.primary);
}

// QAbstractButton answers to Space but not to Return or Enter, so these two are added here.
void MessageActionTile::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---- Panel.

MessageActionPanel::MessageActionPanel(ChatMessage message, bool isMine, bool isStarred, bool isSelected,
                                       MessageActions actions, QWidget *parent)
    : QWidget(parent),
      message_(std::move(message)),
      isMine_(isMine),
      isStarred_(isStarred),
      isSelected_(isSelected),
      actions_(std::move(actions)) {
  setObjectName(QStringLiteral("messageActionPanel"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(withOpacity(Qt::black, 0.28));
  shadow->setOffset(0, 16);
  shadow->setBlurRadius(26);
  setGraphicsEffect(shadow);
  build();
}

// Replaces the whole page of entries with the one showMore_ asks for. It deletes the existing
// tiles, so it must not run directly inside the click of one of them.
void MessageActionPanel::build() {
  // The keyboard stays on "More..." as the page flips under it.
  const bool hadFocus = entries_ && entries_->isAncestorOf(QApplication::focusWidget());
  delete entries_;
  entries_ = new QWidget(this);
  layout()->addWidget(entries_);
  auto *column = new QVBoxLayout(entries_);
  column->setContentsMargins(0, 6, 0, 6);
  column->setSpacing(0);
  const AppLocalizations &texts = AppLocalizations::of(this);
  const auto add = [&](const QString &icon, const QString &label, const std::function<void()> &action,
                       bool enabled = true, bool destructive = false) {
    auto *tile = new MessageActionTile(icon, label, destructive);
    // An action without a handler stays visible but greyed out. Message info is the exception and
    // is left out instead, while Edit is offered for own messages and enabled only as long as
    // canEditMessage() agrees.
    tile->setEnabled(enabled && bool(action));
    connect(tile, &QAbstractButton::clicked, this, [action] {
      if (action) action();
    });
    column->addWidget(tile);
  };
  if (!showMore_) {
    add(QStringLiteral("reply"), texts.reply(), actions_.onReply);
    add(QStringLiteral("forward"), texts.forward(), actions_.onForward);
    add(QStringLiteral("content_copy"), texts.copy(), actions_.onCopy);
    if (actions_.onInfo) add(QStringLiteral("info_outline"), texts.messageInfo(), actions_.onInfo);
    add(isStarred_ ? QStringLiteral("star") : QStringLiteral("star_border"), isStarred_ ? texts.unstar() : texts.star(),
        actions_.onToggleStar);
    add(QStringLiteral("delete_outline"), texts.delete_(), actions_.onDelete, true, true);
  } else {
    add(QStringLiteral("push_pin"), texts.pin(), actions_.onPin);
    add(QStringLiteral("add"), texts.addTextToNote(), actions_.onAddNote);
    if (isMine_)
      add(QStringLiteral("edit_outlined"), QStringLiteral("Edit"), actions_.onEdit, canEditMessage(message_));
    add(QStringLiteral("share"), QStringLiteral("Share"), actions_.onShare);
    add(isSelected_ ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
        isSelected_ ? texts.unselect() : texts.select(), actions_.onSelect);
    add(QStringLiteral("report_outlined"), texts.report(), actions_.onReport);
  }
  // An empty placeholder that reserves the line's place in the layout; the panel's paintEvent()
  // finds it by name and draws the line there.
  auto *divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setObjectName(QStringLiteral("messageActionDivider"));
  column->addSpacing(4);
  column->addWidget(divider);
  column->addSpacing(4);
  // Flips the page in place; the overlay stays open.
  add(QStringLiteral("more_horiz"), QStringLiteral("More..."), [this] {
    showMore_ = !showMore_;
    // build() deletes the tile whose click is still being delivered, so it waits for the next turn
    // of the event loop. With the panel as context, the call is dropped if the panel goes first.
    QTimer::singleShot(0, this, [this] {
      build();
      updateGeometry();
      // The two pages differ in height, so the scrolled column takes its new size right away.
      if (parentWidget()) parentWidget()->adjustSize();
    });
  });
  // A child made after its parent is on screen starts out hidden, and a hidden tile could not take
  // the focus given next.
  entries_->show();
  // "More..." is added last on both pages, so the last tile is the one the keyboard was on before
  // the flip.
  if (hadFocus && !tiles().isEmpty()) tiles().last()->setFocus(Qt::TabFocusReason);
}

QList<MessageActionTile *> MessageActionPanel::tiles() const {
  return entries_->findChildren<MessageActionTile *>(Qt::FindDirectChildrenOnly);
}

// Compares the translated label, and finds only tiles of the page being shown; for others it
// returns null.
MessageActionTile *MessageActionPanel::tile(const QString &label) const {
  for (MessageActionTile *tile : tiles())
    if (tile->text() == label) return tile;
  return nullptr;
}

void MessageActionPanel::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of half a pixel centres the one-pixel outline on whole pixels, so it is neither
  // smeared nor cut off at the widget's edge.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(shape, 22, 22);
  p.fillPath(path, withOpacity(theme.dark ? QColor(0xFF1C2421) : theme.scheme.surface, 0.97));
  p.setPen(QPen(withOpacity(theme.border, 0.45), 1));
  p.drawPath(path);
  // The divider above "More...".
  if (auto *divider = entries_->findChild<QWidget *>(QStringLiteral("messageActionDivider")))
    p.fillRect(QRect(divider->mapTo(this, QPoint(0, 0)), divider->size()), withOpacity(theme.border, 0.8));
}

void MessageActionPanel::changeEvent(QEvent *event) {
  // No tile is being clicked here, so the page can be rebuilt at once; showMore_ is untouched and
  // the same page returns.
  if (event->type() == QEvent::LanguageChange) build();
  QWidget::changeEvent(event);
}

// ---- Overlay.

void MessageActionOverlay::setAnimationDuration(int milliseconds) { animationDuration = milliseconds; }

// Returns null for a message that is still pending or has failed, so callers must be ready to get
// no overlay. The status is a reference into options and may not be read after options has moved
// into the overlay.
MessageActionOverlay *MessageActionOverlay::open(QWidget *context, Options options, MessageActions actions) {
  const QString &status = options.look.message.status;
  if (!context || status == QLatin1String("pending") || status == QLatin1String("failed")) return nullptr;
  QWidget *window = context->window();
  const MessageActionPlacement placement = placeMessageActionStack(
      window->size(), QMargins(), options.anchor, options.bubbleRect, options.paneRect, options.look.isMine);
  // The backdrop is taken before the layer covers the window.
  const QImage grabbed = window->grab(placement.blur).toImage();
  // The blur counts in device pixels, so the sigma grows with the screen's ratio: 14 becomes 28 at
  // a ratio of 2, and the softness looks the same.
  QImage blurred = gaussianBlur(grabbed, kBlurSigma * grabbed.devicePixelRatio());
  blurred.setDevicePixelRatio(grabbed.devicePixelRatio());
  {
    QPainter tint(&blurred);
    // Painting on an image with a ratio uses logical units, hence the size divided by it. The
    // black veil is stronger in the dark theme.
    tint.fillRect(QRectF(QPointF(0, 0), QSizeF(blurred.size()) / blurred.devicePixelRatio()),
                  withOpacity(Qt::black, VemtorTheme::current().dark ? 0.36 : 0.22));
  }
  auto *overlay =
      new MessageActionOverlay(context, std::move(options), std::move(actions), QPixmap::fromImage(blurred));
  overlay->show();
  // Comes after show(), as a hidden widget cannot hold the focus. From then on keys go to this
  // layer and not to the chat.
  overlay->setFocus();
  return overlay;
}

MessageActionOverlay::MessageActionOverlay(QWidget *context, Options options, MessageActions actions, QPixmap backdrop)
    : WindowOverlay(context),
      options_(std::move(options)),
      backdrop_(std::move(backdrop)),
      animation_(new QVariantAnimation(this)),
      context_(context) {
  setObjectName(QStringLiteral("messageActionOverlay"));
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QCoreApplication::translate("QPlatformTheme", "Close").remove(QLatin1Char('&')));
  // The reaction bar and the panel receive these wrapped actions, never the caller's own, so a
  // choice made in either also closes the overlay.
  const MessageActions run = wrapped(std::move(actions));

  stack_ = new QWidget(this);
  stack_->setObjectName(QStringLiteral("messageActionStack"));
  auto *column = new QVBoxLayout(stack_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const Qt::Alignment side = options_.look.isMine ? Qt::AlignRight : Qt::AlignLeft;
  // Its more button opens the full picker over this layer; the choice closes the layer as a
  // quick reaction does, and a dismissed picker leaves the layer open.
  column->addWidget(new QuickReactionBar(reaction_catalogue::quickReactions(), run.onReact));
  auto *scroll = new QScrollArea(stack_);
  // The entries take Tab; the area around them is no stop of its own.
  scrollOnlyToControls(scroll);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // Made with their parents, so the texts in scope are found while they are built.
  auto *content = new QWidget(scroll->viewport());
  auto *inner = new QVBoxLayout(content);
  // Room for the panel's shadow inside the scrolled column.
  inner->setContentsMargins(0, 0, 0, 28);
  inner->setSpacing(10);
  inner->addWidget(new MessageContextPreview(options_.look, content), 0, side);
  panel_ = new MessageActionPanel(options_.look.message, options_.look.isMine, options_.look.isStarred,
                                  options_.look.isSelected, run, content);
  inner->addWidget(panel_);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    progress_ = value.toDouble();
    update();
  });
  // Serves both directions: after closing the overlay removes itself, after opening the live
  // widgets take the place of the still image.
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    if (closing_) {
      hide();
      deleteLater();
      return;
    }
    stack_->show();
    update();
  });
  // Escape closes the overlay before anything under it (the chat screen closes the conversation
  // on Escape) sees it: the filter installed last runs first.
  qApp->installEventFilter(this);
  // The stack needs its final size before it is grabbed, or the image would not match the widgets
  // that replace it.
  place();
  if (animationDuration > 0) {
    // One image can be faded and scaled as a whole, which the separate widgets could not; they
    // stay hidden until the animation ends.
    stackImage_ = stack_->grab();
    stack_->hide();
    animateTo(1.0);
  } else {
    progress_ = 1.0;
  }
}

MessageActionOverlay::~MessageActionOverlay() {
  qApp->removeEventFilter(this);
  // The chosen action runs once the overlay is gone, so a dialog it opens sits over the chat.
  if (after_ && context_) QTimer::singleShot(0, context_, after_);
}

MessageActions MessageActionOverlay::wrapped(MessageActions actions) {
  const auto closeThen = [this](std::function<void()> action) -> std::function<void()> {
    // An empty action stays empty, because the panel greys out a tile by testing for exactly that.
    if (!action) return {};
    return [this, action] {
      // Once a choice is stored or the fade out has begun, further clicks do nothing, so one
      // opening leads to one action at most.
      if (closing_ || after_) return;
      after_ = action;
      hide();
      // Deletion is deferred because this runs inside the click of a button that the overlay owns.
      deleteLater();
    };
  };
  MessageActions out;
  if (actions.onReact) {
    const auto react = actions.onReact;
    // Reactions carry the chosen emoji, so it is bound here and stored as a call without arguments
    // like the others.
    out.onReact = [this, react](QString emoji) {
      if (closing_ || after_) return;
      after_ = [react, emoji] { react(emoji); };
      hide();
      deleteLater();
    };
  } else {
    out.onReact = [](QString) {};
  }
  out.onReply = closeThen(actions.onReply);
  out.onCopy = closeThen(actions.onCopy);
  out.onForward = closeThen(actions.onForward);
  out.onShare = closeThen(actions.onShare);
  out.onPin = closeThen(actions.onPin);
  out.onToggleStar = closeThen(actions.onToggleStar);
  out.onEdit = closeThen(actions.onEdit);
  out.onAddNote = closeThen(actions.onAddNote);
  out.onInfo = closeThen(actions.onInfo);
  out.onSelect = closeThen(actions.onSelect);
  out.onReport = closeThen(actions.onReport);
  out.onDelete = closeThen(actions.onDelete);
  return out;
}

void MessageActionOverlay::place() {
  placement_ = placeMessageActionStack(size(), QMargins(), options_.anchor, options_.bubbleRect, options_.paneRect,
                                       options_.look.isMine);
  stack_->setFixedWidth(kStackWidth);
  // Brings the layout up to date first, so the height measured below is not a stale one.
  stack_->layout()->activate();
  // The scrolled column's full height, so it scrolls only when the limit cuts it.
  auto *scroll = stack_->findChild<QScrollArea *>();
  // Adds the reaction bar's 38 and the gap of 8 to the height of the scrolled column. A total of
  // 400 under a limit of 480 gives a stack of 400 without a scroll bar; 520 gives 480 with one.
  const int wanted = 38 + 8 + scroll->widget()->layout()->totalHeightForWidth(kStackWidth);
  // A scroll bar only when the limit cuts the column: one shown by a passing size would take
  // its width from the message and the panel and keep it.
  scroll->setVerticalScrollBarPolicy(wanted > placement_.maxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  stack_->setGeometry(QRect(placement_.topLeft, QSize(kStackWidth, std::min(wanted, placement_.maxHeight))));
}

void MessageActionOverlay::windowResized() { place(); }

void MessageActionOverlay::animateTo(double end) {
  animation_->stop();
  animation_->setDuration(animationDuration);
  animation_->setEasingCurve(end > progress_ ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
  animation_->setStartValue(progress_);
  animation_->setEndValue(end);
  animation_->start();
}

// Closes without running an action: after_ stays empty, so the destructor has nothing to pass on.
// Repeated calls are ignored.
void MessageActionOverlay::dismiss() {
  if (closing_ || after_) return;
  closing_ = true;
  if (animationDuration <= 0) {
    hide();
    deleteLater();
    return;
  }
  // Grabbed afresh, since the panel may have been flipped to its other page or scrolled since the
  // overlay opened.
  stackImage_ = stack_->grab();
  stack_->hide();
  animateTo(0.0);
}

void MessageActionOverlay::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setOpacity(progress_);
  p.drawPixmap(placement_.blur.topLeft(), backdrop_);
  if (stack_->isHidden() && !stackImage_.isNull()) {
    // Fading and growing from 98 % around the stack's centre.
    const double scale = 0.98 + 0.02 * progress_;
    const QRectF target(stack_->geometry());
    // Moving the origin to the centre, scaling and moving back makes the image grow from its
    // middle and not from the window's corner; at half progress the scale is 0.99.
    p.translate(target.center());
    p.scale(scale, scale);
    p.translate(-target.center());
    p.drawPixmap(target.topLeft(), stackImage_);
  }
}

// A press beside the stack closes the layer. It is accepted in either case, so the chat below
// never sees it.
void MessageActionOverlay::mousePressEvent(QMouseEvent *event) {
  if (!stack_->geometry().contains(event->position().toPoint())) dismiss();
  event->accept();
}

bool MessageActionOverlay::eventFilter(QObject *watched, QEvent *event) {
  // As this filter sees the events of the whole application, it leaves Escape alone while a popup
  // is open, so the popup can close first. During the fade out dismiss() does nothing, but the key
  // is still swallowed.
  if (event->type() == QEvent::KeyPress && isVisible() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
      !QApplication::activePopupWidget()) {
    dismiss();
    return true;
  }
  return WindowOverlay::eventFilter(watched, event);
}

bool MessageActionOverlay::focusNextPrevChild(bool next) {
  // Tab and the arrows walk the reactions and the entries, never the chat under the layer.
  return moveFocusWithin(stack_, next);
}

// Handles an Escape that the application filter has let through to this widget.
void MessageActionOverlay::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    event->accept();
    return;
  }
  WindowOverlay::keyPressEvent(event);
}

// ---- React menu entry.

ReactionPopupEntry::ReactionPopupEntry(QObject *parent) : QWidgetAction(parent) {}

// Qt calls this for each menu or toolbar the action is put in, so every place gets its own row and
// a click closes the menu that row sits in.
QWidget *ReactionPopupEntry::createWidget(QWidget *parent) {
  auto *row = new QWidget(parent);
  row->setObjectName(QStringLiteral("reactionPopupEntry"));
  row->setFixedHeight(54);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->setSpacing(0);
  const auto addCell = [&](const QString &value, const QString &text, const QIcon &icon) {
    auto *cell = new QToolButton;
    cell->setAutoRaise(true);
    cell->setFixedSize(44, 44);
    cell->setStyleSheet(QStringLiteral("QToolButton { border-radius: 18px; }"));
    // An emoji is drawn as an icon in the colour emoji font; the text names the button.
    cell->setText(text);
    // A null icon marks a real reaction, drawn from its emoji; the entry for more reactions brings
    // its own icon and is the only one with a tooltip.
    cell->setIcon(icon.isNull() ? reaction_catalogue::emojiIcon(text) : icon);
    cell->setIconSize(icon.isNull() ? QSize(26, 26) : QSize(22, 22));
    cell->setAccessibleName(text);
    cell->setToolTip(value == kMoreReactions ? text : QString());
    cell->setObjectName(value == kMoreReactions ? QStringLiteral("reaction-popup-more")
                                                : QStringLiteral("reaction-popup-") + value);
    connect(cell, &QToolButton::clicked, this, [this, value, row] {
      // The entry for more sends kMoreReactions through the same signal, so a receiver has to tell
      // it apart from an emoji.
      Q_EMIT chosen(value);
      // A choice closes the menu the entry sits in.
      if (auto *menu = qobject_cast<QMenu *>(row->parentWidget())) menu->close();
    });
    layout->addWidget(cell);
    layout->addStretch(1);
  };
  for (const QString &reaction : reaction_catalogue::quickReactions()) addCell(reaction, reaction, QIcon());
  addCell(kMoreReactions, QStringLiteral("More reactions"), themedIcon(QStringLiteral("add"), 22, icon_colour::ink));
  // Each cell was followed by a stretch; dropping the last one lets the final cell reach the right
  // margin. takeAt() hands the item over, so it is deleted here.
  delete layout->takeAt(layout->count() - 1);
  return row;
}
