// The sample back end (as `vemtor-standin` serves it) answering from a thread of its own, as the
// real server is another process, so that its work never counts as the program's.
#pragma once

#include "backend/realtime_server.h"
#include "backend/sample_data.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "support/state_fixture.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace screen_walk {

// The sample back end (as `vemtor-standin` serves it) answering from its own thread. `setUp`
// runs in that thread before the first request (the switches: long strings, marks).
class StandinThread {
 public:
  using Work = std::function<void(StandinServer &, RealtimeStandin &)>;

  explicit StandinThread(const Work &setUp) {
    thread_.start();
    context_->moveToThread(&thread_);
    run([&setUp](StandinServer &server, RealtimeStandin &realtime) {
      installSampleData(server, /*moreConversations=*/true, /*threadSamples=*/true);
      server.start();
      realtime.start();
      installRealtimeAuth(server, realtime);
      if (setUp) setUp(server, realtime);
    });
  }
  ~StandinThread() {
    run([this](StandinServer &, RealtimeStandin &) {
      server_.reset();
      realtime_.reset();
    });
    // The context goes in its own thread, which deletes what is left to delete as it ends.
    context_->deleteLater();
    thread_.quit();
    thread_.wait();
  }

  // Runs `work` in the stand-in's thread and waits for it.
  void run(const Work &work) {
    QMetaObject::invokeMethod(
        context_,
        [this, &work] {
          if (!server_) {
            server_ = std::make_unique<StandinServer>();
            realtime_ = std::make_unique<RealtimeStandin>();
            QObject::connect(server_.get(), &StandinServer::requestReceived, server_.get(),
                             [this](const StandinRequest &) { ++received_; });
            server_->addAnswerHook([this](const StandinRequest &, StandinResponse &) { ++answered_; });
          }
          if (server_) work(*server_, *realtime_);
        },
        Qt::BlockingQueuedConnection);
  }

  QString apiBaseUrl() {
    QString url;
    run([&url](StandinServer &server, RealtimeStandin &) { url = server.apiBaseUrl(); });
    return url;
  }
  AppConfig config() {
    AppConfig config;
    run([&config](StandinServer &server, RealtimeStandin &realtime) {
      config = standinRealtimeConfig(server, realtime);
    });
    return config;
  }
  QList<StandinRequest> requests() {
    QList<StandinRequest> log;
    run([&log](StandinServer &server, RealtimeStandin &) { log = server.requests(); });
    return log;
  }
  // Requests received and answered so far.
  int received() const { return received_; }
  int answered() const { return answered_; }

 private:
  QThread thread_;
  // What the work is sent to in the stand-in's thread.
  QObject *context_ = new QObject;
  std::unique_ptr<StandinServer> server_;
  std::unique_ptr<RealtimeStandin> realtime_;
  std::atomic<int> received_{0};
  std::atomic<int> answered_{0};
};

}  // namespace screen_walk
