/*
 * Plays the server side of signing in by QR code and lists the countries for phone entry. A client
 * opens a session, shows its payload as a code and polls with a token; a signed-in phone sends the
 * payload back to approve or deny, and the client redeems an approved session once for the account
 * token. No timer runs: a session's age is checked when a poll, an approval or a redemption
 * touches it. The caller gets a shared script object through which it steers lifetime, delay and
 * automatic approval while the routes are in use.
 */
#include "backend/sample_signin.h"

#include "backend/sample_data.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace {

// A session starts as pending and becomes approved, denied or expired; an approved one becomes
// consumed when it is redeemed. The poll token and the payload are separate texts, so reading the
// QR code does not reveal the token that polling and redeeming require.
struct QrSession {
  QString pollToken;
  QString payload;
  QDateTime expiresAt;
  QString status = QStringLiteral("pending");
  // Counts the polls that came with the right token, for the automatic approval.
  int polls = 0;
};

struct Sessions {
  // Shared with the caller, who may change it between requests.
  std::shared_ptr<sample::QrSessions> script;
  QHash<QString, QrSession> byId;
  int next = 4101;
};

// The length must be a multiple of 4, because the generator fills whole 32-bit words and a
// remainder would stay uninitialized. The callers pass 24 and 12, which give 32 and 16 characters
// without padding.
QString randomText(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
  return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

StandinResponse message(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// A session past its time reads as expired unless it already ended otherwise.
void age(QrSession &session) {
  // Approved, denied and consumed sessions keep their status after that time. At the exact moment
  // of expiry a pending one already counts as expired.
  if (session.status == u"pending" && QDateTime::currentDateTimeUtc() >= session.expiresAt)
    session.status = QStringLiteral("expired");
}

// The name is read as UTF-8 for the sake of Türkiye; the two codes are plain ASCII.
QJsonObject country(const char *iso2, const char *name, const char *dial) {
  return {{QStringLiteral("iso2"), QString::fromLatin1(iso2)},
          {QStringLiteral("name"), QString::fromUtf8(name)},
          {QStringLiteral("dial_code"), QString::fromLatin1(dial)}};
}

// The countries the marketplace serves, unsorted as the server keeps them; one without a dial
// code, which the client leaves out.
QJsonArray countries() {
  // The dial code does not identify a country, since the United States and Canada share +1; iso2
  // does. American Samoa adds a code with a hyphen.
  return {country("XK", "Kosovo", "+383"),
          country("AL", "Albania", "+355"),
          country("MK", "North Macedonia", "+389"),
          country("RS", "Serbia", "+381"),
          country("ME", "Montenegro", "+382"),
          country("BA", "Bosnia and Herzegovina", "+387"),
          country("HR", "Croatia", "+385"),
          country("SI", "Slovenia", "+386"),
          country("HU", "Hungary", "+36"),
          country("AT", "Austria", "+43"),
          country("DE", "Germany", "+49"),
          country("CH", "Switzerland", "+41"),
          country("IT", "Italy", "+39"),
          country("FR", "France", "+33"),
          country("NL", "Netherlands", "+31"),
          country("BE", "Belgium", "+32"),
          country("PL", "Poland", "+48"),
          country("CZ", "Czechia", "+420"),
          country("SK", "Slovakia", "+421"),
          country("RO", "Romania", "+40"),
          country("BG", "Bulgaria", "+359"),
          country("GR", "Greece", "+30"),
          country("TR", "Türkiye", "+90"),
          country("GB", "United Kingdom", "+44"),
          country("US", "United States", "+1"),
          country("CA", "Canada", "+1"),
          country("AS", "American Samoa", "+1-684"),
          country("AQ", "Antarctica", "")};
}

}  // namespace

std::shared_ptr<sample::QrSessions> installSampleSignin(StandinServer &server) {
  auto sessions = std::make_shared<Sessions>();
  sessions->script = std::make_shared<sample::QrSessions>();
  // Gives 0 when the variable is unset or not a number, which turns automatic approval off.
  sessions->script->approveAtPoll = qEnvironmentVariableIntValue("VEMTOR_STANDIN_QR_APPROVE_POLLS");

  server.route("POST", QStringLiteral("/api/auth/qr-sessions"), [sessions](const StandinRequest &request) {
    if (request.json().value(QStringLiteral("device_name")).toString().isEmpty())
      return message(QStringLiteral("The device name field is required."), 422);
    const QString id = QStringLiteral("qr_") + QString::number(sessions->next++);
    QrSession session;
    session.pollToken = randomText(24);
    // The payload carries the session id and a random key, so no two sessions share one; the
    // approval relies on that to find its session.
    session.payload = QStringLiteral("vemtor://auth/qr?session=%1&key=%2").arg(id, randomText(12));
    // The lifetime is read when the session opens, so changing it in the script affects later
    // sessions and not this one.
    session.expiresAt = QDateTime::currentDateTimeUtc().addSecs(sessions->script->lifetimeSeconds);
    sessions->byId.insert(id, session);
    // Lets the holder of the script act as the phone without reading the QR code.
    sessions->script->lastPayload = session.payload;
    return StandinResponse::json(QJsonObject{{QStringLiteral("session_id"), id},
                                             {QStringLiteral("poll_token"), session.pollToken},
                                             {QStringLiteral("qr_payload"), session.payload},
                                             {QStringLiteral("expires_at"), session.expiresAt.toString(Qt::ISODate)},
                                             {QStringLiteral("status"), session.status}},
                                 201);
  });

  server.route("GET", QStringLiteral("/api/auth/qr-sessions/{id}"), [sessions](const StandinRequest &request) {
    auto it = sessions->byId.find(request.params.value(QStringLiteral("id")));
    if (it == sessions->byId.end()) return message(QStringLiteral("QR session not found."), 404);
    if (request.query.queryItemValue(QStringLiteral("poll_token")) != it->pollToken)
      return message(QStringLiteral("Invalid poll token."), 403);
    // Runs before the automatic approval, so a session that has run out is reported as expired and
    // cannot be approved by a poll.
    age(*it);
    ++it->polls;
    // With approveAtPoll at 3, the first two polls answer "pending" and the third already answers
    // "approved". The comparison is "at least", so lowering the number during a run takes effect
    // at the next poll.
    if (it->status == u"pending" && sessions->script->approveAtPoll > 0 && it->polls >= sessions->script->approveAtPoll)
      it->status = QStringLiteral("approved");
    StandinResponse response = StandinResponse::json(QJsonObject{{QStringLiteral("status"), it->status}});
    response.delayMs = sessions->script->pollDelayMs;
    return response;
  });

  // What the phone of a signed-in user sends after scanning: the payload it read.
  server.route("POST", QStringLiteral("/api/auth/qr-sessions/approve"), [sessions](const StandinRequest &request) {
    if (!sample::authorized(request)) return message(QStringLiteral("Unauthenticated."), 401);
    const QString payload = request.json().value(QStringLiteral("qr_payload")).toString();
    // Approves unless the body says false outright: a missing or non-boolean value falls back to
    // true.
    const bool deny = request.json().value(QStringLiteral("approve")).toBool(true) == false;
    // The phone knows the payload and not the id, so the sessions are searched one by one. The
    // loop variable is a reference, since the new status must land in the stored session.
    for (QrSession &session : sessions->byId) {
      if (session.payload != payload) continue;
      age(session);
      // Only the first answer counts: a second scan gets 409, and so does a scan after the time
      // has run out.
      if (session.status != u"pending") return message(QStringLiteral("This QR code is no longer valid."), 409);
      session.status = deny ? QStringLiteral("denied") : QStringLiteral("approved");
      return StandinResponse::json(QJsonObject{{QStringLiteral("status"), session.status}});
    }
    return message(QStringLiteral("QR session not found."), 404);
  });

  server.route("POST", QStringLiteral("/api/auth/qr-sessions/{id}/redeem"), [sessions](const StandinRequest &request) {
    auto it = sessions->byId.find(request.params.value(QStringLiteral("id")));
    if (it == sessions->byId.end()) return message(QStringLiteral("QR session not found."), 404);
    const QJsonObject body = request.json();
    if (body.value(QStringLiteral("poll_token")).toString() != it->pollToken)
      return message(QStringLiteral("Invalid poll token."), 403);
    age(*it);
    // Tested on its own to give a used code its own message; pending, denied and expired sessions
    // fall to the next line.
    if (it->status == u"consumed") return message(QStringLiteral("This QR code has already been used."), 409);
    if (it->status != u"approved") return message(QStringLiteral("This QR code has not been approved."), 409);
    // Set before the answer is built, so the token is handed out once per session.
    it->status = QStringLiteral("consumed");
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                    {QStringLiteral("remember_device"), body.value(QStringLiteral("remember_device")).toBool()}});
  });

  server.route("GET", QStringLiteral("/api/locations/countries"), [](const StandinRequest &request) {
    const QJsonArray list = countries();
    QString fallback = QStringLiteral("XK");
    const QString region = request.query.queryItemValue(QStringLiteral("device_region")).toUpper();
    // The region replaces the default only if the list has it: "de" becomes DE, while an unknown
    // or missing region leaves XK.
    for (const QJsonValue &item : list)
      if (item.toObject().value(QStringLiteral("iso2")).toString() == region) fallback = region;
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), list}, {QStringLiteral("default_country_iso2"), fallback}});
  });
  // The same object the handlers read, so the caller's later changes reach them.
  return sessions->script;
}
