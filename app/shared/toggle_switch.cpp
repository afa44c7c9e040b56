/*
 * Keeps apart the checked state, which setOn sets, and `position_`, the thumb's place between 0
 * and 1, which the painting reads. A click emits toggleRequested and changes neither. When the
 * owner answers with setOn, `toggled` starts slideTo, whose animation writes `position_` and
 * repaints at each step; colours, thumb size and thumb place all follow from it.
 */
#include "shared/toggle_switch.h"

#include "shared/accessible_parts.h"
#include "theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kWidth = 52;
constexpr int kHeight = 32;
constexpr int kSlideMs = 140;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent), slide_(new QVariantAnimation(this)) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  slide_->setDuration(kSlideMs);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    position_ = value.toDouble();
    update();
  });
  // The thumb follows the checked state, the state a screen reader hears, whatever set it.
  connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::slideTo);
  // A click, Space and a screen reader's toggle all arrive here (the accessible parts route
  // the toggle through the click), and only ask.
  connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(!isChecked()); });
  installAccessibleParts();
}

QSize ToggleSwitch::sizeHint() const { return {kWidth, kHeight}; }

// Setting the value already held emits no `toggled`, so a running slide goes on undisturbed.
void ToggleSwitch::setOn(bool on) { setChecked(on); }

void ToggleSwitch::slideTo(bool on) {
  slide_->stop();
  // A switch not on screen takes its end position at once, so it first appears settled.
  if (!isVisible()) {
    position_ = on ? 1 : 0;
    update();
    return;
  }
  // Starting from the present position lets a change in mid-slide turn back without a jump: at 0.4
  // on the way to on, setOn(false) runs from 0.4 to 0.
  slide_->setStartValue(position_);
  slide_->setEndValue(on ? 1.0 : 0.0);
  slide_->start();
}

// The state changes only through setOn.
void ToggleSwitch::nextCheckState() {}

void ToggleSwitch::paintEvent(QPaintEvent *) {
  const ColorScheme &s = VemtorTheme::current().scheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(0, 0, kWidth, kHeight).translated((width() - kWidth) / 2.0, (height() - kHeight) / 2.0);
  const bool enabled = isEnabled();
  const double t = position_;
  const auto mix = [t](const QColor &off, const QColor &on) {
    return QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t, off.greenF() + (on.greenF() - off.greenF()) * t,
                            off.blueF() + (on.blueF() - off.blueF()) * t,
                            off.alphaF() + (on.alphaF() - off.alphaF()) * t);
  };
  QColor fill = mix(s.surfaceContainerHighest, s.primary);
  QColor border = mix(s.outline, s.primary);
  QColor thumb = mix(s.outline, s.onPrimary);
  if (!enabled) {
    fill = withOpacity(s.onSurface, 0.12);
    border = withOpacity(s.onSurface, 0.12);
    thumb = withOpacity(s.onSurface, 0.38);
  }
  painter.setPen(QPen(border, 2));
  painter.setBrush(fill);
  // Inset by half the 2-pixel pen, so the border stays inside the track; the radius shrinks alike,
  // to 15.
  painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), kHeight / 2.0 - 1, kHeight / 2.0 - 1);
  // The thumb grows from 16 off to 24 on, and to 28 while pressed.
  const double diameter = isDown() ? 28 : 16 + 8 * t;
  // With the track at x = 0 the centre runs from 16 to 36, which keeps the halo of radius 16
  // within the track at both ends.
  const double left = track.left() + kHeight / 2.0;
  const double right = track.right() - kHeight / 2.0;
  const QPointF centre(left + (right - left) * t, track.center().y());
  painter.setPen(Qt::NoPen);
  if (hasFocus() || underMouse()) {
    painter.setBrush(withOpacity(t > 0.5 ? s.primary : s.onSurface, 0.10));
    painter.drawEllipse(centre, kHeight / 2.0, kHeight / 2.0);
  }
  painter.setBrush(thumb);
  painter.drawEllipse(centre, diameter / 2, diameter / 2);
}
