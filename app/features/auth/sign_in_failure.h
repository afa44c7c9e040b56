// What a failed sign-in tells the user, where the failure's own text would not help them.
#pragma once

#include <QString>
#include <exception>

class QObject;

// The program's own words when the desktop's key store could not keep the new session (the
// store's detail goes to the log, never a secret), the failure's own text otherwise.
QString signInFailureText(std::exception_ptr error, const QObject *context);

// Whether the server refused a verification because its code request is used up or gone, so
// that only a new code helps.
bool refusesSpentCode(std::exception_ptr error);
