/*
 * Carries the account's passkey operations over ApiClient and shapes the JSON on the way out and
 * back. Creation is a relay of three steps: the server's options are normalised and handed to the
 * authenticator, its answer is cut down by registrationCredential(), and the result is posted with
 * the challenge id that came with the options. Nothing is kept between calls, and a failure leaves
 * a coroutine as an exception for the caller to show. The remaining functions turn passkey objects
 * and error texts into what the user reads.
 */
#include "features/settings/passkeys_client.h"

#include "core/auth/passkey_options.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "platform/passkey_authenticator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

namespace {

// "07/03/2026": the day and month in two digits, the year as it is, in local time; text that is
// no timestamp comes back unchanged.
QString shortDate(const QString &text) {
  QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
  if (!at.isValid()) return text;
  // The local day can differ from the written one: "2026-03-07T23:30:00Z" gives 08/03/2026 on a
  // computer two hours ahead of UTC.
  const QDate day = at.toLocalTime().date();
  return QStringLiteral("%1/%2/%3")
      .arg(day.day(), 2, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.year());
}

}  // namespace

namespace passkeys {

QCoro::Task<QList<JsonObject>> list(ApiClient *api) {
  QCoro::Task<JsonObject> request = api->get(QStringLiteral("/passkeys"));
  const JsonObject answer = co_await std::move(request);
  // An entry of "data" that is no object is dropped, so callers can read members from each one
  // without checking its kind.
  QList<JsonObject> found;
  for (const JsonValue &item : answer.value(QLatin1StringView("data")).toArray())
    if (item.isMap()) found.append(item.toMap());
  co_return found;
}

QCoro::Task<> create(ApiClient *api, PasskeyAuthenticator *authenticator, QString name) {
  QCoro::Task<JsonObject> offering = api->post(QStringLiteral("/passkeys/register/options"), QJsonObject{});
  const JsonObject offer = co_await std::move(offering);
  const JsonValue offered = offer.value(QLatin1StringView("options"));
  const JsonObject options = normalizePasskeyRegistrationOptions(offered.isMap() ? offered.toMap() : JsonObject());
  // This test comes after the options request, so a failure of that request is thrown ahead of the
  // missing authenticator.
  if (!authenticator) throw PasskeyUnavailableError();
  QCoro::Task<QJsonObject> creating = authenticator->createCredential(toQJsonObject(options));
  const QJsonObject answer = co_await std::move(creating);

  // Nothing is registered before the second post: when createCredential() throws, the coroutine
  // ends above this line.
  QJsonObject body;
  // Handed back exactly as it came: the server matches it to its challenge.
  body.insert(QStringLiteral("challenge_id"), offer.value(QLatin1StringView("challenge_id")).toJsonValue());
  body.insert(QStringLiteral("name"), name);
  body.insert(QStringLiteral("credential"), registrationCredential(answer));
  QCoro::Task<JsonObject> registering = api->post(QStringLiteral("/passkeys/register"), body);
  co_await std::move(registering);
}

// An id of "a/b" gives the path "/passkeys/a%2Fb".
QCoro::Task<> remove(ApiClient *api, QString id) {
  // One path segment whatever the id holds, so that no id reaches another resource.
  const QString path = QStringLiteral("/passkeys/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
  QCoro::Task<JsonObject> request = api->del(path);
  co_await std::move(request);
}

QJsonObject registrationCredential(const QJsonObject &answer) {
  const QJsonObject given = answer.value(QStringLiteral("response")).toObject();
  // A member the authenticator left out reads as Undefined, and QJsonObject stores no key for
  // that, so the member is missing from the body instead of being null.
  QJsonObject response{{QStringLiteral("clientDataJSON"), given.value(QStringLiteral("clientDataJSON"))},
                       {QStringLiteral("attestationObject"), given.value(QStringLiteral("attestationObject"))}};
  const QJsonArray transports = given.value(QStringLiteral("transports")).toArray();
  if (!transports.isEmpty()) response.insert(QStringLiteral("transports"), transports);
  QJsonObject extensions;
  // The presence of a prf object is what counts: its own members are neither read nor passed on,
  // and only the fixed "enabled" goes out.
  if (answer.value(QStringLiteral("clientExtensionResults")).toObject().value(QStringLiteral("prf")).isObject())
    extensions.insert(QStringLiteral("prf"), QJsonObject{{QStringLiteral("enabled"), true}});
  return QJsonObject{{QStringLiteral("id"), answer.value(QStringLiteral("id"))},
                     {QStringLiteral("rawId"), answer.value(QStringLiteral("rawId"))},
                     {QStringLiteral("type"), QStringLiteral("public-key")},
                     {QStringLiteral("response"), response},
                     {QStringLiteral("clientExtensionResults"), extensions}};
}

QString field(const JsonObject &passkey, QLatin1StringView key) {
  const JsonValue value = passkey.value(key);
  return json_read::isAbsent(value) ? QString() : json_read::textForm(value);
}

QString rowSubtitle(const JsonObject &passkey) {
  // Joining a list puts the separator only between parts that exist: with no authenticator the row
  // reads just "Not used yet".
  QStringList parts;
  const QString authenticator = field(passkey, QLatin1StringView("authenticator"));
  if (!authenticator.isEmpty()) parts << authenticator;
  const QString lastUsed = field(passkey, QLatin1StringView("last_used_at"));
  parts << (lastUsed.isEmpty() ? QStringLiteral("Not used yet") : QStringLiteral("Last used ") + shortDate(lastUsed));
  return parts.join(QStringLiteral(" | "));
}

}  // namespace passkeys

QString friendlyPasskeyError(const QString &text) {
  // Finds a mark anywhere in the text, with upper and lower case kept apart, which is why one mark
  // below is listed in two spellings.
  const auto holdsAny = [&text](std::initializer_list<const char *> marks) {
    for (const char *mark : marks)
      if (text.contains(QLatin1StringView(mark))) return true;
    return false;
  };
  // The groups are tried from top to bottom and the first hit decides, so a text holding marks of
  // two groups gets the earlier message.
  if (holdsAny({"error 1006", "matchedExcludedCredential", "MatchedExcludedCredential"}))
    return QStringLiteral(
        "A passkey for this account already exists on this device or Apple account. Use the existing passkey to "
        "sign in, or delete the old passkey before creating a new one.");
  if (holdsAny({"RP ID cannot be validated", "TYPE_CREATE_PUBLIC_KEY_CREDENTIAL_DOM_EXCEPTION"}))
    return QStringLiteral(
        "Passkeys are not ready for this app build yet. Android could not verify that Vemtor is allowed to create "
        "passkeys for this domain.");
  if (holdsAny({"app origin is not allowed", "Invalid origin"}))
    return QStringLiteral(
        "Passkeys are not ready for this app build yet. The server does not allow this app build for passkeys.");
  if (holdsAny({"not associated with domain"}))
    return QStringLiteral(
        "Passkeys are not ready for this app build yet. This app is not associated with the Vemtor domain.");
  return text;
}
