// Runs asynchronous steps strictly one at a time, in the order they asked for their turn.
// A step holds its turn from `enter()` until its `Turn` ends, whether it succeeded or failed.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class SerialQueue : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Ends a turn when it goes out of scope.
  class Turn {
   public:
    explicit Turn(SerialQueue *queue) : queue_(queue) {}
    Turn(Turn &&other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    Turn &operator=(Turn &&) = delete;
    ~Turn() {
      if (queue_) queue_->leave();
    }

   private:
    SerialQueue *queue_;
  };

  // Takes a place in the line at once and completes when every earlier turn has ended.
  QCoro::Task<Turn> enter();
  // How many turns have been asked for and not yet ended.
  quint64 waiting() const { return next_ - serving_; }

 Q_SIGNALS:
  void advanced();

 private:
  void leave();

  quint64 next_ = 0;
  quint64 serving_ = 0;
};
