// The one session guard of the application state. The state's requests go out through it, its
// operations await their other steps through it and decide on a rollback through it, so an
// answer, a failure or a rollback of a session that has ended reaches nothing: the waiting
// operation gets `SessionEnded` instead and stops where it waited.
#pragma once

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/net/query_map.h"
#include "core/task_util.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

class SessionGuard {
 public:
  // A step's failure, null when it succeeded (a task cannot carry an exception_ptr itself).
  struct Failure {
    std::exception_ptr error;
    operator std::exception_ptr() const { return error; }
  };

  // `api` sends the requests; not owned.
  explicit SessionGuard(ApiClient *api) : api_(api) {}
  // Whatever still waits ends as though the session had ended.
  ~SessionGuard() { ++*generation_; }
  SessionGuard(const SessionGuard &) = delete;
  SessionGuard &operator=(const SessionGuard &) = delete;

  quint64 generation() const { return *generation_; }
  bool isCurrent(quint64 generation) const { return generation == *generation_; }
  // Ends the current session (sign-out, a sign-in, a switch of user): everything under way
  // stops at its next step.
  void advance() { ++*generation_; }

  // The state's requests: the answer, or the failure, of the session they were sent in.
  QCoro::Task<JsonObject> get(QString path, std::optional<QueryMap> query = std::nullopt) {
    return bind(api_->get(std::move(path), std::move(query)));
  }
  QCoro::Task<JsonDocument> getDocument(QString path, std::optional<QueryMap> query = std::nullopt) {
    return bind(api_->getDocument(std::move(path), std::move(query)));
  }
  QCoro::Task<JsonObject> post(QString path, QJsonObject body = {}) {
    return bind(api_->post(std::move(path), std::move(body)));
  }
  QCoro::Task<JsonObject> put(QString path, QJsonObject body = {}) {
    return bind(api_->put(std::move(path), std::move(body)));
  }
  QCoro::Task<JsonObject> del(QString path) { return bind(api_->del(std::move(path))); }
  QCoro::Task<JsonObject> multipartPost(QString path, QList<ApiUpload> uploads, QueryMap fields = {},
                                        ProgressCallback onProgress = {}) {
    return bind(api_->multipartPost(std::move(path), std::move(uploads), std::move(fields), std::move(onProgress)));
  }

  // Any other step of an operation (a nested operation, the realtime client, a store): its
  // outcome while the session it began in is still the current one, else `SessionEnded`.
  template <typename T>
  QCoro::Task<T> bind(QCoro::Task<T> task) const {
    return bound(std::move(task), generation_);
  }

  // Waits for `task` and hands back its failure (null when it succeeded) for the operation to
  // undo its own change. The failure of an ended session is never handed back: the operation
  // gets `SessionEnded`, so no rollback reaches the next session.
  template <typename T>
  QCoro::Task<Failure> attempt(QCoro::Task<T> task) const {
    return attempted(bind(std::move(task)));
  }

  // Waits for a step whose failure must not stop the operation: a failure within the session is
  // logged as "Unable to <what>: <error>" and the operation goes on; an ended session stops it.
  template <typename T>
  QCoro::Task<> tolerate(QCoro::Task<T> task, QString what) const {
    return tolerated(attempt(std::move(task)), std::move(what));
  }

 private:
  static QCoro::Task<> tolerated(QCoro::Task<Failure> attempt, QString what) {
    const Failure failure = co_await std::move(attempt);
    if (failure.error) logFailure(what, failure.error);
  }

  template <typename T>
  static QCoro::Task<T> bound(QCoro::Task<T> task, std::shared_ptr<quint64> generation) {
    const quint64 started = *generation;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
      try {
        co_await std::move(task);
      } catch (...) {
        failure = std::current_exception();
      }
      if (*generation != started) throw SessionEnded();
      if (failure) std::rethrow_exception(failure);
    } else {
      std::optional<T> value;
      try {
        T answer = co_await std::move(task);
        value.emplace(std::move(answer));
      } catch (...) {
        failure = std::current_exception();
      }
      if (*generation != started) throw SessionEnded();
      if (failure) std::rethrow_exception(failure);
      co_return std::move(*value);
    }
  }

  template <typename T>
  static QCoro::Task<Failure> attempted(QCoro::Task<T> task) {
    try {
      co_await std::move(task);
    } catch (const SessionEnded &) {
      throw;
    } catch (...) {
      co_return Failure{std::current_exception()};
    }
    co_return Failure{};
  }

  ApiClient *api_;
  // Shared with the steps under way, which may end after the guard is gone.
  std::shared_ptr<quint64> generation_ = std::make_shared<quint64>(0);
};
