// Spreads the starts of network requests over turns of the event loop: starting one costs the
// UI thread tens of microseconds inside Qt's network layer (much of it after the call, in a
// posted event), so a burst of requests (a receipt for each of a hundred chats in a realtime
// flood, the catch-up of every chat after a reconnection) would block a single turn for
// milliseconds. A few start per turn; the rest start in the next turns, in the order asked.
#pragma once

#include <QObject>
#include <QQueue>
#include <coroutine>

class QTimer;

class StartPacer : public QObject {
 public:
  // Starts one turn may make; the connections per host are six, so more gain nothing.
  static constexpr int kStartsPerTurn = 8;

  explicit StartPacer(QObject *parent = nullptr);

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
};
