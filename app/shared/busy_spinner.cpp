/*
 * Runs an endless animation from 0 to 360 degrees whose every step asks for a repaint, and
 * paintEvent reads the angle back from it.
 */
#include "shared/busy_spinner.h"

#include "theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int size, QWidget *parent) : QWidget(parent), turn_(new QVariantAnimation(this)), size_(size) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(1100);
  // Loops until stopped; 360 and 0 degrees look alike, so the restart does not show.
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusySpinner::showEvent(QShowEvent *) { turn_->start(); }
// A hidden ring has no reason to keep the animation ticking.
void BusySpinner::hideEvent(QHideEvent *) { turn_->stop(); }

void BusySpinner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A size of 48 gives 4.8, while 16 would give 1.6 and is raised to 2.
  const double stroke = std::max(2.0, size_ / 10.0);
  const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  QPen pen(VemtorTheme::current().scheme.primary, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const double angle = turn_->currentValue().toDouble();
  // Qt counts sixteenths of a degree, anticlockwise; three quarters of the ring turn clockwise.
  painter.drawArc(ring, int(-angle * 16), 270 * 16);
}
