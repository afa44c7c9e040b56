/*
 * Answers passkey requests in code, with no device or prompt, by building the JSON a WebAuthn
 * client would return. Signing in and registering follow the same path: record the options, throw
 * if `cancel` is set, check the credential lists in the options, then build the answer through one
 * shared helper. Registering then reshapes that sign-in answer into its own form. The answers
 * depend on the options, the id and origin given at construction and a fixed key, so equal input
 * gives equal output.
 */
#include "support/software_passkey_authenticator.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace {

// The URL alphabet without padding, as WebAuthn JSON carries binary fields: the single byte "1"
// becomes "MQ", not "MQ==".
QString base64Url(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The key the software credential signs with; a stand-in for the private key of a real one.
const QByteArray kSigningKey = QByteArrayLiteral("software-passkey-key");

QJsonObject credentialAnswer(const QString &id, const QString &type, const QString &challenge, const QString &origin,
                             const QString &rpId) {
  // Serialized once, because the signature covers the hash of these exact bytes and the answer
  // must carry the same ones.
  const QByteArray clientData = QJsonDocument(QJsonObject{{QStringLiteral("type"), type},
                                                          {QStringLiteral("challenge"), challenge},
                                                          {QStringLiteral("origin"), origin}})
                                    .toJson(QJsonDocument::Compact);
  // rpIdHash, flags (user present and verified), a zero signature counter.
  QByteArray authenticatorData = QCryptographicHash::hash(rpId.toUtf8(), QCryptographicHash::Sha256);
  // 0x05 is bit 0 (present, 0x01) plus bit 2 (verified, 0x04). With the 32-byte hash before it and
  // the 4 counter bytes after it, the data is 37 bytes long.
  authenticatorData.append(char(0x05));
  authenticatorData.append(QByteArray(4, '\0'));
  // An HMAC over 37 + 32 = 69 bytes, so checking it takes the same key rather than a public one.
  const QByteArray signature = QMessageAuthenticationCode::hash(
      authenticatorData + QCryptographicHash::hash(clientData, QCryptographicHash::Sha256), kSigningKey,
      QCryptographicHash::Sha256);
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("rawId"), id},
      {QStringLiteral("type"), QStringLiteral("public-key")},
      {QStringLiteral("authenticatorAttachment"), QStringLiteral("platform")},
      {QStringLiteral("clientExtensionResults"), QJsonObject{}},
      {QStringLiteral("response"), QJsonObject{{QStringLiteral("clientDataJSON"), base64Url(clientData)},
                                               {QStringLiteral("authenticatorData"), base64Url(authenticatorData)},
                                               {QStringLiteral("signature"), base64Url(signature)},
                                               {QStringLiteral("userHandle"), base64Url(QByteArrayLiteral("1"))}}},
  };
}

}  // namespace

SoftwarePasskeyAuthenticator::SoftwarePasskeyAuthenticator(QString credentialId, QString origin)
    : credentialId_(std::move(credentialId)), origin_(std::move(origin)) {}

QCoro::Task<QJsonObject> SoftwarePasskeyAuthenticator::authenticate(QJsonObject requestOptions) {
  // Recorded before any throw, so cancelled and refused requests are kept too.
  requests.append(requestOptions);
  if (cancel) throw PasskeyCancelledError();
  const QJsonValue allowed = requestOptions.value(QStringLiteral("allowCredentials"));
  // Without a list the credential answers for any account; an empty list matches nothing and ends
  // in the error.
  if (allowed.isArray()) {
    bool known = false;
    for (const QJsonValue &item : allowed.toArray())
      known = known || item.toObject().value(QStringLiteral("id")).toString() == credentialId_;
    if (!known) throw PasskeyError("No passkey for this account is saved on this device.");
  }
  co_return credentialAnswer(credentialId_, QStringLiteral("webauthn.get"),
                             requestOptions.value(QStringLiteral("challenge")).toString(), origin_,
                             requestOptions.value(QStringLiteral("rpId")).toString());
}

QCoro::Task<QJsonObject> SoftwarePasskeyAuthenticator::createCredential(QJsonObject creationOptions) {
  requests.append(creationOptions);
  if (cancel) throw PasskeyCancelledError();
  // A missing list reads as an empty array, so nothing is excluded.
  for (const QJsonValue &item : creationOptions.value(QStringLiteral("excludeCredentials")).toArray())
    if (item.toObject().value(QStringLiteral("id")).toString() == credentialId_)
      // Worded as platform authenticators word it, so that the client's mapping of it is exercised.
      throw PasskeyError(
          "The operation couldn't be completed. (MatchedExcludedCredential: a passkey for this account is already "
          "saved on this device.)");
  // Creation options nest the relying party's id under `rp`, while sign-in options hold it at the
  // top level as `rpId`.
  const QJsonObject rp = creationOptions.value(QStringLiteral("rp")).toObject();
  QJsonObject answer = credentialAnswer(credentialId_, QStringLiteral("webauthn.create"),
                                        creationOptions.value(QStringLiteral("challenge")).toString(), origin_,
                                        rp.value(QStringLiteral("id")).toString());
  // `value()` returns a copy, so the edits below reach the answer only once the object is inserted
  // again.
  QJsonObject response = answer.value(QStringLiteral("response")).toObject();
  response.remove(QStringLiteral("signature"));
  response.remove(QStringLiteral("userHandle"));
  response.insert(QStringLiteral("attestationObject"), base64Url(QByteArrayLiteral("none")));
  response.insert(QStringLiteral("transports"), QJsonArray{QStringLiteral("internal")});
  answer.insert(QStringLiteral("response"), response);
  // Replaces the empty extension results from the helper; otherwise they stay `{}`.
  if (reportPrf)
    answer.insert(QStringLiteral("clientExtensionResults"),
                  QJsonObject{{QStringLiteral("prf"), QJsonObject{{QStringLiteral("enabled"), true}}}});
  co_return answer;
}
