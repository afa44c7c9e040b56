#include "backend/sample_admin_companies.h"

#include "backend/sample_account.h"
#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <memory>

namespace {

struct Person {
  const char *name;
  const char *phone;
  const char *role;
};

struct Firm {
  int id;  // as the users list names the company
  const char *name;
  const char *city;
  const char *country;
  const char *vat;
  const char *eori;
  const char *level;
  const char *status;
  int loads;
  int vehicles;
  int invites;
  QList<Person> team;  // the owner first
};

const QList<Firm> &firms() {
  static const QList<Firm> kFirms{
      {101,
       "Krasniqi Transport Sh.p.k.",
       "Prishtinë",
       "XK",
       "XK811234567",
       "XK811234567000",
       "silver",
       "verified",
       14,
       6,
       1,
       {{"Arben Krasniqi", "+38344123456", "owner"},
        {"Blerta Krasniqi", "+38344123457", "company_admin"},
        {"Valon Hyseni", "+38344123458", "dispatcher"}}},
      {104,
       "Balkan Cargo Logistics",
       "Durrës",
       "AL",
       "L81234567A",
       "",
       "gold",
       "verified",
       32,
       0,
       0,
       {{"Elira Hoxha", "+35569200301", "owner"}, {"Klodian Meta", "+35569200302", "dispatcher"}}},
      {105,
       "Morina Trans",
       "Prizren",
       "XK",
       "XK820045611",
       "",
       "bronze",
       "phone_verified",
       3,
       2,
       0,
       {{"Besnik Morina", "+38349111222", "owner"}}},
      {106,
       "Shala Forwarding",
       "Pejë",
       "XK",
       "",
       "",
       "bronze",
       "pending",
       0,
       0,
       2,
       {{"Ardita Shala", "+38344555666", "owner"}}},
      {107,
       "Petrović Logistika d.o.o.",
       "Beograd",
       "RS",
       "RS104567893",
       "RS104567893",
       "silver",
       "documents_verified",
       21,
       9,
       0,
       {{"Marko Petrović", "+38163222333", "owner"},
        {"Jelena Petrović", "+38163222334", "billing_manager"},
        {"Nemanja Ilić", "+38163222335", "dispatcher"}}},
      {109,
       "Vardar Freight DOOEL",
       "Skopje",
       "MK",
       "MK4030012345678",
       "",
       "silver",
       "verified",
       17,
       11,
       0,
       {{"Stefan Nikolovski", "+38970444555", "owner"}, {"Ivana Trajkovska", "+38970444556", "dispatcher"}}},
      {110,
       "Rexhepi Spedition",
       "Gjilan",
       "XK",
       "XK810099871",
       "",
       "bronze",
       "rejected",
       1,
       0,
       0,
       {{"Jeta Rexhepi", "+38345666777", "owner"}}},
      {112,
       "Wagner Spedition GmbH",
       "München",
       "DE",
       "DE293847561",
       "DE1234567890123",
       "gold",
       "verified",
       58,
       24,
       1,
       {{"Klaus Wagner", "+4915112345678", "owner"},
        {"Monika Wagner", "+4915112345679", "company_admin"},
        {"Tobias Schmid", "+4915112345680", "dispatcher"},
        {"Laura Becker", "+4915112345681", "dispatcher"},
        {"Jonas Fischer", "+4915112345682", "dispatcher"},
        {"Anna Weber", "+4915112345683", "billing_manager"},
        {"Felix Hoffmann", "+4915112345684", "viewer"},
        {"Sarah Braun", "+4915112345685", "dispatcher"},
        {"Lukas Richter", "+4915112345686", "viewer"}}},
      {113,
       "Keller Transporte",
       "Stuttgart",
       "DE",
       "DE318273645",
       "",
       "silver",
       "email_verified",
       9,
       7,
       0,
       {{"Sabine Keller", "+4917623456789", "owner"}, {"Martin Keller", "+4917623456790", "dispatcher"}}},
      {114,
       "Romano Logistica S.r.l.",
       "Verona",
       "IT",
       "IT01234567890",
       "IT01234567890",
       "gold",
       "verified",
       40,
       3,
       0,
       {{"Giulia Romano", "+393331234567", "owner"}, {"Paolo Conti", "+393331234568", "billing_manager"}}},
      {115,
       "Berisha Kamiona",
       "Ferizaj",
       "XK",
       "XK811555002",
       "",
       "bronze",
       "pending",
       0,
       4,
       0,
       {{"Fatmir Berisha", "+38344888999", "owner"}}},
      {117,
       "Stojanović Prevoz",
       "Niš",
       "RS",
       "RS109876543",
       "",
       "bronze",
       "documents_verified",
       5,
       3,
       0,
       {{"Nikola Stojanović", "+38165444555", "owner"}, {"Milica Stojanović", "+38165444556", "viewer"}}},
      {118,
       "Bytyqi Cargo",
       "Mitrovicë",
       "XK",
       "",
       "",
       "bronze",
       "pending",
       0,
       0,
       0,
       {{"Arta Bytyqi", "+38344999111", "owner"}}},
      {119,
       "Sopi Trans",
       "Ferizaj",
       "XK",
       "XK811777123",
       "",
       "silver",
       "verified",
       12,
       5,
       0,
       {{"Ilir Sopi", "+38349222333", "owner"}, {"Drilon Sopi", "+38349222334", "dispatcher"}}},
      {120,
       "Kovačević Špedicija",
       "Sarajevo",
       "BA",
       "BA4200123450007",
       "",
       "bronze",
       "phone_verified",
       2,
       0,
       1,
       {{"Mira Kovačević", "+38762111222", "owner"}}},
  };
  return kFirms;
}

struct Paper {
  int id;
  int firm;
  const char *type;
  int version;
  const char *status;
  const char *file;
  const char *uploader;
  const char *reason;  // empty: none
};

// Documents of several companies in every review status; 903 and 904 are the sample company's
// own, served by the account's download route.
const QList<Paper> &papers() {
  static const QList<Paper> kPapers{
      {903, 101, "Transport licence", 1, "approved", "transport-licence-2026.pdf", "Arben Krasniqi", ""},
      {904, 101, "CMR insurance", 2, "approved", "cmr-insurance-policy.pdf", "Arben Krasniqi", ""},
      {951, 106, "Business registration", 1, "pending", "shala-registration-certificate.pdf", "Ardita Shala", ""},
      {952, 106, "VAT certificate", 1, "pending", "shala-vat-certificate.pdf", "Ardita Shala", ""},
      {953, 115, "Transport licence", 1, "pending", "berisha-transport-licence.pdf", "Fatmir Berisha", ""},
      {954, 118, "Business registration", 2, "pending", "bytyqi-cargo-registration.pdf", "Arta Bytyqi", ""},
      {955, 113, "CMR insurance", 1, "pending", "keller-cmr-versicherung.pdf", "Sabine Keller", ""},
      {956, 110, "Business registration", 1, "rejected", "registration-scan.pdf", "Jeta Rexhepi",
       "The scan is cut off at the bottom; the registration number cannot be read."},
      {957, 110, "VAT certificate", 1, "rejected", "vat.pdf", "Jeta Rexhepi", "The certificate names another company."},
      {958, 112, "Transport licence", 3, "approved", "wagner-eu-lizenz.pdf", "Monika Wagner", ""},
      {959, 107, "CMR insurance", 1, "approved", "petrovic-cmr-polisa.pdf", "Jelena Petrović", ""},
      {960, 117, "Business registration", 1, "approved", "stojanovic-apr-izvod.pdf", "Nikola Stojanović", ""},
  };
  return kPapers;
}

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

QJsonObject personJson(const Person &person) {
  return {{QStringLiteral("name"), text(person.name)}, {QStringLiteral("phone"), text(person.phone)}};
}

QJsonArray documentQueue() {
  QJsonArray out;
  int day = 0;
  for (const Paper &p : papers()) {
    QString company;
    for (const Firm &firm : firms())
      if (firm.id == p.firm) company = text(firm.name);
    const int nth = day++;
    QJsonObject document{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("company_id"), p.firm},
        {QStringLiteral("company"),
         QJsonObject{{QStringLiteral("id"), p.firm}, {QStringLiteral("company_name"), company}}},
        {QStringLiteral("document_type"), text(p.type)},
        {QStringLiteral("version"), p.version},
        {QStringLiteral("status"), text(p.status)},
        {QStringLiteral("original_name"), text(p.file)},
        {QStringLiteral("mime_type"), QStringLiteral("application/pdf")},
        {QStringLiteral("uploader"), QJsonObject{{QStringLiteral("name"), text(p.uploader)}}},
        {QStringLiteral("created_at"),
         QDateTime(QDate(2026, 12, 1).addDays(nth), QTime(8 + nth % 9, 15), Qt::UTC).toString(Qt::ISODate)}};
    if (*p.reason) document.insert(QStringLiteral("rejection_reason"), text(p.reason));
    out.append(document);
  }
  return out;
}

QJsonArray companies(const QJsonArray &queue) {
  QJsonArray out;
  int memberId = 300;
  for (const Firm &firm : firms()) {
    QJsonArray members;
    for (const Person &person : firm.team)
      members.append(QJsonObject{{QStringLiteral("user_id"), ++memberId},
                                 {QStringLiteral("role"), text(person.role)},
                                 {QStringLiteral("user"), personJson(person)}});
    QJsonArray invitations;
    for (int i = 0; i < firm.invites; ++i)
      invitations.append(QJsonObject{{QStringLiteral("id"), firm.id * 10 + i},
                                     {QStringLiteral("phone"), QStringLiteral("+3834400%1").arg(firm.id * 10 + i)}});
    QJsonArray documents;
    for (const QJsonValue &document : queue)
      if (document[QStringLiteral("company_id")].toInt() == firm.id) documents.append(document);
    QJsonObject company{{QStringLiteral("id"), firm.id},
                        {QStringLiteral("company_name"), text(firm.name)},
                        {QStringLiteral("city"), text(firm.city)},
                        {QStringLiteral("country"), text(firm.country)},
                        {QStringLiteral("verification_level"), text(firm.level)},
                        {QStringLiteral("verification_status"), text(firm.status)},
                        {QStringLiteral("owner"), personJson(firm.team.first())},
                        {QStringLiteral("members"), members},
                        {QStringLiteral("members_count"), members.size()},
                        {QStringLiteral("pending_invitations"), invitations},
                        {QStringLiteral("documents"), documents},
                        {QStringLiteral("loads_count"), firm.loads},
                        {QStringLiteral("vehicles_count"), firm.vehicles}};
    if (*firm.vat) company.insert(QStringLiteral("vat_number"), text(firm.vat));
    if (*firm.eori) company.insert(QStringLiteral("eori_number"), text(firm.eori));
    out.append(company);
  }
  return out;
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

StandinResponse unauthenticated() { return message(QStringLiteral("Unauthenticated."), 401); }

// The entry of that id (its text form) in the list, or -1.
qsizetype indexOf(const QJsonArray &list, const QString &id, const QString &key = QStringLiteral("id")) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].toObject().value(key).toVariant().toString() == id) return i;
  return -1;
}

bool matches(const QJsonObject &company, const QString &search) {
  for (const char *key : {"company_name", "vat_number", "eori_number"})
    if (company.value(QLatin1String(key)).toString().contains(search, Qt::CaseInsensitive)) return true;
  return false;
}

QString reasonOf(const StandinRequest &request) {
  return request.json().value(QStringLiteral("reason")).toString().trimmed();
}

using Companies = std::shared_ptr<QJsonArray>;

// Runs `change` on the company of the path's {id} for the administrator (404 when none).
void companyRoute(StandinServer &server, const QByteArray &method, const QString &action, const Companies &list,
                  std::function<StandinResponse(QJsonObject &, const StandinRequest &)> change) {
  server.route(method, QStringLiteral("/api/admin/companies/{id}/") + action,
               [list, change](const StandinRequest &request) {
                 if (!sample::adminAuthorized(request)) return unauthenticated();
                 const qsizetype at = indexOf(*list, request.params.value(QStringLiteral("id")));
                 if (at < 0) return message(QStringLiteral("Company not found."), 404);
                 QJsonObject company = (*list)[at].toObject();
                 const StandinResponse response = change(company, request);
                 (*list)[at] = company;
                 return response;
               });
}

void installTeamRoutes(StandinServer &server, const Companies &list) {
  companyRoute(server, "PUT", QStringLiteral("members/{user}/role"), list,
               [](QJsonObject &company, const StandinRequest &request) {
                 static const QStringList kRoles{QStringLiteral("company_admin"), QStringLiteral("dispatcher"),
                                                 QStringLiteral("billing_manager"), QStringLiteral("viewer")};
                 const QString role = request.json().value(QStringLiteral("role")).toString();
                 if (!kRoles.contains(role)) return message(QStringLiteral("The selected role is invalid."), 422);
                 QJsonArray members = company.value(QStringLiteral("members")).toArray();
                 const qsizetype at =
                     indexOf(members, request.params.value(QStringLiteral("user")), QStringLiteral("user_id"));
                 if (at < 0) return message(QStringLiteral("Member not found."), 404);
                 QJsonObject member = members[at].toObject();
                 if (member.value(QStringLiteral("role")).toString() == QLatin1String("owner"))
                   return message(QStringLiteral("The owner's role changes only by a transfer of ownership."), 422);
                 member.insert(QStringLiteral("role"), role);
                 members[at] = member;
                 company.insert(QStringLiteral("members"), members);
                 return message(QStringLiteral("Member role updated."));
               });
  companyRoute(server, "POST", QStringLiteral("transfer-ownership"), list,
               [](QJsonObject &company, const StandinRequest &request) {
                 if (reasonOf(request).isEmpty()) return message(QStringLiteral("The reason field is required."), 422);
                 QJsonArray members = company.value(QStringLiteral("members")).toArray();
                 const QString target = request.json().value(QStringLiteral("user_id")).toVariant().toString();
                 const qsizetype at = indexOf(members, target, QStringLiteral("user_id"));
                 if (at < 0) return message(QStringLiteral("Member not found."), 404);
                 for (qsizetype i = 0; i < members.size(); ++i) {
                   QJsonObject member = members[i].toObject();
                   if (i == at) {
                     member.insert(QStringLiteral("role"), QStringLiteral("owner"));
                     company.insert(QStringLiteral("owner"), member.value(QStringLiteral("user")));
                   } else if (member.value(QStringLiteral("role")).toString() == QLatin1String("owner")) {
                     member.insert(QStringLiteral("role"), QStringLiteral("company_admin"));
                   }
                   members[i] = member;
                 }
                 company.insert(QStringLiteral("members"), members);
                 return message(QStringLiteral("Ownership transferred."));
               });
  companyRoute(server, "POST", QStringLiteral("members/{user}/remove"), list,
               [](QJsonObject &company, const StandinRequest &request) {
                 if (reasonOf(request).isEmpty()) return message(QStringLiteral("The reason field is required."), 422);
                 QJsonArray members = company.value(QStringLiteral("members")).toArray();
                 const qsizetype at =
                     indexOf(members, request.params.value(QStringLiteral("user")), QStringLiteral("user_id"));
                 if (at < 0) return message(QStringLiteral("Member not found."), 404);
                 if (members[at].toObject().value(QStringLiteral("role")).toString() == QLatin1String("owner"))
                   return message(QStringLiteral("Transfer the ownership before removing the owner."), 422);
                 members.removeAt(at);
                 company.insert(QStringLiteral("members"), members);
                 company.insert(QStringLiteral("members_count"), members.size());
                 return message(QStringLiteral("Member removed from the company."));
               });
}

void installDocumentRoutes(StandinServer &server, const std::shared_ptr<QJsonArray> &queue) {
  server.route("GET", QStringLiteral("/api/admin/verification-documents"), [queue](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString status = request.query.queryItemValue(QStringLiteral("status"));
    QJsonArray out;
    for (const QJsonValue &document : *queue)
      if (status.isEmpty() || document[QStringLiteral("status")].toString() == status) out.append(document);
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), out}});
  });
  server.route("POST", QStringLiteral("/api/admin/verification-documents/{id}/review"),
               [queue](const StandinRequest &request) {
                 if (!sample::adminAuthorized(request)) return unauthenticated();
                 const qsizetype at = indexOf(*queue, request.params.value(QStringLiteral("id")));
                 if (at < 0) return message(QStringLiteral("Document not found."), 404);
                 const QString status = request.json().value(QStringLiteral("status")).toString();
                 if (status != QLatin1String("approved") && status != QLatin1String("rejected"))
                   return message(QStringLiteral("The selected status is invalid."), 422);
                 if (status == QLatin1String("rejected") && reasonOf(request).isEmpty())
                   return message(QStringLiteral("A reason is required to reject a document."), 422);
                 QJsonObject document = (*queue)[at].toObject();
                 document.insert(QStringLiteral("status"), status);
                 document.insert(QStringLiteral("reviewed_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
                 if (status == QLatin1String("rejected"))
                   document.insert(QStringLiteral("rejection_reason"), reasonOf(request));
                 else
                   document.remove(QStringLiteral("rejection_reason"));
                 (*queue)[at] = document;
                 return message(QStringLiteral("Document reviewed."));
               });

  // Every queued document opens for the administrator; the rest stays with the account's route.
  auto files = std::make_shared<QHash<QString, QByteArray>>();
  for (const Paper &p : papers()) {
    if (p.id < 950) continue;
    QString company;
    for (const Firm &firm : firms())
      if (firm.id == p.firm) company = text(firm.name);
    files->insert(QString::number(p.id),
                  sample::documentPdf(QByteArray(p.type), {company.toLatin1(), QByteArray("Uploaded by ") + p.uploader,
                                                           QByteArray("Version ") + QByteArray::number(p.version)}));
  }
  const QString download = QStringLiteral("/api/company/documents/{id}/download");
  const StandinHandler account = server.routeFor("GET", download);
  server.route("GET", download, [files, account](const StandinRequest &request) {
    const auto found = files->constFind(request.params.value(QStringLiteral("id")));
    if (sample::adminAuthorized(request) && found != files->cend())
      return StandinResponse::raw(200, *found, "application/pdf");
    return account ? account(request) : message(QStringLiteral("Not found."), 404);
  });
}

}  // namespace

void installSampleAdminCompanies(StandinServer &server) {
  const auto queue = std::make_shared<QJsonArray>(documentQueue());
  const auto list = std::make_shared<QJsonArray>(companies(*queue));
  server.route("GET", QStringLiteral("/api/admin/companies"), [list](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
    const QString status = request.query.queryItemValue(QStringLiteral("verification_status"));
    QJsonArray out;
    for (const QJsonValue &value : *list) {
      const QJsonObject company = value.toObject();
      if (!search.isEmpty() && !matches(company, search)) continue;
      if (!status.isEmpty() && company.value(QStringLiteral("verification_status")).toString() != status) continue;
      out.append(company);
    }
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), out}});
  });
  // The users list shows the same companies: its verification route keeps them in step.
  const QString verify = QStringLiteral("/api/admin/companies/{id}/verify");
  const StandinHandler users = server.routeFor("POST", verify);
  server.route("POST", verify, [list, users](const StandinRequest &request) {
    const qsizetype at = indexOf(*list, request.params.value(QStringLiteral("id")));
    if (at < 0 || !sample::adminAuthorized(request))
      return users ? users(request) : message(QStringLiteral("Company not found."), 404);
    if (users) users(request);
    const QJsonObject body = request.json();
    QJsonObject company = (*list)[at].toObject();
    company.insert(QStringLiteral("verification_level"), body.value(QStringLiteral("verification_level")));
    company.insert(QStringLiteral("verification_status"), body.value(QStringLiteral("verification_status")));
    (*list)[at] = company;
    return message(QStringLiteral("Company verification updated."));
  });
  installTeamRoutes(server, list);
  installDocumentRoutes(server, queue);
}
