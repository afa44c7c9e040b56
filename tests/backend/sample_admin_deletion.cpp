/*
 * Serves the retained-file and account deletion routes from JSON arrays held in memory. Each of
 * the two install functions loads its sample array once and hands a shared pointer to its route
 * handlers, so a purge or a review made through one route shows in the next list. A handler checks
 * authorization first, then validates the request, finds the entry, changes a copy of it and
 * writes that copy back into the array. The two areas share no state with each other.
 */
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

// The handlers return this before they read parameters or the body, so a caller who is not signed
// in cannot learn whether an id exists.
StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// The result is UTC in whole seconds, so isoAgo(48) is the time two days ago with a trailing Z. A
// value of 0 gives the present moment.
QString isoAgo(qint64 hours) { return QDateTime::currentDateTimeUtc().addSecs(-hours * 3600).toString(Qt::ISODate); }

QJsonObject person(const char *name, const char *email) {
  return QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                     {QStringLiteral("email"), QString::fromUtf8(email)}};
}

// Which sample media file stands in for a retained file of that type.
QString mediaFor(const QString &mimeType) {
  // The comparisons are case-sensitive, so the type must arrive in lower case, as the download
  // route ensures. The exact image types have to stand before the "image/" prefix test: image/png
  // gives loading_dock.png, while image/gif falls through to pallets.jpg. An empty result means
  // that no sample fits and the caller must supply other content.
  if (mimeType == QLatin1String("video/mp4")) return QStringLiteral("loading_clip.mp4");
  if (mimeType == QLatin1String("application/pdf")) return QStringLiteral("rate_confirmation.pdf");
  if (mimeType == QLatin1String("image/png")) return QStringLiteral("loading_dock.png");
  if (mimeType == QLatin1String("image/webp")) return QStringLiteral("trailer.webp");
  if (mimeType.startsWith(QLatin1String("image/"))) return QStringLiteral("pallets.jpg");
  return {};
}

// Reads from the resources built into the program. A name that cannot be opened gives an empty
// array, not an error.
QByteArray mediaBytes(const QString &name) {
  QFile file(QStringLiteral(":/standin/media/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// About thirty retained files: photos, documents, a video, a spreadsheet, some already purged.
// The file gives their ages in hours ("deleted_hours_ago", "purged_hours_ago"); the answers give
// the times.
QJsonArray deletedFiles() {
  QJsonArray out = sample::adminSample(QStringLiteral("deleted-files")).array();
  for (qsizetype i = 0; i < out.size(); ++i) {
    QJsonObject file = out[i].toObject();
    // take() removes the age as it reads it, so the answers carry just the computed time. The
    // times are fixed when the list is loaded; they do not move with later requests.
    file.insert(QStringLiteral("deleted_at"), isoAgo(file.take(QStringLiteral("deleted_hours_ago")).toInteger()));
    // Only a number marks a file as already purged. With the key absent or null, "purged_at" stays
    // unset and the file counts as pending; 0 would mean purged just now.
    if (const QJsonValue purged = file.take(QStringLiteral("purged_hours_ago")); purged.isDouble())
      file.insert(QStringLiteral("purged_at"), isoAgo(purged.toInteger()));
    // `file` is a copy of the array's element, so without this assignment the changes would be
    // lost.
    out[i] = file;
  }
  return out;
}

// A string in "purged_at" is the sole mark of a purged file; the lists, the summary and the purge
// and download routes all rely on it.
bool isPurged(const QJsonObject &file) { return file.value(QStringLiteral("purged_at")).isString(); }

// Sizes are added up for pending files alone. Two pending files of 100 and 200 bytes and a purged
// one of 300 give a pending count of 2, pending bytes of 300 and a purged count of 1.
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
  // A status other than "pending" or "purged", the empty one included, passes both tests and so
  // filters nothing.
  if (status == QLatin1String("pending") && isPurged(file)) return false;
  if (status == QLatin1String("purged") && !isPurged(file)) return false;
  if (search.isEmpty()) return true;
  // A file without an owner yields an empty object here and empty strings below, so it can still
  // be found by its original name.
  const QJsonObject owner = file.value(QStringLiteral("owner")).toObject();
  for (const QString &text :
       {file.value(QStringLiteral("original_name")).toString(), owner.value(QStringLiteral("name")).toString(),
        owner.value(QStringLiteral("email")).toString()})
    if (text.contains(search, Qt::CaseInsensitive)) return true;
  return false;
}

// Purges one file; false when the storage refuses it.
bool purge(QJsonObject &file) {
  // The refusal comes before any change, so on false the object is exactly as the caller passed
  // it.
  if (file.value(QStringLiteral("id")).toInt() == sample::kStuckDeletedFileId) return false;
  file.insert(QStringLiteral("purged_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  file.insert(QStringLiteral("purged_by"), person("Drita Berisha", "drita.berisha@vemtor.example"));
  // A purged file has no content to offer; the download route answers 404 for it as well.
  file.remove(QStringLiteral("download_url"));
  return true;
}

// Compares the ids as decimal text, so "7" finds file 7 but "07" and "7x" find nothing. Callers
// must test for -1 before they use the result as an index.
qsizetype fileIndex(const QJsonArray &files, const QString &id) {
  for (qsizetype i = 0; i < files.size(); ++i)
    if (QString::number(files[i].toObject().value(QStringLiteral("id")).toInteger()) == id) return i;
  return -1;
}

void installDeletedFiles(StandinServer &server) {
  // The handlers hold copies of this pointer, which keeps the one array alive after the function
  // returns and lets them all see the same changes.
  const auto files = std::make_shared<QJsonArray>(deletedFiles());
  server.route("GET", QStringLiteral("/api/admin/deleted-files"), [files](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString status = request.query.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
    const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    // A missing or unreadable per_page becomes 0 and is raised to 1, so a client that wants more
    // than one row must send it. A value of 250 is cut to 100.
    const int perPage = qBound(1, request.query.queryItemValue(QStringLiteral("per_page")).toInt(), 100);
    QJsonArray shown;
    for (const QJsonValue &file : *files)
      if (shown.size() < perPage && matches(file.toObject(), status, search)) shown.append(file);
    // The summary is taken from the whole list, not from `shown`, so its totals do not change with
    // the filter, the search or the page size.
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), shown}, {QStringLiteral("summary"), summary(*files)}});
  });
  server.route("DELETE", QStringLiteral("/api/admin/deleted-files/{id}"), [files](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const qsizetype at = fileIndex(*files, request.params.value(QStringLiteral("id")));
    if (at < 0) return message(QStringLiteral("Deleted file not found."), 404);
    QJsonObject file = (*files)[at].toObject();
    // Tested before purge(), which would otherwise overwrite the time and the person of the first
    // purge.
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
    // The comparison is with the boolean true itself: a missing value, the number 1 or the text
    // "true" is refused.
    if (scope == QLatin1String("all") && body.value(QStringLiteral("confirm_all")) != QJsonValue(true))
      return message(QStringLiteral("Purging every file must be confirmed."), 422);
    if (scope != QLatin1String("all") && scope != QLatin1String("selected"))
      return message(QStringLiteral("The scope must be selected or all."), 422);
    // A missing or non-array "ids" leaves this list empty. That is refused for the scope
    // "selected"; for "all" the list is not consulted.
    QList<qint64> ids;
    for (const QJsonValue &id : body.value(QStringLiteral("ids")).toArray()) ids.append(id.toInteger());
    if (scope == QLatin1String("selected") && ids.isEmpty())
      return message(QStringLiteral("Select at least one file."), 422);
    int purged = 0, failed = 0;
    // One refusal does not stop the run. Files already purged and ids that match nothing are
    // counted in neither figure: selecting a pending file, the stuck one and a purged one gives 1
    // purged and 1 failed.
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
    // The index is tested first, so -1 is not used to read the array. An unknown file and a purged
    // one get the same answer.
    if (at < 0 || isPurged((*files)[at].toObject())) return message(QStringLiteral("File not found."), 404);
    const QString type = (*files)[at].toObject().value(QStringLiteral("mime_type")).toString().toLower();
    const QString media = mediaFor(type);
    // Types without a sample, such as a spreadsheet, get a few lines of separated text. The
    // recorded type is still passed on with the bytes, whatever their real format.
    const QByteArray bytes =
        media.isEmpty() ? QByteArray("Rate sheet Q4\nPrishtina - Graz;1450 EUR\n") : mediaBytes(media);
    return sample::rangedBytes(request, bytes, type.toLatin1());
  });
}

// Requests of every status: one whose user is gone, one of a user without a company.
void installDeletionRequests(StandinServer &server) {
  const auto requests = std::make_shared<QJsonArray>(sample::adminSample(QStringLiteral("deletion-requests")).array());
  server.route("GET", QStringLiteral("/api/admin/account-deletion-requests"),
               [requests](const StandinRequest &request) {
                 if (!sample::adminAuthorized(request)) return unauthenticated();
                 const QString status = request.query.queryItemValue(QStringLiteral("status"));
                 QJsonArray shown;
                 for (const QJsonValue &entry : *requests)
                   if (status.isEmpty() || entry.toObject().value(QStringLiteral("status")).toString() == status)
                     shown.append(entry);
                 // The whole result goes on one page, so "total" is the number of entries left
                 // after the filter.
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
                 // "pending" is not accepted, so a review cannot put a request back into the
                 // queue.
                 if (status != QLatin1String("rejected") && status != QLatin1String("completed"))
                   return message(QStringLiteral("The status must be rejected or completed."), 422);
                 for (qsizetype i = 0; i < requests->size(); ++i) {
                   QJsonObject entry = (*requests)[i].toObject();
                   if (QString::number(entry.value(QStringLiteral("id")).toInteger()) !=
                       request.params.value(QStringLiteral("id")))
                     continue;
                   // A decision is final: a second review gets 422 and leaves the first status and
                   // note in place.
                   if (entry.value(QStringLiteral("status")).toString() != QLatin1String("pending"))
                     return message(QStringLiteral("This request was already reviewed."), 422);
                   entry.insert(QStringLiteral("status"), status);
                   // When the body has no "review_note", the value is undefined and insert()
                   // removes the key instead of storing a null.
                   entry.insert(QStringLiteral("review_note"), body.value(QStringLiteral("review_note")));
                   // Completing the request means the account is gone, so the entry loses its
                   // user; a rejected request keeps it.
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
