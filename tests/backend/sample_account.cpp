/*
 * Serves the sample account from memory: the company with its pictures and documents, sessions,
 * activity, blocked users, reports and deletion requests. installSampleAccount builds one Account,
 * which the handlers of the three install functions share, so a change made through one route
 * shows in the others: an uploaded document appears in /api/me and in the activity log and can be
 * downloaded. Handlers check their input before they change anything, so a refused request leaves
 * the account as it was. On some routes the administrator's token gets answers of its own. A
 * restart brings the sample data back.
 */
#include "backend/sample_account.h"

#include "backend/sample_admin.h"

#include "backend/sample_chat_list.h"
#include "backend/sample_data.h"
#include "backend/sample_myposts.h"
#include "backend/sample_passkeys.h"
#include "backend/sample_state.h"
#include "backend/sample_team.h"
#include "backend/sample_two_factor.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace {

// 5,242,880 bytes, the 5120 kilobytes that the failure's text names; the two must change together.
// A picture of exactly this size is accepted.
constexpr qsizetype kMaxPictureBytes = 5 * 1024 * 1024;
// 10,485,760 bytes, named as 10240 kilobytes in the failure's text.
constexpr qsizetype kMaxDocumentBytes = 10 * 1024 * 1024;

// An uploaded or generated file, sent back with the content type it was stored with.
struct StoredFile {
  QByteArray bytes;
  QByteArray contentType;
};

// What the account operations change, kept for the run of the stand-in.
struct Account {
  // Read by /api/me and by the answers of the company routes. Its "documents" array describes the
  // files held in documentFiles.
  QJsonObject company;
  QHash<QString, StoredFile> publicFiles;  // by path, e.g. "/storage/companies/7/profile-1.jpg"
  // By document id. An entry here and its description in the company's "documents" are added and
  // removed together; a description without its file would download as 404.
  QHash<qint64, StoredFile> documentFiles;
  // Kept without "last_active_at", which is filled in when the list is asked for.
  QJsonArray sessions;
  // Newest first: the activity route sends the first entries, so a new one must go to the front.
  QJsonArray activity;
  // Whole user objects, not ids, as the list route sends them unchanged.
  QJsonArray blocked;
  // Shared with the two-factor routes, so /api/me tells the present state of "two_factor_enabled"
  // after a change there.
  std::shared_ptr<SampleTwoFactor> twoFactor = std::make_shared<SampleTwoFactor>();
  // Shared with the team routes in the same way; /api/me takes the user's role from it.
  std::shared_ptr<SampleTeam> team = sample::sampleTeam();
  // Each account's own request, empty while none is pending: the administrator's is kept apart
  // from the sample account's (which "Log in as user" acts as), as a real server keeps them.
  QHash<bool, QJsonObject> deletionRequests;  // by whether the administrator asks
  // One counter for both accounts, so their requests do not get the same id.
  qint64 nextDeletionRequestId = 41;
  // The sample documents end at 904. A new id must not meet one of theirs, or it would replace
  // that file in documentFiles.
  qint64 nextDocumentId = 905;
  // Follows 7119, the newest sample entry.
  qint64 nextActivityId = 7120;
  qint64 nextReportId = 310;
  // Counts profile and cover pictures together and does not go back, so no picture address is used
  // twice.
  int uploads = 0;
};

// A literal that does not parse gives an empty object without any message, so a slip in the JSON
// below shows up as missing data.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// UTC to the second with a closing "Z", the same form as the times in the sample literals.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

bool askedByAdministrator(const StandinRequest &request) {
  // The whole header is compared; any other token counts as the sample account's.
  return request.header("authorization") == QByteArray("Bearer ") + sample::kAdminToken;
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// A validation failure in the back end's usual shape.
StandinResponse invalid(const QString &field, const QString &text) {
  // The text goes in twice, as the message of the whole answer and as the one entry in the field's
  // list: {"message": text, "errors": {field: [text]}}.
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text},
                                           {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{text}}}}},
                               422);
}

// The first part of that name, or null. The pointer leads into the request, so it must not be kept
// after the handler returns.
const StandinPart *part(const StandinRequest &request, const QString &name) {
  for (const StandinPart &p : request.parts)
    if (p.name == name) return &p;
  return nullptr;
}

QString textPart(const StandinRequest &request, const QString &name) {
  const StandinPart *p = part(request, name);
  // A part with a file name is an upload and not a text. It gives an empty string here, as do a
  // missing part and one of blanks, so callers treat the three alike.
  return p && p->filename.isEmpty() ? QString::fromUtf8(p->bytes).trimmed() : QString();
}

// Public files are linked by absolute address, as the real storage does.
QString publicUrl(const StandinRequest &request, const QString &path) {
  // Taken from the request's own host header, so the address fits whatever port the server got.
  return QStringLiteral("http://") + QString::fromLatin1(request.header("host")) + path;
}

// A path without the host, unlike publicUrl. It must match the download route in installCompany.
QString downloadPath(qint64 documentId) { return QStringLiteral("/api/company/documents/%1/download").arg(documentId); }

// Callers run this after their change has succeeded, so refused requests leave no entry. Device
// and place are the same for every entry made here.
void addActivity(Account &account, const QString &action) {
  QJsonObject item{{QStringLiteral("id"), account.nextActivityId++},
                   {QStringLiteral("action"), action},
                   {QStringLiteral("created_at"), now()},
                   {QStringLiteral("device"), QStringLiteral("Vemtor for Linux")},
                   {QStringLiteral("ip_address"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("location"), QStringLiteral("Prishtinë, Kosovo")}};
  // To the front, which keeps the list newest first.
  account.activity.prepend(item);
}

// Builds the starting state. The order matters for the documents: their files are generated first,
// then sizes and addresses are written into the descriptions, and those are copied into the
// company last.
std::shared_ptr<Account> sampleAccount() {
  auto account = std::make_shared<Account>();
  account->company = sample::profile().value(QStringLiteral("company")).toObject();
  account->company.insert(QStringLiteral("vat_number"), QStringLiteral("XK811234567"));
  account->company.insert(QStringLiteral("address"), QStringLiteral("Rruga Lidhja e Prizrenit 12, 10000 Prishtinë"));
  account->company.insert(QStringLiteral("website"), QStringLiteral("https://krasniqi-transport.example"));

  QJsonObject licence = object(R"({"id": 903, "document_type": "Transport licence", "status": "approved",
    "created_at": "2026-03-02T09:14:00Z", "version": 1, "original_name": "transport-licence-2026.pdf",
    "mime_type": "application/pdf", "expires_at": "2027-03-01", "expiry_status": "valid",
    "reviewed_at": "2026-03-03T11:20:00Z"})");
  QJsonObject insurance = object(R"({"id": 904, "document_type": "CMR insurance", "status": "approved",
    "created_at": "2026-01-10T15:02:00Z", "version": 2, "original_name": "cmr-insurance-policy.pdf",
    "mime_type": "application/pdf", "expires_at": "2026-12-31", "expiry_status": "expiring_soon",
    "reviewed_at": "2026-01-11T08:45:00Z"})");
  const QByteArray licencePdf = sample::documentPdf(
      "Transport licence", {"Krasniqi Transport Sh.p.k.", "Licence no. KS-TR-0457", "Valid until 1 March 2027"});
  const QByteArray insurancePdf = sample::documentPdf(
      "CMR insurance", {"Krasniqi Transport Sh.p.k.", "Policy 88-4412-CMR", "Valid until 31 December 2026"});
  // One of each state the review knows: approved, rejected with a reason, approved but since
  // expired, and waiting.
  QJsonObject vat = object(R"({"id": 898, "document_type": "VAT certificate", "status": "approved",
    "created_at": "2025-11-18T10:05:00Z", "version": 1, "original_name": "vat-certificate-XK811234567.pdf",
    "mime_type": "application/pdf", "reviewed_at": "2025-11-19T09:12:00Z"})");
  QJsonObject rejected = object(R"({"id": 899, "document_type": "Insurance", "status": "rejected",
    "created_at": "2026-11-02T13:40:00Z", "version": 1, "original_name": "insurance-scan.pdf",
    "mime_type": "application/pdf", "expires_at": "2027-11-01", "expiry_status": "valid",
    "rejection_reason": "The policy number is not readable. Please upload a sharper scan.",
    "reviewed_at": "2026-11-04T08:30:00Z"})");
  QJsonObject expired = object(R"({"id": 900, "document_type": "Transport license", "status": "approved",
    "created_at": "2024-06-20T08:00:00Z", "version": 1, "original_name": "transport-license-2024.pdf",
    "mime_type": "application/pdf", "expires_at": "2025-06-19", "expiry_status": "expired",
    "reviewed_at": "2024-06-21T15:25:00Z"})");
  QJsonObject eori = object(R"({"id": 901, "document_type": "EORI document", "status": "pending",
    "created_at": "2026-12-12T17:18:00Z", "version": 1, "original_name": "eori-registration.pdf",
    "mime_type": "application/pdf"})");
  // Pointers to the local objects, since the loop below has to write into the objects that go into
  // the company afterwards; copies in this list would take the changes with them.
  const QList<std::pair<QJsonObject *, QByteArray>> files = {
      {&licence, licencePdf},
      {&insurance, insurancePdf},
      {&vat, sample::documentPdf("VAT certificate", {"Krasniqi Transport Sh.p.k.", "VAT number XK811234567"})},
      {&rejected, sample::documentPdf("Insurance", {"Krasniqi Transport Sh.p.k.", "Policy 77-10-?"})},
      {&expired, sample::documentPdf("Transport license", {"Krasniqi Transport Sh.p.k.", "Valid until 19 June 2025"})},
      {&eori, sample::documentPdf("EORI registration", {"Krasniqi Transport Sh.p.k.", "EORI XK811234567000"})},
  };
  for (auto [document, bytes] : files) {
    // The id written in the literal is the key for the file and part of the address, so the three
    // cannot drift apart.
    const qint64 id = document->value(QStringLiteral("id")).toInteger();
    // The real length of the generated file, which a client can compare with what it downloads.
    document->insert(QStringLiteral("size_bytes"), bytes.size());
    document->insert(QStringLiteral("download_url"), downloadPath(id));
    account->documentFiles.insert(id, StoredFile{bytes, "application/pdf"});
  }
  // The array copies the objects, so this must come after the loop, or the documents would lack
  // "size_bytes" and "download_url".
  account->company.insert(QStringLiteral("documents"), QJsonArray{licence, insurance, vat, rejected, expired, eori});

  // Exactly one session is current. The routes refuse to end that one, so the list does not become
  // empty.
  account->sessions = QJsonArray{
      object(R"({"id": "s_9f4c2e71d0", "device_name": "Vemtor for Linux", "platform": "linux",
        "ip_address": "127.0.0.1", "country": "XK", "city": "Prishtinë", "is_current": true})"),
      object(R"({"id": "s_3b8d10aa52", "device_name": "Arben's phone", "platform": "android",
        "ip_address": "46.99.12.87", "country": "XK", "city": "Prishtinë", "is_current": false})"),
      object(R"({"id": "s_71e0c5d2b9", "device_name": "Dispatch office — web browser", "platform": "web",
        "ip_address": "79.106.44.3", "country": "AL", "city": "Durrës", "is_current": false})"),
  };
  account->activity = QJsonArray{
      object(R"({"id": 7119, "action": "Signed in", "created_at": "2026-12-14T07:41:00Z",
        "device": "Arben's phone", "ip_address": "46.99.12.87", "location": "Prishtinë, Kosovo"})"),
      object(R"({"id": 7114, "action": "Load VT-2026-0501 published", "created_at": "2026-12-13T16:05:00Z",
        "device": "Dispatch office — web browser", "ip_address": "79.106.44.3", "location": "Durrës, Albania"})"),
      object(R"({"id": 7102, "action": "Document uploaded: CMR insurance", "created_at": "2026-12-10T09:30:00Z",
        "device": "Dispatch office — web browser", "ip_address": "79.106.44.3", "location": "Durrës, Albania"})"),
      object(R"({"id": 7088, "action": "Password changed", "created_at": "2026-12-02T18:12:00Z",
        "device": "Arben's phone", "ip_address": "46.99.12.87", "location": "Prishtinë, Kosovo"})"),
      object(R"({"id": 7051, "action": "Two-factor sign-in code sent", "created_at": "2026-11-28T06:58:00Z",
        "ip_address": "46.99.12.87", "location": "Prishtinë, Kosovo"})"),
  };
  // Added at the end, so the entries above stay on the first page.
  for (const QJsonValue &entry : sample::olderActivity()) account->activity.append(entry);
  // The same record as knownUser gives for 57, so unblocking this user and blocking him again
  // brings back the same entry.
  QJsonObject blocked = object(R"({"id": 57, "name": "Marko Petrović", "user_type": "freight_forwarder"})");
  blocked.insert(QStringLiteral("company"), object(R"({"id": 19, "company_name": "Ibar Logistika DOO",
    "country": "RS", "city": "Kraljevo", "verification_level": "bronze", "verification_status": "pending"})"));
  account->blocked = QJsonArray{blocked};
  return account;
}

// Users the sample account can meet in chats, and so block.
QJsonObject knownUser(qint64 id) {
  // A user needs an entry here or in the chat list to be blocked or reported.
  if (id == 21) {
    QJsonObject user = object(R"({"id": 21, "name": "Elira Hoxha", "user_type": "freight_forwarder"})");
    user.insert(QStringLiteral("company"), object(R"({"id": 12, "company_name": "Balkan Cargo Logistics",
      "country": "AL", "city": "Durrës", "verification_level": "gold", "verification_status": "verified"})"));
    return user;
  }
  if (id == 34) {
    QJsonObject user = object(R"({"id": 34, "name": "Goran Trajkovski", "user_type": "transport_company"})");
    user.insert(QStringLiteral("company"), object(R"({"id": 15, "company_name": "Vardar Freight DOOEL",
      "country": "MK", "city": "Skopje", "verification_level": "bronze", "verification_status": "verified"})"));
    return user;
  }
  if (id == 57) {
    QJsonObject user = object(R"({"id": 57, "name": "Marko Petrović", "user_type": "freight_forwarder"})");
    user.insert(QStringLiteral("company"), object(R"({"id": 19, "company_name": "Ibar Logistika DOO",
      "country": "RS", "city": "Kraljevo", "verification_level": "bronze", "verification_status": "pending"})"));
    return user;
  }
  // The callers read an empty object as "no such user": a block then answers 404 and a report 422.
  return sampleChatListPartner(id);
}

// Type and value must both match: the text "903" does not find the number 903. Callers therefore
// turn document and user ids into numbers first, while session ids stay text. Gives -1 when
// nothing matches.
qsizetype indexOfId(const QJsonArray &items, const QJsonValue &id) {
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i].toObject().value(QStringLiteral("id")) == id) return i;
  return -1;
}

// The company in the "data" wrapping, whole, so that a client can replace its copy after any
// change.
StandinResponse companyAnswer(const Account &account) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("data"), account.company}});
}

// A private route: the sample account only.
void installCompany(StandinServer &server, const std::shared_ptr<Account> &account) {
  // Put together anew for each request from the fixed profile and the parts that can change, so it
  // shows earlier changes at once.
  sample::routeSignedIn(server, "GET", QStringLiteral("/api/me"), [account](const StandinRequest &request) {
    if (sample::adminAuthorized(request))
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), sample::adminProfile()}});
    QJsonObject user = sample::profile();
    // Replaces the profile's own company, which lacks the changes and the documents.
    user.insert(QStringLiteral("company"), account->company);
    user.insert(QStringLiteral("two_factor_enabled"), account->twoFactor->enabled);
    sample::applyTeamRole(*account->team, user);
    // The administrator's answer has already gone out above, so the delay concerns the sample
    // account alone. An unset variable reads as 0.
    StandinResponse response = StandinResponse::json(QJsonObject{{QStringLiteral("data"), user}});
    // A slow answer keeps the program's launch screen up, for looking at it.
    response.delayMs = qEnvironmentVariableIntValue("VEMTOR_STANDIN_ME_DELAY_MS");
    return response;
  });

  // Both checks come before the first insert, so a request with one bad field changes none of the
  // others.
  sample::routeSignedIn(server, "PUT", QStringLiteral("/api/company"), [account](const StandinRequest &request) {
    const QJsonObject body = request.json();
    // Required in every request, even one that means to change some other field; a name of blanks
    // counts as missing.
    if (body.value(QStringLiteral("company_name")).toString().trimmed().isEmpty())
      return invalid(QStringLiteral("company_name"), QStringLiteral("The company name field is required."));
    // A missing field and a null both pass, so a client may leave the number out or clear it. A
    // value of -1 for "fleet_size" is refused with "The fleet size field ...".
    for (const char *key : {"fleet_size", "years_in_business"}) {
      const QJsonValue value = body.value(QLatin1String(key));
      if (!value.isNull() && !value.isUndefined() && (!value.isDouble() || value.toDouble() < 0))
        return invalid(QLatin1String(key), QStringLiteral("The %1 field must be a whole number of at least 0.")
                                               .arg(QString::fromLatin1(key).replace('_', ' ')));
    }
    // What a client may write. Other keys in the body, such as "id", "documents" or
    // "verification_status", are ignored without a failure.
    static const char *const kEditable[] = {"company_name", "vat_number", "eori_number", "address",
                                            "country",      "city",       "phone",       "email",
                                            "website",      "about",      "fleet_size",  "years_in_business"};
    for (const char *key : kEditable) {
      const QString name = QLatin1String(key);
      // Tests for the key and not for a value: a field left out keeps its old content, while one
      // sent as null is overwritten with null.
      if (body.contains(name)) account->company.insert(name, body.value(name));
    }
    addActivity(*account, QStringLiteral("Company profile updated"));
    return companyAnswer(*account);
  });

  // Both pictures: stored under a new address each time, so that caches see a new picture.
  const auto picture = [account](const QString &field, const QString &urlKey, const QString &kind) {
    // Returns the handler for one kind of picture. It captures copies of the names, as the
    // arguments are gone by the time a request arrives.
    return [account, field, urlKey, kind](const StandinRequest &request) {
      const StandinPart *file = part(request, field);
      // Without a file name the part is an ordinary form field, so it counts as no picture.
      if (!file || file->filename.isEmpty() || file->bytes.isEmpty())
        return invalid(field, QStringLiteral("The %1 field is required.").arg(QString(field).replace('_', ' ')));
      if (file->bytes.size() > kMaxPictureBytes)
        return invalid(
            field,
            QStringLiteral("The %1 must not be greater than 5120 kilobytes.").arg(QString(field).replace('_', ' ')));
      // The counter is shared, so a profile picture followed by a cover gives "profile-1.jpg" and
      // "cover-2.jpg". It goes up only after the checks, so refused uploads use no number.
      const QString path = QStringLiteral("/storage/companies/%1/%2-%3.jpg")
                               .arg(account->company.value(QStringLiteral("id")).toInteger())
                               .arg(kind)
                               .arg(++account->uploads);
      // The path ends in ".jpg" whatever was sent; the stored type is what tells a client the real
      // format.
      const QByteArray type = file->contentType.isEmpty() ? QByteArray("image/jpeg") : file->contentType;
      // Earlier pictures stay in the map, so an address a client still holds goes on working.
      account->publicFiles.insert(path, StoredFile{file->bytes, type});
      account->company.insert(urlKey, publicUrl(request, path));
      addActivity(*account, kind == QLatin1String("profile") ? QStringLiteral("Company picture changed")
                                                             : QStringLiteral("Company cover changed"));
      return companyAnswer(*account);
    };
  };
  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/company/profile-picture"),
      picture(QStringLiteral("profile_picture"), QStringLiteral("profile_picture_url"), QStringLiteral("profile")));
  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/company/cover-picture"),
      picture(QStringLiteral("cover_picture"), QStringLiteral("cover_picture_url"), QStringLiteral("cover")));

  // Pictures are public, like the real storage.
  server.route("GET", QStringLiteral("/storage/*"), [account](const StandinRequest &request) {
    // Looked up by the full path among the uploaded pictures, so the wildcard cannot reach files
    // on disk; any other path is a 404.
    const auto found = account->publicFiles.constFind(request.path);
    if (found == account->publicFiles.cend()) return message(QStringLiteral("Not found."), 404);
    return StandinResponse::raw(200, found->bytes, found->contentType);
  });

  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/company/documents"), [account](const StandinRequest &request) {
        // File, size, type and replaced document are checked in this order, and the first failure
        // is the one reported.
        const StandinPart *file = part(request, QStringLiteral("document"));
        const QString type = textPart(request, QStringLiteral("document_type"));
        if (!file || file->filename.isEmpty() || file->bytes.isEmpty())
          return invalid(QStringLiteral("document"), QStringLiteral("The document field is required."));
        if (file->bytes.size() > kMaxDocumentBytes)
          return invalid(QStringLiteral("document"),
                         QStringLiteral("The document must not be greater than 10240 kilobytes."));
        if (type.isEmpty())
          return invalid(QStringLiteral("document_type"), QStringLiteral("The document type field is required."));
        // A copy: the changes below count only once it is inserted into the company again.
        QJsonArray documents = account->company.value(QStringLiteral("documents")).toArray();
        qint64 version = 1;
        const QString replaces = textPart(request, QStringLiteral("replaces_document_id"));
        if (!replaces.isEmpty()) {
          bool numeric = false;
          // The flag tells text that is no number from a real id. Such text is refused like an
          // unknown id, where it would otherwise be looked up as 0.
          const qint64 replacedId = replaces.toLongLong(&numeric);
          const qsizetype at = numeric ? indexOfId(documents, QJsonValue(replacedId)) : -1;
          if (at < 0)
            return invalid(QStringLiteral("replaces_document_id"), QStringLiteral("The selected document is invalid."));
          // Counts on from the replaced document: version 2 gives 3. One without a version counts
          // as 1, so its successor is 2.
          version = documents[at].toObject().value(QStringLiteral("version")).toInteger(1) + 1;
          // The old file goes along with its description, so its download address answers 404 from
          // here on.
          account->documentFiles.remove(replacedId);
          documents.removeAt(at);
        }
        // A replacement gets a new id too. The first upload gets 905, even if it replaces 904.
        const qint64 id = account->nextDocumentId++;
        // A new document starts as "pending", with no review date, like the sample document that
        // is still waiting.
        QJsonObject document{{QStringLiteral("id"), id},
                             {QStringLiteral("document_type"), type},
                             {QStringLiteral("status"), QStringLiteral("pending")},
                             {QStringLiteral("created_at"), now()},
                             {QStringLiteral("version"), version},
                             {QStringLiteral("original_name"), file->filename},
                             {QStringLiteral("mime_type"), QString::fromLatin1(file->contentType)},
                             {QStringLiteral("size_bytes"), file->bytes.size()},
                             {QStringLiteral("download_url"), downloadPath(id)}};
        const QString expires = textPart(request, QStringLiteral("expires_at"));
        // The two keys come together or not at all; a document without a date has neither, as with
        // the sample VAT certificate.
        if (!expires.isEmpty()) {
          document.insert(QStringLiteral("expires_at"), expires);
          document.insert(QStringLiteral("expiry_status"), QStringLiteral("valid"));
        }
        // File and description are both in place before the answer is built, since that carries
        // the whole company.
        account->documentFiles.insert(id, StoredFile{file->bytes, file->contentType});
        documents.append(document);
        account->company.insert(QStringLiteral("documents"), documents);
        addActivity(*account, QStringLiteral("Document uploaded: ") + type);
        // The answer holds the new document and also the company in its own "data" wrapping, so a
        // client can update either without another request.
        return StandinResponse::json(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("The document was uploaded and awaits review.")},
                        {QStringLiteral("document"), document},
                        {QStringLiteral("company"), QJsonObject{{QStringLiteral("data"), account->company}}}},
            201);
      });

  sample::routeSignedIn(
      server, "GET", QStringLiteral("/api/company/documents/{id}/download"), [account](const StandinRequest &request) {
        // Text that is no number turns into 0, an id no document has, and so ends in the 404 as
        // well.
        const auto found = account->documentFiles.constFind(request.params.value(QStringLiteral("id")).toLongLong());
        if (found == account->documentFiles.cend()) return message(QStringLiteral("Not found."), 404);
        return StandinResponse::raw(200, found->bytes, found->contentType);
      });
}

void installSessions(StandinServer &server, const std::shared_ptr<Account> &account) {
  sample::routeSignedIn(server, "GET", QStringLiteral("/api/sessions"), [account](const StandinRequest &request) {
    // The administrator has devices of his own, apart from the sample account's.
    if (sample::adminAuthorized(request))
      return StandinResponse::json(
          QJsonObject{{QStringLiteral("data"),
                       QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("admin-desktop")},
                                              {QStringLiteral("device_name"), QStringLiteral("Vemtor Desktop")},
                                              {QStringLiteral("platform"), QStringLiteral("linux")},
                                              {QStringLiteral("ip_address"), QStringLiteral("10.20.0.5")},
                                              {QStringLiteral("city"), QStringLiteral("Prishtinë")},
                                              {QStringLiteral("is_current"), true},
                                              {QStringLiteral("last_active_at"), now()}}}}});
    // The time goes into a copy made for this answer; the stored sessions stay without one.
    QJsonArray sessions;
    // This client's session was last active just now.
    for (QJsonValue value : account->sessions) {
      QJsonObject session = value.toObject();
      if (session.value(QStringLiteral("is_current")).toBool()) session.insert(QStringLiteral("last_active_at"), now());
      sessions.append(session);
    }
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), sessions}});
  });
  sample::routeSignedIn(
      server, "DELETE", QStringLiteral("/api/sessions/{id}"), [account](const StandinRequest &request) {
        // Session ids are text, so the parameter is compared as it came: "s_3b8d10aa52" finds the
        // second sample session.
        const qsizetype at = indexOfId(account->sessions, request.params.value(QStringLiteral("id")));
        if (at < 0) return message(QStringLiteral("Session not found."), 404);
        // Copied before the removal, as the device's name is still needed for the activity entry.
        const QJsonObject session = account->sessions[at].toObject();
        // Keeps the current session in the list, which both the list route and "others" count on.
        if (session.value(QStringLiteral("is_current")).toBool())
          return message(QStringLiteral("Sign out to end the session of this device."), 422);
        account->sessions.removeAt(at);
        addActivity(*account,
                    QStringLiteral("Session ended: ") + session.value(QStringLiteral("device_name")).toString());
        return message(QStringLiteral("The session was ended."));
      });
  // After the pattern above, so that this fixed path wins over "{id}".
  sample::routeSignedIn(server, "DELETE", QStringLiteral("/api/sessions/others"), [account](const StandinRequest &) {
    // Keeps the current session instead of removing the rest one by one, so no index shifts during
    // the loop.
    QJsonArray kept;
    for (const QJsonValue &value : account->sessions)
      if (value.toObject().value(QStringLiteral("is_current")).toBool()) kept.append(value);
    // Must be counted before the list is replaced. The three sample sessions give 3 - 1 = 2; a
    // second request gives 0, which adds no activity entry but answers the same.
    const qsizetype ended = account->sessions.size() - kept.size();
    account->sessions = kept;
    if (ended > 0) addActivity(*account, QStringLiteral("Signed out of all other devices"));
    return message(QStringLiteral("The other sessions were ended."));
  });

  sample::routeSignedIn(server, "GET", QStringLiteral("/api/activity"), [account](const StandinRequest &request) {
    // The administrator's own log, apart from the sample account's.
    if (sample::adminAuthorized(request)) {
      QJsonArray own;
      // The ids come from the array's size before each append: 9000, 9001 and 9002.
      for (const char *action : {"admin.users.impersonate", "auth.two_factor.verified", "auth.login.success"})
        own.append(QJsonObject{{QStringLiteral("id"), 9000 + own.size()},
                               {QStringLiteral("action"), QString::fromLatin1(action)},
                               {QStringLiteral("device"), QStringLiteral("Vemtor Desktop")},
                               {QStringLiteral("ip_address"), QStringLiteral("10.20.0.5")},
                               {QStringLiteral("location"), QStringLiteral("Prishtinë")},
                               {QStringLiteral("created_at"), now()}});
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), own}});
    }
    // Limits the page to 1 to 100 entries: 500 becomes 100, while 0 or text that is no number
    // becomes 1.
    const int perPage = qBound(1, request.query.queryItemValue(QStringLiteral("per_page")).toInt(), 100);
    // Without the parameter, the bound above would have made it 1, so the default of 20 needs a
    // test of its own.
    const int asked = request.query.hasQueryItem(QStringLiteral("per_page")) ? perPage : 20;
    QJsonArray items;
    // The shorter of page and log, so a large page does not read past the end.
    for (qsizetype i = 0; i < std::min<qsizetype>(asked, account->activity.size()); ++i)
      items.append(account->activity[i]);
    // "total" counts the whole log and not the entries sent, so a client can tell that there are
    // more.
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), items},
                    {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), account->activity.size()},
                                                         {QStringLiteral("per_page"), asked},
                                                         {QStringLiteral("current_page"), 1}}}});
  });
}

void installSafety(StandinServer &server, const std::shared_ptr<Account> &account) {
  // The whole list goes out as one page, so "last_page" is fixed at 1.
  sample::routeSignedIn(server, "GET", QStringLiteral("/api/blocked-users"), [account](const StandinRequest &) {
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), account->blocked},
                    {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), account->blocked.size()},
                                                         {QStringLiteral("current_page"), 1},
                                                         {QStringLiteral("last_page"), 1}}}});
  });
  sample::routeSignedIn(server, "POST", QStringLiteral("/api/users/{id}/block"),
                        [&server, account](const StandinRequest &request) {
                          // Comes before any change: with the failure switch on, the user is not
                          // added, and a client that showed the block early has to take it back.
                          if (sampleRoomActionsFailing(server)) return sampleRoomActionFailure();
                          const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                          // The id comes from the sample profile, so it follows a change of the
                          // sample data.
                          if (id == sample::profile().value(QStringLiteral("id")).toInteger())
                            return message(QStringLiteral("You cannot block yourself."), 422);
                          const QJsonObject user = knownUser(id);
                          if (user.isEmpty()) return message(QStringLiteral("User not found."), 404);
                          // Blocking the same user twice keeps one entry and succeeds both times.
                          if (indexOfId(account->blocked, QJsonValue(id)) < 0) account->blocked.append(user);
                          return message(QStringLiteral("The user was blocked."));
                        });
  sample::routeSignedIn(
      server, "DELETE", QStringLiteral("/api/users/{id}/block"), [account](const StandinRequest &request) {
        const qsizetype at =
            indexOfId(account->blocked, QJsonValue(request.params.value(QStringLiteral("id")).toLongLong()));
        // Unblocking someone who is not on the list succeeds too, so a repeated request does no
        // harm.
        if (at >= 0) account->blocked.removeAt(at);
        return message(QStringLiteral("The user was unblocked."));
      });

  sample::routeSignedIn(server, "GET", QStringLiteral("/api/account/deletion-request"),
                        [account](const StandinRequest &request) {
                          // value() gives an empty object for an account that has not asked yet
                          // and adds nothing to the map.
                          const QJsonObject own = account->deletionRequests.value(askedByAdministrator(request));
                          // No pending request goes out as "data": null and not as an empty
                          // object, which a client could take for a request without fields.
                          const QJsonValue data = own.isEmpty() ? QJsonValue() : QJsonValue(own);
                          return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
                        });
  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/account/deletion-request"), [account](const StandinRequest &request) {
        const QJsonObject body = request.json();
        // operator[] adds an empty object if there is none, which still means "none pending". The
        // reference is good only while nothing else is added to the map, so the handler must not
        // do that before its last use.
        QJsonObject &own = account->deletionRequests[askedByAdministrator(request)];
        // Needs the JSON value true itself; the text "true" or the number 1 is refused.
        if (body.value(QStringLiteral("confirm")) != QJsonValue(true))
          return invalid(QStringLiteral("confirm"), QStringLiteral("The confirm field must be accepted."));
        // At most one request is pending per account; it has to be cancelled before the next.
        if (!own.isEmpty()) return message(QStringLiteral("An account deletion request is already pending."), 422);
        // Read once for both times, so they lie exactly 30 days apart: a request of 14 December is
        // scheduled for 13 January.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        own = QJsonObject{{QStringLiteral("id"), account->nextDeletionRequestId++},
                          {QStringLiteral("status"), QStringLiteral("pending")},
                          {QStringLiteral("reason"), body.value(QStringLiteral("reason")).toString()},
                          {QStringLiteral("requested_at"), now.toString(Qt::ISODate)},
                          {QStringLiteral("scheduled_deletion_at"), now.addDays(30).toString(Qt::ISODate)}};
        addActivity(*account, QStringLiteral("Account deletion requested"));
        return StandinResponse::json(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("Your deletion request was sent to support.")},
                        {QStringLiteral("data"), own}},
            201);
      });
  sample::routeSignedIn(server, "DELETE", QStringLiteral("/api/account/deletion-request"),
                        [account](const StandinRequest &request) {
                          QJsonObject &own = account->deletionRequests[askedByAdministrator(request)];
                          if (own.isEmpty())
                            return message(QStringLiteral("There is no pending deletion request."), 404);
                          // An empty object marks the account as having no request again, so a new
                          // one can follow, under a new id.
                          own = QJsonObject();
                          addActivity(*account, QStringLiteral("Account deletion request cancelled"));
                          return message(QStringLiteral("The deletion request was cancelled."));
                        });

  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/reports"), [&server, account](const StandinRequest &request) {
        if (sampleRoomActionsFailing(server)) return sampleRoomActionFailure();
        const QJsonObject body = request.json();
        // The type is tested first, so an id sent as text is refused with the same failure as an
        // unknown user.
        if (!body.value(QStringLiteral("reported_user_id")).isDouble() ||
            knownUser(body.value(QStringLiteral("reported_user_id")).toInteger()).isEmpty())
          return invalid(QStringLiteral("reported_user_id"), QStringLiteral("The selected reported user is invalid."));
        if (body.value(QStringLiteral("reason")).toString().trimmed().isEmpty())
          return invalid(QStringLiteral("reason"), QStringLiteral("The reason field is required."));
        // The report exists in this answer alone; the account keeps no more than the next id.
        QJsonObject report{{QStringLiteral("id"), account->nextReportId++},
                           {QStringLiteral("status"), QStringLiteral("open")},
                           {QStringLiteral("reason"), body.value(QStringLiteral("reason"))},
                           {QStringLiteral("created_at"), now()}};
        return StandinResponse::json(QJsonObject{{QStringLiteral("message"),
                                                  QStringLiteral("Thank you. Our safety team will review the report.")},
                                                 {QStringLiteral("data"), report}},
                                     201);
      });
}

}  // namespace

void installSampleAccount(StandinServer &server) {
  // The handlers hold copies of this pointer, which keep the account alive after the function
  // returns. Another call would start with a fresh account.
  const std::shared_ptr<Account> account = sampleAccount();
  installCompany(server, account);
  installSessions(server, account);
  installSafety(server, account);
  installSampleTwoFactor(server, account->twoFactor);
  installSampleTeam(server, account->team);
  installSamplePasskeys(server);
}

// Writes a one-page PDF by hand: the page's text, five numbered objects, then the table with the
// byte position of each. Title and lines go between parentheses as they are, so they must hold no
// backslash and no unpaired parenthesis.
QByteArray sample::documentPdf(const QByteArray &title, const QList<QByteArray> &lines) {
  // Starts 72 points from the left and 760 up on a page 842 high, with the title in size 20 and
  // the rest in 11.
  QByteArray text = "BT /F1 20 Tf 72 760 Td (" + title + ") Tj /F1 11 Tf";
  // Each move is relative to the line before: the title stands at 760, the first line at 738, the
  // second at 716.
  for (const QByteArray &line : lines) text += " 0 -22 Td (" + line + ") Tj";
  text += " ET";
  // The position in this list sets the object's number, starting at 1, and the references such as
  // "5 0 R" rely on it; moving an entry means changing them. The text must be complete by now, as
  // its length is written into the last object.
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Taken before the object is added, so it points to the start of its "obj" line. The first is
    // 9, the length of the header line.
    offsets.append(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // The table's own position, needed at the very end, so it is taken before the table is added.
  const qsizetype xref = pdf.size();
  // Six entries for five objects, as the table begins with the free entry 0.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // An entry must be exactly 20 bytes, because readers find it by counting: ten digits, then ten
  // more characters including the blank before the line break. Offset 9 becomes "0000000009 00000
  // n ".
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  // A reader begins at the end of the file: "startxref" leads it to the table, and "/Root" to
  // object 1, the catalog.
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}
