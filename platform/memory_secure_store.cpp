/*
 * Works directly on the public hash without suspending; a non-empty failWith makes each operation
 * throw before it touches the values.
 */
#include "platform/memory_secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
  if (!failWith.isEmpty()) throw SecureStoreError(failWith.toStdString());
  const auto it = values.constFind(key);
  // Looking up by iterator tells an absent key from one stored with an empty value.
  if (it == values.cend()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
  if (!failWith.isEmpty()) throw SecureStoreError(failWith.toStdString());
  values.insert(key, value);
  co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
  if (!failWith.isEmpty()) throw SecureStoreError(failWith.toStdString());
  values.remove(key);
  co_return;
}
