// The realtime channel as the application state uses it: connecting with a session and
// subscribing the board, the user and the listed chats.
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/net/realtime_service.h"

QCoro::Task<> AppState::connectRealtime() {
  if (!api_->token() || !realtime_) co_return;
  try {
    // The handlers are built before the await: GCC 12 destroys temporaries made inside a
    // co_await expression twice.
    RealtimeService::EventHandler onEvent = [this](const QString &event, const JsonObject &payload) {
      handleRealtimeEvent(event, payload);
    };
    RealtimeService::ReconnectHandler afterReconnect = [this]() { return syncAfterRealtimeReconnect(); };
    QCoro::Task<> connecting = realtime_->connect(*api_->token(), std::move(onEvent), std::move(afterReconnect));
    co_await std::move(connecting);
    co_await subscribeRealtimeChannels();
  } catch (...) {
    // The client keeps retrying on its own; a realtime failure never fails a session.
  }
}

QCoro::Task<> AppState::subscribeRealtimeChannels() {
  if (!realtime_ || !realtime_->isConnected() || !user_) co_return;
  co_await realtime_->subscribeExchangeBoard();
  co_await realtime_->subscribeUser(user_->id);
  // A copy: the list may be replaced while a subscription waits for its authorisation.
  const QList<ChatRoom> rooms = chats_;
  for (const ChatRoom &room : rooms) co_await realtime_->subscribeChat(room.id);
}

// REALTIME-EVENTS: the handling of incoming events (chats, typing, receipts, board signals,
// inbox, debounced refreshes) is wired in here.
void AppState::handleRealtimeEvent(const QString &event, const JsonObject &payload) {
  Q_UNUSED(event);
  Q_UNUSED(payload);
}

// REALTIME-EVENTS: after a reconnection the client has re-subscribed its remembered channels;
// this adds the chats listed since. Syncing the listed chats and refreshing the board and the
// inbox are wired in here as well.
QCoro::Task<> AppState::syncAfterRealtimeReconnect() { co_await subscribeRealtimeChannels(); }
