// The secure store on the desktop's secret service (through QtKeychain). Where no secret
// service answers, values live in memory for this run only and are never written in the clear.
#pragma once

#include "platform/memory_secure_store.h"
#include "platform/secure_store.h"

class KeychainSecureStore : public SecureStore {
 public:
  explicit KeychainSecureStore(QString service = QStringLiteral("vemtor-desktop"));

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  bool usingMemoryFallback() const { return fallback_; }

 private:
  void switchToMemory(const QString &why);

  QString service_;
  bool fallback_ = false;
  MemorySecureStore memory_;
};
