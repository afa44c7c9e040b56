#include "shared/sent_change.h"

#include "shared/message_bar.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// The marks of the changes the views of `kind` send, apart from the marks of the actions that
// open those views: a view opened while its record's change travels opens, and holds its submit.
QString sendingKind(const QString &kind) { return kind + QStringLiteral(":sent"); }

// The word that a change travels stays until the change ends, however long its answer takes.
constexpr std::chrono::milliseconds kUntilItEnds = std::chrono::minutes(10);

}  // namespace

SentChange::SentChange(const QString &kind, QString key, QWidget *view, QAbstractButton *submit, Texts texts,
                       Reload reload)
    : QObject(view),
      key_(std::move(key)),
      view_(view),
      texts_(std::move(texts)),
      // The view's own failure is the caller's to show; another view's change loads it again.
      step_(new RecordActions(sendingKind(kind),
                              {.reload = reload, .ownCopy = bool(reload), .reloadAfterFailure = false}, this)) {
  if (submit) busyWhileRunning(submit, step_, key_);
  connect(step_, &RecordActions::landed, this, [this](const QString &which) {
    // Told while the record is still marked: the view shows what landed before its submit is free.
    if (which != key_ || sending_) return;
    waitingForOther_ = false;
    say(texts_.landed, false);
    Q_EMIT landedElsewhere();
  });
  connect(step_, &RecordActions::busyChanged, this, &SentChange::onBusyChanged);
  onBusyChanged();
}

bool SentChange::travels() const { return step_->isBusy(key_); }

void SentChange::onBusyChanged() {
  const bool travelling = step_->runs(key_);
  if (travelling && !sending_ && !waitingForOther_) {
    waitingForOther_ = true;
    say(texts_.travelling, true);
  } else if (!travelling && waitingForOther_) {
    // Freed without landing: the other view's change failed (that view, if still open, said why).
    waitingForOther_ = false;
    say(texts_.failed, false);
  }
}

void SentChange::say(const QString &text, bool untilItEnds) {
  if (!view_ || text.isEmpty()) return;
  MessageBar::show(view_, text, untilItEnds ? kUntilItEnds : MessageBar::kDefaultDuration);
}

QCoro::Task<bool> SentChange::send(std::function<QCoro::Task<>()> send) {
  if (travels()) co_return false;
  QPointer<SentChange> self(this);
  sending_ = true;
  QCoro::Task<bool> running = step_->run(key_, std::move(send), RecordActions::Failure::Throw);
  bool ran = false;
  try {
    ran = co_await std::move(running);
  } catch (...) {
    if (self) sending_ = false;
    throw;
  }
  if (self) sending_ = false;
  co_return ran;
}
