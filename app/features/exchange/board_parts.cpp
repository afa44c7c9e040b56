/*
 * Paints two kinds of pill button and a strip of figure cards by hand, and swaps a spinner with a
 * button in a centred row. Fonts are worked out again on each measure and each paint, so a new
 * text scale needs no stored state to be refreshed. Size hints and painting repeat the same
 * paddings and must change together. The strip takes its gap and least card width from setWindow
 * and its figures from setStats, and its height then follows from its width. The load-more row
 * shows what setState tells it and passes a click on as a signal.
 */
#include "features/exchange/board_parts.h"

#include "shared/button_variant.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <cmath>

namespace {
// The style is passed as a pointer to member, so one helper serves each text style. The widget
// supplies the typography, the text scale and the base font.
QFont styleFont(const QWidget *widget, TextStyle AppTypography::*style) {
  return (AppTypography::of(widget).*style).font(MediaData::of(widget).textScaler, widget->font());
}
}  // namespace

// ---- Mode entries.

BoardModeItem::BoardModeItem(const QString &icon, int height, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), height_(height) {
  // Auto-exclusive works among checkable buttons with the same parent, so the entries of one
  // switch must be siblings for a click on one to uncheck the other.
  setCheckable(true);
  setAutoExclusive(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize BoardModeItem::sizeHint() const {
  const QFontMetrics metrics(styleFont(this, &AppTypography::buttonLabel));
  // Icon 18, gap 8 and 18 of side room in total. At this width the painter's centring leaves 9 on
  // the left, and the label has 3 to spare before it is elided.
  return QSize(18 + 18 + 8 + metrics.horizontalAdvance(text()), height_);
}

void BoardModeItem::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = QRectF(rect()).adjusted(2, 2, -2, -2);
  const QColor ink = isChecked() ? theme.scheme.onPrimary : theme.ink;
  if (isChecked()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primary);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  } else if (underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme.scheme.primary, 0.08));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  }
  // The keyboard's ring inside the pill, in the label's colour on the selected one's fill.
  if (focus_ring::shows(this))
    focus_ring::paintInside(painter, pill, pill.height() / 2, isChecked() ? ink : theme.scheme.primary);
  const QFont font = styleFont(this, &AppTypography::buttonLabel);
  const QFontMetrics metrics(font);
  const int iconSize = 18;
  const int content = iconSize + 8 + metrics.horizontalAdvance(text());
  // A pill narrower than its content starts at 6 instead of a negative offset. The label below
  // then gives up the same 6 on the right: at width 100 it runs from 32 to 94 and is elided to 62.
  const int left = std::max(6, (width() - content) / 2);
  painter.drawPixmap(left, (height() - iconSize) / 2, tintedIcon(icon_, iconSize, ink, devicePixelRatioF()));
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(QRect(left + iconSize + 8, 0, width() - left - iconSize - 8, height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   long_text::elided(metrics, text(), width() - left - iconSize - 14));
}

void BoardModeItem::changeEvent(QEvent *event) {
  // Layouts cache size hints, and this one depends on the label's font, so a style or font change
  // has to announce itself.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

// ---- Stats.

BoardStatsStrip::BoardStatsStrip(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("boardStats"));
  // The fixed vertical policy holds the strip to the height its width asks for; without the
  // height-for-width flag a layout would use the plain size hint.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BoardStatsStrip::setStats(const QList<Stat> &stats) {
  // Sizes are compared first so that the loop can index both lists. Equal figures return early,
  // which spares a repaint and a needless change of the accessible name.
  if (stats.size() == stats_.size()) {
    bool same = true;
    for (qsizetype i = 0; same && i < stats.size(); ++i)
      same = stats[i].value == stats_[i].value && stats[i].label == stats_[i].label;
    if (same) return;
  }
  stats_ = stats;
  QStringList names;
  for (const Stat &s : stats_) names.append(s.label + QStringLiteral(": ") + QString::number(s.value));
  // The cards are only painted, so a screen reader gets the figures from this one name, in the
  // form "label: value, label: value".
  setAccessibleName(names.join(QStringLiteral(", ")));
  update();
}

void BoardStatsStrip::setWindow(double windowWidth, bool narrowLayout) {
  if (windowWidth == windowWidth_ && narrowLayout == narrow_) return;
  windowWidth_ = windowWidth;
  narrow_ = narrowLayout;
  // Gap and least width feed the card count per row and so the height, hence a new layout pass as
  // well as a repaint.
  updateGeometry();
  update();
}

int BoardStatsStrip::gap() const { return windowWidth_ < 1180 ? 8 : 10; }

int BoardStatsStrip::columnsFor(int width) const { return width >= 980 ? 4 : 2; }

int BoardStatsStrip::cardWidthFor(int width) const {
  const int columns = columnsFor(width);
  // In the narrow layout two least-width cards plus 44 make up the window's width: a 400 wide
  // window gives 178. This floor can exceed the strip's even share, and then the cards wrap.
  const double least = narrow_ ? (windowWidth_ - 44) / 2 : (windowWidth_ < 1180 ? 132 : 160);
  const double share = (width - gap() * (columns - 1)) / double(columns);
  return int(std::floor(std::max(share, least)));
}

int BoardStatsStrip::perRow() const {
  // Cards that do not fit side by side wrap, whatever the count per row says.
  const int w = cardWidthFor(width());
  // The last card in a row has no gap after it, so one gap is added to the width before dividing.
  // For example, a narrow layout in a 400 wide window with a 340 wide strip has cards of 178 and
  // gap 8: 348 / 186 gives one per row, though columnsFor says two.
  return std::max(1, std::min(columnsFor(width()), (width() + gap()) / std::max(1, w + gap())));
}

int BoardStatsStrip::cardWidth() const { return cardWidthFor(width()); }

int BoardStatsStrip::cardHeight() const {
  // The 24 is the padding of 12 above and below that the painter takes off each card, and the 4 is
  // its space between figure and label.
  return 24 + QFontMetrics(styleFont(this, &AppTypography::sectionTitle)).height() + 4 +
         QFontMetrics(styleFont(this, &AppTypography::captionText)).height();
}

int BoardStatsStrip::heightForWidth(int width) const {
  const int w = cardWidthFor(width);
  // Same sum as perRow, but for the width being asked about, since a layout calls this before the
  // strip has that width. The two must stay in step or cards are painted outside the height.
  const int columns = std::max(1, std::min(columnsFor(width), (width + gap()) / std::max(1, w + gap())));
  // Rounds up, and counts at least four cards so that the strip keeps its room while it has no
  // figures yet. Four cards in two columns make 2 rows; five in four columns also make 2.
  const int rows = int((std::max<qsizetype>(4, stats_.size()) + columns - 1) / columns);
  return rows * cardHeight() + (rows - 1) * gap();
}

QSize BoardStatsStrip::sizeHint() const { return QSize(640, heightForWidth(640)); }

void BoardStatsStrip::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A width change can alter the row count, so the layout is asked again when the height no longer
  // matches. The check ends the cycle once it does.
  if (height() != heightForWidth(width())) updateGeometry();
}

void BoardStatsStrip::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont valueFont = styleFont(this, &AppTypography::sectionTitle);
  QFont labelFont = styleFont(this, &AppTypography::captionText);
  const QFontMetrics valueMetrics(valueFont);
  const QFontMetrics labelMetrics(labelFont);
  const int columns = perRow();
  // A least width above the strip's own is cut back, so a single column still fits.
  const int w = std::min(cardWidth(), width());
  const int h = cardHeight();
  for (int i = 0; i < stats_.size(); ++i) {
    const QRect card((i % columns) * (w + gap()), (i / columns) * (h + gap()), w, h);
    QPainterPath path;
    // Half a pixel inwards centres the one-pixel border on whole pixels, which keeps it sharp
    // under antialiasing.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, theme.cardBackground);
    painter.setPen(QPen(theme.border, 1));
    painter.drawPath(path);
    const QRect inner = card.adjusted(14, 12, -14, -12);
    painter.setFont(valueFont);
    painter.setPen(theme.ink);
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), valueMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(stats_[i].value));
    painter.setFont(labelFont);
    painter.setPen(theme.muted);
    painter.drawText(QRect(inner.left(), inner.top() + valueMetrics.height() + 4, inner.width(), labelMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, long_text::elided(labelMetrics, stats_[i].label, inner.width()));
  }
}

// ---- Spinner and load more.

BoardLoadMore::BoardLoadMore(QWidget *parent)
    : QWidget(parent), button_(new QPushButton(QStringLiteral("Load more"))), spinner_(new BusySpinner(22)) {
  setObjectName(QStringLiteral("loadMore"));
  button_->setObjectName(QStringLiteral("loadMoreButton"));
  setButtonVariant(button_, ButtonVariant::Text);
  button_->setLayoutDirection(Qt::RightToLeft);  // the expand icon after the label
  // The spinner and the button were created without a parent; adding them to this widget's layout
  // makes it their owner.
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 10, 0, 10);
  row->addStretch(1);
  row->addWidget(spinner_);
  row->addWidget(button_);
  row->addStretch(1);
  connect(button_, &QPushButton::clicked, this, &BoardLoadMore::loadMore);
  button_->setIcon(themedIcon(QStringLiteral("expand_more"), 20, icon_colour::primary));
  // Starts hidden, so the row takes no space until the first state arrives.
  setState(false, false);
}

void BoardLoadMore::setState(bool loading, bool hasMore) {
  loading_ = loading;
  hasMore_ = hasMore;
  spinner_->setVisible(loading);
  // Loading wins over further pages, so the button cannot be pressed again while a page is on its
  // way.
  button_->setVisible(!loading && hasMore);
  setVisible(loading || hasMore);
}

// ---- Update banner.

BoardUpdateBanner::BoardUpdateBanner(QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("updateBanner"));
  setText(QStringLiteral("New posts available"));
  setCursor(Qt::PointingHandCursor);
  auto *shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 90));
  // The widget takes ownership of the effect.
  setGraphicsEffect(shadow);
}

QSize BoardUpdateBanner::sizeHint() const {
  const QFontMetrics metrics(styleFont(this, &AppTypography::buttonLabel));
  // Padding of 20 on each side of icon, gap and label. The height is at least 40 and grows with
  // larger text.
  return QSize(20 + 18 + 8 + metrics.horizontalAdvance(text()) + 20, std::max(40, metrics.height() + 20));
}

void BoardUpdateBanner::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isDown() ? blend(theme.scheme.primary, theme.scheme.onPrimary, 0.12) : theme.scheme.primary);
  painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  const QFont font = styleFont(this, &AppTypography::buttonLabel);
  const QFontMetrics metrics(font);
  const int content = 18 + 8 + metrics.horizontalAdvance(text());
  const int left = std::max(12, (width() - content) / 2);
  painter.drawPixmap(left, (height() - 18) / 2,
                     tintedIcon(QStringLiteral("arrow_upward"), 18, theme.scheme.onPrimary, devicePixelRatioF()));
  painter.setFont(font);
  painter.setPen(theme.scheme.onPrimary);
  // The 26 is the icon's 18 plus the gap of 8. This label is not elided, so the banner relies on
  // getting its hinted width.
  painter.drawText(QRect(left + 26, 0, width() - left - 26, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void BoardUpdateBanner::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}
