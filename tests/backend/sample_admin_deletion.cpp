#include "backend/sample_admin_deletion.h"

#include "backend/sample_admin.h"
#include "backend/sample_attachments.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace {

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

QString isoAgo(qint64 hours) { return QDateTime::currentDateTimeUtc().addSecs(-hours * 3600).toString(Qt::ISODate); }

QJsonObject person(const char *name, const char *email) {
  return QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                     {QStringLiteral("email"), QString::fromUtf8(email)}};
}

// Which sample media file stands in for a retained file of that type.
QString mediaFor(const QString &mimeType) {
  if (mimeType == QLatin1String("video/mp4")) return QStringLiteral("loading_clip.mp4");
  if (mimeType == QLatin1String("application/pdf")) return QStringLiteral("rate_confirmation.pdf");
  if (mimeType == QLatin1String("image/png")) return QStringLiteral("loading_dock.png");
  if (mimeType == QLatin1String("image/webp")) return QStringLiteral("trailer.webp");
  if (mimeType.startsWith(QLatin1String("image/"))) return QStringLiteral("pallets.jpg");
  return {};
}

QByteArray mediaBytes(const QString &name) {
  QFile file(QStringLiteral(":/standin/media/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// About thirty retained files: photos, documents, a video, a spreadsheet, some already purged.
QJsonArray deletedFiles() {
  struct File {
    const char *name;
    const char *type;
    const char *category;
    qint64 size;
    int deletedHours;
    int purgedHours;  // 0: waiting for cleanup
    const char *owner;
    const char *ownerEmail;
  };
  static const File kFiles[] = {
      {"loading_dock_prishtina.png", "image/png", "chat_attachment", 48213, 5, 0, "Arben Krasniqi",
       "arben@krasniqi.example"},
      {"CMR_0456_signed.pdf", "application/pdf", "chat_attachment", 231904, 9, 0, "Elira Hoxha",
       "elira@balkancargo.example"},
      {"unloading_graz.mp4", "video/mp4", "chat_attachment", 17928, 14, 0, "Besnik Morina", "besnik@morina.example"},
      {"pallet_stack.jpg", "image/jpeg", "post_photo", 402113, 20, 0, "Ardita Shala", "ardita@shala.example"},
      {"insurance_certificate_2026.pdf", "application/pdf", "company_document", 1843200, 26, 0, "Marko Petrović",
       "marko@petrovic.example"},
      {"trailer_side.webp", "image/webp", "post_photo", 96311, 30, 0, "Stefan Nikolovski", "stefan@vardar.example"},
      {"locked_scan.pdf", "application/pdf", "verification_document", 5242880, 33, 0, "Jeta Rexhepi",
       "jeta@rexhepi.example"},
      {"rate_sheet_q4.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "chat_attachment",
       68420, 40, 0, "Klaus Wagner", "klaus@wagner.example"},
      {"PROFILE_PHOTO.JPG", "IMAGE/JPEG", "profile_picture", 154880, 44, 0, "Sabine Keller", "sabine@keller.example"},
      {"route_plan_munich.png", "image/png", "chat_attachment", 73950, 50, 0, "Giulia Romano", "giulia@romano.example"},
      {"company_registration.pdf", "application/pdf", "verification_document", 912384, 56, 0, "Fatmir Berisha",
       "fatmir@berisha.example"},
      {"damaged_goods_1.jpg", "image/jpeg", "report_evidence", 1288490, 62, 0, "Nikola Stojanović",
       "nikola@stojanovic.example"},
      {"damaged_goods_2.jpg", "image/jpeg", "report_evidence", 1175040, 62, 0, "Nikola Stojanović",
       "nikola@stojanovic.example"},
      {"driver_licence_back.png", "image/png", "verification_document", 350208, 70, 0, "Arta Bytyqi",
       "arta@bytyqi.example"},
      {"delivery_note_7781.pdf", "application/pdf", "chat_attachment", 120832, 75, 0, "Ilir Sopi",
       "ilir@sopitrans.example"},
      {"warehouse_tour.mp4", "video/mp4", "post_video", 48234496, 80, 0, "Mira Kovačević", "mira@kovacevic.example"},
      {"invoice_2026_118.pdf", "application/pdf", "chat_attachment", 86016, 90, 0, "Leonora Zeka",
       "leonora@zeka.example"},
      {"customs_declaration.pdf", "application/pdf", "chat_attachment", 402432, 98, 0, "Edon Hasani",
       "edon@hasani.example"},
      {"truck_front.jpg", "image/jpeg", "post_photo", 512000, 110, 0, "", "teuta@musliu.example"},
      {"notes.txt", "text/plain", "chat_attachment", 812, 120, 0, "Gent Osmani", "gent@osmani.example"},
      {"old_logo.png", "image/png", "company_logo", 20480, 150, 96, "Petar Ilievski", "petar@ilievski.example"},
      {"expired_contract.pdf", "application/pdf", "company_document", 733184, 200, 150, "Valbona Dervishi",
       "valbona@dervishi.example"},
      {"blurred_cmr.jpg", "image/jpeg", "chat_attachment", 286720, 230, 190, "Ana Jovanović", "ana@jovanovic.example"},
      {"yard_walkaround.mp4", "video/mp4", "post_video", 73400320, 260, 200, "Dardan Kelmendi",
       "dardan@kelmendi.example"},
      {"id_card_front.png", "image/png", "verification_document", 401408, 300, 240, "Luan Gashi",
       "luan.gashi@vemtor.example"},
      {"route_draft.pdf", "application/pdf", "chat_attachment", 55296, 330, 260, "Arben Krasniqi",
       "arben@krasniqi.example"},
      {"avatar_old.jpg", "image/jpeg", "profile_picture", 98304, 400, 300, "Elira Hoxha", "elira@balkancargo.example"},
      {"load_photo_tirana.jpg", "image/jpeg", "post_photo", 634880, 450, 320, "Besnik Morina", "besnik@morina.example"},
      {"packing_list.pdf", "application/pdf", "chat_attachment", 143360, 500, 400, "Klaus Wagner",
       "klaus@wagner.example"},
      {"scan_without_link.pdf", "application/pdf", "chat_attachment", 204800, 24, 0, "Sabine Keller",
       "sabine@keller.example"},
  };
  QJsonArray out;
  int id = 1;
  for (const File &f : kFiles) {
    QJsonObject file{
        {QStringLiteral("id"), id},
        {QStringLiteral("category"), QString::fromUtf8(f.category)},
        {QStringLiteral("original_name"), QString::fromUtf8(f.name)},
        {QStringLiteral("mime_type"), QString::fromUtf8(f.type)},
        {QStringLiteral("size_bytes"), f.size},
        {QStringLiteral("deleted_at"), isoAgo(f.deletedHours)},
        {QStringLiteral("purged_at"), QJsonValue::Null},
        {QStringLiteral("owner"), *f.owner ? person(f.owner, f.ownerEmail)
                                           : QJsonObject{{QStringLiteral("name"), QJsonValue::Null},
                                                         {QStringLiteral("email"), QString::fromUtf8(f.ownerEmail)}}},
        {QStringLiteral("purged_by"), QJsonValue::Null}};
    if (f.purgedHours > 0) {
      file.insert(QStringLiteral("purged_at"), isoAgo(f.purgedHours));
      file.insert(QStringLiteral("purged_by"), id % 2 ? person("Drita Berisha", "drita.berisha@vemtor.example")
                                                      : person("Luan Gashi", "luan.gashi@vemtor.example"));
    } else if (QByteArray(f.name) != "scan_without_link.pdf") {
      file.insert(QStringLiteral("download_url"), QStringLiteral("/api/admin/deleted-files/%1/download").arg(id));
    }
    out.append(file);
    ++id;
  }
  return out;
}

bool isPurged(const QJsonObject &file) { return file.value(QStringLiteral("purged_at")).isString(); }

QJsonObject summary(const QJsonArray &files) {
  qint64 pendingCount = 0, pendingBytes = 0, purgedCount = 0;
  for (const QJsonValue &value : files) {
    const QJsonObject file = value.toObject();
    if (isPurged(file)) {
      ++purgedCount;
    } else {
      ++pendingCount;
      pendingBytes += file.value(QStringLiteral("size_bytes")).toInteger();
    }
  }
  return QJsonObject{{QStringLiteral("pending_count"), pendingCount},
                     {QStringLiteral("pending_bytes"), pendingBytes},
                     {QStringLiteral("purged_count"), purgedCount}};
}

bool matches(const QJsonObject &file, const QString &status, const QString &search) {
  if (status == QLatin1String("pending") && isPurged(file)) return false;
  if (status == QLatin1String("purged") && !isPurged(file)) return false;
  if (search.isEmpty()) return true;
  const QJsonObject owner = file.value(QStringLiteral("owner")).toObject();
  for (const QString &text :
       {file.value(QStringLiteral("original_name")).toString(), owner.value(QStringLiteral("name")).toString(),
        owner.value(QStringLiteral("email")).toString()})
    if (text.contains(search, Qt::CaseInsensitive)) return true;
  return false;
}

// Purges one file; false when the storage refuses it.
bool purge(QJsonObject &file) {
  if (file.value(QStringLiteral("id")).toInt() == sample::kStuckDeletedFileId) return false;
  file.insert(QStringLiteral("purged_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  file.insert(QStringLiteral("purged_by"), person("Drita Berisha", "drita.berisha@vemtor.example"));
  file.remove(QStringLiteral("download_url"));
  return true;
}

qsizetype fileIndex(const QJsonArray &files, const QString &id) {
  for (qsizetype i = 0; i < files.size(); ++i)
    if (QString::number(files[i].toObject().value(QStringLiteral("id")).toInteger()) == id) return i;
  return -1;
}

void installDeletedFiles(StandinServer &server) {
  const auto files = std::make_shared<QJsonArray>(deletedFiles());
  server.route("GET", QStringLiteral("/api/admin/deleted-files"), [files](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString status = request.query.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
    const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    const int perPage = qBound(1, request.query.queryItemValue(QStringLiteral("per_page")).toInt(), 100);
    QJsonArray shown;
    for (const QJsonValue &file : *files)
      if (shown.size() < perPage && matches(file.toObject(), status, search)) shown.append(file);
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), shown}, {QStringLiteral("summary"), summary(*files)}});
  });
  server.route("DELETE", QStringLiteral("/api/admin/deleted-files/{id}"), [files](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const qsizetype at = fileIndex(*files, request.params.value(QStringLiteral("id")));
    if (at < 0) return message(QStringLiteral("Deleted file not found."), 404);
    QJsonObject file = (*files)[at].toObject();
    if (isPurged(file)) return message(QStringLiteral("This file was already purged."), 422);
    if (!purge(file)) return message(QStringLiteral("The storage disk refused to remove this file."), 500);
    (*files)[at] = file;
    return message(
        QStringLiteral("%1 was permanently deleted.").arg(file.value(QStringLiteral("original_name")).toString()));
  });
  server.route("POST", QStringLiteral("/api/admin/deleted-files/purge"), [files](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QJsonObject body = request.json();
    const QString scope = body.value(QStringLiteral("scope")).toString();
    if (scope == QLatin1String("all") && body.value(QStringLiteral("confirm_all")) != QJsonValue(true))
      return message(QStringLiteral("Purging every file must be confirmed."), 422);
    if (scope != QLatin1String("all") && scope != QLatin1String("selected"))
      return message(QStringLiteral("The scope must be selected or all."), 422);
    QList<qint64> ids;
    for (const QJsonValue &id : body.value(QStringLiteral("ids")).toArray()) ids.append(id.toInteger());
    if (scope == QLatin1String("selected") && ids.isEmpty())
      return message(QStringLiteral("Select at least one file."), 422);
    int purged = 0, failed = 0;
    for (qsizetype i = 0; i < files->size(); ++i) {
      QJsonObject file = (*files)[i].toObject();
      if (isPurged(file)) continue;
      if (scope == QLatin1String("selected") && !ids.contains(file.value(QStringLiteral("id")).toInteger())) continue;
      if (purge(file)) {
        (*files)[i] = file;
        ++purged;
      } else {
        ++failed;
      }
    }
    QJsonObject answer{{QStringLiteral("data"), QJsonObject{{QStringLiteral("purged_count"), purged},
                                                            {QStringLiteral("failed_count"), failed}}}};
    // With failures the client words the outcome itself.
    if (failed == 0)
      answer.insert(QStringLiteral("message"), QStringLiteral("%1 files permanently deleted.").arg(purged));
    return StandinResponse::json(answer);
  });
  server.route("GET", QStringLiteral("/api/admin/deleted-files/{id}/download"), [files](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const qsizetype at = fileIndex(*files, request.params.value(QStringLiteral("id")));
    if (at < 0 || isPurged((*files)[at].toObject())) return message(QStringLiteral("File not found."), 404);
    const QString type = (*files)[at].toObject().value(QStringLiteral("mime_type")).toString().toLower();
    const QString media = mediaFor(type);
    const QByteArray bytes =
        media.isEmpty() ? QByteArray("Rate sheet Q4\nPrishtina - Graz;1450 EUR\n") : mediaBytes(media);
    return sample::rangedBytes(request, bytes, type.toLatin1());
  });
}

// Requests of every status: one whose user is gone, one of a user without a company.
QJsonArray deletionRequests() {
  return QJsonDocument::fromJson(R"([
    {"id": 41, "status": "pending", "reason": "We closed the company at the end of the season.",
     "requested_at": "2026-12-14 09:12:00", "scheduled_deletion_at": "2026-12-28 09:12:00", "review_note": null,
     "user": {"id": 14, "name": "Giulia Romano", "phone": "+393331234567",
              "company": {"id": 14, "company_name": "Romano Logistica S.r.l."}}},
    {"id": 40, "status": "pending", "reason": "I have a second account and only use that one.",
     "requested_at": "2026-12-13 17:40:00", "scheduled_deletion_at": null, "review_note": null,
     "user": {"id": 8, "name": "Ana Jovanović", "phone": "+38164333444", "company": {"id": 0, "company_name": ""}}},
    {"id": 39, "status": "pending", "reason": null, "requested_at": "2026-12-12 08:05:00",
     "scheduled_deletion_at": "2026-12-26 08:05:00", "review_note": null,
     "user": {"id": 11, "name": "Dardan Kelmendi", "phone": "+38344777888"}},
    {"id": 38, "status": "pending", "reason": "Retiring from the freight business, please remove my data.",
     "requested_at": "2026-12-10 12:30:00", "scheduled_deletion_at": "2026-12-24 12:30:00", "review_note": null,
     "user": {"id": 21, "name": "Petar Ilievski", "phone": "+38971555666", "company": {"id": 0}}},
    {"id": 35, "status": "completed", "reason": "Moving to another platform.", "requested_at": "2026-11-20 10:00:00",
     "scheduled_deletion_at": "2026-12-04 10:00:00", "review_note": "Identity confirmed by phone; data removed.",
     "user": null},
    {"id": 33, "status": "rejected", "reason": "Delete everything now.", "requested_at": "2026-11-18 15:22:00",
     "scheduled_deletion_at": null,
     "review_note": "Open invoices and an active dispute; the user was asked to settle them first.",
     "user": {"id": 17, "name": "Nikola Stojanović", "phone": "+38165444555",
              "company": {"id": 17, "company_name": "Stojanović Prevoz"}}},
    {"id": 31, "status": "cancelled", "reason": "Changed my mind about leaving.", "requested_at": "2026-11-02 07:45:00",
     "scheduled_deletion_at": "2026-11-16 07:45:00", "review_note": "Cancelled by the user from the app.",
     "user": {"id": 10, "name": "Jeta Rexhepi", "phone": "+38345666777",
              "company": {"id": 10, "company_name": "Rexhepi Spedition"}}},
    {"id": 28, "status": "completed", "reason": "", "requested_at": "2026-10-15 11:11:00",
     "scheduled_deletion_at": "2026-10-29 11:11:00", "review_note": "",
     "user": {"id": 30, "name": "Ermal Leka", "phone": "", "company": {"id": 31, "company_name": "Leka Transport"}}}
  ])")
      .array();
}

void installDeletionRequests(StandinServer &server) {
  const auto requests = std::make_shared<QJsonArray>(deletionRequests());
  server.route("GET", QStringLiteral("/api/admin/account-deletion-requests"),
               [requests](const StandinRequest &request) {
                 if (!sample::adminAuthorized(request)) return unauthenticated();
                 const QString status = request.query.queryItemValue(QStringLiteral("status"));
                 QJsonArray shown;
                 for (const QJsonValue &entry : *requests)
                   if (status.isEmpty() || entry.toObject().value(QStringLiteral("status")).toString() == status)
                     shown.append(entry);
                 const QJsonObject page{{QStringLiteral("current_page"), 1},
                                        {QStringLiteral("data"), shown},
                                        {QStringLiteral("per_page"), 100},
                                        {QStringLiteral("total"), shown.size()}};
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), page}});
               });
  server.route("PUT", QStringLiteral("/api/admin/account-deletion-requests/{id}"),
               [requests](const StandinRequest &request) {
                 if (!sample::adminAuthorized(request)) return unauthenticated();
                 const QJsonObject body = request.json();
                 const QString status = body.value(QStringLiteral("status")).toString();
                 if (status != QLatin1String("rejected") && status != QLatin1String("completed"))
                   return message(QStringLiteral("The status must be rejected or completed."), 422);
                 for (qsizetype i = 0; i < requests->size(); ++i) {
                   QJsonObject entry = (*requests)[i].toObject();
                   if (QString::number(entry.value(QStringLiteral("id")).toInteger()) !=
                       request.params.value(QStringLiteral("id")))
                     continue;
                   if (entry.value(QStringLiteral("status")).toString() != QLatin1String("pending"))
                     return message(QStringLiteral("This request was already reviewed."), 422);
                   entry.insert(QStringLiteral("status"), status);
                   entry.insert(QStringLiteral("review_note"), body.value(QStringLiteral("review_note")));
                   if (status == QLatin1String("completed")) entry.insert(QStringLiteral("user"), QJsonValue::Null);
                   (*requests)[i] = entry;
                   return StandinResponse::json(
                       QJsonObject{{QStringLiteral("message"), QStringLiteral("Deletion request updated.")},
                                   {QStringLiteral("data"), entry}});
                 }
                 return message(QStringLiteral("Deletion request not found."), 404);
               });
}

}  // namespace

void installSampleAdminDeletion(StandinServer &server) {
  installDeletedFiles(server);
  installDeletionRequests(server);
}
