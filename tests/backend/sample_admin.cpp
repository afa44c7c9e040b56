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
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <memory>

namespace {

QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

// The registered users: both business types, companies and none, a banned user, another
// administrator and the sample account.
QJsonArray users() {
  struct Person {
    const char *name;
    const char *phone;
    const char *type;
    const char *company;  // empty: no company
  };
  static const Person kPeople[] = {
      {"Arben Krasniqi", "+38344123456", "transport_company", "Krasniqi Transport Sh.p.k."},
      {"Drita Berisha", "+38344700700", "admin", ""},
      {"Luan Gashi", "+38344700701", "admin", ""},
      {"Elira Hoxha", "+35569200301", "freight_forwarder", "Balkan Cargo Logistics"},
      {"Besnik Morina", "+38349111222", "transport_company", "Morina Trans"},
      {"Ardita Shala", "+38344555666", "freight_forwarder", "Shala Forwarding"},
      {"Marko Petrović", "+38163222333", "transport_company", "Petrović Logistika d.o.o."},
      {"Ana Jovanović", "+38164333444", "freight_forwarder", ""},
      {"Stefan Nikolovski", "+38970444555", "transport_company", "Vardar Freight DOOEL"},
      {"Jeta Rexhepi", "+38345666777", "freight_forwarder", "Rexhepi Spedition"},
      {"Dardan Kelmendi", "+38344777888", "transport_company", ""},
      {"Klaus Wagner", "+4915112345678", "freight_forwarder", "Wagner Spedition GmbH"},
      {"Sabine Keller", "+4917623456789", "transport_company", "Keller Transporte"},
      {"Giulia Romano", "+393331234567", "freight_forwarder", "Romano Logistica S.r.l."},
      {"Fatmir Berisha", "+38344888999", "transport_company", "Berisha Kamiona"},
      {"Valbona Dervishi", "+35568300400", "freight_forwarder", ""},
      {"Nikola Stojanović", "+38165444555", "transport_company", "Stojanović Prevoz"},
      {"Arta Bytyqi", "+38344999111", "freight_forwarder", "Bytyqi Cargo"},
      {"Ilir Sopi", "+38349222333", "transport_company", "Sopi Trans"},
      {"Mira Kovačević", "+38762111222", "freight_forwarder", "Kovačević Špedicija"},
      {"Petar Ilievski", "+38971555666", "transport_company", ""},
      {"Leonora Zeka", "+38344333222", "freight_forwarder", "Zeka Logistics"},
      {"Edon Hasani", "+38345444333", "transport_company", "Hasani Express"},
      {"Teuta Musliu", "+38970777888", "freight_forwarder", "Musliu Forwarding"},
      {"Gent Osmani", "+38344111000", "transport_company", "Osmani Truck"},
  };
  QJsonArray out;
  int id = 1;
  for (const Person &p : kPeople) {
    const QString name = QString::fromUtf8(p.name);
    QJsonObject user{
        {QStringLiteral("id"), id == 2 ? 900 : id},
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), QString::fromLatin1(p.phone)},
        {QStringLiteral("email"),
         QString(name.toLower().replace(QLatin1Char(' '), QLatin1Char('.')) + QStringLiteral("@example.com"))},
        {QStringLiteral("user_type"), QString::fromLatin1(p.type)},
        {QStringLiteral("created_at"),
         QDateTime(QDate(2026, 1, 5).addDays(id * 11), QTime(9, 30), Qt::UTC).toString(Qt::ISODate)},
    };
    if (*p.company)
      user.insert(QStringLiteral("company"),
                  QJsonObject{{QStringLiteral("id"), 100 + id},
                              {QStringLiteral("company_name"), QString::fromUtf8(p.company)},
                              {QStringLiteral("verification_status"),
                               id % 4 == 0 ? QStringLiteral("pending") : QStringLiteral("verified")}});
    if (QLatin1String(p.type) == QLatin1String("admin"))
      user.insert(QStringLiteral("admin_role"), id == 2 ? QStringLiteral("super_admin") : QStringLiteral("support"));
    if (id == 11) {
      user.insert(QStringLiteral("banned_until"), QStringLiteral("2027-06-30T00:00:00Z"));
    }
    out.append(user);
    ++id;
  }
  return out;
}

QJsonArray reports() {
  return QJsonArray{
      object(R"({"id": 31, "reason": "fake_offer", "status": "pending", "details":
        "The load does not exist; the phone number belongs to another company.", "created_at": "2026-12-14T08:12:00Z",
        "reporter": {"id": 1, "name": "Arben Krasniqi"}, "reported_user": {"id": 11, "name": "Dardan Kelmendi"},
        "freight_load": {"id": 512, "reference_number": "VT-2026-0512"},
        "evidence": {"participants": [{"id": 1, "name": "Arben Krasniqi"}, {"id": 11, "name": "Dardan Kelmendi"}],
        "load": {"reference_number": "VT-2026-0512", "origin": "Prishtinë", "destination": "Wien",
        "status": "open"}}})"),
      object(R"({"id": 32, "reason": "abusive_message", "status": "reviewing", "details": "Insults in the chat.",
        "created_at": "2026-12-13T17:40:00Z", "reporter": {"id": 4, "name": "Elira Hoxha"},
        "reported_user": {"id": 7, "name": "Marko Petrović"},
        "chat_room": {"id": 44},
        "evidence": {"recent_messages": [{"sender_name": "Marko Petrović", "message_type": "text",
        "body": "You will regret this.", "created_at": "2026-12-13T17:31:00Z"}]}})"),
      object(R"({"id": 33, "reason": "spam", "status": "resolved", "details": "Same vehicle posted twenty times.",
        "created_at": "2026-12-10T10:05:00Z", "reporter": {"id": 12, "name": "Klaus Wagner"},
        "reported_user": {"id": 19, "name": "Ilir Sopi"}})"),
      object(R"({"id": 34, "reason": "other", "status": "dismissed", "details": "Wrong price category.",
        "created_at": "2026-12-08T14:20:00Z", "reporter": {"id": 6, "name": "Ardita Shala"},
        "reported_user": {"id": 5, "name": "Besnik Morina"}})"),
  };
}

QJsonArray auditLogs() {
  static const char *const kActions[] = {"user.banned",           "company.verified",
                                         "report.status_changed", "user.admin_role_assigned",
                                         "plan.updated",          "advertisement.approved"};
  static const char *const kAgents[] = {"Vemtor/2025.3 (Linux; desktop)",
                                        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Firefox/133.0"};
  QJsonArray out;
  for (int i = 0; i < 24; ++i) {
    QJsonObject entry{
        {QStringLiteral("id"), 700 - i},
        {QStringLiteral("action"), QString::fromLatin1(kActions[i % 6])},
        {QStringLiteral("auditable_type"), i % 2 ? QStringLiteral("company") : QStringLiteral("user")},
        {QStringLiteral("auditable_id"), 3 + i},
        {QStringLiteral("created_at"),
         QDateTime(QDate(2026, 12, 14), QTime(16, 0), Qt::UTC).addSecs(-i * 5400).toString(Qt::ISODate)},
    };
    // Most entries are an administrator's; a plan change comes from a removed account (its id
    // only), an approval from the nightly job (no one).
    if (i % 6 == 4) {
      entry.insert(QStringLiteral("user_id"), 905);
    } else if (i % 6 != 5) {
      entry.insert(QStringLiteral("user_id"), 900);
      entry.insert(QStringLiteral("user"), object(R"({"id": 900, "name": "Drita Berisha", "phone": "+38344700700",
        "email": "drita.berisha@vemtor.example", "user_type": "admin"})"));
      entry.insert(QStringLiteral("ip_address"), QStringLiteral("10.20.0.%1").arg(10 + i % 5));
      entry.insert(QStringLiteral("user_agent"), QString::fromLatin1(kAgents[i % 2]));
    }
    if (i % 6 == 0)
      entry.insert(QStringLiteral("metadata"), object(R"({"reason": "Repeated fake load offers", "days": 7,
        "until": "2026-12-21T16:00:00Z"})"));
    else if (i % 6 == 2)
      entry.insert(QStringLiteral("metadata"), object(R"({"previous_status": "pending", "status": "reviewing"})"));
    out.append(entry);
  }
  return out;
}

}  // namespace

QJsonObject sample::adminProfile() {
  return object(R"({"id": 900, "name": "Drita Berisha", "email": "drita.berisha@vemtor.example",
    "phone": "+38344700700", "user_type": "admin", "admin_role": "super_admin", "company": null,
    "two_factor_enabled": true, "must_reset_password": false})");
}

bool sample::adminAuthorized(const StandinRequest &request) {
  return request.header("authorization") == QByteArray("Bearer ") + sample::kAdminToken;
}

StandinHandler sample::adminOnly(StandinHandler handler) {
  return [handler = std::move(handler)](const StandinRequest &request) {
    return sample::adminAuthorized(request) ? handler(request) : unauthenticated();
  };
}

namespace {

// The user of that id in the list, or -1.
qsizetype userIndex(const QJsonArray &list, const QString &id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (QString::number(list[i].toObject().value(QStringLiteral("id")).toInteger()) == id) return i;
  return -1;
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// The first report's conversation: its linked load and vehicle of the sample boards and six recent
// messages, one of them a PDF that the stand-in serves.
QJsonArray withChatEvidence(QJsonArray list) {
  QJsonObject report = list[0].toObject();
  QJsonObject evidence = report.value(QStringLiteral("evidence")).toObject();
  evidence.insert(QStringLiteral("load"), object(R"({"reference_number": "VT-2026-0512", "origin": "Prishtinë",
    "destination": "Wien", "status": "open", "company": "Kelmendi Transport", "rate": "1850", "currency": "EUR",
    "weight": "22000 kg", "equipment_type": "Curtainsider", "pickup_at": "2026-12-16T07:00:00Z",
    "expires_at": "2026-12-18T18:00:00Z", "posted_by": {"id": 11, "name": "Dardan Kelmendi",
    "phone": "+38344777888"}})"));
  evidence.insert(QStringLiteral("vehicle"), object(R"({"truck_type": "Reefer", "current_city": "Prizren",
    "destination_preference": "Germany", "capacity": "33 pallets", "status": "available",
    "posted_by": {"id": 11, "name": "Dardan Kelmendi"}})"));
  const QString pdf = sample::attachmentPath(44, QStringLiteral("rate_confirmation.pdf"));
  QJsonArray messages;
  const char *const kLines[] = {"Is the load from Prishtinë still available?", "Yes, 22 t on Thursday.",
                                "Send me the rate confirmation please.",       "",
                                "The phone number on it is not yours.",        "It is our partner's office."};
  for (int i = 0; i < 6; ++i) {
    QJsonObject m{
        {QStringLiteral("sender_name"), i % 2 ? QStringLiteral("Dardan Kelmendi") : QStringLiteral("Arben Krasniqi")},
        {QStringLiteral("sender_company"),
         i % 2 ? QStringLiteral("Kelmendi Transport") : QStringLiteral("Krasniqi Transport Sh.p.k.")},
        {QStringLiteral("message_type"), i == 3 ? QStringLiteral("file") : QStringLiteral("text")},
        {QStringLiteral("created_at"),
         QDateTime(QDate(2026, 12, 13), QTime(16, 10 + i * 4), Qt::UTC).toString(Qt::ISODate)}};
    if (i == 3) {
      m.insert(QStringLiteral("attachment_name"), QStringLiteral("rate_confirmation.pdf"));
      m.insert(QStringLiteral("attachment_mime"), QStringLiteral("application/pdf"));
      m.insert(QStringLiteral("attachment_url"), pdf);
    } else {
      m.insert(QStringLiteral("body"), QString::fromUtf8(kLines[i]));
    }
    messages.append(m);
  }
  evidence.insert(QStringLiteral("recent_messages"), messages);
  report.insert(QStringLiteral("evidence"), evidence);
  report.insert(QStringLiteral("chat_room"), QJsonObject{{QStringLiteral("id"), 44}});
  list[0] = report;
  return list;
}

// The account actions on the registered users; each changes the list that GET /admin/users
// answers, so that the console's reload shows the result.
void installUserActions(StandinServer &server, const std::shared_ptr<QJsonArray> &list) {
  // Runs `change` on the user named by the path's {id} (404 when none) for the administrator.
  const auto userRoute = [&server, list](const QByteArray &method, const QString &action,
                                         std::function<StandinResponse(QJsonObject &, const QJsonObject &)> change) {
    server.route(method, QStringLiteral("/api/admin/users/{id}/") + action,
                 [list, change](const StandinRequest &request) {
                   if (!sample::adminAuthorized(request)) return unauthenticated();
                   const qsizetype at = userIndex(*list, request.params.value(QStringLiteral("id")));
                   if (at < 0) return message(QStringLiteral("User not found."), 404);
                   QJsonObject user = (*list)[at].toObject();
                   const StandinResponse response = change(user, request.json());
                   (*list)[at] = user;
                   return response;
                 });
  };
  userRoute("POST", QStringLiteral("ban"), [](QJsonObject &user, const QJsonObject &body) {
    if (body.value(QStringLiteral("reason")).toString().trimmed().isEmpty())
      return message(QStringLiteral("The reason field is required."), 422);
    user.insert(QStringLiteral("banned_until"), body.value(QStringLiteral("until")));
    return message(QStringLiteral("User banned."));
  });
  userRoute("DELETE", QStringLiteral("ban"), [](QJsonObject &user, const QJsonObject &) {
    user.remove(QStringLiteral("banned_until"));
    return message(QStringLiteral("User unbanned."));
  });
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
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("token"), QString::fromLatin1(sample::kImpersonationToken)},
                    {QStringLiteral("impersonation"), details},
                    {QStringLiteral("user"), sample::profile()}});
  });
  server.route("POST", QStringLiteral("/api/admin/companies/{id}/verify"), [list](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QJsonObject body = request.json();
    bool found = false;
    for (qsizetype i = 0; i < list->size(); ++i) {
      QJsonObject user = (*list)[i].toObject();
      QJsonObject company = user.value(QStringLiteral("company")).toObject();
      if (company.isEmpty() || QString::number(company.value(QStringLiteral("id")).toInteger()) !=
                                   request.params.value(QStringLiteral("id")))
        continue;
      company.insert(QStringLiteral("verification_level"), body.value(QStringLiteral("verification_level")));
      company.insert(QStringLiteral("verification_status"), body.value(QStringLiteral("verification_status")));
      user.insert(QStringLiteral("company"), company);
      (*list)[i] = user;
      found = true;
    }
    return found ? message(QStringLiteral("Company verification updated."))
                 : message(QStringLiteral("Company not found."), 404);
  });
}

}  // namespace

void installSampleAdmin(StandinServer &server) {
  const auto adminRoute = [&server](const QString &path, QJsonObject body) {
    server.route("GET", path, [body](const StandinRequest &request) {
      if (!sample::adminAuthorized(request)) return unauthenticated();
      return StandinResponse::json(body);
    });
  };
  const auto list = std::make_shared<QJsonArray>(users());
  server.route("GET", QStringLiteral("/api/admin/users"), [list](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *list}});
  });
  installUserActions(server, list);
  installSampleAdminDeletion(server);
  const auto reportList = std::make_shared<QJsonArray>(withChatEvidence(reports()));
  server.route("GET", QStringLiteral("/api/admin/reports"), [reportList](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *reportList}});
  });
  server.route("POST", QStringLiteral("/api/admin/reports/{id}/resolve"), [reportList](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const qsizetype at = userIndex(*reportList, request.params.value(QStringLiteral("id")));
    if (at < 0) return message(QStringLiteral("Report not found."), 404);
    QJsonObject report = (*reportList)[at].toObject();
    report.insert(QStringLiteral("status"), request.json().value(QStringLiteral("status")));
    report.insert(QStringLiteral("reviewed_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    report.insert(QStringLiteral("reviewer"), sample::adminProfile());
    (*reportList)[at] = report;
    return message(QStringLiteral("Report updated."));
  });
  adminRoute(QStringLiteral("/api/admin/audit-logs"), QJsonObject{{QStringLiteral("data"), auditLogs()}});
  adminRoute(QStringLiteral("/api/admin/navigation-badges"),
             object(R"({"data": {"counts": {"reported_content": 2, "companies_waiting_for_approval": 3,
               "verification_documents_pending": 1, "support_waiting_for_admin": 4, "feedback_unresolved": 1,
               "failed_jobs": 0, "failed_payments": 1, "advertisements_awaiting_review": 2}}})"));
  installSampleAdminCompanies(server);
  installSampleAdminOverview(server);
  installSampleAdminCustomerAccounts(server, installSampleAdminPlans(server));
  installSampleAdminMonitoring(server);
  installSampleAdminFinance(server);
}
