#include "shared/record_actions.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/press_burst.h"

#include <QPointer>

RecordActions::RecordActions(QString kind, Hooks hooks, QObject *parent)
    : QObject(parent), kind_(std::move(kind)), hooks_(std::move(hooks)), own_(new RecordMarks(this)) {
  connect(own_, &RecordMarks::busyChanged, this, &RecordActions::busyChanged);
  connect(own_, &RecordMarks::landed, this, &RecordActions::landed);
  // Present before the first press that may begin an action.
  press_burst::watch();
  marks();
}

RecordMarks *RecordActions::marks() const {
  if (shared_) return shared_;
  AppState *state = AppState::of(parent());
  if (!state) return own_;
  auto *self = const_cast<RecordActions *>(this);
  shared_ = &state->recordMarks(kind_);
  connect(shared_, &RecordMarks::busyChanged, self, &RecordActions::busyChanged);
  connect(shared_, &RecordMarks::landed, self, &RecordActions::landed);
  if (hooks_.ownCopy && hooks_.reload) shared_->addView(self, hooks_.reload);
  // What a view drew from the step's own marks before it found the state's.
  if (!own_->isIdle()) Q_EMIT self->busyChanged();
  return shared_;
}

namespace {

QCoro::Task<> ignoringWhetherItRan(QCoro::Task<bool> running) { co_await std::move(running); }

}  // namespace

void RecordActions::start(QString key, std::function<QCoro::Task<>()> change, QString what) {
  QCoro::Task<bool> running = run(std::move(key), std::move(change));
  runDetached(ignoringWhetherItRan(std::move(running)), std::move(what));
}

QCoro::Task<bool> RecordActions::run(QString key, std::function<QCoro::Task<>()> change, Failure failure) {
  // The marks outlive the view: a record stays busy until its action has ended, even when the
  // dialog or screen that began it has gone.
  QPointer<RecordMarks> marks = this->marks();
  if (!marks->mark(key)) co_return false;
  press_burst::spend();
  QPointer<RecordActions> self(this);
  std::exception_ptr failed;
  bool sessionEnded = false;
  try {
    QCoro::Task<> changing = change();
    co_await std::move(changing);
  } catch (const SessionEnded &) {
    // The screen belongs to a session that is over: nothing to say or to load.
    sessionEnded = true;
  } catch (...) {
    failed = std::current_exception();
  }
  // A failure nobody can be told about goes on to the caller; gone with its screen, nothing is
  // told or loaded by it.
  const bool told = self && failure == Failure::Tell && hooks_.tell;
  if (failed && self) {
    if (told) hooks_.tell(errorText(failed));
    if (hooks_.reload && hooks_.reloadAfterFailure) {
      // The record stays busy until the list shows what the server holds.
      QCoro::Task<> reloading = hooks_.reload();
      try {
        co_await std::move(reloading);
      } catch (...) {
        logFailure(QStringLiteral("load the list again after a failed change"), std::current_exception());
      }
    }
  }
  // The record's other views load it again before it is free, so that none of them starts an
  // editor from what it held before the answer.
  if (!sessionEnded && marks) {
    QCoro::Task<> others = marks->reloadViews(self.data());
    co_await std::move(others);
  }
  if (marks && !failed && !sessionEnded) marks->land(key);
  if (marks) marks->unmark(key);
  if (failed && !told) std::rethrow_exception(failed);
  co_return true;
}
