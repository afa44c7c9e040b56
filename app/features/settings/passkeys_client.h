// The passkey requests of the account pane: the account's passkeys, creating one on this
// computer through the platform authenticator, and deleting one. The list lives only in the
// dialog that asked for it; these calls keep nothing.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <QList>

class ApiClient;
class PasskeyAuthenticator;

namespace passkeys {

// GET /passkeys: the objects of "data" as the server sent them (none when it is missing).
QCoro::Task<QList<JsonObject>> list(ApiClient *api);
// Registration options from the server, the authenticator's credential for them, and that
// credential registered under `name`. Without an authenticator passkeys are unavailable.
QCoro::Task<> create(ApiClient *api, PasskeyAuthenticator *authenticator, QString name);
// DELETE /passkeys/<id>, the id as one path segment.
QCoro::Task<> remove(ApiClient *api, QString id);

// The authenticator's registration answer in the form the server reads: "id", "rawId",
// "type", "response" (client data, attestation object, transports when there are any) and
// "clientExtensionResults", which says only whether the prf extension was reported.
QJsonObject registrationCredential(const QJsonObject &answer);

// A member of a passkey object in its text form, empty when it is missing or null.
QString field(const JsonObject &passkey, QLatin1StringView key);

// "Security key | Last used 07/03/2026", "Not used yet", ...: what the row says under the name.
QString rowSubtitle(const JsonObject &passkey);

}  // namespace passkeys

// What the user is told about a failed passkey creation: the platform's refusals that have a
// known cause in plain words, any other failure's own text unchanged.
QString friendlyPasskeyError(const QString &text);
