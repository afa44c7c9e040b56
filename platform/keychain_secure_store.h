// The secure store on the desktop's secret service (through QtKeychain). Where no secret
// service answers, values live in memory for this run only and are never written in the clear.
#pragma once

#include "platform/memory_secure_store.h"
#include "platform/secure_store.h"

#include <functional>

class KeychainSecureStore : public SecureStore {
 public:
  // `secretServiceReachable` tells whether the desktop has a secret service at all (by default:
  // one is registered or can be started on the session bus); a seam for tests.
  explicit KeychainSecureStore(QString service = QStringLiteral("vemtor-desktop"),
                               std::function<bool()> secretServiceReachable = {});

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  bool usingMemoryFallback() const { return fallback_; }

 private:
  void switchToMemory(const QString &why);
  bool isMissingBackend(int error) const;

  QString service_;
  std::function<bool()> secretServiceReachable_;
  bool fallback_ = false;
  MemorySecureStore memory_;
};
