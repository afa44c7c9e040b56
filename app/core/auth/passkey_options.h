// Adapting the server's passkey options to what the platform authenticator reads: its
// credential descriptor lists must hold objects whose "transports" is a list of texts, while
// the server may send other shapes.
#pragma once

#include "core/net/json.h"

// A copy in which "excludeCredentials" is always a normalised list (empty when it was missing).
JsonObject normalizePasskeyRegistrationOptions(const JsonObject &options);
// A copy in which "allowCredentials" is a normalised list when the key is present (null
// becomes an empty list); without the key the copy has none either.
JsonObject normalizePasskeyAuthenticationOptions(const JsonObject &options);
