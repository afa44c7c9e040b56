/*
 * Answers the requests to list, register and delete passkeys from one in-memory list that the
 * handlers share. Registering takes two calls: the options call issues a challenge id with the
 * creation options, and the register call must bring that id back, which uses it up, before its
 * credential joins the list. The next options call then excludes the new credential as well. Each
 * handler captures the shared_ptr to this state, so the state outlives the install function and
 * stays as long as the routes hold it.
 */
#include "backend/sample_passkeys.h"

#include "backend/sample_session.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <memory>

namespace {

// State of one installation. The list holds finished JSON objects in the form the GET answer
// sends, so nothing is converted on the way out. Their ids stay distinct because registration
// refuses one that is already there.
struct Passkeys {
  QJsonArray list;
  QString challengeId;  // of the options handed out last, until they are used
  // Goes up by one with each options call, so the ids run pkc_1, pkc_2 and so on without
  // repeating.
  int nextChallenge = 1;
};

StandinResponse message(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// The dates are counted back from the moment of installation, so the list looks equally recent on
// whatever day it runs. The second entry has null for its authenticator and last use, which a
// reader of the list must accept beside text.
QJsonArray samplePasskeys() {
  const QString weekAgo = QDateTime::currentDateTimeUtc().addDays(-7).toString(Qt::ISODate);
  return QJsonArray{
      QJsonObject{{QStringLiteral("id"), QLatin1String(sample::kPasskeyId)},
                  {QStringLiteral("name"), QStringLiteral("Office laptop")},
                  {QStringLiteral("authenticator"), QStringLiteral("Security key")},
                  {QStringLiteral("last_used_at"), weekAgo},
                  {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().addDays(-40).toString(Qt::ISODate)}},
      QJsonObject{{QStringLiteral("id"), QLatin1String(sample::kHomePasskeyId)},
                  {QStringLiteral("name"), QStringLiteral("Home desktop")},
                  {QStringLiteral("authenticator"), QJsonValue::Null},
                  {QStringLiteral("last_used_at"), QJsonValue::Null},
                  {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().addDays(-3).toString(Qt::ISODate)}},
  };
}

// The 32 random bytes become 43 characters of base64url, the single padding sign being dropped.
// The buffer starts uninitialized, so the loop has to fill each byte; bounded(256) yields 0 to
// 255.
QString randomChallenge() {
  QByteArray bytes(32, Qt::Uninitialized);
  for (char &byte : bytes) byte = char(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The excluded credentials in the shapes servers send: transports missing, null or a list.
QJsonArray excluded(const QJsonArray &list) {
  QJsonArray out;
  // The position modulo 3 picks the shape: 0 sends null, 1 leaves the key out, 2 sends a list. The
  // two sample passkeys therefore get null and no key, and the list shape first appears once a
  // third passkey is stored.
  for (qsizetype i = 0; i < list.size(); ++i) {
    QJsonObject credential{{QStringLiteral("type"), QStringLiteral("public-key")},
                           {QStringLiteral("id"), list[i].toObject().value(QStringLiteral("id"))}};
    if (i % 3 == 0) credential.insert(QStringLiteral("transports"), QJsonValue::Null);
    if (i % 3 == 2) credential.insert(QStringLiteral("transports"), QJsonArray{QStringLiteral("internal")});
    out.append(credential);
  }
  return out;
}

// The challenge is new on each call and the exclusions follow the list as it stands then; the
// other members are constant.
QJsonObject creationOptions(const QJsonArray &list) {
  return QJsonObject{
      {QStringLiteral("rp"), QJsonObject{{QStringLiteral("id"), QStringLiteral("vemtor.app")},
                                         {QStringLiteral("name"), QStringLiteral("Vemtor")}}},
      {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("MQ")},
                                           {QStringLiteral("name"), QStringLiteral("+38344123456")},
                                           {QStringLiteral("displayName"), QStringLiteral("Arben Krasniqi")}}},
      {QStringLiteral("challenge"), randomChallenge()},
      {QStringLiteral("pubKeyCredParams"),
       QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("public-key")}, {QStringLiteral("alg"), -7}},
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("public-key")}, {QStringLiteral("alg"), -257}}}},
      {QStringLiteral("timeout"), 60000},
      {QStringLiteral("attestation"), QStringLiteral("none")},
      {QStringLiteral("authenticatorSelection"),
       QJsonObject{{QStringLiteral("residentKey"), QStringLiteral("required")},
                   {QStringLiteral("userVerification"), QStringLiteral("required")}}},
      {QStringLiteral("excludeCredentials"), excluded(list)},
  };
}

}  // namespace

void installSamplePasskeys(StandinServer &server) {
  const auto passkeys = std::make_shared<Passkeys>();
  passkeys->list = samplePasskeys();
  sample::routeSignedIn(server, "GET", QStringLiteral("/api/passkeys"), [passkeys](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), passkeys->list}});
  });
  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/passkeys/register/options"), [passkeys](const StandinRequest &) {
        // New options replace the id of the earlier ones: once pkc_2 is out, a registration that
        // names pkc_1 is refused.
        passkeys->challengeId = QStringLiteral("pkc_%1").arg(passkeys->nextChallenge++);
        return StandinResponse::json(QJsonObject{{QStringLiteral("challenge_id"), passkeys->challengeId},
                                                 {QStringLiteral("options"), creationOptions(passkeys->list)}});
      });
  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/passkeys/register"), [passkeys](const StandinRequest &request) {
        const QJsonObject body = request.json();
        // The empty test comes first because a body without challenge_id reads as an empty string
        // and would equal an id that is not set. Past that test, std::exchange clears the stored
        // id whether or not the two match, so a failed attempt also needs new options.
        if (passkeys->challengeId.isEmpty() ||
            body.value(QStringLiteral("challenge_id")).toString() != std::exchange(passkeys->challengeId, QString()))
          return message(QStringLiteral("The passkey challenge has expired. Please try again."), 422);
        const QJsonObject credential = body.value(QStringLiteral("credential")).toObject();
        const QString id = credential.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || credential.value(QStringLiteral("response")).toObject().isEmpty())
          return message(QStringLiteral("The passkey response is invalid."), 422);
        // Keeps ids unique in the list, which the delete handler relies on when it stops at the
        // first match.
        for (const QJsonValue &stored : passkeys->list)
          if (stored.toObject().value(QStringLiteral("id")).toString() == id)
            return message(QStringLiteral("This passkey is already registered."), 422);
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        // A name that is blank after trimming is stored as null, not as empty text. The same
        // object goes into the list and into the 201 answer, so both agree.
        const QJsonObject stored{{QStringLiteral("id"), id},
                                 {QStringLiteral("name"), name.isEmpty() ? QJsonValue(QJsonValue::Null) : name},
                                 {QStringLiteral("authenticator"), QStringLiteral("Platform authenticator")},
                                 {QStringLiteral("last_used_at"), QJsonValue::Null},
                                 {QStringLiteral("created_at"), now}};
        passkeys->list.append(stored);
        return StandinResponse::json(QJsonObject{{QStringLiteral("data"), stored}}, 201);
      });
  sample::routeSignedIn(server, "DELETE", QStringLiteral("/api/passkeys/{id}"),
                        [passkeys](const StandinRequest &request) {
                          const QString id = request.params.value(QStringLiteral("id"));
                          for (qsizetype i = 0; i < passkeys->list.size(); ++i)
                            if (passkeys->list[i].toObject().value(QStringLiteral("id")).toString() == id) {
                              // The removal shifts the later entries down, which does no harm here
                              // because the handler returns at once and the index is not used
                              // again.
                              passkeys->list.removeAt(i);
                              return message(QStringLiteral("Passkey deleted."), 200);
                            }
                          return message(QStringLiteral("Passkey not found."), 404);
                        });
}
