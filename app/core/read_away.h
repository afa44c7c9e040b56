// Reading what answers hold (records, their texts) on a worker thread: a list of records may
// hold texts of any length, which cost their length to read. The work must be pure: it reads the
// answers it is given and touches nothing of the state or the views.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent>
#include <exception>
#include <optional>
#include <utility>

// What `read` returns, read on a worker thread; its failure is thrown here.
template <typename Read>
auto readAway(Read read) -> QCoro::Task<decltype(read())> {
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
  Outcome outcome = co_await reading;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return std::move(*outcome.value);
}
