// Running a task that nobody awaits. QCoro drops the exception of such a task silently,
// so every one of them goes through here and its failure is logged as "Unable to <what>: <error>".
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

void runDetached(QCoro::Task<> task, QString what);

// A task with nothing to do: what a step's reload answers once its view is gone.
QCoro::Task<> nothingToDo();

// Logs a failure that must not stop the program.
void logFailure(const QString &what, std::exception_ptr error);
