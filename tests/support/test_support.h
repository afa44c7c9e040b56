// Helpers shared by the tests.
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

// Delivers the application state's pending announcement now, as the event loop would at the
// end of the turn: for a test that looks at the views right after a change it made itself.
void deliverStateAnnouncements();

namespace test_detail {

struct Outcome {
  bool done = false;
  std::exception_ptr error;
  QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome, std::shared_ptr<std::optional<T>> value) {
  try {
    T result = co_await std::move(task);
    value->emplace(std::move(result));
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  if (outcome->loop) outcome->loop->quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::shared_ptr<Outcome> outcome) {
  try {
    co_await std::move(task);
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  if (outcome->loop) outcome->loop->quit();
}

// What an awaited operation changed has reached the views when the wait ends.
inline void spin(Outcome &outcome, std::chrono::milliseconds timeout) {
  if (outcome.done) {
    deliverStateAnnouncements();
    return;
  }
  QEventLoop loop;
  outcome.loop = &loop;
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  loop.exec();
  outcome.loop = nullptr;
  if (!outcome.done) throw std::runtime_error("the awaited task did not finish in time");
  deliverStateAnnouncements();
}

}  // namespace test_detail

// Runs the event loop until `task` has finished and returns its result. Exceptions of the
// task are rethrown here; a task that does not finish in time throws std::runtime_error.
template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto outcome = std::make_shared<test_detail::Outcome>();
  auto value = std::make_shared<std::optional<T>>();
  test_detail::drive(std::move(task), outcome, value);
  test_detail::spin(*outcome, timeout);
  if (outcome->error) std::rethrow_exception(outcome->error);
  return std::move(**value);
}

inline void awaitTask(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto outcome = std::make_shared<test_detail::Outcome>();
  test_detail::driveVoid(std::move(task), outcome);
  test_detail::spin(*outcome, timeout);
  if (outcome->error) std::rethrow_exception(outcome->error);
}
