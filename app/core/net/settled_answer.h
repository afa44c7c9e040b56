// Requests that run side by side: each is awaited through `settleAnswer`, which keeps its answer
// or its failure, so that a load which starts several at once reads every outcome after the last
// one has ended.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <exception>

struct SettledAnswer {
  JsonObject answer;
  std::exception_ptr error;  // set when the request failed
};

QCoro::Task<SettledAnswer> settleAnswer(QCoro::Task<JsonObject> request);
