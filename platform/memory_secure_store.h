// A secure store that keeps values in memory only: the test double, and the fallback for the
// run when the machine has no secret service.
#pragma once

#include "platform/secure_store.h"

#include <QHash>

class MemorySecureStore : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  // Test access without awaiting.
  QHash<QString, QString> values;
  // When set, every operation fails with this text.
  QString failWith;
};
