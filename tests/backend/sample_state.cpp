#include "backend/sample_state.h"

#include "backend/sample_admin.h"
#include "backend/sample_data.h"
#include "backend/sample_session.h"
#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

// Compares the whole header value byte for byte, so "bearer" in lower case or a second space is
// refused. The administrator's own token passes here as well; a route that must tell the
// administrator apart has to ask adminAuthorized() too, as "/api/me" does.
bool sample::authorized(const StandinRequest &request) {
  // The administrator acting as another user is answered with the sample data too.
  const QByteArray authorization = request.header("authorization");
  return authorization == QByteArray("Bearer ") + sample::kToken ||
         authorization == QByteArray("Bearer ") + sample::kImpersonationToken ||
         authorization == QByteArray("Bearer ") + sample::kAdminToken;
}

void sample::routeSignedIn(StandinServer &server, const QByteArray &method, const QString &path,
                           std::function<StandinResponse(const StandinRequest &)> handler) {
  // The handler is moved into the route's closure and lives as long as the route does. It runs
  // after the token check, so it needs no check of its own.
  server.route(method, path, [handler = std::move(handler)](const StandinRequest &request) {
    if (!authorized(request))
      return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
    return handler(request);
  });
}

namespace {

using sample::authorized;

// Same body and status as the refusal in routeSignedIn(); keep the two alike, so that a client
// sees one kind of 401.
StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

// Malformed JSON, or a top level that is not an object, gives an empty object without an error. A
// typo in one of the literals therefore shows up as missing fields in an answer, not as a failure
// here.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// A route that answers the sample account only.
void privateRoute(StandinServer &server, const QByteArray &method, const QString &path, QJsonObject body) {
  // The body is captured by value, so the answer is settled at installation. Data that changes
  // during the run needs a handler that reads shared state, as the preferences do.
  server.route(method, path, [body](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    return StandinResponse::json(body);
  });
}

// Kept as text and parsed again by each profile() call, so a caller may alter its copy freely.
const char *kCompany = R"({"id": 7, "company_name": "Krasniqi Transport Sh.p.k.", "country": "XK",
  "city": "Prishtinë", "verification_level": "silver", "verification_status": "verified",
  "phone": "+38344123456", "email": "dispatch@krasniqi-transport.example", "fleet_size": 14,
  "years_in_business": 9, "about": "Full and part loads between the Balkans and Western Europe."})";

// Wraps the items as a single page: the total is the item count and the last page is 1 even for an
// empty list. A negative unread count leaves "unread_count" out, while 0 is written as 0.
QJsonObject page(const QJsonArray &items, int unread = -1) {
  QJsonObject meta{
      {QStringLiteral("total"), items.size()}, {QStringLiteral("current_page"), 1}, {QStringLiteral("last_page"), 1}};
  if (unread >= 0) meta.insert(QStringLiteral("unread_count"), unread);
  return QJsonObject{{QStringLiteral("data"), items}, {QStringLiteral("meta"), meta}};
}

}  // namespace

// The two loads differ in their optional fields: 501 has a delivery time, loading metres, an
// expiry and the urgent flag, while 502 has none of these but carries notes. A client thus meets
// both shapes in one answer.
QJsonArray sample::boardLoads() {
  QJsonObject partner = object(R"({"id": 12, "company_name": "Balkan Cargo Logistics", "country": "AL",
    "city": "Durrës", "verification_level": "gold", "verification_status": "verified"})");
  QJsonArray out;
  QJsonObject first = object(R"({"id": 501, "reference_number": "VT-2026-0501", "origin_country": "XK",
    "origin_city": "Prishtinë", "destination_country": "DE", "destination_city": "München",
    "pickup_at": "2026-12-16T08:00:00Z", "delivery_at": "2026-12-18T16:00:00Z", "equipment_type": "Curtainsider",
    "weight": 22000, "loading_meters": 13.6, "rate": 2350, "currency": "EUR", "urgent": true, "status": "open",
    "expires_at": "2026-12-16T08:00:00Z"})");
  // The company goes in before the load is appended, because append() stores a copy and a later
  // insert into "first" would not reach the array.
  first.insert(QStringLiteral("company"), partner);
  QJsonObject second = object(R"({"id": 502, "reference_number": "VT-2026-0502", "origin_country": "AL",
    "origin_city": "Durrës", "destination_country": "IT", "destination_city": "Bari",
    "pickup_at": "2026-12-17T06:30:00Z", "equipment_type": "Reefer", "weight": 18000, "rate": 1200,
    "currency": "EUR", "status": "open", "notes": "Temperature 2–4 °C, ferry included."})");
  second.insert(QStringLiteral("company"), partner);
  out.append(first);
  out.append(second);
  return out;
}

QJsonArray sample::boardVehicles() {
  QJsonObject vehicle = object(R"({"id": 301, "truck_type": "Mega trailer", "current_city": "Skopje",
    "destination_preference": "Germany, Austria", "capacity": 24, "available_date": "2026-12-15",
    "status": "available"})");
  vehicle.insert(QStringLiteral("company"), object(R"({"id": 15, "company_name": "Vardar Freight DOOEL",
    "country": "MK", "city": "Skopje", "verification_level": "bronze", "verification_status": "verified"})"));
  return QJsonArray{vehicle};
}

QJsonObject sample::profile() {
  QJsonObject user = object(R"({"id": 1, "name": "Arben Krasniqi", "email": "arben@krasniqi-transport.example",
    "phone": "+38344123456", "user_type": "transport_company", "company_role": "owner",
    "company_role_label": "Owner", "two_factor_enabled": false, "must_reset_password": false,
    "company_permissions": ["company.profile.manage", "company.branding.manage", "company.documents.manage",
                            "company.members.manage", "company.posts.manage_all"]})");
  user.insert(QStringLiteral("company"), object(kCompany));
  // insert() replaces the false parsed above. The flag is read at each call, so a profile fetched
  // after a change already tells the new state.
  if (passwordResetPending()) user.insert(QStringLiteral("must_reset_password"), true);
  return user;
}

// Returns a reference so that callers can set the flag as well as read it. The static lives for
// the whole process, not per server: a value set in one test is still there in the next unless it
// is set back.
bool &sample::passwordResetPending() {
  static bool pending = false;
  return pending;
}

void installSampleState(StandinServer &server) {
  // Answers without a token, unlike the other routes installed here.
  server.route("GET", QStringLiteral("/api/platform/settings/public"), [](const StandinRequest &) {
    QJsonObject settings;
    settings.insert(QStringLiteral("review_account"),
                    object(R"({"enabled": true, "phone": "+38344000111", "label": "App review account"})"));
    settings.insert(QStringLiteral("app_access"), object(R"({"registration_open": true})"));
    settings.insert(QStringLiteral("public_content"), object(R"({"brand": {"product_name": "Vemtor"}})"));
    settings.insert(QStringLiteral("app_downloads"), QJsonObject{});
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), settings}});
  });

  server.route("GET", QStringLiteral("/api/me"), [](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    // Must come before the sample profile: authorized() accepts the administrator's token too, so
    // without this branch the administrator would be answered as the sample account.
    if (sample::adminAuthorized(request))
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), sample::adminProfile()}});
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), sample::profile()}});
  });

  // The account's preferences live for the run of the stand-in, so a change survives a restart
  // of the program.
  auto preferences = std::make_shared<QJsonObject>(object(R"({"theme_mode": "system", "language": "en",
    "font_scale": 100, "last_seen_visibility": "everyone", "profile_picture_visibility": "everyone",
    "about_visibility": "everyone", "enter_is_send": true, "chat_wallpaper_enabled": true,
    "chat_wallpaper_key": "default", "chat_wallpaper_doodles": true, "read_receipts_enabled": true,
    "startup_view": "exchange", "start_at_login": false, "minimize_to_system_tray": true})"));
  // Development runs can start in another theme or language without going through settings.
  if (const QString theme = qEnvironmentVariable("VEMTOR_STANDIN_THEME"); !theme.isEmpty())
    preferences->insert(QStringLiteral("theme_mode"), theme);
  // The environment is read once, at installation; setting a variable later changes nothing. An
  // unset or empty variable keeps the default, here "en", and a later PUT can still replace the
  // value.
  if (const QString language = qEnvironmentVariable("VEMTOR_STANDIN_LANGUAGE"); !language.isEmpty())
    preferences->insert(QStringLiteral("language"), language);
  // The closure shares ownership of the preferences with the PUT handler, which keeps them alive
  // after installSampleState() returns.
  server.route("GET", QStringLiteral("/api/preferences"), [preferences](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *preferences}});
  });
  server.route("PUT", QStringLiteral("/api/preferences"), [preferences](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    const QJsonObject body = request.json();
    // Merges key by key: a body of {"font_scale": 120} changes that one value and leaves the
    // others. Nothing is validated, so an unknown key is added and then answered back; a nested
    // object would replace the old one whole.
    for (auto it = body.begin(); it != body.end(); ++it) preferences->insert(it.key(), it.value());
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *preferences}});
  });

  // A store of its own, apart from the account's preferences, with the same sharing between GET
  // and PUT.
  auto notificationPreferences = std::make_shared<QJsonObject>(object(R"({"new_messages": true,
    "load_matches": true, "load_status_updates": true, "safety_alerts": true, "sound_enabled": true,
    "verification_updates": true, "expiry_updates": true, "support_updates": true, "billing_updates": true,
    "advertising_updates": false, "security_updates": true, "push_enabled": true, "email_enabled": false,
    "inbox_enabled": true})"));
  server.route("GET", QStringLiteral("/api/notification-preferences"),
               [notificationPreferences](const StandinRequest &request) {
                 if (!authorized(request)) return unauthenticated();
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *notificationPreferences}});
               });
  server.route("PUT", QStringLiteral("/api/notification-preferences"),
               [notificationPreferences](const StandinRequest &request) {
                 if (!authorized(request)) return unauthenticated();
                 const QJsonObject body = request.json();
                 // The same merge as for the preferences: keys absent from the body keep their
                 // values.
                 for (auto it = body.begin(); it != body.end(); ++it)
                   notificationPreferences->insert(it.key(), it.value());
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *notificationPreferences}});
               });

  // These counts are written by hand: 2 and 1 are the sizes of boardLoads() and boardVehicles(),
  // and must be changed along with them.
  privateRoute(server, "GET", QStringLiteral("/api/dashboard"),
               object(R"({"data": {"open_loads": 2, "available_vehicles": 1, "unread_chats": 1}})"));
  privateRoute(server, "GET", QStringLiteral("/api/loads"), page(sample::boardLoads()));
  privateRoute(server, "GET", QStringLiteral("/api/vehicles"), page(sample::boardVehicles()));
  privateRoute(server, "GET", QStringLiteral("/api/saved-load-filters"),
               object(R"({"data": [{"id": 3, "name": "Kosovo → Germany, curtainsider", "push_enabled": true,
                 "filters": {"origin": "Prishtinë", "destination": "Germany", "equipment": "Curtainsider"}}]})"));
  // Includes the equipment named by the sample postings (Curtainsider, Reefer, Mega trailer); a
  // new posting with another type needs an entry here to be found in the list.
  privateRoute(server, "GET", QStringLiteral("/api/equipment-types"),
               object(R"({"data": [{"id": 1, "name": "Curtainsider"}, {"id": 2, "name": "Reefer"},
                 {"id": 3, "name": "Mega trailer"}, {"id": 4, "name": "Box truck"}, {"id": 5, "name": "Flatbed"}]})"));
  privateRoute(server, "GET", QStringLiteral("/api/blocked-users"), page({}));
  privateRoute(server, "GET", QStringLiteral("/api/advertisements/banners"),
               object(R"({"data": [{"id": 11, "title": "Winter tyres for your fleet — 15% off",
                 "destination_url": "https://tyres.example/vemtor", "company_name": "Dardania Tyres",
                 "highlight_color": "#0F5F4C"}]})"));
}
