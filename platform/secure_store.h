// The secure key store for secrets such as session tokens: asynchronous read, write and delete.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // Completes with the stored value, or none when the key is absent.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  // Deleting an absent key succeeds.
  virtual QCoro::Task<> remove(QString key) = 0;
  // A read of `key` is coming: a store whose reads are slow may start it now, so that the read
  // finds it under way. A write or delete of the key in between makes the read ask afresh.
  virtual void prefetch(const QString &key) { Q_UNUSED(key); }
};

// A failure of the store itself (locked, refused); the text is for the user.
class SecureStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
