// The passkey authenticator on Linux: the desktop offers none, so every request fails with
// PasskeyUnavailableError and the sign-in screens can show why.
#pragma once

#include "platform/passkey_authenticator.h"

class LinuxPasskeyAuthenticator : public PasskeyAuthenticator {
 public:
  bool isAvailable() const override { return false; }
  QCoro::Task<QJsonObject> authenticate(QJsonObject requestOptions) override;
  QCoro::Task<QJsonObject> createCredential(QJsonObject creationOptions) override;
};
