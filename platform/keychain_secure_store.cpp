#include "platform/keychain_secure_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroFuture>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDebug>
#include <QPromise>
#include <QThread>

namespace {

// The names under which a secret service answers on the session bus (the freedesktop one, or
// KDE's wallet, which QtKeychain also speaks).
const QStringList kSecretServiceNames{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                                      QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};

// The secret services (of the names above) that the session bus has or can start.
QStringList secretServicesOnTheBus() {
  QStringList found;
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return found;
  QDBusConnectionInterface *names = bus.interface();
  const QDBusReply<QStringList> activatable = names->activatableServiceNames();
  for (const QString &name : kSecretServiceNames)
    if (names->isServiceRegistered(name).value() || (activatable.isValid() && activatable.value().contains(name)))
      found << name;
  return found;
}

bool secretServiceOnTheBus() { return !secretServicesOnTheBus().isEmpty(); }

// Whether the freedesktop secret service answers that it holds no item at all for `key` of
// `service`, locked or not. QtKeychain's client for that service (libsecret, with GLib's I/O
// and type system) costs several megabytes; start-up asks only this question when nobody is
// signed in, so the sign-in screen never loads it. The search needs no encrypted session: it
// answers item paths, no secrets. Any doubt (KDE's wallet on the bus, which QtKeychain may
// prefer; no answer; an error) answers false, and QtKeychain is asked as before.
bool secretServiceHoldsNothingFor(const QString &service, const QString &key) {
  const QString freedesktop = kSecretServiceNames.first();
  if (secretServicesOnTheBus() != QStringList{freedesktop}) return false;
  static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
  Q_UNUSED(registered);
  // QtKeychain files a secret under these two attributes, a schema and a type; the last two are
  // left out so that the search finds at least what QtKeychain would read.
  const QMap<QString, QString> attributes{{QStringLiteral("user"), key}, {QStringLiteral("server"), service}};
  QDBusMessage search =
      QDBusMessage::createMethodCall(freedesktop, QStringLiteral("/org/freedesktop/secrets"),
                                     QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
  search << QVariant::fromValue(attributes);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(search, QDBus::Block, 5000);
  // The answer is two lists of item paths: the unlocked items and the locked ones.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return false;
  for (const QVariant &items : reply.arguments()) {
    if (items.userType() != qMetaTypeId<QDBusArgument>()) return false;
    if (!qdbus_cast<QList<QDBusObjectPath>>(items.value<QDBusArgument>()).isEmpty()) return false;
  }
  return true;
}

// QtKeychain keeps one queue of jobs for the process and expects every job on the thread that
// made it, so all stores share one thread. It ends with the application.
QObject *keychainContext() {
  struct Shared {
    QThread thread;
    QObject *context = new QObject;
  };
  static Shared *shared = nullptr;
  if (!shared) {
    shared = new Shared;
    shared->thread.setObjectName(QStringLiteral("secure store"));
    shared->context->moveToThread(&shared->thread);
    QObject::connect(&shared->thread, &QThread::finished, shared->context, &QObject::deleteLater);
    shared->thread.start();
    qAddPostRoutine([] {
      shared->thread.quit();
      shared->thread.wait();
      delete shared;
      shared = nullptr;
    });
  }
  return shared->context;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::function<bool()> secretServiceReachable)
    : service_(std::move(service)),
      secretServiceReachable_(secretServiceReachable ? std::move(secretServiceReachable) : secretServiceOnTheBus) {
  context_ = keychainContext();
}

QCoro::Task<KeychainSecureStore::Outcome> KeychainSecureStore::run(Operation operation, QString key, QString value) {
  auto outcome = std::make_shared<Outcome>();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  QObject *context = context_;
  QMetaObject::invokeMethod(
      context,
      [context, operation, service = service_, key, value, outcome, promise, keychainAsked = keychainAsked_] {
        if (!*keychainAsked && operation == Operation::read && secretServiceHoldsNothingFor(service, key)) {
          outcome->answered = true;
          outcome->error = QKeychain::EntryNotFound;
          promise->finish();
          return;
        }
        *keychainAsked = true;
        QKeychain::Job *job = nullptr;
        switch (operation) {
          case Operation::read:
            job = new QKeychain::ReadPasswordJob(service, context);
            break;
          case Operation::write: {
            auto *write = new QKeychain::WritePasswordJob(service, context);
            write->setTextData(value);
            job = write;
            break;
          }
          case Operation::remove:
            job = new QKeychain::DeletePasswordJob(service, context);
            break;
        }
        job->setKey(key);
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, context, [outcome, promise](QKeychain::Job *finished) {
          outcome->answered = true;
          outcome->error = finished->error();
          outcome->errorString = finished->errorString();
          if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished)) outcome->text = read->textData();
          promise->finish();
        });
        job->start();
      },
      Qt::QueuedConnection);
  auto awaitable = qCoro(done);
  co_await awaitable.waitForFinished();
  // The store's thread ended first (the program is closing): no answer is not an empty one.
  if (!outcome->answered) throw SecureStoreError("The secure store closed before it answered");
  co_return *outcome;
}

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

bool KeychainSecureStore::settled(const Outcome &job, bool absentCounts) {
  if (job.error == QKeychain::NoError || (absentCounts && job.error == QKeychain::EntryNotFound)) return true;
  if (!isMissingBackend(job.error)) throw SecureStoreError(job.errorString.toStdString());
  switchToMemory(job.errorString);
  return false;
}

void KeychainSecureStore::prefetch(const QString &key) {
  if (fallback_ || prefetched_) return;
  prefetchedKey_ = key;
  prefetched_ = run(Operation::read, key);
}

QCoro::Task<KeychainSecureStore::Outcome> KeychainSecureStore::readJob(const QString &key) {
  if (prefetched_ && prefetchedKey_ == key) return *std::exchange(prefetched_, std::nullopt);
  return run(Operation::read, key);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
  if (!fallback_) {
    QCoro::Task<Outcome> running = readJob(key);
    const Outcome job = co_await std::move(running);
    if (settled(job, true)) co_return job.error == QKeychain::NoError ? std::optional(job.text) : std::nullopt;
  }
  co_return co_await memory_.read(key);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
  if (prefetchedKey_ == key) prefetched_.reset();
  if (!fallback_) {
    QCoro::Task<Outcome> running = run(Operation::write, key, value);
    const Outcome job = co_await std::move(running);
    if (settled(job, false)) co_return;
  }
  co_await memory_.write(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
  if (prefetchedKey_ == key) prefetched_.reset();
  if (!fallback_) {
    QCoro::Task<Outcome> running = run(Operation::remove, key);
    const Outcome job = co_await std::move(running);
    if (settled(job, true)) co_return;
  }
  co_await memory_.remove(key);
}
