/*
 * Draws a freight load or a vehicle post as a rounded card, with three lines of text on the left
 * and a figure and optional badge on the right. Both paintBoardPost overloads only turn their
 * record into strings; paintRow measures and draws for either. Fonts and colours come from a
 * BoardRowStyle snapshot, which the list delegate and the single-post view each keep and must take
 * again when theme or font changes. cardHeight repeats the vertical sums of paintRow, so the two
 * have to change together.
 */
#include "features/exchange/board_post_row.h"

#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_post_model.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int kPadding = 14;
constexpr int kLineGap = 4;
constexpr double kRadius = 10;

// Drops the comma when one side is missing: "Lyon" and "FR" give "Lyon, FR", while an empty
// country gives just "Lyon".
QString place(const QString &city, const QString &country) {
  if (country.isEmpty()) return city;
  if (city.isEmpty()) return country;
  return city + QStringLiteral(", ") + country;
}

// Whole values get no decimals and others get one, so 12000 gives "12000" and 12.5 stays "12.5".
// The choice is made before rounding: 7.96 is not whole and comes out as "8.0".
QString number(double value) { return QLocale::c().toString(value, 'f', value == std::floor(value) ? 0 : 1); }

QString joinedParts(const QStringList &parts) {
  QStringList kept;
  // Empty parts go first, so a load without a weight shows no doubled or trailing separator.
  for (const QString &p : parts)
    if (!p.isEmpty()) kept.append(p);
  return kept.join(QStringLiteral(" · "));
}

// The card, its three lines on the left and the figure (with an optional badge) on the right.
void paintRow(QPainter &painter, const QRect &card, const BoardRowStyle &style, const QString &title,
              const QString &dates, const QString &details, const QString &figure, const QString &badge) {
  // A list paints its rows with one painter, so the pen, brush, font and render hint set here must
  // not leak into the next row.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset centres the one-pixel border on a pixel, which keeps the line crisp and
  // inside the card.
  path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter.fillPath(path, style.card);
  painter.setPen(QPen(style.border, 1));
  painter.drawPath(path);

  const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const QFontMetrics titleMetrics(style.title);
  const QFontMetrics bodyMetrics(style.body);
  const QFontMetrics badgeMetrics(style.badge);
  // The right column: the figure, and the badge under it.
  const int figureWidth = figure.isEmpty() ? 0 : titleMetrics.horizontalAdvance(figure);
  const int badgeWidth = badge.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(badge) + 16;
  const int rightWidth = std::max(figureWidth, badgeWidth);
  // The right column is taken off all three text lines, with 16 pixels between. A card 480 wide
  // has 452 inside the padding; a figure of 100 leaves 336 for the text, and with neither figure
  // nor badge the text gets all 452.
  const int textWidth = inner.width() - (rightWidth > 0 ? rightWidth + 16 : 0);

  int y = inner.top();
  painter.setFont(style.title);
  painter.setPen(style.ink);
  painter.drawText(QRect(inner.left(), y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
  if (!figure.isEmpty()) {
    painter.setPen(style.accent);
    // QRect::right() is left + width - 1, hence the + 1: with an inner right edge of 465 and a
    // width of 100, the figure covers 366 to 465.
    painter.drawText(QRect(inner.right() - figureWidth + 1, y, figureWidth, titleMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, figure);
  }
  y += titleMetrics.height() + kLineGap;
  painter.setFont(style.body);
  painter.setPen(style.muted);
  for (const QString &line : {dates, details}) {
    painter.drawText(QRect(inner.left(), y, textWidth, bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     bodyMetrics.elidedText(line, Qt::ElideRight, textWidth));
    y += bodyMetrics.height() + kLineGap;
  }
  if (!badge.isEmpty()) {
    const QRect pill(inner.right() - badgeWidth + 1, inner.top() + titleMetrics.height() + kLineGap, badgeWidth,
                     badgeMetrics.height() + 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.urgent);
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setFont(style.badge);
    painter.setPen(style.onUrgent);
    painter.drawText(pill, Qt::AlignCenter, badge);
  }
  painter.restore();
}

}  // namespace

BoardRowStyle BoardRowStyle::of(const QWidget *widget) {
  const VemtorTheme &theme = VemtorTheme::current();
  const AppTypography type = AppTypography::of(widget);
  const DesktopPreferenceTextScaler scaler = MediaData::of(widget).textScaler;
  BoardRowStyle style;
  style.title = type.cardTitle.font(scaler, widget->font());
  style.body = type.bodySmall.font(scaler, widget->font());
  style.badge = type.badgeLabel.font(scaler, widget->font());
  style.card = theme.cardBackground;
  style.border = theme.border;
  style.ink = theme.ink;
  style.muted = theme.muted;
  style.accent = theme.scheme.primary;
  style.urgent = theme.scheme.errorContainer;
  style.onUrgent = theme.scheme.onErrorContainer;
  return style;
}

int BoardRowStyle::cardHeight() const {
  return 2 * kPadding + QFontMetrics(title).height() + 2 * (QFontMetrics(body).height() + kLineGap);
}

QString boardDayText(const QString &day) {
  // The C locale keeps the month names English whatever the system language.
  const QDate date = QDate::fromString(day, Qt::ISODate);
  return date.isValid() ? QLocale::c().toString(date, QStringLiteral("d MMM yyyy")) : day;
}

QString boardRateText(const FreightLoad &load) {
  // The empty text makes paintRow reserve no room for a figure. A rate of 0 is still a rate and is
  // shown. Whole amounts have no decimals and others two, so 2350.5 becomes "2,350.50".
  if (!load.rate) return {};
  return QLocale(QLocale::English).toString(*load.rate, 'f', *load.rate == std::floor(*load.rate) ? 0 : 2) +
         QLatin1Char(' ') + load.currency;
}

void paintBoardPost(QPainter &painter, const QRect &card, const FreightLoad &load, const BoardRowStyle &style) {
  const QString title = place(load.originCity, load.originCountry) + QStringLiteral("  →  ") +
                        place(load.destinationCity, load.destinationCountry);
  QString dates = QStringLiteral("Pickup ") + boardDayText(load.pickupDate);
  // The delivery day can be absent or present but empty; either way the line ends after the
  // pickup.
  if (load.deliveryDate && !load.deliveryDate->isEmpty())
    dates += QStringLiteral("  ·  Delivery ") + boardDayText(*load.deliveryDate);
  const QString details =
      joinedParts({load.equipmentType, load.weight ? number(*load.weight) + QStringLiteral(" kg") : QString(),
                   load.referenceNumber, load.company.companyName});
  paintRow(painter, card, style, title, dates, details, boardRateText(load),
           load.urgent ? QStringLiteral("Urgent") : QString());
}

void paintBoardPost(QPainter &painter, const QRect &card, const VehiclePost &vehicle, const BoardRowStyle &style) {
  // A destination of blanks counts as none, so no arrow points at nothing.
  const QString destination = vehicle.destinationPreference.value_or(QString()).trimmed();
  const QString title =
      destination.isEmpty() ? vehicle.currentCity : vehicle.currentCity + QStringLiteral("  →  ") + destination;
  const QString dates = QStringLiteral("Available ") + boardDayText(vehicle.availableDate);
  const QString details = joinedParts({vehicle.truckType, vehicle.company.companyName});
  const QString figure = vehicle.capacity ? number(*vehicle.capacity) + QStringLiteral(" kg") : QString();
  paintRow(painter, card, style, title, dates, details, figure, QString());
}

// ---- Delegate.

BoardPostDelegate::BoardPostDelegate(BoardFilterProxy *proxy, QWidget *view)
    : QStyledItemDelegate(view), proxy_(proxy), view_(view) {
  restyle();
}

// Nothing in the delegate watches the view for changes: until this is called, painting and
// rowHeight both keep the old fonts.
void BoardPostDelegate::restyle() { style_ = BoardRowStyle::of(view_); }

QSize BoardPostDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(option.rect.width(), rowHeight());
}

void BoardPostDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // The view asks with a row of the proxy, but the posts are fetched by source row; without the
  // mapping a filtered list would draw the wrong posts.
  const QModelIndex source = proxy_->mapToSource(index);
  if (!source.isValid()) return;
  // The card is shorter than the row that sizeHint asked for, which leaves the kGap pixels at the
  // bottom unpainted.
  const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), style_.cardHeight());
  const BoardPostModel *posts = proxy_->posts();
  if (posts->kind() == BoardKind::loads)
    paintBoardPost(*painter, card, posts->load(source.row()), style_);
  else
    paintBoardPost(*painter, card, posts->vehicle(source.row()), style_);
}

// ---- Single post.

BoardPostView::BoardPostView(FreightLoad load, QWidget *parent) : QWidget(parent), load_(std::move(load)) {
  style_ = BoardRowStyle::of(this);
  setAccessibleName(load_->referenceNumber);
}

BoardPostView::BoardPostView(VehiclePost vehicle, QWidget *parent) : QWidget(parent), vehicle_(std::move(vehicle)) {
  style_ = BoardRowStyle::of(this);
  setAccessibleName(vehicle_->truckType);
}

QSize BoardPostView::sizeHint() const { return QSize(480, style_.cardHeight()); }

void BoardPostView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRect card(0, 0, width(), style_.cardHeight());
  // Each constructor fills one of the two optionals, and the filled one picks the overload.
  if (load_)
    paintBoardPost(painter, card, *load_, style_);
  else if (vehicle_)
    paintBoardPost(painter, card, *vehicle_, style_);
}

void BoardPostView::changeEvent(QEvent *event) {
  // A new parent counts as a change because a widget inherits its font from its parent. The height
  // follows the fonts, so the layout has to hear of it as well as the painting.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
    style_ = BoardRowStyle::of(this);
    setMinimumHeight(style_.cardHeight());
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}
