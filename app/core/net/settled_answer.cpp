#include "core/net/settled_answer.h"

QCoro::Task<SettledAnswer> settleAnswer(QCoro::Task<JsonObject> request) {
  SettledAnswer out;
  try {
    out.answer = co_await std::move(request);
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}
