#include "core/net/start_pacer.h"

#include <QTimer>

StartPacer::StartPacer(QObject *parent) : QObject(parent), timer_(new QTimer(this)) {
  // A zero timer fires in the loop's next pass, not in this one: it marks the next turn.
  timer_->setSingleShot(true);
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &StartPacer::nextTurn);
}

bool StartPacer::take() {
  if (!timer_->isActive()) timer_->start();
  if (!waiting_.isEmpty() || started_ >= kStartsPerTurn) return false;
  ++started_;
  return true;
}

void StartPacer::nextTurn() {
  started_ = 0;
  const std::shared_ptr<bool> alive = alive_;
  while (!waiting_.isEmpty() && started_ < kStartsPerTurn) {
    ++started_;
    // Resumed here: the request it was waiting for starts now, counted in this turn.
    waiting_.dequeue().resume();
    if (!*alive) return;
  }
  if (!waiting_.isEmpty() && !timer_->isActive()) timer_->start();
}
