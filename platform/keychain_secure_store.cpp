#include "platform/keychain_secure_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <QDebug>

namespace {

// Errors that mean "there is no secret service here", as opposed to a refusal by one.
bool isMissingBackend(QKeychain::Error error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented || error == QKeychain::OtherError;
}

template <typename Job>
QCoro::Task<> runJob(Job *job) {
  job->setAutoDelete(false);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

void KeychainSecureStore::switchToMemory(const QString &why) {
  if (fallback_) return;
  fallback_ = true;
  qDebug() << "No secret service available (" << why << "); secrets are kept in memory for this run only";
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
  if (!fallback_) {
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service_));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::NoError) co_return job->textData();
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (!isMissingBackend(job->error())) throw SecureStoreError(job->errorString().toStdString());
    switchToMemory(job->errorString());
  }
  co_return co_await memory_.read(key);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
  if (!fallback_) {
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service_));
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() == QKeychain::NoError) co_return;
    if (!isMissingBackend(job->error())) throw SecureStoreError(job->errorString().toStdString());
    switchToMemory(job->errorString());
  }
  co_await memory_.write(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
  if (!fallback_) {
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service_));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) co_return;
    if (!isMissingBackend(job->error())) throw SecureStoreError(job->errorString().toStdString());
    switchToMemory(job->errorString());
  }
  co_await memory_.remove(key);
}
