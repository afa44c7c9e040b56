#include "shared/record_actions.h"

#include "core/errors.h"
#include "core/task_util.h"

#include <QPointer>

RecordActions::RecordActions(Hooks hooks, QObject *parent) : QObject(parent), hooks_(std::move(hooks)) {}

bool RecordActions::isBusy(const QString &key) const {
  if (key == kWholeList) return !busy_.isEmpty();
  return busy_.contains(key) || busy_.contains(kWholeList);
}

void RecordActions::setBusy(const QString &key, bool busy) {
  if (busy)
    busy_.insert(key);
  else
    busy_.remove(key);
  Q_EMIT busyChanged();
}

namespace {

QCoro::Task<> ignoringWhetherItRan(QCoro::Task<bool> running) { co_await std::move(running); }

}  // namespace

void RecordActions::start(QString key, std::function<QCoro::Task<>()> change, QString what) {
  QCoro::Task<bool> running = run(std::move(key), std::move(change));
  runDetached(ignoringWhetherItRan(std::move(running)), std::move(what));
}

QCoro::Task<bool> RecordActions::run(QString key, std::function<QCoro::Task<>()> change, Failure failure) {
  if (key.isEmpty() || isBusy(key)) co_return false;
  QPointer<RecordActions> self(this);
  setBusy(key, true);
  std::exception_ptr failed;
  try {
    QCoro::Task<> changing = change();
    co_await std::move(changing);
  } catch (const SessionEnded &) {
    // The screen belongs to a session that is over: nothing to say or to load.
    if (self) self->setBusy(key, false);
    co_return true;
  } catch (...) {
    failed = std::current_exception();
  }
  // Gone with its screen: the failure goes on to the caller (whose log holds it).
  if (!self) {
    if (failed) std::rethrow_exception(failed);
    co_return true;
  }
  // A failure nobody can be told about goes on to the caller too.
  const bool told = failure == Failure::Tell && hooks_.tell;
  if (failed) {
    if (told) hooks_.tell(errorText(failed));
    if (hooks_.reload) {
      // The record stays busy until the list shows what the server holds.
      QCoro::Task<> reloading = hooks_.reload();
      try {
        co_await std::move(reloading);
      } catch (...) {
        logFailure(QStringLiteral("load the list again after a failed change"), std::current_exception());
      }
    }
  }
  if (self) self->setBusy(key, false);
  if (failed && !told) std::rethrow_exception(failed);
  co_return true;
}
