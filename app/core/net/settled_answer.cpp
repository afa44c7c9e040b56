/*
 * Routes a JSON request through `settle`, so its failure is stored, not thrown.
 */
#include "core/net/settled_answer.h"

QCoro::Task<SettledAnswer> settleAnswer(QCoro::Task<JsonObject> request) { return settle(std::move(request)); }
