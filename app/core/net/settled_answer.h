// Requests that run side by side: each is awaited through `settle` (or `settleAnswer`), which
// keeps its answer or its failure, so that a load which starts several at once reads every
// outcome after the last one has ended.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <exception>

template <typename T>
struct Settled {
  T answer;
  std::exception_ptr error;  // set when the request failed
};
using SettledAnswer = Settled<JsonObject>;

template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> request) {
  Settled<T> out;
  try {
    out.answer = co_await std::move(request);
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

QCoro::Task<SettledAnswer> settleAnswer(QCoro::Task<JsonObject> request);

// The first failure among settled requests, or none.
inline std::exception_ptr firstFailure(std::initializer_list<std::exception_ptr> failures) {
  for (const std::exception_ptr &failure : failures)
    if (failure) return failure;
  return {};
}
