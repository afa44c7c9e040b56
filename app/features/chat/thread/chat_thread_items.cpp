/*
 * Lays out and paints the thread's two small items and builds the style the day pill draws with.
 * Each layout keeps the width and returns a height that depends on the font or the ring alone;
 * paint centres the drawing in the kept width, so layout has to run first.
 */
#include "features/chat/thread/chat_thread_items.h"

#include "l10n/app_localizations.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QDateTime>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kRingSize = 22;

}  // namespace

ChatThreadStyle ChatThreadStyle::of(const QWidget *widget, const chat_display::ChatClock &clock) {
  const VemtorTheme &theme = VemtorTheme::current();
  const AppTypography type = AppTypography::of(widget);
  const DesktopPreferenceTextScaler scaler = MediaData::of(widget).textScaler;
  ChatThreadStyle style;
  style.dark = theme.dark;
  style.pill = type.dateChip.font(scaler, widget->font());
  style.clock = clock;
  return style;
}

QString chat_thread::dayKey(QDate day) {
  return QStringLiteral("chat-date-") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---- Day pill.

DayPillItem::DayPillItem(ChatThreadItemHost *host, const ChatThreadStyle &style, QDate day, QString label)
    : ChatThreadItem(host), style_(style), day_(day), label_(std::move(label)) {}

int DayPillItem::layout(int width) {
  width_ = width;
  // 10 is the pill's own padding and 12 the space outside it, of which paint leaves 6 above.
  return QFontMetrics(style_.pill).height() + 10 + 12;
}

void DayPillItem::paint(QPainter &painter) const {
  const QFontMetrics fm(style_.pill);
  // A label 100 wide gets a pill of 124 and may use 108 of it, so it is elided only when the
  // item's width caps the pill.
  const int w = qMin(width_, fm.horizontalAdvance(label_) + 24);
  const int h = fm.height() + 10;
  const QRectF pill((width_ - w) / 2.0, 6, w, h);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(chat_thread::kPillFill);
  painter.drawRoundedRect(pill, h / 2.0, h / 2.0);
  painter.setFont(style_.pill);
  painter.setPen(Qt::white);
  painter.drawText(pill, Qt::AlignCenter, fm.elidedText(label_, Qt::ElideRight, w - 16));
  painter.restore();
}

// ---- Older-page ring.

int OlderPageRingItem::layout(int width) {
  width_ = width;
  return kRingSize + 20;
}

void OlderPageRingItem::paint(QPainter &painter) const {
  const QRectF ring((width_ - kRingSize) / 2.0, 10, kRingSize, kRingSize);
  // The angle follows the clock, so every repaint the view asks for turns it on.
  const int turn = int(QDateTime::currentMSecsSinceEpoch() % 1000) * 360 / 1000;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(VemtorTheme::current().scheme.primary, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, counter-clockwise; the negated start turns the
  // three-quarter ring clockwise, once a second.
  painter.drawArc(ring.adjusted(2, 2, -2, -2), -turn * 16, 270 * 16);
  painter.restore();
}
