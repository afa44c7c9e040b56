// The platform's passkey authenticator: shows the system prompt for the WebAuthn options the
// server sent (signing in with a passkey, or creating one) and answers with the credential in
// its JSON form, ready to be sent back to the server.
#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <stdexcept>

// A failure of the authenticator; the text is for the user.
class PasskeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user dismissed the system prompt.
class PasskeyCancelledError : public PasskeyError {
 public:
  PasskeyCancelledError() : PasskeyError("The passkey request was cancelled.") {}
};

// This computer has no passkey authenticator.
class PasskeyUnavailableError : public PasskeyError {
 public:
  PasskeyUnavailableError() : PasskeyError("Passkeys are not available on this computer.") {}
};

class PasskeyAuthenticator {
 public:
  virtual ~PasskeyAuthenticator() = default;

  virtual bool isAvailable() const = 0;
  // Signs in: the request options ("challenge", "rpId", "allowCredentials", ...) in, the
  // assertion credential ("id", "rawId", "type", "response") out. Throws PasskeyError.
  virtual QCoro::Task<QJsonObject> authenticate(QJsonObject requestOptions) = 0;
  // Creates a passkey: the creation options ("challenge", "rp", "user", "excludeCredentials",
  // ...) in, the attestation credential out. Throws PasskeyError.
  virtual QCoro::Task<QJsonObject> createCredential(QJsonObject creationOptions) = 0;
};
