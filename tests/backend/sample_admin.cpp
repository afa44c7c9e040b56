/*
 * Serves the administration's users, reports, audit logs and navigation badges from JSON samples,
 * and holds the token check and the sample loader that the other administration sources call.
 * installSampleAdmin loads the users and the reports once into shared arrays that the route
 * handlers capture, so a change made by one request shows in the next listing. The handlers check
 * the token before they look anything up. The order of installation matters: the user actions
 * register the company verification route before the companies' installer looks it up.
 */
#include "backend/sample_admin.h"

#include "backend/sample_admin_companies.h"
#include "backend/sample_admin_customer_accounts.h"
#include "backend/sample_admin_deletion.h"
#include "backend/sample_admin_finance.h"
#include "backend/sample_admin_monitoring.h"
#include "backend/sample_admin_overview.h"
#include "backend/sample_admin_plans.h"
#include "backend/sample_attachments.h"
#include "backend/sample_session.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <memory>

namespace {

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

}  // namespace

// Parses the sample again at each call, so the caller gets an object of its own to alter.
QJsonObject sample::adminProfile() { return adminSample(QStringLiteral("admin-profile")).object(); }

// Compares the whole header value byte by byte: the word Bearer in that case, one space, then the
// token. "bearer" in small letters is refused.
bool sample::adminAuthorized(const StandinRequest &request) {
  return request.header("authorization") == QByteArray("Bearer ") + sample::kAdminToken;
}

// The returned handler owns the wrapped one and checks the token at each request, not at
// installation. A handler wrapped here needs no check of its own.
StandinHandler sample::adminOnly(StandinHandler handler) {
  return [handler = std::move(handler)](const StandinRequest &request) {
    return sample::adminAuthorized(request) ? handler(request) : unauthenticated();
  };
}

// The ":/" prefix reads from the Qt resources compiled into the program, not from the disk:
// "users" becomes ":/standin/admin/users.json".
QByteArray sample::adminSampleBytes(const QString &name) {
  QFile file(QStringLiteral(":/standin/admin/") + name + QStringLiteral(".json"));
  // A missing file is a fault of the stand-in's build: stop rather than answer without it.
  if (!file.open(QIODevice::ReadOnly)) qFatal("The administration sample %s is missing", qPrintable(name));
  return file.readAll();
}

// A null document means that parsing failed; an empty array or object is not null and passes. The
// shape is not checked here: calling array() on a sample that holds an object gives an empty list,
// so each caller must know which of the two its file holds.
QJsonDocument sample::adminSample(const QString &name) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(adminSampleBytes(name), &error);
  if (document.isNull())
    qFatal("The administration sample %s is not JSON: %s", qPrintable(name), qPrintable(error.errorString()));
  return document;
}

namespace {

// The user of that id in the list, or -1.
qsizetype userIndex(const QJsonArray &list, const QString &id) {
  // The path gives the id as text while the sample holds a number, so the number is turned to
  // text: 7 matches "7" but not "07". The first match wins. Only "id" is read, which lets the
  // reports use this search too.
  for (qsizetype i = 0; i < list.size(); ++i)
    if (QString::number(list[i].toObject().value(QStringLiteral("id")).toInteger()) == id) return i;
  return -1;
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// The reports; the file in the first report's conversation links to the PDF that the stand-in
// serves.
QJsonArray reports() {
  // The sample must hold at least one report, because the first entry is read without a check of
  // the size.
  QJsonArray list = sample::adminSample(QStringLiteral("reports")).array();
  // Qt's JSON values are copies, not references into the list. The report, its evidence and its
  // messages are therefore taken out one inside the other, and put back below from the innermost
  // outwards; without one of those steps the new link would be lost.
  QJsonObject report = list[0].toObject();
  QJsonObject evidence = report.value(QStringLiteral("evidence")).toObject();
  QJsonArray messages = evidence.value(QStringLiteral("recent_messages")).toArray();
  for (qsizetype i = 0; i < messages.size(); ++i) {
    QJsonObject m = messages[i].toObject();
    if (!m.contains(QStringLiteral("attachment_name"))) continue;
    m.insert(QStringLiteral("attachment_url"),
             sample::attachmentPath(44, m.value(QStringLiteral("attachment_name")).toString()));
    messages[i] = m;
  }
  evidence.insert(QStringLiteral("recent_messages"), messages);
  report.insert(QStringLiteral("evidence"), evidence);
  list[0] = report;
  return list;
}

// The account actions on the registered users; each changes the list that GET /admin/users
// answers, so that the console's reload shows the result.
void installUserActions(StandinServer &server, const std::shared_ptr<QJsonArray> &list) {
  // Runs `change` on the user named by the path's {id} (404 when none) for the administrator.
  const auto userRoute = [&server, list](const QByteArray &method, const QString &action,
                                         std::function<StandinResponse(QJsonObject &, const QJsonObject &)> change) {
    // The action completes the path: "ban" gives "/api/admin/users/{id}/ban". The handler outlives
    // this function, so it captures the list's shared pointer and `change` by value; the server
    // reference serves only during installation.
    server.route(method, QStringLiteral("/api/admin/users/{id}/") + action,
                 [list, change](const StandinRequest &request) {
                   if (!sample::adminAuthorized(request)) return unauthenticated();
                   const qsizetype at = userIndex(*list, request.params.value(QStringLiteral("id")));
                   if (at < 0) return message(QStringLiteral("User not found."), 404);
                   QJsonObject user = (*list)[at].toObject();
                   // `change` works on a copy that is written back whatever it answers, a 422
                   // included. It must therefore finish its checks before it alters the user.
                   const StandinResponse response = change(user, request.json());
                   (*list)[at] = user;
                   return response;
                 });
  };
  userRoute("POST", QStringLiteral("ban"), [](QJsonObject &user, const QJsonObject &body) {
    if (body.value(QStringLiteral("reason")).toString().trimmed().isEmpty())
      return message(QStringLiteral("The reason field is required."), 422);
    // The date is stored as sent, without parsing; the reason is only checked, not kept. Inserting
    // the undefined value of an absent "until" removes the key, as QJsonObject does.
    user.insert(QStringLiteral("banned_until"), body.value(QStringLiteral("until")));
    return message(QStringLiteral("User banned."));
  });
  userRoute("DELETE", QStringLiteral("ban"), [](QJsonObject &user, const QJsonObject &) {
    // Removing an absent key does nothing, so lifting the ban of a user who has none also answers
    // 200.
    user.remove(QStringLiteral("banned_until"));
    return message(QStringLiteral("User unbanned."));
  });
  // Only the user's existence matters here: the record stays as it was.
  userRoute("POST", QStringLiteral("revoke-sessions"),
            [](QJsonObject &, const QJsonObject &) { return message(QStringLiteral("All sessions were revoked.")); });
  userRoute("POST", QStringLiteral("reset-password"), [](QJsonObject &user, const QJsonObject &) {
    user.insert(QStringLiteral("must_reset_password"), true);
    return message(QStringLiteral("The user must choose a new password at the next sign-in."));
  });
  userRoute("POST", QStringLiteral("reset-2fa"), [](QJsonObject &user, const QJsonObject &) {
    user.insert(QStringLiteral("two_factor_enabled"), false);
    return message(QStringLiteral("Two-factor authentication was reset."));
  });
  userRoute("POST", QStringLiteral("admin-role"), [](QJsonObject &user, const QJsonObject &body) {
    // Both fields change together, so that the list shows the user as an administrator along with
    // the role.
    user.insert(QStringLiteral("user_type"), QStringLiteral("admin"));
    user.insert(QStringLiteral("admin_role"), body.value(QStringLiteral("admin_role")));
    return message(QStringLiteral("Admin role updated."));
  });
  userRoute("PUT", QStringLiteral("user-type"), [](QJsonObject &user, const QJsonObject &body) {
    user.insert(QStringLiteral("user_type"), body.value(QStringLiteral("user_type")));
    return message(QStringLiteral("Business type updated."));
  });
  userRoute("POST", QStringLiteral("impersonate"), [](QJsonObject &user, const QJsonObject &body) {
    if (body.value(QStringLiteral("two_factor_code")).toString() != QLatin1String(sample::kAdminAuthenticatorCode))
      return message(QStringLiteral("The two-factor code is invalid."), 422);
    // The stand-in holds one account's data, so every session lands on the sample account.
    const QJsonObject details{
        {QStringLiteral("admin_name"), QStringLiteral("Drita Berisha")},
        {QStringLiteral("target_name"), user.value(QStringLiteral("name"))},
        {QStringLiteral("reason"), body.value(QStringLiteral("reason"))},
        {QStringLiteral("expires_at"), QDateTime::currentDateTimeUtc().addSecs(30 * 60).toString(Qt::ISODate)}};
    // The details name the chosen user, while the token and the profile are the sample account's.
    // The expiry lies 30 * 60 = 1800 seconds ahead: a request at 10:00:00 UTC answers 10:30:00
    // UTC. The user's record is not altered.
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                    {QStringLiteral("impersonation"), details},
                    {QStringLiteral("user"), sample::profile()}});
  });
  // The {id} is the company's, not the user's, so this route searches the companies nested in the
  // users and cannot go through userRoute.
  server.route("POST", QStringLiteral("/api/admin/companies/{id}/verify"), [list](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QJsonObject body = request.json();
    bool found = false;
    for (qsizetype i = 0; i < list->size(); ++i) {
      QJsonObject user = (*list)[i].toObject();
      QJsonObject company = user.value(QStringLiteral("company")).toObject();
      // A user without a company yields an empty object, whose id would read as 0; it is skipped
      // before the ids are compared.
      if (company.isEmpty() || QString::number(company.value(QStringLiteral("id")).toInteger()) !=
                                   request.params.value(QStringLiteral("id")))
        continue;
      company.insert(QStringLiteral("verification_level"), body.value(QStringLiteral("verification_level")));
      company.insert(QStringLiteral("verification_status"), body.value(QStringLiteral("verification_status")));
      user.insert(QStringLiteral("company"), company);
      (*list)[i] = user;
      // The loop goes on after a match, because several users may carry the same company and each
      // holds its own copy of it.
      found = true;
    }
    return found ? message(QStringLiteral("Company verification updated."))
                 : message(QStringLiteral("Company not found."), 404);
  });
}

}  // namespace

void installSampleAdmin(StandinServer &server) {
  // For answers that do not change: the body is captured by value at installation, so the other
  // routes cannot alter what it returns.
  const auto adminRoute = [&server](const QString &path, QJsonObject body) {
    server.route("GET", path, [body](const StandinRequest &request) {
      if (!sample::adminAuthorized(request)) return unauthenticated();
      return StandinResponse::json(body);
    });
  };
  // The registered users: both business types, companies and none, a banned user, another
  // administrator and the sample account.
  const auto list = std::make_shared<QJsonArray>(sample::adminSample(QStringLiteral("users")).array());
  // The array is read at each request, so the answer includes what the user actions have written
  // to it.
  server.route("GET", QStringLiteral("/api/admin/users"), [list](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *list}});
  });
  installUserActions(server, list);
  installSampleAdminDeletion(server);
  const auto reportList = std::make_shared<QJsonArray>(reports());
  server.route("GET", QStringLiteral("/api/admin/reports"), [reportList](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *reportList}});
  });
  server.route("POST", QStringLiteral("/api/admin/reports/{id}/resolve"), [reportList](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const qsizetype at = userIndex(*reportList, request.params.value(QStringLiteral("id")));
    if (at < 0) return message(QStringLiteral("Report not found."), 404);
    QJsonObject report = (*reportList)[at].toObject();
    // The status is stored as the request gives it, without a check against a list of statuses.
    report.insert(QStringLiteral("status"), request.json().value(QStringLiteral("status")));
    report.insert(QStringLiteral("reviewed_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    report.insert(QStringLiteral("reviewer"), sample::adminProfile());
    (*reportList)[at] = report;
    return message(QStringLiteral("Report updated."));
  });
  adminRoute(QStringLiteral("/api/admin/audit-logs"),
             QJsonObject{{QStringLiteral("data"), sample::adminSample(QStringLiteral("audit-logs")).array()}});
  adminRoute(QStringLiteral("/api/admin/navigation-badges"),
             sample::adminSample(QStringLiteral("navigation-badges")).object());
  // Must follow installUserActions: it fetches the verification route registered there and calls
  // it from its own.
  installSampleAdminCompanies(server);
  installSampleAdminOverview(server);
  // The inner call runs first: it installs the plans and returns the list from which the customer
  // accounts take theirs.
  installSampleAdminCustomerAccounts(server, installSampleAdminPlans(server));
  installSampleAdminMonitoring(server);
  installSampleAdminFinance(server);
}
