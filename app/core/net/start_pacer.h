// Spreads the starts of network requests over turns of the event loop: starting one costs the
// UI thread tens of microseconds inside Qt's network layer (much of it after the call, in a
// posted event), so a burst of requests (a receipt for each of a hundred chats in a realtime
// flood, the catch-up of every chat after a reconnection) would block a single turn for
// milliseconds. A few start per turn; the rest start in the next turns, in the order asked.
#pragma once

#include <QObject>
#include <QQueue>
#include <coroutine>
#include <memory>

class QTimer;

class StartPacer : public QObject {
 public:
  // Starts one turn may make; Qt opens six connections to a host, so more would only queue there.
  static constexpr int kStartsPerTurn = 8;

  explicit StartPacer(QObject *parent = nullptr);
  ~StartPacer() override { *alive_ = false; }

  // `co_await pacer.turn()` goes on at once while this turn has room and no earlier request
  // waits, else in a later turn.
  struct Turn {
    StartPacer *pacer;
    bool await_ready() const { return pacer->take(); }
    void await_suspend(std::coroutine_handle<> waiting) const { pacer->waiting_.enqueue(waiting); }
    void await_resume() const {}
  };
  Turn turn() { return Turn{this}; }

 private:
  bool take();
  void nextTurn();

  QTimer *timer_;
  int started_ = 0;
  QQueue<std::coroutine_handle<>> waiting_;
  // Cleared when the pacer goes away, which a resumed request may bring about (a sign-out that
  // ends the client); the requests still waiting then are never started.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
