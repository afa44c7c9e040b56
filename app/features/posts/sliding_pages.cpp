/*
 * Lays pages side by side around a fractional offset: place() puts page i at i minus the offset,
 * and the animation feeds it steps. During a slide current_ already names the target while offset_
 * is where the pages stand. Wheel and mouse events of the pages arrive through eventFilter, which
 * calls swipe; a swipe emits pageSettled as its slide begins, while slideTo alone stays silent.
 */
#include "features/posts/sliding_pages.h"

#include "shared/swipe_page_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

SlidingPages::SlidingPages(QWidget *parent) : QWidget(parent), slide_(new QVariantAnimation(this)) {
  slide_->setDuration(kSlideMs);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { place(value.toDouble()); });
  connect(slide_, &QVariantAnimation::finished, this, [this] { place(current_); });
}

void SlidingPages::addPage(QWidget *page) {
  page->setParent(this);
  pages_.append(page);
  // Sideways gestures anywhere on a page turn it.
  page->installEventFilter(this);
  // Children the page gains later are not watched, so a page is built before it is added.
  for (QWidget *child : page->findChildren<QWidget *>()) child->installEventFilter(this);
  place(offset_);
}

void SlidingPages::slideTo(int index, bool animate) {
  if (index < 0 || index >= pages_.size()) return;
  current_ = index;
  slide_->stop();
  if (!animate || !isVisible()) {
    place(index);
    return;
  }
  // Starts from where the pages stand, so a slide interrupted at 0.4 goes on from 0.4 without a
  // jump.
  slide_->setStartValue(offset_);
  slide_->setEndValue(double(index));
  slide_->start();
}

void SlidingPages::place(double offset) {
  offset_ = offset;
  for (int i = 0; i < pages_.size(); ++i) placeSidePage(pages_[i], i - offset, size());
}

void SlidingPages::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place(slide_->state() == QAbstractAnimation::Running ? offset_ : current_);
}

void SlidingPages::swipe(int direction) {
  const int next = current_ + direction;
  if (next < 0 || next >= pages_.size()) return;
  slideTo(next);
  Q_EMIT pageSettled(next);
}

bool SlidingPages::eventFilter(QObject *, QEvent *event) {
  switch (event->type()) {
    case QEvent::Wheel: {
      const auto *wheel = static_cast<QWheelEvent *>(event);
      // A wheel notch of 120 counts as 40 here, so three sideways notches turn a page.
      const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 3 : wheel->pixelDelta();
      if (std::abs(delta.x()) <= std::abs(delta.y())) break;
      wheelPull_ += delta.x();
      if (std::abs(wheelPull_) >= kSwipeDistance) {
        swipe(wheelPull_ < 0 ? 1 : -1);
        wheelPull_ = 0;
      }
      if (wheel->phase() == Qt::ScrollEnd) wheelPull_ = 0;
      return true;
    }
    case QEvent::MouseButtonPress:
      dragStart_ = static_cast<QMouseEvent *>(event)->globalPosition();
      break;
    case QEvent::MouseButtonRelease: {
      if (!dragStart_) break;
      const QPointF moved = static_cast<QMouseEvent *>(event)->globalPosition() - *dragStart_;
      // An ignored release goes on to the parent, which may be watched too; without the reset one
      // drag could turn two pages.
      dragStart_.reset();
      // 130 across with 70 down turns nothing, as 130 is under 140.
      if (std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > 2 * std::abs(moved.y()))
        swipe(moved.x() < 0 ? 1 : -1);
      break;
    }
    default:
      break;
  }
  return false;
}
