/*
 * Measures and paints a row by hand, with no child widgets. The title is kept as the button's own
 * text and the subtitle beside it; sizeHint() and paintEvent() take their fonts from the same two
 * helpers, so the height asked for matches the lines drawn. A change of look only repaints,
 * whereas new texts or fonts also ask for a new layout. Mouse, Space and Enter all end in the
 * button's clicked signal.
 */
#include "features/settings/settings_tile.h"

#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/press_burst.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kIcon = 24;
constexpr int kGap = 16;
constexpr int kTrailing = 22;
constexpr int kMinHeight = 56;
constexpr double kRadius = 12;
}  // namespace

SettingsTile::SettingsTile(QString icon, int titleWeight, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), titleWeight_(titleWeight) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsTile::setTexts(const QString &title, const QString &subtitle) {
  if (title == text() && subtitle == subtitle_) return;
  setText(title);
  subtitle_ = subtitle;
  setAccessibleDescription(long_text::lineOf(subtitle));
  // The height depends on whether there is a subtitle, so the layout must ask for it again.
  updateGeometry();
  update();
}

void SettingsTile::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void SettingsTile::setTone(Tone tone) {
  tone_ = tone;
  update();
}

void SettingsTile::setTrailingIcon(const QString &name) {
  trailing_ = name;
  update();
}

QFont SettingsTile::titleFont() const {
  QFont font = AppTypography::of(this).bodyLarge.font(MediaData::of(this).textScaler, this->font());
  // Set after the theme's font is built, so that the row's own weight replaces the one in the text
  // style.
  font.setWeight(QFont::Weight(titleWeight_));
  return font;
}

QFont SettingsTile::subtitleFont() const {
  return AppTypography::of(this).bodySmall.font(MediaData::of(this).textScaler, font());
}

QSize SettingsTile::sizeHint() const {
  int text = QFontMetrics(titleFont()).height();
  if (!subtitle_.isEmpty()) text += 2 + QFontMetrics(subtitleFont()).height();
  // Line heights of 20 and 16 give 20 + 2 + 16 = 38 of text and a row of 62; a title alone gives
  // 44, which kMinHeight raises to 56.
  return {320, std::max(kMinHeight, text + 2 * kPadY)};
}

// A row may get narrower than its hint, where the texts are cut, but never lower, where lines
// would overlap.
QSize SettingsTile::minimumSizeHint() const { return {120, sizeHint().height()}; }

void SettingsTile::changeEvent(QEvent *event) {
  // A new theme or text size arrives as a style change: the height follows the fonts.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void SettingsTile::keyPressEvent(QKeyEvent *event) {
  // Enter opens a row as Space does, as it opens a card; a button of Qt's own takes Space alone.
  const bool plain = (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // A held key opens it once (press_burst.h).
    if (press_burst::keyActs(event)) click();
    // Returning without the base class leaves the event accepted, for a repeat that did not click
    // as well. Passed on, Enter could reach the dialog around the row and press its default
    // button.
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void SettingsTile::enterEvent(QEnterEvent *event) {
  // paintPressState() reads underMouse() while painting, so entering and leaving must each cause a
  // repaint.
  update();
  QAbstractButton::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent *event) {
  update();
  QAbstractButton::leaveEvent(event);
}

// `shape` should be a rounded rectangle of radius kRadius: the ring is drawn from its bounding box
// and that radius, not from the path itself.
void paintPressState(QPainter &painter, const QPainterPath &shape, const QAbstractButton &button) {
  // The keyboard's focus is a ring: the light tint alone hardly shows on the page.
  if (focus_ring::shows(&button))
    focus_ring::paintInside(painter, shape.boundingRect(), kRadius, VemtorTheme::current().scheme.primary);
  // One tint at most is laid on: a pressed row gets 0.10 even when it is also hovered and focused,
  // and these two together still give 0.05.
  if (!button.isDown() && !button.underMouse() && !button.hasFocus()) return;
  painter.fillPath(shape, withOpacity(VemtorTheme::current().scheme.onSurface, button.isDown() ? 0.10 : 0.05));
}

void SettingsTile::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  // The selection goes down first, so that the translucent press tint and the focus ring stay
  // visible on a selected row.
  if (selected_) painter.fillPath(shape, withOpacity(QColor::fromRgb(kBrandSeed), theme.dark ? 0.28 : 0.10));
  paintPressState(painter, shape, *this);

  const bool alert = tone_ == Tone::Alert;
  const QColor ink = alert ? theme.scheme.error : theme.ink;
  const qreal dpr = devicePixelRatioF();
  painter.drawPixmap(kPadX, (height() - kIcon) / 2, tintedIcon(icon_, kIcon, alert ? ink : theme.muted, dpr));
  const int left = kPadX + kIcon + kGap;
  // At a width of 320 the texts start at 56 and end at 304, leaving 248; a trailing icon takes 22
  // + 8 more and leaves 218.
  const int right = width() - kPadX - (trailing_.isEmpty() ? 0 : kTrailing + 8);
  if (!trailing_.isEmpty())
    painter.drawPixmap(width() - kPadX - kTrailing, (height() - kTrailing) / 2,
                       tintedIcon(trailing_, kTrailing, theme.muted, dpr));

  const QFont title = titleFont();
  const QFont small = subtitleFont();
  const QFontMetrics titleMetrics(title), smallMetrics(small);
  const int block = titleMetrics.height() + (subtitle_.isEmpty() ? 0 : 2 + smallMetrics.height());
  const int top = (height() - block) / 2;
  // A row narrower than its icons and padding would give a negative width; it gets no text room
  // instead.
  const int room = std::max(0, right - left);
  painter.setFont(title);
  painter.setPen(ink);
  painter.drawText(QRect(left, top, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   long_text::elided(titleMetrics, text(), room));
  if (subtitle_.isEmpty()) return;
  painter.setFont(small);
  painter.setPen(theme.muted);
  painter.drawText(QRect(left, top + titleMetrics.height() + 2, room, smallMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, long_text::elided(smallMetrics, subtitle_, room));
}
