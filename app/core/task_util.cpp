/*
 * Runs tasks that have no awaiter: runDetached() hands the task to guard(), which awaits it and
 * passes whatever it throws to logFailure().
 */
#include "core/task_util.h"

#include "core/errors.h"

#include <QDebug>

namespace {

// By value, so both stay alive in the coroutine after runDetached() returns.
QCoro::Task<> guard(QCoro::Task<> task, QString what) {
  try {
    co_await std::move(task);
  } catch (...) {
    logFailure(what, std::current_exception());
  }
}

}  // namespace

void logFailure(const QString &what, std::exception_ptr error) {
  // The end of a session is no failure: its operations just stop.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SessionEnded &) {
    return;
  } catch (...) {
  }
  qDebug().noquote() << QStringLiteral("Unable to %1: %2").arg(what, errorText(error));
}

void runDetached(QCoro::Task<> task, QString what) { guard(std::move(task), std::move(what)); }

QCoro::Task<> nothingToDo() { co_return; }
