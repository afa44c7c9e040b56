/*
 * Opens web addresses outside the program, builds map search addresses, and lays out and paints
 * the two cards a message bubble can hold. Each card copies its record from the message, starts a
 * picture load only when the record names a picture, and works in two steps: layout() fixes the
 * line breaks, the height and a scaled copy of the picture, then paint() draws from those stored
 * results. Layout therefore has to come before painting, and again after a change of texts or
 * width. A picture that arrives later needs only preparePicture(), because its area is a constant
 * height. The pictures belong to the QObject passed in, not to the cards.
 */
#include "features/chat/thread/message_bubble_cards.h"

#include "core/app_config.h"
#include "core/errors.h"
#include "core/media/chat_media_loader.h"
#include "core/media/media_cache_keys.h"
#include "features/chat/thread/chat_map_painters.h"
#include "platform/url_launcher.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

// The arguments are taken by value because the coroutine outlives the call: after the wait it
// still needs its own copies, and `context` turns null if the widget was destroyed meanwhile.
QCoro::Task<> openExternalUrl(QPointer<QWidget> context, QString url, UrlLauncher *launcher) {
  const QUrl parsed(url.trimmed(), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    UrlLauncher &target = launcher ? *launcher : platformUrlLauncher();
    bool opened = false;
    try {
      // An exception is only logged and leaves `opened` false, so a launcher that throws and one
      // that returns false both end at the message bar below.
      opened = co_await target.openExternal(parsed);
    } catch (const std::exception &e) {
      qDebug().noquote() << "Unable to open a link:" << errorText(e);
    }
    if (opened) co_return;
  }
  if (context) MessageBar::show(context, QStringLiteral("Unable to open this link."), std::chrono::seconds(4));
}

QUrl mapSearchUrl(const QString &host, double latitude, double longitude) {
  // QString::number ignores the user's locale, so the decimal sign is a point and the comma
  // between the numbers stays unambiguous: 52.5 and 13.25 give "52.5,13.25".
  const auto shortest = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  url.setPath(QStringLiteral("/maps/search/"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
  query.addQueryItem(QStringLiteral("query"), shortest(latitude) + QLatin1Char(',') + shortest(longitude));
  url.setQuery(query);
  return url;
}

QUrl mapSearchUrl(const ChatLocation &location) {
  return mapSearchUrl(AppConfig::fromEnvironment().mapSearchHost, location.latitude, location.longitude);
}

// ---- CardPicture

CardPicture::CardPicture(ApiClient *api, QString kind, qint64 messageId, QString url, QObject *parent)
    : MessagePicture(
          api, chatPreviewCacheKey(kind, messageId, url),
          [kind, messageId, url](ApiClient &client) { return loadChatPreviewBytes(client, kind, messageId, url); },
          QStringLiteral("a chat preview picture"), parent),
      url_(std::move(url)) {}

// ---- CardText

void CardText::layout(const QString &text, const QFont &font, qreal width, int maxLines) {
  font_ = font;
  lines_.clear();
  const QFontMetricsF metrics(font);
  lineHeight_ = metrics.height();
  naturalWidth_ = 0;
  // Empty text, or a width with no room left, yields no lines and height 0; the cards test that
  // height to leave out the gap beside an absent text.
  if (text.isEmpty() || width <= 0) {
    height_ = 0;
    return;
  }
  // Only what the lines can hold is laid out, and measured.
  const QString shown = long_text::beginningOf(text, long_text::charsFor(maxLines, int(width)), INT_MAX).text;
  QTextLayout layout(shown, font);
  layout.beginLayout();
  // Lines beyond `maxLines` are collected too: their presence is what tells the loop below that
  // the last kept line needs an ellipsis.
  QList<QPair<int, int>> ranges;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    ranges.append({line.textStart(), line.textLength()});
    naturalWidth_ = qMax(naturalWidth_, line.naturalTextWidth());
  }
  layout.endLayout();
  for (int i = 0; i < ranges.size() && i < maxLines; ++i) {
    QString piece = shown.mid(ranges[i].first, ranges[i].second);
    // The last kept line gets all the remaining text, not just its own range, so that it overflows
    // and elidedText adds the ellipsis. With 4 ranges and `maxLines` 2, row 0 is range 0 and row 1
    // is everything from range 1 on, cut to the width. Other rows are elided only if a single word
    // is wider than the line.
    if (i == maxLines - 1 && ranges.size() > maxLines)
      piece = metrics.elidedText(shown.mid(ranges[i].first).simplified(), Qt::ElideRight, width);
    else
      piece = metrics.elidedText(piece.trimmed(), Qt::ElideRight, width);
    lines_.append(piece);
  }
  height_ = lineHeight_ * lines_.size();
}

void CardText::paint(QPainter &p, QPointF at, const QColor &color) const {
  p.setFont(font_);
  p.setPen(color);
  const QFontMetricsF metrics(font_);
  // drawText takes the baseline, hence the added ascent; rows advance by the same line height that
  // height() was summed from.
  for (int i = 0; i < lines_.size(); ++i)
    p.drawText(QPointF(at.x(), at.y() + i * lineHeight_ + metrics.ascent()), lines_[i]);
}

namespace {

constexpr int kCardRadius = 7;
constexpr int kCardPadding = 10;

// A picture made to the area's size beforehand (coverPixmap); a plain copy.
void paintPicture(QPainter &p, const QRectF &area, const QPixmap &pixmap) { p.drawPixmap(area.topLeft(), pixmap); }

// The shown copy of `picture` for a card `width` wide, made again only when it changed.
void prepare(QPixmap &shown, const CardPicture *picture, QSize size, qreal dpr) {
  if (!picture || picture->state() != CardPicture::State::Ready || size.isEmpty()) {
    shown = QPixmap();
    return;
  }
  // Compares logical size and pixel ratio, not the picture itself: 600x264 pixels at ratio 2 count
  // as 300x132. A caller that wants a fresh copy at the same size must clear `shown` first, as
  // both layout() methods do.
  if (!shown.isNull() && shown.deviceIndependentSize().toSize() == size && shown.devicePixelRatio() == dpr) return;
  shown = coverPixmap(picture->pixmap(), size, dpr);
}

void paintSmallRing(QPainter &p, QPointF centre, const QColor &color) {
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock, so this arc
  // runs from the top round the left to the right and leaves the upper right quarter open.
  p.drawArc(QRectF(centre - QPointF(9, 9), QSizeF(18, 18)), 90 * 16, 270 * 16);
}

}  // namespace

// ---- LinkPreviewCard

LinkPreviewCard::LinkPreviewCard(ApiClient *api, const ChatMessage &message, QObject *pictureParent)
    : preview_(message.linkPreview.value_or(ChatLinkPreview())) {
  const QString image = preview_.imageUrl.value_or(QString()).trimmed();
  // The parent owns the picture and the card keeps a plain pointer, so the parent must live as
  // long as the card is used.
  if (!image.isEmpty()) picture_ = new CardPicture(api, QStringLiteral("link"), message.id, image, pictureParent);
}

QString LinkPreviewCard::titleText() const {
  return preview_.title.trimmed().isEmpty() ? preview_.url : preview_.title.trimmed();
}

// The description is left out, so a long one wraps within the card instead of widening the bubble.
qreal LinkPreviewCard::naturalWidth(const BubbleStyle &style) const {
  // Measured on what a line can hold.
  const qreal title = QFontMetricsF(style.semiBold).horizontalAdvance(long_text::lineOf(titleText()));
  const qreal site = QFontMetricsF(style.small).horizontalAdvance(long_text::lineOf(preview_.siteName).toUpper());
  return qMax(title, site) + 2 * kCardPadding;
}

int LinkPreviewCard::layout(int width, const BubbleStyle &style) {
  width_ = width;
  const qreal text = width - 2 * kCardPadding;
  QFont site = style.small;
  site.setWeight(QFont::DemiBold);
  site_.layout(long_text::lineOf(preview_.siteName).trimmed().toUpper(), site, text, 1);
  title_.layout(titleText(), style.semiBold, text, 2);
  description_.layout(preview_.description.trimmed(), style.small, text, 2);
  // With a picture, a site line of 14, a title of 18 and a description of 28, this gives 132 + 10
  // + 14 + 2 + 18 = 176, then 206 with the description, and 216 with the bottom padding. paint()
  // repeats these steps and must change along with them.
  qreal y = picture_ ? kImageHeight : 0;
  y += kCardPadding + site_.height() + (site_.height() > 0 ? 2 : 0) + title_.height();
  if (description_.height() > 0) y += 2 + description_.height();
  height_ = int(std::ceil(y + kCardPadding));
  shown_ = QPixmap();
  preparePicture(style.dpr);
  return height_;
}

// Uses the width of the last layout; before any layout that is 0, the size counts as empty and no
// copy is made.
void LinkPreviewCard::preparePicture(qreal dpr) { prepare(shown_, picture_, QSize(width_, kImageHeight), dpr); }

void LinkPreviewCard::paint(QPainter &p, QPointF origin, const BubbleStyle &style) const {
  p.save();
  p.translate(origin);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width_, height_), kCardRadius, kCardRadius);
  p.fillPath(shape, withOpacity(style.surface, 0.72));
  // The clip rounds the picture's upper corners along with the card's.
  p.setClipPath(shape);
  qreal y = 0;
  if (picture_) {
    const QRectF area(0, 0, width_, kImageHeight);
    switch (picture_->state()) {
      case CardPicture::State::Ready:
        paintPicture(p, area, shown_);
        break;
      case CardPicture::State::Loading:
        paintSmallRing(p, area.center(), style.primary);
        break;
      // A failed picture keeps its area, since layout() reserved the height whatever the load's
      // state; the card does not change size when a load ends.
      case CardPicture::State::Failed:
        p.fillRect(area, style.surfaceHighest);
        p.drawPixmap(area.center() - QPointF(14, 14), bubbleIcon(QStringLiteral("link"), 28, style.primary, style.dpr));
        break;
    }
    y = kImageHeight;
  }
  y += kCardPadding;
  site_.paint(p, QPointF(kCardPadding, y), style.primary);
  y += site_.height() + (site_.height() > 0 ? 2 : 0);
  title_.paint(p, QPointF(kCardPadding, y), style.content);
  y += title_.height() + 2;
  description_.paint(p, QPointF(kCardPadding, y), withOpacity(style.content, 0.72));
  p.restore();
}

// ---- LocationPreviewCard

namespace {
constexpr int kPinIcon = 20;
constexpr int kOpenIcon = 18;
}  // namespace

LocationPreviewCard::LocationPreviewCard(ApiClient *api, const ChatMessage &message, QObject *pictureParent)
    : location_(message.location.value_or(ChatLocation())) {
  const QString map = location_.mapPreviewUrl.value_or(QString()).trimmed();
  if (!map.isEmpty()) picture_ = new CardPicture(api, QStringLiteral("map"), message.id, map, pictureParent);
}

QString LocationPreviewCard::labelText() const {
  const QString label = location_.label.trimmed();
  return label.isEmpty() ? QStringLiteral("Shared location") : label;
}

qreal LocationPreviewCard::naturalWidth(const BubbleStyle &style) const {
  // One line's worth of each is all the card can be wide for.
  const qreal text = qMax(QFontMetricsF(style.semiBold).horizontalAdvance(long_text::lineOf(labelText())),
                          QFontMetricsF(style.small).horizontalAdvance(long_text::lineOf(addressText())));
  // The 16 is two gaps of 8, one after the pin and one before the open icon. layout() subtracts
  // the same sum, so a text of 200 asks for 274 and gets its 200 back.
  return text + 2 * kCardPadding + kPinIcon + kOpenIcon + 16;
}

int LocationPreviewCard::layout(int width, const BubbleStyle &style) {
  width_ = width;
  const qreal text = width - 2 * kCardPadding - kPinIcon - kOpenIcon - 16;
  label_.layout(labelText(), style.semiBold, text, 1);
  address_.layout(addressText(), style.small, text, 2);
  // The text block is never counted lower than the pin. A label of 18 alone gives 20 and a card of
  // 185; with an address of 28 it is 48 and 213.
  const qreal rows = qMax<qreal>(kPinIcon, label_.height() + (address_.height() > 0 ? 2 + address_.height() : 0));
  height_ = int(std::ceil(kMapHeight + kCardPadding + rows + kCardPadding));
  shown_ = QPixmap();
  preparePicture(style.dpr);
  return height_;
}

void LocationPreviewCard::preparePicture(qreal dpr) { prepare(shown_, picture_, QSize(width_, kMapHeight), dpr); }

void LocationPreviewCard::paint(QPainter &p, QPointF origin, const BubbleStyle &style) const {
  p.save();
  p.translate(origin);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width_, height_), kCardRadius, kCardRadius);
  p.fillPath(shape, withOpacity(style.surface, 0.75));
  p.setClipPath(shape);
  const QRectF map(0, 0, width_, kMapHeight);
  // Without a picture address, or after a failed load, the drawn map takes the area, so the ring
  // appears only while a load is running.
  if (!picture_ || picture_->state() == CardPicture::State::Failed) {
    MapPreviewFallback::paint(p, map, style.dark, style.dpr);
  } else if (picture_->state() == CardPicture::State::Ready) {
    paintPicture(p, map, shown_);
  } else {
    paintSmallRing(p, map.center(), style.primary);
  }
  const qreal top = kMapHeight + kCardPadding;
  p.drawPixmap(QPointF(kCardPadding, top),
               bubbleIcon(QStringLiteral("place"), kPinIcon, QColor::fromRgba(kBubbleAccent), style.dpr));
  const qreal x = kCardPadding + kPinIcon + 8;
  label_.paint(p, QPointF(x, top), style.content);
  address_.paint(p, QPointF(x, top + label_.height() + 2), withOpacity(style.content, 0.72));
  // Set against the right padding, and one lower than the pin because it is 2 smaller, which puts
  // both icons on the same centre line.
  p.drawPixmap(QPointF(width_ - kCardPadding - kOpenIcon, top + 1),
               bubbleIcon(QStringLiteral("open_in_new"), kOpenIcon, withOpacity(style.content, 0.62), style.dpr));
  p.restore();
}
