// The secure store on the desktop's secret service (through QtKeychain). Where no secret
// service answers, values live in memory for this run only and are never written in the clear.
// The secret service's own work (loading its client library, opening an encrypted session,
// the round trips) runs on a thread of its own, so a read started at launch goes on while the
// window is built and painted. Until the store first needs QtKeychain, a read of a key the
// freedesktop secret service holds nothing for is answered by that service's search alone, so a
// start with nobody signed in never loads the client library. The store must outlive the operations it has
// started.
#pragma once

#include "platform/memory_secure_store.h"
#include "platform/secure_store.h"

#include <functional>
#include <memory>

class QObject;

class KeychainSecureStore : public SecureStore {
 public:
  // `secretServiceReachable` tells whether the desktop has a secret service at all (by default:
  // one is registered or can be started on the session bus); a seam for tests.
  explicit KeychainSecureStore(QString service = QStringLiteral("vemtor-desktop"),
                               std::function<bool()> secretServiceReachable = {});

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  void prefetch(const QString &key) override;

  bool usingMemoryFallback() const { return fallback_; }

 private:
  struct Outcome {
    bool answered = false;
    int error = 0;
    QString errorString;
    QString text;
  };
  enum class Operation { read, write, remove };
  // Runs the operation's job on the secret service's thread and completes with its outcome.
  QCoro::Task<Outcome> run(Operation operation, QString key, QString value = {});
  // The read started ahead for `key`, else a new one.
  QCoro::Task<Outcome> readJob(const QString &key);
  void switchToMemory(const QString &why);
  // Whether the secret service did the job (`absentCounts`: a missing entry is an answer too); a
  // failure of a present service throws, a missing service sends the run's secrets to memory.
  bool settled(const Outcome &job, bool absentCounts);
  bool isMissingBackend(int error) const;

  QString service_;
  std::function<bool()> secretServiceReachable_;
  bool fallback_ = false;
  MemorySecureStore memory_;
  QObject *context_ = nullptr;  // on the secret service's thread; the jobs' parent
  // Whether this store has asked QtKeychain yet, so that its client is loaded and the secret
  // service's search would only add a round trip. Read and written on the store's thread only.
  std::shared_ptr<bool> keychainAsked_ = std::make_shared<bool>(false);
  // A read started ahead of its caller, and its key.
  std::optional<QCoro::Task<Outcome>> prefetched_;
  QString prefetchedKey_;
};
