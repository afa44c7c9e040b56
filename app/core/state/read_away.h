// Reading what answers hold (records, their texts) on a worker thread: a list of records may
// hold texts of any length, which cost their length to read. The work must be pure: it reads the
// answers it is given and touches nothing of the state or the views.
#pragma once

#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace read_away_detail {

// Waits for `future` and resumes the waiting coroutine in the thread of `context`, only while
// `context` lives: an owner that is gone when the reading ends is never resumed into (its
// waiting coroutine stays suspended, as its work has no one left to serve).
template <typename T>
struct WhileAlive {
  QFuture<T> future;
  const QObject *context;

  bool await_ready() const { return future.isFinished(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    auto *watcher = new QFutureWatcher<T>(const_cast<QObject *>(context));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, waiting] {
      watcher->deleteLater();
      waiting.resume();
    });
    watcher->setFuture(future);
  }
  T await_resume() { return future.result(); }
};

}  // namespace read_away_detail

// What `read` returns, read on a worker thread; its failure is thrown here. With `context`, the
// answer is taken only while `context` lives (for an owner whose coroutine does not check that it
// still exists after each wait, such as the application state's operations).
template <typename Read>
auto readAway(Read read, const QObject *context = nullptr) -> QCoro::Task<decltype(read())> {
  using T = decltype(read());
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
  };
  QFuture<Outcome> reading = QtConcurrent::run([read = std::move(read)] {
    Outcome outcome;
    try {
      outcome.value.emplace(read());
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    return outcome;
  });
  read_away_detail::WhileAlive<Outcome> taking{reading, context};
  Outcome outcome = co_await taking;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return std::move(*outcome.value);
}
