#include "shared/session_follower.h"

#include "core/state/app_state.h"

#include <QEvent>
#include <QWidget>

SessionFollower::SessionFollower(QWidget *view, std::function<void()> reload, AppState *state)
    : QObject(view), view_(view), reload_(std::move(reload)), state_(state) {
  view_->installEventFilter(this);
}

void SessionFollower::setAudience(Audience audience) { audience_ = std::move(audience); }

void SessionFollower::markCurrent() {
  if (!state_) state_ = AppState::of(view_);
  if (!state_) return;
  if (!connection_) connection_ = connect(state_, &AppState::changed, this, &SessionFollower::follow);
  session_ = state_->sessionGeneration();
  switching_ = state_->session().switching();
  stale_ = false;
  reloadOnShow_ = false;
}

bool SessionFollower::isCurrent() const { return !session_ || !state_ || *session_ == state_->sessionGeneration(); }

std::function<bool()> SessionFollower::currentLater() const {
  QPointer<AppState> state = state_ ? state_ : QPointer<AppState>(AppState::of(view_));
  if (!state || !isCurrent()) return [] { return false; };
  return [state, session = state->sessionGeneration()] { return state && state->sessionGeneration() == session; };
}

void SessionFollower::follow(const StateChanges &changes) {
  if (!changes.touches(StateArea::Session | StateArea::Switching) || !state_ || !session_) return;
  const bool switching = state_->session().switching();
  const bool began = switching && !switching_;
  switching_ = switching;
  if (began && isCurrent()) Q_EMIT ending();
  if (!stale_ && !isCurrent()) {
    stale_ = true;
    Q_EMIT changed();
  }
  // Loaded again only once the switch has ended: what loads in between would belong to neither.
  if (!stale_ || switching || reloadQueued_ || !reload_) return;
  // Decided on the next turn: the shell answers the same announcement by taking away a screen the
  // new session may not see, and that screen must not load with the new session's token first.
  reloadQueued_ = true;
  QMetaObject::invokeMethod(this, &SessionFollower::reloadIfWanted, Qt::QueuedConnection);
}

void SessionFollower::reloadIfWanted() {
  reloadQueued_ = false;
  // Loaded meanwhile (shown, or a refresh), or another switch began, which ends with its own turn.
  if (!stale_ || !state_ || state_->session().switching() || !wanted()) return;
  if (view_->isVisible())
    reloadNow();
  else
    reloadOnShow_ = true;
}

bool SessionFollower::wanted() const { return !audience_ || (state_ && audience_(*state_)); }

void SessionFollower::reloadNow() {
  markCurrent();
  reload_();
}

bool SessionFollower::eventFilter(QObject *watched, QEvent *event) {
  if (watched == view_ && event->type() == QEvent::Show && reloadOnShow_ && stale_ && state_ &&
      !state_->session().switching() && wanted())
    reloadNow();
  return QObject::eventFilter(watched, event);
}
