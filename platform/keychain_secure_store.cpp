#include "platform/keychain_secure_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDebug>

namespace {

// The names under which a secret service answers on the session bus (the freedesktop one, or
// KDE's wallet, which QtKeychain also speaks).
const QStringList kSecretServiceNames{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                                      QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};

// Whether the session bus has, or can start, a secret service.
bool secretServiceOnTheBus() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  QDBusConnectionInterface *names = bus.interface();
  const QDBusReply<QStringList> activatable = names->activatableServiceNames();
  for (const QString &name : kSecretServiceNames) {
    if (names->isServiceRegistered(name).value()) return true;
    if (activatable.isValid() && activatable.value().contains(name)) return true;
  }
  return false;
}

template <typename Job>
QCoro::Task<> runJob(Job *job) {
  job->setAutoDelete(false);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::function<bool()> secretServiceReachable)
    : service_(std::move(service)),
      secretServiceReachable_(secretServiceReachable ? std::move(secretServiceReachable) : secretServiceOnTheBus) {}

bool KeychainSecureStore::isMissingBackend(int error) const {
  if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented) return true;
  // QtKeychain reports a missing bus or service and a transient failure of a present one (a
  // D-Bus time-out, a dismissed unlock prompt) alike as OtherError; only the first may send
  // the run's secrets to memory, the second fails the operation so nothing is silently lost.
  return error == QKeychain::OtherError && !secretServiceReachable_();
}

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
