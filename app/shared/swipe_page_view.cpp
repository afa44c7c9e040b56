/*
 * Shows a row of pages that slide sideways, driven by one fractional position: 1.25 means page 1
 * has moved a quarter of the width out to the left. Drags and the animation both go through
 * setPosition, which lays the pages out again and reports a change of the nearest page. Pages are
 * built on demand around the position and deleted once they are too far from it. A mouse filter on
 * the whole application turns presses, moves and releases inside the view into drags, and a
 * release hands over to the animation.
 */
#include "shared/swipe_page_view.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr qreal kDragStart = 10;
// A drag past this share of the width moves on a page even if it ends nearer the old one.
constexpr qreal kFlipShare = 0.2;
}  // namespace

// `fromView` counts in page widths: 0.25 in a view 400 wide puts the page at x = 100. A page a
// full width away or more is hidden.
void placeSidePage(QWidget *page, qreal fromView, const QSize &view) {
  page->setGeometry(int(std::lround(fromView * view.width())), 0, view.width(), view.height());
  page->setVisible(std::abs(fromView) < 1.0);
}

SwipePageView::SwipePageView(int count, std::function<QWidget *(int)> build, int initialPage, QWidget *parent)
    : QWidget(parent),
      count_(count),
      build_(std::move(build)),
      position_(initialPage),
      current_(initialPage),
      animation_(new QVariantAnimation(this)) {
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &value) { setPosition(value.toReal()); });
  // Drags start on any child of a page, so the view watches the mouse of the whole program
  // while it lives and takes only what happens inside itself.
  qApp->installEventFilter(this);
  // Already calls `build` for the first page and its neighbours, so the callback must be usable
  // during construction.
  layoutPages();
}

SwipePageView::~SwipePageView() { qApp->removeEventFilter(this); }

void SwipePageView::setPosition(qreal position) {
  position_ = qBound<qreal>(0, position, qMax(0, count_ - 1));
  const int rounded = int(std::lround(position_));
  layoutPages();
  if (rounded != current_) {
    // Stored before the signal, so a slot that moves the view again compares with the new page.
    current_ = rounded;
    Q_EMIT currentPageChanged(rounded);
  }
}

void SwipePageView::animateTo(int page, int durationMs) {
  page = qBound(0, page, qMax(0, count_ - 1));
  animation_->stop();
  // One is added to both sides because qFuzzyCompare is unreliable near zero, which is the
  // position of the first page.
  if (qFuzzyCompare(position_ + 1, page + 1.0)) return;
  animation_->setDuration(durationMs);
  animation_->setStartValue(position_);
  animation_->setEndValue(qreal(page));
  animation_->start();
}

void SwipePageView::rebuild(int index) {
  // The page is deleted at once, not later, so its own code must not be running. It is built again
  // now only if it lies near the position.
  if (QWidget *old = pages_.take(index)) delete old;
  layoutPages();
}

void SwipePageView::resizeEvent(QResizeEvent *) { layoutPages(); }

void SwipePageView::layoutPages() {
  // Keeps one page beyond those in sight: position 2 keeps 1 to 3, and 2.3 keeps 1 to 4, with only
  // 2 and 3 visible.
  const int first = qMax(0, int(std::floor(position_)) - 1);
  const int last = qMin(count_ - 1, int(std::ceil(position_)) + 1);
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it.key() < first || it.key() > last || !it.value()) {
      if (it.value()) delete it.value().data();
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i <= last; ++i) {
    QPointer<QWidget> &page = pages_[i];
    if (!page) {
      page = build_(i);
      // setParent hides the widget, so placing it has to come afterwards. The builder must not
      // return null.
      page->setParent(this);
    }
    placeSidePage(page, i - position_, size());
  }
}

bool SwipePageView::keepsDrag(QWidget *widget) const {
  for (QWidget *w = widget; w && w != this; w = w->parentWidget())
    if (w->property(kKeepsDrag).toBool()) return true;
  return false;
}

bool SwipePageView::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto *widget = qobject_cast<QWidget *>(watched);
  // Passes by objects that are not widgets, such as the QWindow, and widgets outside this view.
  if (!widget || (widget != this && !isAncestorOf(widget))) return false;
  auto *mouse = static_cast<QMouseEvent *>(event);
  const QPointF at = mouse->globalPosition();
  if (type == QEvent::MouseButtonPress) {
    pressed_ = mouse->button() == Qt::LeftButton && count_ > 1 && !keepsDrag(widget);
    dragging_ = false;
    pressAt_ = at;
    pressPosition_ = position_;
    return false;
  }
  if (!pressed_) return false;
  const QPointF moved = at - pressAt_;
  if (type == QEvent::MouseMove) {
    // Until the move is more sideways than vertical and past the threshold, the child under the
    // mouse still receives it, so vertical scrolling and clicks work.
    if (!dragging_ && std::abs(moved.x()) > kDragStart && std::abs(moved.x()) > std::abs(moved.y())) {
      dragging_ = true;
      animation_->stop();
    }
    if (dragging_ && width() > 0) setPosition(pressPosition_ - moved.x() / width());
    return dragging_;
  }
  // Release: settle on a page; a drag does not count as a click on what lies under it.
  pressed_ = false;
  if (!dragging_) return false;
  dragging_ = false;
  int target = int(std::lround(position_));
  const qreal share = width() > 0 ? moved.x() / width() : 0;
  // In a view 400 wide, dragging left by 100 from page 1 gives a share of -0.25 and position 1.25,
  // which rounds to 1; this raises the target to 2. A longer drag keeps its farther page, and
  // animateTo clamps the result at the ends.
  if (share <= -kFlipShare) target = qMax(target, int(std::floor(pressPosition_)) + 1);
  if (share >= kFlipShare) target = qMin(target, int(std::ceil(pressPosition_)) - 1);
  animateTo(target);
  return true;
}
