// The live connection to the server's realtime channel: one WebSocket speaking the channels
// protocol (version 7), private-channel authorisation, resubscription on every new socket and
// reconnection with back-off. It forwards event names and payloads and knows nothing of chats.
#pragma once

#include "core/app_config.h"
#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QTimer;
class QWebSocket;

class RealtimeService : public QObject {
  Q_OBJECT
 public:
  // Called synchronously for every application event: its name and its payload.
  using EventHandler = std::function<void(const QString &event, const JsonObject &payload)>;
  // Called after every successful reconnection so the caller can catch up.
  using ReconnectHandler = std::function<QCoro::Task<>()>;

  static constexpr std::chrono::milliseconds kConnectTimeout{10000};
  // What one turn of the event loop spends on the channel before the rest of its frames wait for
  // the next turn: reading them from the socket, the answers and requests their handling brought,
  // and handling them.
  static constexpr std::chrono::nanoseconds kTurnBudget = std::chrono::milliseconds(5);
  // What a turn handles at least, however long its other work took, so that a flood moves on.
  static constexpr std::chrono::nanoseconds kLeastSlice = std::chrono::milliseconds(1);
  static constexpr std::chrono::milliseconds kBackoffUnit{1000};
  static inline const QString kClientName = QStringLiteral("vemtor-desktop");

  // `api` supplies the HTTP client and the API base URL; it is not owned.
  RealtimeService(ApiClient *api, AppConfig config, QObject *parent = nullptr);
  ~RealtimeService() override;

  QCoro::Task<> connect(QString token, EventHandler onEvent, ReconnectHandler afterReconnect);
  QCoro::Task<> disconnect();
  // Loads the socket's TLS support on a worker thread, once: every new socket asks for it, and
  // loaded by the first connect() it would stall the UI thread while a signed-in screen
  // is about to be drawn.
  void prepare();

  QCoro::Task<> subscribeUser(qint64 userId);
  QCoro::Task<> subscribeChat(qint64 chatId);
  QCoro::Task<> subscribeExchangeBoard();

  bool isConnected() const { return connected_; }
  // Frames received and not handled yet.
  bool hasWaitingFrames() const { return !frameBacklog_.isEmpty(); }

  // "<scheme>://<host>:<port>/app/<key>?protocol=7&client=…&version=1.0.0&flash=false"
  QUrl socketUrl() const;
  // The API base URL's origin with the path "/broadcasting/auth".
  QUrl authUrl() const;

  // Seams for tests: how long a socket may take to say it is established, and the unit of the
  // back-off (delays are 1, 2, 4, 8, 16 and then 30 units).
  void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
  void setBackoffUnit(std::chrono::milliseconds unit) { backoffUnit_ = unit; }

 Q_SIGNALS:
  // A reconnection timer was started with this delay in milliseconds.
  void reconnectScheduled(qint64 delayMs);

 private:
  class ReadySignal;

  QCoro::Task<> subscribe(QString channel, bool isPrivate, bool remember = true);
  QCoro::Task<JsonObject> authorize(QString channel, QString socketId, QString token);
  QCoro::Task<> openConnection();
  QCoro::Task<> waitForReady(std::shared_ptr<ReadySignal> ready);
  QCoro::Task<> resubscribeDesiredChannels();
  QCoro::Task<> closeCurrentConnection();
  QCoro::Task<> reconnect();
  // Frames wait in order and are handled a few milliseconds' worth per turn of the event loop,
  // so that a flood never freezes the window.
  void receiveFrame(const QString &text);
  void drainFrames();
  void handleMessage(const QString &text);
  void handleDisconnect(const QString &error);
  void completeReadyError(const QString &error);
  void forgetChannel(const QString &channel);
  bool isDesired(const QString &channel) const;
  // 1, 2, 4, 8, 16 and then 30 back-off units.
  std::chrono::milliseconds backoffDelay(int attempts) const;
  // Subscribes a wanted channel again after its back-off, on the same socket.
  void retryChannelLater(const QString &channel, bool isPrivate, quint64 generation);
  void scheduleReconnect();
  void cancelReconnectTimer();
  void send(const QByteArray &text);

  ApiClient *api_;
  AppConfig config_;
  std::chrono::milliseconds connectTimeout_ = kConnectTimeout;
  std::chrono::milliseconds backoffUnit_ = kBackoffUnit;

  QPointer<QWebSocket> socket_;
  QQueue<QString> frameBacklog_;
  QTimer *drainTimer_ = nullptr;
  // Since the turn that the next drain belongs to began: the arrival of a burst on an empty
  // backlog, or the end of a drain that left frames waiting.
  QElapsedTimer turnClock_;
  // Counts sockets opened, so that work begun for one socket never touches a later one.
  quint64 socketGeneration_ = 0;
  std::shared_ptr<ReadySignal> ready_;
  // Cleared when the service goes away; waits that end later (a connect timeout) find it so.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  EventHandler onEvent_;
  ReconnectHandler afterReconnect_;
  std::optional<QString> socketId_;
  std::optional<QString> token_;
  bool connected_ = false;
  bool connecting_ = false;
  bool prepared_ = false;
  bool stopped_ = false;
  int reconnectAttempts_ = 0;
  QTimer *reconnectTimer_ = nullptr;
  QSet<QString> subscribedChannels_;
  // Insertion-ordered: channel name and whether it is private.
  QList<QPair<QString, bool>> desiredChannels_;
  // Per channel, the authorisations in a row that failed without a refusal.
  QHash<QString, int> channelAttempts_;
};
