/*
 * Plays the server side of signing in by password, one-time code or passkey, and of registering,
 * changing the password and signing out. The code and passkey flows take two steps: a first
 * request stores a challenge under a new id, and a second one must name that id and bring the
 * proof, after which the challenge is removed. The handlers share one Sessions object, so a
 * changed password counts at the next login. Success hands out a constant token with a profile, so
 * no table of open sessions is kept.
 */
#include "backend/sample_session.h"

#include "backend/sample_admin.h"
#include "backend/sample_data.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <memory>

namespace {

// What the code request asked for, kept until the code is used. The purpose decides where the code
// is good: registration insists on "registration", and the administrator's code sign-in on
// "login".
struct OtpChallenge {
  QString phone;
  QString purpose;
};

struct Sessions {
  // Starts as the sample password and is replaced by the password change; the login handler
  // compares with this value, not with the constant.
  QString password = QString::fromLatin1(sample::kPassword);
  QHash<QString, OtpChallenge> otpChallenges;
  QHash<QString, QString> passkeyChallenges;  // challenge id -> challenge
  // The status is "passed" from the moment of insertion. Entries are not removed, so a client may
  // send the same id with later code requests.
  QHash<QString, QString> riskChallenges;     // id -> status
  int issued = 0;
};

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// Puts the same text in "message" and under the field in "errors", as a list, so a client can mark
// the input that was refused.
StandinResponse invalid(const QString &field, const QString &text) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text},
                                           {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{text}}}}},
                               422);
}

// Cuts off the seven characters of "Bearer " to leave the token. A missing header or another
// scheme gives an empty string, which equals no token the handlers compare it with.
QString bearer(const StandinRequest &request) {
  const QByteArray authorization = request.header("authorization");
  return authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
}

// The token is the same constant at each sign-in, so signing in again does not make an earlier
// session's token differ.
StandinResponse signedIn() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                           {QStringLiteral("user"), sample::profile()}});
}

StandinResponse signedInAsAdmin() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kAdminToken)},
                                           {QStringLiteral("user"), sample::adminProfile()}});
}

// Id128 writes the UUID as 32 hex digits without braces or dashes, of which the first 12 are kept:
// "otp_" gives an id of 16 characters.
QString newId(const char *prefix) {
  return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The padding is left out because the client returns the challenge in this form and the passkey
// check compares the two as text.
QString base64Url(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Tells whether a sign-in names its device and platform and calls itself a native client. Login,
// code verification and passkey verification require it.
bool identifiesClient(const QJsonObject &body) {
  return !body.value(QStringLiteral("device_name")).toString().isEmpty() &&
         !body.value(QStringLiteral("platform")).toString().isEmpty() &&
         body.value(QStringLiteral("client_type")).toString() == QLatin1String("native");
}

}  // namespace

// The handlers capture the shared_ptr by value, so the state stays alive after this function
// returns.
void installSampleSession(StandinServer &server) {
  auto state = std::make_shared<Sessions>();

  server.route("POST", QStringLiteral("/api/auth/login"), [state](const StandinRequest &request) {
    const QJsonObject body = request.json();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString phone = body.value(QStringLiteral("phone")).toString();
    // The email is compared without regard to case, the phone numbers exactly as sent.
    const bool known =
        phone == QLatin1String(sample::kPhone) || phone == QLatin1String(sample::kReviewPhone) ||
        email.compare(sample::profile().value(QStringLiteral("email")).toString(), Qt::CaseInsensitive) == 0;
    if (!identifiesClient(body))
      return invalid(QStringLiteral("device_name"), QStringLiteral("The device name field is required."));
    // Comes before the general check because the administrator has a password of its own, which a
    // change of the sample password does not touch. A wrong password for this number falls through
    // to the check below.
    if (phone == QLatin1String(sample::kAdminPhone) &&
        body.value(QStringLiteral("password")).toString() == QLatin1String(sample::kAdminPassword))
      return signedInAsAdmin();
    if (!known || body.value(QStringLiteral("password")).toString() != state->password)
      return invalid(email.isEmpty() ? QStringLiteral("phone") : QStringLiteral("email"),
                     QStringLiteral("These credentials do not match our records."));
    return signedIn();
  });

  server.route("POST", QStringLiteral("/api/auth/otp/request"), [state](const StandinRequest &request) {
    const QJsonObject body = request.json();
    const QString phone = body.value(QStringLiteral("phone")).toString().trimmed();
    // A request without a purpose counts as a login.
    const QString purpose = body.value(QStringLiteral("purpose")).toString(QStringLiteral("login"));
    if (!body.value(QStringLiteral("device_id")).toString().startsWith(QLatin1String("vtx_")))
      return invalid(QStringLiteral("device_id"), QStringLiteral("The device id field is required."));
    // The length includes the plus sign, so "+1234567" with its seven digits is the shortest
    // number accepted.
    if (!phone.startsWith(QLatin1Char('+')) || phone.size() < 8)
      return invalid(QStringLiteral("phone"), QStringLiteral("Enter the phone number with its country code."));
    if (purpose == QLatin1String("registration") && phone == QLatin1String(sample::kPhone))
      return invalid(QStringLiteral("phone"), QStringLiteral("The phone has already been taken."));
    if (phone == QLatin1String(sample::kRiskyPhone)) {
      const QString passed = body.value(QStringLiteral("risk_challenge_id")).toString();
      // An unknown or missing id yields an empty status, so the first request for this number gets
      // a 429 with a new risk id. Repeating the request with that id finds "passed" and goes on to
      // send the code.
      if (state->riskChallenges.value(passed) != QLatin1String("passed")) {
        const QString id = newId("risk_");
        // Passed at once: the stand-in has no page to solve it on.
        state->riskChallenges.insert(id, QStringLiteral("passed"));
        return StandinResponse::json(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("Please confirm you are not a robot.")},
                        {QStringLiteral("anti_spam"),
                         QJsonObject{{QStringLiteral("action"), QStringLiteral("turnstile_required")},
                                     {QStringLiteral("risk_challenge_id"), id},
                                     {QStringLiteral("risk_challenge_page_url"),
                                      QString(QStringLiteral("https://vemtor.app/verify/") + id)}}}},
            429);
      }
    }
    const QString id = newId("otp_");
    // An unknown number gets a challenge as well; that it has no account comes out only when the
    // code is verified.
    state->otpChallenges.insert(id, {phone, purpose});
    // Shows a client the case of a fallback: WhatsApp was asked for and SMS was used, whatever the
    // request said. Both resend values state the same wait of 45 seconds, once as a duration and
    // once as a UTC time, so they must be changed together.
    return StandinResponse::json(QJsonObject{
        {QStringLiteral("challenge_id"), id},
        {QStringLiteral("debug_code"), QString::fromLatin1(sample::kOtpCode)},
        {QStringLiteral("delivery_channel"), QStringLiteral("sms")},
        {QStringLiteral("requested_channel"), QStringLiteral("whatsapp")},
        {QStringLiteral("fallback_from"), QStringLiteral("whatsapp")},
        {QStringLiteral("retry_after_seconds"), 45},
        {QStringLiteral("verify_attempts_remaining"), 5},
        {QStringLiteral("resend_available_at"), QDateTime::currentDateTimeUtc().addSecs(45).toString(Qt::ISODate)},
    });
  });

  server.route("GET", QStringLiteral("/api/auth/otp/risk-challenges/{id}"), [state](const StandinRequest &request) {
    const QString id = request.params.value(QStringLiteral("id"));
    if (!state->riskChallenges.contains(id)) return message(QStringLiteral("Not found."), 404);
    return StandinResponse::json(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("status"), state->riskChallenges.value(id)},
        {QStringLiteral("page_url"), QString(QStringLiteral("https://vemtor.app/verify/") + id)},
        {QStringLiteral("expires_at"), QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODate)},
    });
  });

  server.route("POST", QStringLiteral("/api/auth/otp/verify"), [state](const StandinRequest &request) {
    const QJsonObject body = request.json();
    const QString id = body.value(QStringLiteral("challenge_id")).toString();
    // Both causes give the same answer, so a client that leaves out its device name, too, is told
    // that the request has expired.
    if (!state->otpChallenges.contains(id) || !identifiesClient(body))
      return invalid(QStringLiteral("challenge_id"), QStringLiteral("The verification request has expired."));
    // A wrong code leaves the challenge in place, so the user can try again with the same id.
    if (body.value(QStringLiteral("code")).toString() != QLatin1String(sample::kOtpCode))
      return invalid(QStringLiteral("code"), QStringLiteral("The verification code is incorrect."));
    // A copy, which stays valid when the entry is removed from the hash below.
    const OtpChallenge challenge = state->otpChallenges.value(id);
    // This number takes two rounds: the right code alone is answered with an error on
    // two_factor_code, and the client then sends the same challenge id and code again together
    // with the second code.
    const bool twoStep = challenge.phone == QLatin1String(sample::kTwoStepPhone);
    if (challenge.phone == QLatin1String(sample::kAdminPhone) && challenge.purpose == QLatin1String("login")) {
      state->otpChallenges.remove(id);
      return signedInAsAdmin();
    }
    // A new number's registration code ends here as well if it is sent to this route; it has to go
    // to the register route, which uses up the challenge itself.
    if (challenge.phone != QLatin1String(sample::kPhone) && !twoStep) {
      state->otpChallenges.remove(id);
      return invalid(QStringLiteral("phone"), QStringLiteral("No account uses this phone number."));
    }
    // The challenge stays open until the second step is given too.
    if (twoStep && body.value(QStringLiteral("two_factor_code")).toString() != QLatin1String(sample::kTwoFactorCode))
      return invalid(QStringLiteral("two_factor_code"), QStringLiteral("Two-factor code required."));
    state->otpChallenges.remove(id);
    return signedIn();
  });

  server.route("POST", QStringLiteral("/api/auth/register"), [state](const StandinRequest &request) {
    const QJsonObject body = request.json();
    const QString id = body.value(QStringLiteral("otp_challenge_id")).toString();
    // The first blank field in this order is the one reported, and the challenge is still open
    // afterwards. The underscore becomes a space in the text: user_type gives "The user type field
    // is required."
    for (const char *field : {"name", "phone", "user_type"})
      if (body.value(QLatin1String(field)).toString().trimmed().isEmpty())
        return invalid(QLatin1String(field),
                       QStringLiteral("The %1 field is required.").arg(QString::fromLatin1(field).replace('_', ' ')));
    // An unknown id yields an empty purpose, which fails the test below just as a login code does,
    // so no separate lookup is needed.
    const OtpChallenge challenge = state->otpChallenges.value(id);
    if (challenge.purpose != QLatin1String("registration") ||
        body.value(QStringLiteral("otp_code")).toString() != QLatin1String(sample::kOtpCode))
      return invalid(QStringLiteral("otp_code"), QStringLiteral("The verification code is incorrect."));
    state->otpChallenges.remove(id);
    // No account is created; the newly registered user receives the sample profile.
    return signedIn();
  });

  server.route("POST", QStringLiteral("/api/auth/passkeys/options"), [state](const StandinRequest &) {
    const QString id = newId("pk_");
    // The 16 bytes of the UUID become 22 characters. They are stored under the id, so several
    // passkey sign-ins can be open at the same time.
    const QString challenge = base64Url(QUuid::createUuid().toRfc4122());
    state->passkeyChallenges.insert(id, challenge);
    // The second descriptor's transports come as text, as some server versions send them.
    return StandinResponse::json(QJsonObject{
        {QStringLiteral("challenge_id"), id},
        {QStringLiteral("options"),
         QJsonObject{{QStringLiteral("challenge"), challenge},
                     {QStringLiteral("rpId"), QStringLiteral("vemtor.app")},
                     {QStringLiteral("timeout"), 60000},
                     {QStringLiteral("userVerification"), QStringLiteral("preferred")},
                     {QStringLiteral("allowCredentials"),
                      QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("public-key")},
                                             {QStringLiteral("id"), QString::fromLatin1(sample::kPasskeyId)},
                                             {QStringLiteral("transports"),
                                              QJsonArray{QStringLiteral("internal"), QStringLiteral("hybrid")}}},
                                 QJsonObject{{QStringLiteral("type"), QStringLiteral("public-key")},
                                             {QStringLiteral("id"), QStringLiteral("b2xkLXNlY3VyaXR5LWtleQ")},
                                             {QStringLiteral("transports"), QStringLiteral("usb")}}}}}},
    });
  });

  server.route("POST", QStringLiteral("/api/auth/passkeys/verify"), [state](const StandinRequest &request) {
    const QJsonObject body = request.json();
    const QString id = body.value(QStringLiteral("challenge_id")).toString();
    const QJsonObject credential = body.value(QStringLiteral("credential")).toObject();
    // The client data arrives as JSON in base64url. Text that does not parse gives an empty
    // object, whose missing type then fails the check below instead of needing an error path.
    const QJsonObject clientData =
        QJsonDocument::fromJson(QByteArray::fromBase64(credential.value(QStringLiteral("response"))
                                                           .toObject()
                                                           .value(QStringLiteral("clientDataJSON"))
                                                           .toString()
                                                           .toLatin1(),
                                                       QByteArray::Base64UrlEncoding))
            .object();
    // The contains test matters: the lookup for an unknown id gives an empty string, which would
    // equal a challenge missing from the client data.
    const bool valid = state->passkeyChallenges.contains(id) && identifiesClient(body) &&
                       credential.value(QStringLiteral("id")).toString() == QLatin1String(sample::kPasskeyId) &&
                       clientData.value(QStringLiteral("type")).toString() == QLatin1String("webauthn.get") &&
                       clientData.value(QStringLiteral("challenge")).toString() == state->passkeyChallenges.value(id);
    // Removed whether or not the check passed, so each challenge allows one attempt. This must
    // follow the check, which still reads the stored value.
    state->passkeyChallenges.remove(id);
    if (!valid) return message(QStringLiteral("The passkey could not be verified."), 422);
    return signedIn();
  });

  server.route("PUT", QStringLiteral("/api/account/password"), [state](const StandinRequest &request) {
    if (!sample::authorized(request)) return message(QStringLiteral("Unauthenticated."), 401);
    const QJsonObject body = request.json();
    const QString next = body.value(QStringLiteral("password")).toString();
    // An account that an administrator restored has no password its user knows: while the
    // reset is pending, the signed-in session alone may set a new one.
    const QString current = body.value(QStringLiteral("current_password")).toString();
    const bool resetByTheSession = sample::passwordResetPending() && current.isEmpty();
    // Sending a current password while a reset is pending brings back the normal rule, and it has
    // to match.
    if (!resetByTheSession && current != state->password)
      return invalid(QStringLiteral("current_password"), QStringLiteral("The current password is incorrect."));
    if (next.size() < 8)
      return invalid(QStringLiteral("password"), QStringLiteral("The password must be at least 8 characters."));
    if (body.value(QStringLiteral("password_confirmation")).toString() != next)
      return invalid(QStringLiteral("password"), QStringLiteral("The password confirmation does not match."));
    // Reached after the checks have passed, so a refused change leaves both the old password and
    // the pending reset as they were.
    state->password = next;
    // Clears the flag through the reference the function returns; from now on a change needs the
    // current password again.
    sample::passwordResetPending() = false;
    return message(QStringLiteral("Password updated."));
  });

  server.route("POST", QStringLiteral("/api/auth/logout"), [](const StandinRequest &request) {
    // The token of an administrator acting as another user is accepted here too. Signing out
    // changes no state in this handler, so the answer is the same when it is repeated.
    if (!sample::authorized(request) && bearer(request) != QLatin1String(sample::kImpersonationToken))
      return message(QStringLiteral("Unauthenticated."), 401);
    return message(QStringLiteral("Logged out."));
  });

  server.route("POST", QStringLiteral("/api/auth/impersonation/end"), [](const StandinRequest &request) {
    // Needs the impersonation token itself; with another token there is nothing to end, and the
    // answer is 403.
    if (bearer(request) != QLatin1String(sample::kImpersonationToken))
      return message(QStringLiteral("No impersonation is active for this session."), 403);
    return message(QStringLiteral("Impersonation ended."));
  });
}
