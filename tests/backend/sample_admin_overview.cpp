/*
 * Answers the administration overview, the task list and the platform settings from sample
 * documents, and registers the public settings and the login again so that both reflect the stored
 * settings. One PlatformSettings object, shared by the route handlers, holds the state: a PUT
 * replaces one part of it, and the settings, public settings and login routes read it on their
 * next request. The two public routes first fetch the handler registered before them and build on
 * it or pass requests to it, so those earlier routes have to be installed beforehand.
 */
#include "backend/sample_admin_overview.h"

#include "backend/sample_admin.h"
#include "backend/sample_data.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace {

// The keys a PUT may carry. save() refuses a body whose single key is not listed here, so a new
// part of the settings has to be added to this list as well.
const QStringList kParts{QStringLiteral("public_content"), QStringLiteral("app_downloads"),
                         QStringLiteral("review_account"), QStringLiteral("app_access")};

StandinResponse reply(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// The settings as stored; the review account's password is kept beside them and never sent.
struct PlatformSettings {
  QJsonObject parts = sample::adminSample(QStringLiteral("platform-settings")).object();
  // Kept outside `parts` because `parts` is sent whole to the administrators; a password stored in
  // it would appear in those answers.
  QString reviewPassword = QString::fromLatin1(sample::kPassword);

  // Gives an empty object when the part is absent, which then reads as not enabled and matches no
  // login.
  QJsonObject review() const { return parts.value(QStringLiteral("review_account")).toObject(); }

  // Whether the login names the review account; its password decides whether it may enter.
  bool namesReviewAccount(const QJsonObject &login) const {
    const QJsonObject account = review();
    const QString phone = login.value(QStringLiteral("phone")).toString().trimmed();
    const QString email = login.value(QStringLiteral("email")).toString().trimmed();
    const QString storedPhone = account.value(QStringLiteral("phone")).toString();
    const QString storedEmail = account.value(QStringLiteral("email")).toString();
    // Empty input is ruled out first: without that, a login that sends no phone would match an
    // account stored without one. The phone has to match exactly after trimming, while the email
    // ignores case.
    return (!phone.isEmpty() && phone == storedPhone) ||
           (!email.isEmpty() && email.compare(storedEmail, Qt::CaseInsensitive) == 0);
  }
};

StandinResponse save(PlatformSettings &settings, const StandinRequest &request) {
  const QJsonObject body = request.json();
  // The size is tested first because constBegin() of an empty object must not be read. A body such
  // as {"app_access": true} passes the first two tests and fails the last, since a part has to be
  // an object.
  if (body.size() != 1 || !kParts.contains(body.constBegin().key()) || !body.constBegin().value().isObject())
    return reply(QStringLiteral("Send exactly one part of the platform settings."), 422);
  const QString key = body.constBegin().key();
  QJsonObject part = body.constBegin().value().toObject();
  if (key == QLatin1String("review_account")) {
    // take() removes the password while reading it, so the part stored below does not contain it.
    // A missing or empty password leaves the earlier one in force.
    const QString password = part.take(QStringLiteral("password")).toString();
    if (!password.isEmpty()) settings.reviewPassword = password;
    // This can only refuse when neither the request nor an earlier save supplied a password, so a
    // refused request has changed nothing.
    if (part.value(QStringLiteral("enabled")).toBool() && settings.reviewPassword.isEmpty())
      return reply(QStringLiteral("A password is required to enable the review account."), 422);
  }
  // The part replaces the stored one whole. Fields the request leaves out are gone afterwards, so
  // the client has to send the complete part.
  settings.parts.insert(key, part);
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Platform settings updated.")},
                                           {QStringLiteral("data"), settings.parts}});
}

}  // namespace

void installSampleAdminOverview(StandinServer &server) {
  // The handlers capture this pointer by value, which keeps the settings alive after the function
  // returns and lets them all see the same changes.
  auto settings = std::make_shared<PlatformSettings>();
  using sample::adminOnly;
  server.route("GET", QStringLiteral("/api/admin/overview"), adminOnly([](const StandinRequest &) {
                 return StandinResponse::json(sample::adminSample(QStringLiteral("overview")));
               }));
  server.route("GET", QStringLiteral("/api/admin/tasks"), adminOnly([](const StandinRequest &) {
                 return StandinResponse::json(sample::adminSample(QStringLiteral("tasks")));
               }));
  server.route("GET", QStringLiteral("/api/admin/platform-settings"), adminOnly([settings](const StandinRequest &) {
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), settings->parts}});
               }));
  server.route("PUT", QStringLiteral("/api/admin/platform-settings"),
               adminOnly([settings](const StandinRequest &request) { return save(*settings, request); }));

  // The public settings show what is stored, the review account without its notes or password.
  const StandinHandler publicSettings = server.routeFor("GET", QStringLiteral("/api/platform/settings/public"));
  // The earlier handler was fetched before this registration, so the call inside reaches that one
  // and not this handler again.
  server.route("GET", QStringLiteral("/api/platform/settings/public"),
               [settings, publicSettings](const StandinRequest &request) {
                 QJsonObject data;
                 if (publicSettings) {
                   const StandinResponse earlier = publicSettings(request);
                   // Only the earlier answer's `data` object is carried over; its status and other
                   // top-level keys are dropped. A body that is not JSON leaves `data` empty.
                   data = QJsonDocument::fromJson(earlier.body).object().value(QStringLiteral("data")).toObject();
                 }
                 data.insert(QStringLiteral("public_content"), settings->parts.value(QStringLiteral("public_content")));
                 data.insert(QStringLiteral("app_downloads"), settings->parts.value(QStringLiteral("app_downloads")));
                 const QJsonObject account = settings->review();
                 QJsonObject review{{QStringLiteral("label"), QStringLiteral("App review account")}};
                 // Fields are copied by name, so whatever else is stored in the part stays out of
                 // the public answer. A field that is not stored is left out, because inserting an
                 // undefined value adds no key.
                 for (const char *key : {"enabled", "phone", "email"})
                   review.insert(QLatin1String(key), account.value(QLatin1String(key)));
                 data.insert(QStringLiteral("review_account"), review);
                 // Unlike the parts above, this one is merged key by key and the stored value
                 // wins: an earlier {a: 1, b: 2} with a stored {b: 3} gives {a: 1, b: 3}.
                 QJsonObject access = data.value(QStringLiteral("app_access")).toObject();
                 const QJsonObject stored = settings->parts.value(QStringLiteral("app_access")).toObject();
                 for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) access.insert(it.key(), it.value());
                 data.insert(QStringLiteral("app_access"), access);
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
               });

  // The review account signs in with its stored phone or email and password while it is enabled;
  // disabled, it is blocked.
  const StandinHandler login = server.routeFor("POST", QStringLiteral("/api/auth/login"));
  server.route("POST", QStringLiteral("/api/auth/login"), [settings, login](const StandinRequest &request) {
    const QJsonObject body = request.json();
    // A login without a device name goes on to the earlier handler, even when it names the review
    // account.
    if (settings->namesReviewAccount(body) && !body.value(QStringLiteral("device_name")).toString().isEmpty()) {
      // Only a JSON true counts as enabled; a missing value or the text "true" reads as disabled.
      const bool enabled = settings->review().value(QStringLiteral("enabled")) == QJsonValue(true);
      // A login without a password reads as empty text, so an empty stored password has to be
      // ruled out before the two are compared.
      if (enabled && !settings->reviewPassword.isEmpty() &&
          body.value(QStringLiteral("password")).toString() == settings->reviewPassword)
        return StandinResponse::json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kToken)},
                                                 {QStringLiteral("user"), sample::profile()}});
      const QString text = enabled ? QStringLiteral("These credentials do not match our records.")
                                   : QStringLiteral("The review account is disabled.");
      // The error is filed under `phone` even when the account was named by its email.
      return StandinResponse::json(
          QJsonObject{{QStringLiteral("message"), text},
                      {QStringLiteral("errors"), QJsonObject{{QStringLiteral("phone"), QJsonArray{text}}}}},
          422);
    }
    // routeFor() may have found no earlier login, in which case the handler is empty and must not
    // be called.
    return login ? login(request) : reply(QStringLiteral("Not found."), 404);
  });
}
