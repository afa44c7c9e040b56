// The QR sign-in of the sign-in screen: creates a sign-in session on the server, polls it while
// a signed-in phone decides, redeems an approved one for a token, saves the token and lets the
// application state restore the session as at program start. Lives as long as the screen; an
// answer that arrives after it is gone changes nothing, but a redemption already sent still
// signs in.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

class AppState;
class QTimer;

class QrLoginSession : public QObject {
  Q_OBJECT
 public:
  // The period of the polls; tests shorten it.
  static std::chrono::milliseconds pollInterval;

  explicit QrLoginSession(AppState *state, QObject *parent = nullptr);

  const std::optional<QString> &sessionId() const { return sessionId_; }
  const std::optional<QString> &payload() const { return payload_; }
  const std::optional<QDateTime> &expiry() const { return expiry_; }
  const QString &status() const { return status_; }
  bool creating() const { return creating_; }
  bool redeeming() const { return redeeming_; }
  bool busy() const { return creating_ || redeeming_; }
  const std::optional<QString> &error() const { return error_; }
  bool polling() const;
  bool rememberDevice() const { return rememberDevice_; }
  void setRememberDevice(bool remember);

  // Whether the screen shows the QR card; creation and polling happen only then.
  bool active() const { return active_; }
  // Leaving stops the polling and keeps the session; returning resumes a pending session,
  // replaces a finished one and otherwise makes sure one exists.
  void setActive(bool active);

  // Queues one creation for the next turn of the event loop unless a code is shown or a
  // creation runs or is queued already.
  void ensureStarted();
  // Creates a session; `force` drops the code shown at once, otherwise it stays until the new
  // one arrives. Without force, only when there is no code yet or the old one is finished.
  void start(bool force = false);
  // Cancels the poll timer.
  void stopPolling();

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> create(bool force);
  QCoro::Task<> poll();
  void startPolling();
  void pollOnce();

  QPointer<AppState> state_;
  QTimer *timer_;
  bool active_ = true;
  std::optional<QString> sessionId_;
  std::optional<QString> pollToken_;
  std::optional<QString> payload_;
  std::optional<QDateTime> expiry_;
  QString status_ = QStringLiteral("pending");
  bool creating_ = false;
  bool redeeming_ = false;
  bool startQueued_ = false;
  std::optional<QString> error_;
  bool rememberDevice_ = true;
};
