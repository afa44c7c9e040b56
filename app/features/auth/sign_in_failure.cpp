/*
 * Sorts failures by rethrowing the stored exception and catching it by type; a null pointer skips
 * the rethrow, which would be undefined behaviour.
 */
#include "features/auth/sign_in_failure.h"

#include "core/errors.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "platform/secure_store.h"

QString signInFailureText(std::exception_ptr error, const QObject *context) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SecureStoreError &) {
    logFailure(QStringLiteral("keep the session on this computer"), error);
    return AppLocalizations::of(context).sessionNotKept();
  } catch (...) {
  }
  return errorText(error);
}

bool refusesSpentCode(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiException &refusal) {
    // Only the presence of the key counts, whatever its messages say; other refusals and exception
    // types give false.
    const JsonObject errors = jsonMap(refusal.data().value(QLatin1StringView("errors")));
    return errors.contains(QLatin1StringView("challenge_id"));
  } catch (...) {
  }
  return false;
}
