/*
 * Measures, paints and answers clicks for the thread's rows. For each item, layout() must run
 * first and again after a change of width or style, because paint() and hitTest() use the geometry
 * it stored. Items hold the shared style by reference, so it has to outlive them. A bubble turns
 * clicks and long presses into calls of the screen's actions, either directly in selection mode or
 * through a context menu.
 */
#include "features/chat/chat_thread_items.h"

#include "l10n/app_localizations.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QWidget>
#include <climits>
#include <cmath>

namespace {

constexpr int kPadX = 13;
constexpr int kPadY = 9;
constexpr int kRadius = 12;
// The strip at the left edge kept free for the selection mark: in selection mode it narrows the
// bubbles, moves the others' bubbles right and takes clicks itself.
constexpr int kSelectionArea = 36;
constexpr int kRingSize = 22;

}  // namespace

// Leaves `texts` null: until the caller sets it, bubbles are laid out without a time and open no
// menu.
ChatThreadStyle ChatThreadStyle::of(const QWidget *widget, const chat_display::ChatClock &clock) {
  const VemtorTheme &theme = VemtorTheme::current();
  const AppTypography type = AppTypography::of(widget);
  const DesktopPreferenceTextScaler scaler = MediaData::of(widget).textScaler;
  ChatThreadStyle style;
  style.dark = theme.dark;
  style.text = type.messageText.font(scaler, widget->font());
  style.meta = type.messageMeta.font(scaler, widget->font());
  style.pill = type.dateChip.font(scaler, widget->font());
  style.content = theme.dark ? QColor(Qt::white) : theme.scheme.onSurface;
  style.clock = clock;
  return style;
}

QColor chat_thread::bubbleFill(bool mine, bool selected, bool dark) {
  if (selected) return dark ? QColor(0x31, 0x41, 0x3D) : QColor(0xDD, 0xEA, 0xE3);
  if (mine) return dark ? QColor(0x07, 0x5E, 0x54) : QColor(0xD7, 0xF5, 0xDC);
  return dark ? QColor(0x20, 0x2C, 0x2B) : QColor(0xF0, 0xF2, 0xEF);
}

QString chat_thread::dayKey(QDate day) {
  return QStringLiteral("chat-date-") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---- Day pill.

DayPillItem::DayPillItem(ChatThreadItemHost *host, const ChatThreadStyle &style, QDate day, QString label)
    : ChatThreadItem(host), style_(style), day_(day), label_(std::move(label)) {}

int DayPillItem::layout(int width) {
  width_ = width;
  // The pill is 10 taller than its text and has 6 above and 6 below: a 16 px font gives a 26 px
  // pill in a 38 px row, which paint() repeats with its top at 6.
  return QFontMetrics(style_.pill).height() + 10 + 12;
}

void DayPillItem::paint(QPainter &painter) const {
  const QFontMetrics fm(style_.pill);
  // Padding is 24 but the text may use all but 16, so a label is shortened only when the row caps
  // the pill: a 120 px label in a 100 px row is elided to 84.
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
  // Angles are in sixteenths of a degree and run counter-clockwise from three o'clock, so the
  // negative start turns the ring clockwise: 250 ms into a second, turn is 90 and the arc starts
  // at six o'clock. The inset keeps the thick stroke inside the square.
  painter.drawArc(ring.adjusted(2, 2, -2, -2), -turn * 16, 270 * 16);
  painter.restore();
}

// ---- Simple bubble.

SimpleBubbleItem::SimpleBubbleItem(ChatThreadItemHost *host, const ChatThreadStyle &style, ChatMessage message,
                                   Marks marks, std::shared_ptr<const ChatMessageActions> actions)
    : ChatThreadItem(host),
      style_(style),
      message_(std::move(message)),
      marks_(std::move(marks)),
      actions_(std::move(actions)) {}

int SimpleBubbleItem::layout(int width) {
  text_ = chat_display::messagePreview(message_);
  time_ = style_.texts ? chat_display::messageBubbleTime(*style_.texts, message_.createdAt, style_.clock) : QString();
  // The star and the status signs become part of time_, so they are measured with it below and
  // also reach the accessible name.
  if (marks_.isStarred) time_.prepend(QStringLiteral("★ "));
  if (message_.status == QLatin1String("failed"))
    time_ += QStringLiteral("  !");
  else if (message_.status == QLatin1String("pending"))
    time_ += QStringLiteral("  …");
  const int lead = marks_.selectionMode ? kSelectionArea : 0;
  // A 400 px row allows 312, or 283 in selection mode; a 600 px row would give 468 and is capped
  // at 420. The floor of 120 holds however narrow the row is.
  const int maxBubble = qMax(120, qMin(chat_thread::kBubbleMaxWidth, int((width - lead) * 0.78)));
  const QFontMetrics text(style_.text), meta(style_.meta);
  // paint() builds this same string again; the two must stay alike, or the text no longer fits the
  // rectangle measured here.
  QString shown = text_;
  if (!marks_.note.isEmpty()) shown += QStringLiteral("\n✎ ") + marks_.note;
  // Most messages are one short line: measured without the line breaker (rounded up, so that
  // drawing it in that width never wraps).
  const int oneLine = shown.contains(QLatin1Char('\n'))
                          ? INT_MAX
                          : int(std::ceil(QFontMetricsF(style_.text).horizontalAdvance(shown))) + 1;
  // The huge height leaves the wrapped text unbounded downwards. Text with a line break always
  // comes this way, as INT_MAX never fits.
  const QRect block = oneLine <= maxBubble - 2 * kPadX
                          ? QRect(0, 0, oneLine, text.height())
                          : text.boundingRect(QRect(0, 0, maxBubble - 2 * kPadX, 1 << 20), Qt::TextWordWrap, shown);
  const int metaWidth = meta.horizontalAdvance(time_);
  const int inner = qMax(block.width(), metaWidth);
  const int w = inner + 2 * kPadX;
  const int h = kPadY + block.height() + 2 + meta.height() + kPadY;
  // Own bubbles keep to the right edge, so entering selection mode shifts only the others'.
  const int x = marks_.isMine ? width - w : lead;
  bubble_ = QRect(x, 0, w, h);
  textRect_ = QRect(x + kPadX, kPadY, inner, block.height());
  // QRect::bottom() is top + height - 1, so + 3 leaves the gap of 2 counted in h: a 20 px block
  // spans 9 to 28 and the time line starts at 31.
  metaRect_ = QRect(x + kPadX, textRect_.bottom() + 3, inner, meta.height());
  return h;
}

void SimpleBubbleItem::paint(QPainter &painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (marks_.isSelected)
    painter.setPen(QPen(chat_thread::kSelectedBorder, 1.2));
  else
    painter.setPen(Qt::NoPen);
  painter.setBrush(chat_thread::bubbleFill(marks_.isMine, marks_.isSelected, style_.dark));
  // Inset by half the 1.2 border, so that the stroke stays within bubble_.
  painter.drawRoundedRect(QRectF(bubble_).adjusted(0.6, 0.6, -0.6, -0.6), kRadius, kRadius);
  painter.setPen(style_.content);
  painter.setFont(style_.text);
  QString shown = text_;
  if (!marks_.note.isEmpty()) shown += QStringLiteral("\n✎ ") + marks_.note;
  painter.drawText(textRect_, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
  QColor muted = style_.content;
  muted.setAlphaF(0.65f);
  painter.setPen(muted);
  painter.setFont(style_.meta);
  painter.drawText(metaRect_, Qt::AlignRight | Qt::AlignVCenter, time_);
  if (marks_.selectionMode) {
    // Sits at 8 to 28 within the 36 px strip, level with the bubble's middle however tall the
    // bubble is.
    const QRectF mark(8, bubble_.center().y() - 10, 20, 20);
    painter.setPen(QPen(marks_.isSelected ? chat_thread::kSelectedBorder : muted, 1.6));
    painter.setBrush(marks_.isSelected ? chat_thread::kSelectedBorder : QColor(Qt::transparent));
    painter.drawEllipse(mark);
  }
  painter.restore();
}

// The strip counts at any height, not just on the circle. An empty result means the point belongs
// to nothing here, and click() and longPress() then leave it unhandled.
QString SimpleBubbleItem::hitTest(QPoint point) const {
  if (bubble_.contains(point)) return QStringLiteral("bubble");
  if (marks_.selectionMode && point.x() < kSelectionArea) return QStringLiteral("select");
  return {};
}

bool SimpleBubbleItem::click(QPoint point, Qt::MouseButton button) {
  if (hitTest(point).isEmpty()) return false;
  // Tested before selection mode, so a right click opens the menu there too; other buttons toggle
  // nothing outside selection mode and return false.
  if (button == Qt::RightButton) {
    showMenu(point);
    return true;
  }
  if (marks_.selectionMode && actions_->select) {
    // The copy keeps the callable alive for the length of the call, even if the shared actions are
    // released meanwhile.
    const auto select = actions_->select;
    select(message_);
    return true;
  }
  return false;
}

bool SimpleBubbleItem::longPress(QPoint point) {
  if (hitTest(point).isEmpty()) return false;
  showMenu(point);
  return true;
}

QString SimpleBubbleItem::accessibleName() const { return text_ + QStringLiteral(", ") + time_; }

void SimpleBubbleItem::showMenu(QPoint point) {
  QWidget *anchor = host()->hostWidget();
  if (!anchor || !style_.texts) return;
  // Copies: the thread may replace this item while the menu is open.
  const ChatMessage message = message_;
  const ChatMessageActions actions = *actions_;
  const AppLocalizations &texts = *style_.texts;
  auto *menu = new QMenu(anchor);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // An action the screen left unset gets no entry. The handler captures its own copies of action
  // and message, since popup() returns at once and the locals here are gone when an entry is
  // chosen.
  const auto add = [&](const QString &label, const ChatMessageActions::Action &action) {
    if (action)
      QObject::connect(menu->addAction(label), &QAction::triggered, menu, [action, message] { action(message); });
  };
  add(texts.reply(), actions.reply);
  add(texts.copy(), actions.copy);
  add(texts.forward(), actions.forward);
  add(texts.pin(), actions.pin);
  add(texts.star(), actions.star);
  add(texts.note(), actions.note);
  add(texts.select(), actions.select);
  add(texts.report(), actions.report);
  add(texts.delete_(), actions.remove);
  if (message.status == QLatin1String("failed")) add(QStringLiteral("Retry"), actions.retry);
  // The host maps item coordinates to the window's, here through a 1×1 rectangle at the pressed
  // point; the window then maps them to the screen.
  const QPoint at = host()->windowRect(this, QRect(point, QSize(1, 1))).topLeft();
  menu->popup(anchor->window()->mapToGlobal(at));
}
