/*
 * Hands out numbered turns; enter() waits until leave() has advanced serving_ to its number.
 */
#include "core/state/serial_queue.h"

#include <QCoro/QCoroSignal>

QCoro::Task<SerialQueue::Turn> SerialQueue::enter() {
  const quint64 mine = next_++;
  while (serving_ != mine) co_await qCoro(this, &SerialQueue::advanced);
  co_return Turn(this);
}

void SerialQueue::leave() {
  ++serving_;
  Q_EMIT advanced();
}
