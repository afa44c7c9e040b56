/*
 * Both requests fail with PasskeyUnavailableError, whatever options they are given.
 */
#include "platform/linux_passkey_authenticator.h"

QCoro::Task<QJsonObject> LinuxPasskeyAuthenticator::authenticate(QJsonObject) {
  throw PasskeyUnavailableError();
  // Never reached, but it makes this a coroutine, so the error surfaces when the task is awaited.
  co_return {};
}

QCoro::Task<QJsonObject> LinuxPasskeyAuthenticator::createCredential(QJsonObject) {
  throw PasskeyUnavailableError();
  co_return {};
}
