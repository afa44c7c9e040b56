#include "shared/busy_spinner.h"

#include "theme/theme.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int size, QWidget *parent) : QWidget(parent), turn_(new QVariantAnimation(this)), size_(size) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(1100);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusySpinner::showEvent(QShowEvent *) { turn_->start(); }
void BusySpinner::hideEvent(QHideEvent *) { turn_->stop(); }

void BusySpinner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double stroke = std::max(2.0, size_ / 10.0);
  const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  QPen pen(VemtorTheme::current().scheme.primary, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const double angle = turn_->currentValue().toDouble();
  // Qt counts sixteenths of a degree, anticlockwise; three quarters of the ring turn clockwise.
  painter.drawArc(ring, int(-angle * 16), 270 * 16);
}

ButtonSpinner::ButtonSpinner(QAbstractButton *button, int size)
    : QObject(button), button_(button), turn_(new QVariantAnimation(this)), size_(size) {
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(1100);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, &ButtonSpinner::paintFrame);
}

bool ButtonSpinner::spinning() const { return turn_->state() == QAbstractAnimation::Running; }

void ButtonSpinner::setSpinning(bool spinning) {
  if (spinning == this->spinning()) return;
  if (spinning) {
    turn_->start();
    paintFrame();
  } else {
    turn_->stop();
  }
}

void ButtonSpinner::paintFrame() {
  const VemtorTheme &theme = VemtorTheme::current();
  const bool filled = button_->property("variant").toString() == u"filled";
  const QColor color = !button_->isEnabled() ? withOpacity(theme.scheme.onSurface, 0.38)
                       : filled              ? theme.scheme.onPrimary
                                             : theme.scheme.primary;
  const qreal dpr = button_->devicePixelRatioF();
  QPixmap frame(QSize(size_, size_) * dpr);
  frame.setDevicePixelRatio(dpr);
  frame.fill(Qt::transparent);
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing);
  const double stroke = std::max(2.0, size_ / 9.0);
  QPen pen(color, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF ring = QRectF(0, 0, size_, size_).adjusted(stroke, stroke, -stroke, -stroke);
  painter.drawArc(ring, int(-turn_->currentValue().toDouble() * 16), 270 * 16);
  painter.end();
  QIcon icon;
  // The same frame whatever the state, so a disabled button does not grey it twice.
  icon.addPixmap(frame, QIcon::Normal);
  icon.addPixmap(frame, QIcon::Disabled);
  button_->setIcon(icon);
  button_->setIconSize(QSize(size_, size_));
}
