/*
 * Builds the state, announces its changes, clears it between sessions and finds it for a view.
 * Changes marked through notify gather in one pending set, and a single posted event takes them to
 * announce, which emits them merged. A new session raises the guard's generation before it empties
 * the stores, so the old session's operations are already outdated when the data goes.
 */
#include "core/state/app_state.h"

#include "core/state/notification_hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <utility>

AppState::AppState(ApiClient *api, NotificationHooks *notifications, RealtimeService *realtime, HostBridge *host,
                   QSettings *settings, QObject *parent)
    : QObject(parent),
      api_(api),
      notificationHooks_(notifications),
      realtime_(realtime),
      host_(host),
      settings_(settings ? settings : new QSettings(this)),
      guard_(api) {}

AppState::~AppState() = default;

void AppState::notify(const StateChanges &changes) {
  // Merged before the early return, so a second call in the same turn still adds its areas to the
  // event already posted.
  pendingChanges_ |= changes;
  if (announcementPosted_) return;
  announcementPosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(announcementEvent()));
}

QEvent::Type AppState::announcementEvent() {
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

bool AppState::event(QEvent *event) {
  if (event->type() != announcementEvent()) return QObject::event(event);
  announce();
  return true;
}

void AppState::announce() {
  // Flag and set are cleared before the signal, so a listener that calls notify posts a new event.
  announcementPosted_ = false;
  const StateChanges changes = std::exchange(pendingChanges_, StateChanges());
  if (!changes.isEmpty()) Q_EMIT changed(changes);
}

void AppState::startSessionGeneration() {
  guard_.advance();
  // A sweep of the previous session may still wait for its answers; they will change nothing,
  // and the new session's first refresh must not queue behind it.
  refreshing_ = false;
  refreshQueued_ = false;
}

void AppState::resetAccountData() {
  session_.reset();
  chats_.reset();
  exchange_.reset();
  ownPosts_.reset();
  inbox_.reset();
  account_.reset();
}

void AppState::resetSharedData() {
  resetAccountData();
  preferences_.reset();
}

void AppState::startNewSession() {
  startSessionGeneration();
  resetRealtimeState();
  resetAccountData();
  chats_.clearActiveChat();
  notify(StateChanges::everything());
}

namespace {
constexpr const char *kProvidedState = "vemtorAppState";
}  // namespace

AppState *AppState::of(const QObject *object) {
  for (const QObject *o = object; o; o = o->parent()) {
    const QVariant provided = o->property(kProvidedState);
    // The nearest ancestor with the property decides, even if it yields null.
    if (provided.isValid()) return qobject_cast<AppState *>(provided.value<QObject *>());
  }
  return nullptr;
}

void AppState::provide(QObject *root, AppState *state) {
  root->setProperty(kProvidedState, QVariant::fromValue(static_cast<QObject *>(state)));
}

QCoro::Task<> refreshAllOf(QPointer<AppState> state) {
  if (!state) co_return;
  QCoro::Task<> refreshing = state->refreshAll();
  co_await std::move(refreshing);
}

RecordMarks &AppState::recordMarks(const QString &kind) {
  // A reference into the hash: assigning `marks` stores the new object there, and its parent, the
  // state, deletes it.
  RecordMarks *&marks = recordMarks_[kind];
  if (!marks) marks = new RecordMarks(this);
  return *marks;
}
