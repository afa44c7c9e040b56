// A passkey authenticator in software for the tests: it holds one credential and answers a
// sign-in request for it as a platform authenticator would (client data with the challenge,
// authenticator data, a signature), or fails as if the user cancelled.
#pragma once

#include "platform/passkey_authenticator.h"

#include <QList>

class SoftwarePasskeyAuthenticator : public PasskeyAuthenticator {
 public:
  // The credential the stand-in knows for the sample account.
  explicit SoftwarePasskeyAuthenticator(QString credentialId, QString origin = QStringLiteral("https://vemtor.app"));

  bool isAvailable() const override { return true; }
  QCoro::Task<QJsonObject> authenticate(QJsonObject requestOptions) override;
  QCoro::Task<QJsonObject> createCredential(QJsonObject creationOptions) override;

  // Every options object handed over, in order.
  QList<QJsonObject> requests;
  // When set, the next requests fail as a dismissed prompt.
  bool cancel = false;
  // When set, a created credential reports the prf extension in its extension results.
  bool reportPrf = false;

 private:
  QString credentialId_;
  QString origin_;
};
