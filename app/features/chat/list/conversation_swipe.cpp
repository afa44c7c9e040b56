/*
 * Keeps the slide of at most one row and moves it from drag to rest. begin() fixes the start,
 * dragTo() turns pixels into a share of the width, and end() picks a resting offset from speed or
 * position and hands it to settleTo(), which animates there and forgets the row once it rests at
 * 0. Calls to dragTo() or end() outside a drag do nothing.
 */
#include "features/chat/list/conversation_swipe.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <cmath>

namespace {
int animationMs = 200;
}

void ConversationSwipe::setAnimationMs(int ms) { animationMs = ms; }

ConversationSwipe::ConversationSwipe(QObject *parent) : QObject(parent) {}

double ConversationSwipe::offsetOf(qint64 chatId) const { return row_ && row_->chatId == chatId ? offset_ : 0; }

bool ConversationSwipe::isOpen(qint64 chatId) const {
  return row_ && row_->chatId == chatId && !dragging_ && !animation_ && std::abs(offset_) >= kExtent - 1e-9;
}

void ConversationSwipe::begin(const RowKey &row, double width, qint64 timestampMs) {
  // stop() before the end emits no finished signal, so a row caught in mid-motion is kept and the
  // new drag goes on from the offset it had.
  if (animation_) animation_->stop(), delete animation_;
  if (row_ && row_->chatId != row.chatId) setOffset(0);
  if (!row_ || row_->chatId != row.chatId) offset_ = 0;
  row_ = row;
  width_ = std::max(1.0, width);
  startOffset_ = offset_;
  dragging_ = true;
  lastDx_ = prevDx_ = 0;
  lastAt_ = prevAt_ = timestampMs;
}

void ConversationSwipe::dragTo(double dx, qint64 timestampMs) {
  if (!dragging_) return;
  // Samples with the same timestamp replace each other, which keeps the two used for the speed
  // apart in time.
  if (timestampMs != lastAt_) {
    prevDx_ = lastDx_;
    prevAt_ = lastAt_;
  }
  lastDx_ = dx;
  lastAt_ = timestampMs;
  setOffset(std::clamp(startOffset_ + dx / width_, -kExtent, kExtent));
}

void ConversationSwipe::end(qint64 timestampMs) {
  if (!dragging_) return;
  dragging_ = false;
  // A pause before letting go is no fling.
  const qint64 span = lastAt_ - prevAt_;
  // Moving from 40 to 60 pixels in 10 ms gives 2000 per second, a fling; with 100 ms or more since
  // the last sample the speed counts as 0.
  const double velocity = span > 0 && timestampMs - lastAt_ < 100 ? (lastDx_ - prevDx_) * 1000.0 / double(span) : 0;
  const double shown = std::abs(offset_);
  double target = 0;
  if (std::abs(velocity) >= kFlingVelocity) {
    // A fling towards the side that shows opens it; against it, closes.
    if (offset_ != 0 && (velocity > 0) == (offset_ > 0)) target = offset_ > 0 ? kExtent : -kExtent;
  } else {
    // From rest, a release at 0.2 springs back, as 0.2 is below 0.28; dragged back from 0.44 to
    // 0.2 the pane stays open, being above 0.16. Crossing to the other side counts as opening.
    const bool opening = shown > std::abs(startOffset_) || startOffset_ == 0 || (offset_ > 0) != (startOffset_ > 0);
    const bool stays = opening ? shown >= kOpenThreshold : shown > kCloseThreshold;
    if (stays) target = offset_ > 0 ? kExtent : -kExtent;
  }
  settleTo(target);
}

void ConversationSwipe::close(bool animate) {
  if (!row_) return;
  dragging_ = false;
  if (animate && animationMs > 0) {
    settleTo(0);
    return;
  }
  if (animation_) animation_->stop(), delete animation_;
  row_.reset();
  offset_ = 0;
  Q_EMIT changed();
}

void ConversationSwipe::rowChanged(qint64 chatId, const std::optional<RowKey> &now) {
  if (!row_ || row_->chatId != chatId) return;
  if (!now || now->pinned != row_->pinned || now->archived != row_->archived) close(false);
}

void ConversationSwipe::setOffset(double offset) {
  if (offset == offset_) return;
  offset_ = offset;
  Q_EMIT changed();
}

void ConversationSwipe::settleTo(double target) {
  if (animation_) animation_->stop(), delete animation_;
  const auto done = [this, target] {
    setOffset(target);
    if (target == 0) {
      row_.reset();
      Q_EMIT changed();
    }
  };
  if (animationMs <= 0 || offset_ == target) {
    done();
    return;
  }
  auto *animation = new QVariantAnimation(this);
  animation_ = animation;
  animation->setStartValue(offset_);
  animation->setEndValue(target);
  animation->setDuration(animationMs);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toDouble()); });
  connect(animation, &QVariantAnimation::finished, this, [this, animation, done] {
    if (animation_ == animation) animation_.clear();
    animation->deleteLater();
    done();
  });
  animation->start();
}
