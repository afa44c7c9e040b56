#include "core/state/app_state.h"

#include <QSettings>

AppState::AppState(ApiClient *api, NotificationHooks *notifications, RealtimeService *realtime, HostBridge *host,
                   QSettings *settings, QObject *parent)
    : QObject(parent),
      api_(api),
      notificationHooks_(notifications),
      realtime_(realtime),
      host_(host),
      settings_(settings ? settings : new QSettings(this)),
      session_(api),
      preferenceWrites_(this) {}

AppState::~AppState() = default;

QCoro::Task<> AppState::runBusy(std::function<QCoro::Task<>()> action) {
  busy_ = true;
  notify();
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  // Overlapping actions are not prevented; the first to end clears the flag.
  busy_ = false;
  notify();
  if (failure) std::rethrow_exception(failure);
}

namespace {
constexpr const char *kProvidedState = "vemtorAppState";
}  // namespace

AppState *AppState::of(const QObject *object) {
  for (const QObject *o = object; o; o = o->parent()) {
    const QVariant provided = o->property(kProvidedState);
    if (provided.isValid()) return qobject_cast<AppState *>(provided.value<QObject *>());
  }
  return nullptr;
}

void AppState::provide(QObject *root, AppState *state) {
  root->setProperty(kProvidedState, QVariant::fromValue(static_cast<QObject *>(state)));
}
