// The event loop's longest block, by the UI thread's own work.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <ctime>

namespace screen_walk {

// A timer on the UI thread notes the gaps between its ticks; a gap counts the UI thread's own
// processor time in it (what the program did there, not a wait for a core on a machine busy
// with other work), and its time on the clock for the report.
class LoopWatch {
 public:
  struct Block {
    double ownMs = 0;  // the UI thread's processor time in the longest gap
    qint64 clockMs = 0;
  };

  LoopWatch() {
    ticks_.setInterval(2);
    QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
  }
  void start() {
    reset();
    ticks_.start();
  }
  void stop() {
    tick();
    ticks_.stop();
  }
  // The longest block since the last reset.
  Block worst() {
    tick();
    return worst_;
  }
  void reset() {
    worst_ = {};
    clock_.start();
    lastClock_ = 0;
    lastCpu_ = threadCpuMs();
  }

  // The processor time the calling thread has used: a step's own work, however long it waited
  // for a core.
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }

 private:
  void tick() {
    const qint64 now = clock_.elapsed();
    const double cpu = threadCpuMs();
    if (cpu - lastCpu_ > worst_.ownMs) worst_ = {cpu - lastCpu_, now - lastClock_};
    lastClock_ = now;
    lastCpu_ = cpu;
  }

  QTimer ticks_;
  QElapsedTimer clock_;
  qint64 lastClock_ = 0;
  double lastCpu_ = 0;
  Block worst_;
};

}  // namespace screen_walk
