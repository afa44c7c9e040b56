// One screen's own load: the latest request wins, and the screen's LoadStatePages show it (the
// spinner while it runs, the failure's text with Retry when it failed, else the content). A
// screen keeps its `load()` and runs its request through `run`; Retry and `start` call that
// `load()` again. What a load brought belongs to the session signed in when it began: when
// another session is signed in, the loader drops it (the spinner replaces it, and a load still
// under way is overtaken) and loads again once the switch has ended, right away while the screen
// is on screen, else when it is shown next.
#pragma once

#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class LoadStatePages;
class SessionFollower;

class ScreenLoader : public QObject {
  Q_OBJECT
 public:
  enum class WhileLoading {
    Spinner,      // the spinner replaces the content while a load runs
    KeepContent,  // the content stays while a load runs (it shows what the state already has)
  };

  // `reload` is the screen's load; `what` names it in the log when it fails unseen.
  ScreenLoader(LoadStatePages *pages, std::function<QCoro::Task<>()> reload, QString what,
               WhileLoading whileLoading = WhileLoading::Spinner);

  // True from construction until the latest load has ended.
  bool isLoading() const { return loading_; }
  // The text of the latest load's failure (the beginning of a long one), or none.
  const std::optional<QString> &error() const { return error_; }

  // Starts the screen's load without waiting for it (constructor, refresh buttons, Retry).
  void start();

  // The screen is only for the sessions `audience` accepts: in any other, what it showed is
  // dropped and it loads nothing (SessionFollower::setAudience).
  void setAudience(std::function<bool(const AppState &)> audience);
  // Whether what the screen shows belongs to the session signed in then, asked later (after a
  // dialog): a change of what it shows is sent only with the token of the session it came from.
  std::function<bool()> currentLater() const;

  // Runs one request as the latest load; when it answers and no newer load began meanwhile,
  // `show` takes the answer and the content shows; a failure shows its text with Retry.
  template <typename T>
  QCoro::Task<> run(QCoro::Task<T> request, std::function<void(T)> show) {
    auto answer = std::make_shared<std::optional<T>>();
    QCoro::Task<> keeping = keep(std::move(request), answer);
    std::function<void()> showAnswer = [answer, show = std::move(show)] { show(std::move(**answer)); };
    QCoro::Task<> running = run(std::move(keeping), std::move(showAnswer));
    co_await std::move(running);
  }
  // The same for a request that leaves its answer elsewhere (in the application state).
  QCoro::Task<> run(QCoro::Task<> request, std::function<void()> show = {});

 Q_SIGNALS:
  // A load began or ended.
  void stateChanged();
  // Another session is signed in: what the screen keeps beside the pages (an open record, a
  // draft, the choices of a dialog) belongs to the old one and goes now.
  void sessionChanged();

 private:
  template <typename T>
  static QCoro::Task<> keep(QCoro::Task<T> request, std::shared_ptr<std::optional<T>> into) {
    T answer = co_await std::move(request);
    into->emplace(std::move(answer));
  }
  void finish(std::optional<QString> failure);
  void dropForNewSession();

  LoadStatePages *pages_;
  std::function<QCoro::Task<>()> reload_;
  QString what_;
  WhileLoading whileLoading_;
  LatestRequest latest_;
  SessionFollower *follower_;
  bool loading_ = true;
  std::optional<QString> error_;
};
