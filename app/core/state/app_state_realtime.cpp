// The realtime channel as the application state uses it: connecting with a session,
// subscribing the board, the user and the listed chats, handing each event to the store it is
// about, and catching up after a reconnection.
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"

#include <QTimer>
#include <utility>
#include <vector>

QCoro::Task<> AppState::connectRealtime(bool listsFresh) {
  if (!api_->token() || !realtime_) co_return;
  acknowledgementsFresh_ = listsFresh;
  subscribingFresh_ = listsFresh;
  // Once every channel is asked for, the last acknowledgements still absorb until a pause.
  const auto subscribed = [this, listsFresh] {
    if (!listsFresh) return;
    subscribingFresh_ = false;
    scheduleFullRefresh(false);
  };
  try {
    // The handlers are built before the await: GCC 12 destroys temporaries made inside a
    // co_await expression twice.
    RealtimeService::EventHandler onEvent = [this](const QString &event, const JsonObject &payload) {
      handleRealtimeEvent(event, payload);
    };
    RealtimeService::ReconnectHandler afterReconnect = [this]() { return syncAfterRealtimeReconnect(); };
    QCoro::Task<> connecting =
        guard_.bind(realtime_->connect(*api_->token(), std::move(onEvent), std::move(afterReconnect)));
    co_await std::move(connecting);
    co_await subscribeRealtimeChannels();
  } catch (const SessionEnded &) {
    throw;
  } catch (...) {
    // The client keeps retrying on its own; a realtime failure never fails a session.
  }
  subscribed();
}

QCoro::Task<> AppState::subscribeRealtimeChannels() {
  if (!realtime_ || !realtime_->isConnected() || !session_.user()) co_return;
  // Each step through the session guard: a sign-out meanwhile ends the loop, so no channel of
  // the user who left is asked for again.
  QCoro::Task<> board = guard_.bind(realtime_->subscribeExchangeBoard());
  co_await std::move(board);
  QCoro::Task<> user = guard_.bind(realtime_->subscribeUser(session_.user()->id));
  co_await std::move(user);
  // A copy: the list may be replaced while a subscription waits for its authorisation.
  const QList<ChatRoom> rooms = chats_.list();
  for (const ChatRoom &room : rooms) {
    QCoro::Task<> chat = guard_.bind(realtime_->subscribeChat(room.id));
    co_await std::move(chat);
  }
}

void AppState::handleRealtimeEvent(const QString &event, const JsonObject &payload) {
  // Called inside the socket's listener: nothing may escape. A message or notification that
  // fails to read ends the handling of its event and changes nothing.
  try {
    dispatchRealtimeEvent(event, payload);
  } catch (...) {
    logFailure(QStringLiteral("handle realtime event"), std::current_exception());
  }
}
void AppState::dispatchRealtimeEvent(const QString &event, const JsonObject &payload) {
  if (chats_.handleRealtimeEvent(event, payload)) return;
  const auto endsWith = [&](const char *ending) { return event.endsWith(QLatin1String(ending)); };
  if (endsWith("notification.created")) {
    inbox_.handleCreatedEvent(payload);
  } else if (endsWith("exchange.board.updated") || endsWith("load.updated")) {
    exchange_.announceBoardUpdate();
  } else {
    // Subscription acknowledgements end up here too: a burst of them makes one refresh, except
    // the burst of a switch, whose own sweep has just loaded every list.
    const bool acknowledgement = event.endsWith(QLatin1String("subscription_succeeded"));
    scheduleFullRefresh(!(acknowledgement && acknowledgementsFresh_));
  }
}

void AppState::scheduleFullRefresh(bool wanted) {
  if (!fullRefreshTimer_) {
    fullRefreshTimer_ = new QTimer(this);
    fullRefreshTimer_->setSingleShot(true);
    connect(fullRefreshTimer_, &QTimer::timeout, this, [this] {
      // The switch's channels are still being asked for: their acknowledgements go on.
      if (subscribingFresh_ && !fullRefreshWanted_) return;
      acknowledgementsFresh_ = false;
      if (!std::exchange(fullRefreshWanted_, false)) return;
      runDetached(refreshAll(), QStringLiteral("refresh after a realtime event"));
    });
  }
  fullRefreshWanted_ = fullRefreshWanted_ || wanted;
  fullRefreshTimer_->start(realtimeDelays_.fullRefresh);
}
void AppState::resetRealtimeState() {
  if (fullRefreshTimer_) fullRefreshTimer_->stop();
  fullRefreshWanted_ = false;
  acknowledgementsFresh_ = false;
  subscribingFresh_ = false;
  chats_.resetRealtime();
}

QCoro::Task<> AppState::syncAfterRealtimeReconnect() {
  // The client has re-subscribed the channels it remembers; this adds the chats listed since.
  co_await subscribeRealtimeChannels();
  std::vector<QCoro::Task<>> syncs;
  const QList<ChatRoom> listed = chats_.list();
  for (const ChatRoom &room : listed) syncs.push_back(chats_.syncChatMessages(room.id));
  std::exception_ptr firstFailure;
  for (auto &sync : syncs) {
    try {
      co_await std::move(sync);
    } catch (...) {
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  co_await exchange_.refreshExchangeBoard();
  co_await inbox_.refreshInbox();
}
