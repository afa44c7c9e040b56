/*
 * Rewrites the credential lists in copies of the server's passkey options and leaves the other
 * members as they came. Both functions share one list normaliser and differ in how they treat a
 * missing list.
 */
#include "core/auth/passkey_options.h"

#include "core/records/json_read.h"

namespace {

// Keeps the objects of a credential list, in order, each with "transports" as texts.
JsonArray normalizeCredentialList(const JsonValue &value) {
  // Anything but a list, a missing member included, gives an empty list.
  JsonArray out;
  if (!value.isArray()) return out;
  for (const JsonValue &item : value.toArray()) {
    if (!item.isMap()) continue;
    JsonObject credential = item.toMap();
    const JsonValue transports = credential.value(QLatin1StringView("transports"));
    JsonArray texts;
    if (transports.isArray())
      for (const JsonValue &transport : transports.toArray()) texts.append(json_read::textForm(transport));
    // Inserted even when the server sent no list, so each kept credential carries one, empty if
    // need be.
    credential.insert(QLatin1StringView("transports"), texts);
    out.append(credential);
  }
  return out;
}

}  // namespace

JsonObject normalizePasskeyRegistrationOptions(const JsonObject &options) {
  JsonObject out = options;
  out.insert(QLatin1StringView("excludeCredentials"),
             normalizeCredentialList(options.value(QLatin1StringView("excludeCredentials"))));
  return out;
}

JsonObject normalizePasskeyAuthenticationOptions(const JsonObject &options) {
  JsonObject out = options;
  if (options.contains(QLatin1StringView("allowCredentials")))
    out.insert(QLatin1StringView("allowCredentials"),
               normalizeCredentialList(options.value(QLatin1StringView("allowCredentials"))));
  return out;
}
