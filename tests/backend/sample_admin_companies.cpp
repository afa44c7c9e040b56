/*
 * Keeps the administration's companies and the queue of verification documents in two shared
 * arrays, and answers the routes that list and change them. The queue is loaded first, since each
 * company receives its documents from it while the list is built. Team changes go through
 * companyRoute, which finds the company, runs the change on a copy and writes it back. For company
 * verification and document download, the handler already on the server is fetched before a new
 * one takes its path, and the new one passes on to it what it does not answer itself.
 */
#include "backend/sample_admin_companies.h"

#include "backend/sample_account.h"
#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <memory>

namespace {

// The companies with the documents of the review queue that are theirs.
QJsonArray companies(const QJsonArray &queue) {
  QJsonArray out = sample::adminSample(QStringLiteral("companies")).array();
  for (qsizetype i = 0; i < out.size(); ++i) {
    QJsonObject company = out[i].toObject();
    QJsonArray documents;
    // The ids are compared as JSON values, so type and value must both agree: 5 equals 5 but not
    // "5". A company without documents gets an empty array rather than no field.
    for (const QJsonValue &document : queue)
      if (document[QStringLiteral("company_id")] == company.value(QStringLiteral("id"))) documents.append(document);
    company.insert(QStringLiteral("documents"), documents);
    out[i] = company;
  }
  return out;
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

StandinResponse unauthenticated() { return message(QStringLiteral("Unauthenticated."), 401); }

// The entry of that id (its text form) in the list, or -1.
qsizetype indexOf(const QJsonArray &list, const QString &id, const QString &key = QStringLiteral("id")) {
  // Going through a variant gives numbers and strings the same text form, so 12 and "12" both
  // match "12". The key is a parameter because team members are found by "user_id" and not by
  // "id".
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].toObject().value(key).toVariant().toString() == id) return i;
  return -1;
}

// Finds the text anywhere in a field, whatever its case; one matching field is enough. An absent
// field reads as empty text and matches no search that has characters in it.
bool matches(const QJsonObject &company, const QString &search) {
  for (const char *key : {"company_name", "vat_number", "eori_number"})
    if (company.value(QLatin1String(key)).toString().contains(search, Qt::CaseInsensitive)) return true;
  return false;
}

// Trimmed, so a reason made of spaces alone counts as none.
QString reasonOf(const StandinRequest &request) {
  return request.json().value(QStringLiteral("reason")).toString().trimmed();
}

using Companies = std::shared_ptr<QJsonArray>;

// Runs `change` on the company of the path's {id} for the administrator (404 when none).
void companyRoute(StandinServer &server, const QByteArray &method, const QString &action, const Companies &list,
                  std::function<StandinResponse(QJsonObject &, const StandinRequest &)> change) {
  // The action may bring a placeholder of its own: "members/{user}/role" gives
  // "/api/admin/companies/{id}/members/{user}/role". That is why `change` receives the whole
  // request and not just its body.
  server.route(method, QStringLiteral("/api/admin/companies/{id}/") + action,
               [list, change](const StandinRequest &request) {
                 if (!sample::adminAuthorized(request)) return unauthenticated();
                 const qsizetype at = indexOf(*list, request.params.value(QStringLiteral("id")));
                 if (at < 0) return message(QStringLiteral("Company not found."), 404);
                 QJsonObject company = (*list)[at].toObject();
                 // The copy is written back even when `change` refuses, so a change must make its
                 // checks before its first edit of the company.
                 const StandinResponse response = change(company, request);
                 (*list)[at] = company;
                 return response;
               });
}

// Together these three routes keep a team that has one owner at one owner: a role change can
// neither name nor alter an owner, a removal refuses the owner, and a transfer replaces the old
// one in the same step.
void installTeamRoutes(StandinServer &server, const Companies &list) {
  companyRoute(server, "PUT", QStringLiteral("members/{user}/role"), list,
               [](QJsonObject &company, const StandinRequest &request) {
                 // "owner" is left out on purpose of the check below: a request for it gets 422,
                 // and ownership moves only by the transfer route.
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
                 // `members` is a copy of the company's array, so without this insert the new role
                 // would be lost.
                 company.insert(QStringLiteral("members"), members);
                 return message(QStringLiteral("Member role updated."));
               });
  companyRoute(server, "POST", QStringLiteral("transfer-ownership"), list,
               [](QJsonObject &company, const StandinRequest &request) {
                 if (reasonOf(request).isEmpty()) return message(QStringLiteral("The reason field is required."), 422);
                 QJsonArray members = company.value(QStringLiteral("members")).toArray();
                 // The body may give the user's id as a number or as text; both end as the text
                 // that indexOf compares.
                 const QString target = request.json().value(QStringLiteral("user_id")).toVariant().toString();
                 const qsizetype at = indexOf(members, target, QStringLiteral("user_id"));
                 if (at < 0) return message(QStringLiteral("Member not found."), 404);
                 // One pass does both halves of the transfer. With A as owner and B as viewer, a
                 // transfer to B leaves A as company_admin and B as owner.
                 for (qsizetype i = 0; i < members.size(); ++i) {
                   QJsonObject member = members[i].toObject();
                   // The target is tested first, so a transfer to the present owner keeps the role
                   // instead of lowering it.
                   if (i == at) {
                     member.insert(QStringLiteral("role"), QStringLiteral("owner"));
                     // The company names its owner in a field of its own, which must agree with
                     // the role in the member list.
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
                 // The owner cannot be removed, as the team would be left without one; the
                 // ownership has to be transferred first.
                 if (members[at].toObject().value(QStringLiteral("role")).toString() == QLatin1String("owner"))
                   return message(QStringLiteral("Transfer the ownership before removing the owner."), 422);
                 members.removeAt(at);
                 company.insert(QStringLiteral("members"), members);
                 // The count is stored apart from the array and must follow it: a team of nine
                 // that loses a member shows 8.
                 company.insert(QStringLiteral("members_count"), members.size());
                 return message(QStringLiteral("Member removed from the company."));
               });
}

void installDocumentRoutes(StandinServer &server, const std::shared_ptr<QJsonArray> &queue) {
  server.route("GET", QStringLiteral("/api/admin/verification-documents"), [queue](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString status = request.query.queryItemValue(QStringLiteral("status"));
    QJsonArray out;
    // An absent status reads as empty text and lets every document through; otherwise the status
    // must be equal, case included.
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
                 // A review ends in one of these two; no other status can be set through this
                 // route.
                 if (status != QLatin1String("approved") && status != QLatin1String("rejected"))
                   return message(QStringLiteral("The selected status is invalid."), 422);
                 // Only a rejection needs a reason. Both checks come before the document is
                 // touched, so a refused review leaves the queue as it was.
                 if (status == QLatin1String("rejected") && reasonOf(request).isEmpty())
                   return message(QStringLiteral("A reason is required to reject a document."), 422);
                 QJsonObject document = (*queue)[at].toObject();
                 document.insert(QStringLiteral("status"), status);
                 document.insert(QStringLiteral("reviewed_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
                 // The reason belongs to a rejection only. An approval removes the one left by an
                 // earlier rejection, which would otherwise still be shown.
                 if (status == QLatin1String("rejected"))
                   document.insert(QStringLiteral("rejection_reason"), reasonOf(request));
                 else
                   document.remove(QStringLiteral("rejection_reason"));
                 (*queue)[at] = document;
                 return message(QStringLiteral("Document reviewed."));
               });

  // Every queued document opens for the administrator; the rest stays with the account's route.
  auto files = std::make_shared<QHash<QString, QByteArray>>();
  // The PDFs are made once, at installation, from the type, company, uploader and version, none of
  // which a review changes. std::as_const keeps the loop on const iterators, so the array is not
  // detached.
  for (const QJsonValue &value : std::as_const(*queue)) {
    const QJsonObject document = value.toObject();
    const qint64 id = document.value(QStringLiteral("id")).toInteger();
    // Documents with lower ids get no PDF here and stay with the earlier handler: 949 is skipped,
    // 950 is kept.
    if (id < 950) continue;
    files->insert(
        QString::number(id),
        sample::documentPdf(
            document.value(QStringLiteral("document_type")).toString().toUtf8(),
            {document[QStringLiteral("company")][QStringLiteral("company_name")].toString().toLatin1(),
             "Uploaded by " + document[QStringLiteral("uploader")][QStringLiteral("name")].toString().toUtf8(),
             "Version " + QByteArray::number(document.value(QStringLiteral("version")).toInteger())}));
  }
  const QString download = QStringLiteral("/api/company/documents/{id}/download");
  // Fetched before the new route is registered under the same path, while the lookup can still
  // give the earlier handler. It may be empty, hence the test before it is called.
  const StandinHandler account = server.routeFor("GET", download);
  server.route("GET", download, [files, account](const StandinRequest &request) {
    const auto found = files->constFind(request.params.value(QStringLiteral("id")));
    // Both conditions are needed: another caller asking for a queued document, or the
    // administrator asking for one not held here, goes on to the earlier handler.
    if (sample::adminAuthorized(request) && found != files->cend())
      return StandinResponse::raw(200, *found, "application/pdf");
    return account ? account(request) : message(QStringLiteral("Not found."), 404);
  });
}

}  // namespace

void installSampleAdminCompanies(StandinServer &server) {
  const auto queue =
      std::make_shared<QJsonArray>(sample::adminSample(QStringLiteral("verification-documents")).array());
  // Needs the loaded queue, from which the companies take their documents.
  const auto list = std::make_shared<QJsonArray>(companies(*queue));
  server.route("GET", QStringLiteral("/api/admin/companies"), [list](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
    const QString status = request.query.queryItemValue(QStringLiteral("verification_status"));
    QJsonArray out;
    for (const QJsonValue &value : *list) {
      const QJsonObject company = value.toObject();
      // Both filters must pass when both are given. The search finds part of a text, while the
      // status must be equal.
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
    // The earlier handler answers these cases, so its own token check gives the 401 and its own
    // search decides about a company that is absent from this list.
    if (at < 0 || !sample::adminAuthorized(request))
      return users ? users(request) : message(QStringLiteral("Company not found."), 404);
    // Called for its effect on the users' copies of the company; its answer is dropped. It may
    // well be a 404, when no user belongs to the company, although the company is in this list.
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
