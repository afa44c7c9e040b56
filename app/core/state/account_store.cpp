// The signed-in user's company and account: the company profile with its pictures and
// documents, device sessions, the activity log, blocking and reporting users, and the
// attachment cache figures of the settings' storage page.
#include "core/media/attachment_cache.h"
#include "core/media/profile_picture_cache.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"

#include <QUrl>

namespace {

// One path segment: an identifier never changes which resource a request reaches.
QString segment(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// The company of an answer: its "data" when present, else the whole answer. It must be an
// object; null reads as an empty company.
Company companyFrom(const JsonValue &value) {
  if (json_read::isAbsent(value)) return Company::fromJson(std::optional<JsonObject>());
  if (!value.isMap()) throw RecordFormatException(QStringLiteral("data"), QStringLiteral("an object"));
  return Company::fromJson(value.toMap());
}

Company companyOfAnswer(const JsonObject &answer) {
  const JsonValue data = answer.value(QStringLiteral("data"));
  return companyFrom(json_read::isAbsent(data) ? JsonValue(answer) : data);
}

// A document upload answers with the company in "company"."data", "company", "data" or the
// whole body: the first that is present and not null.
Company companyOfDocumentAnswer(const JsonObject &answer) {
  const JsonValue company = answer.value(QStringLiteral("company"));
  if (!json_read::isAbsent(company)) {
    if (!company.isMap()) throw RecordFormatException(QStringLiteral("company"), QStringLiteral("an object"));
    const JsonValue inner = company.toMap().value(QStringLiteral("data"));
    return companyFrom(json_read::isAbsent(inner) ? company : inner);
  }
  return companyOfAnswer(answer);
}

// A list read whole: "data" (empty when absent) must be an array of objects, and one bad item
// fails the load.
template <typename T, typename FromJson>
QList<T> strictList(const JsonObject &answer, FromJson fromJson) {
  const JsonValue data = answer.value(QStringLiteral("data"));
  if (json_read::isAbsent(data)) return {};
  if (!data.isArray()) throw RecordFormatException(QStringLiteral("data"), QStringLiteral("a list"));
  QList<T> items;
  const JsonArray array = data.toArray();
  items.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    const JsonValue item = array.at(i);
    const QString where = QStringLiteral("data[%1]").arg(i);
    if (!item.isMap()) throw RecordFormatException(where, QStringLiteral("an object"));
    items.append(json_read::nested(where, [&] { return fromJson(item.toMap()); }));
  }
  return items;
}

}  // namespace

// Tasks are bound to named locals before they are awaited: GCC 12 may destroy temporaries of a
// co_await expression twice.

QCoro::Task<> AccountStore::updateCompany(QJsonObject fields) {
  QCoro::Task<JsonObject> request = guard().put(QStringLiteral("/company"), fields);
  const JsonObject answer = co_await std::move(request);
  session().replaceCompany(companyOfAnswer(answer));
  notify(StateArea::Session);
}

QCoro::Task<> AccountStore::uploadProfilePicture(ApiUpload upload) {
  const std::optional<QString> previous = signedInUser() ? signedInUser()->company.profilePictureUrl : std::nullopt;
  QCoro::Task<JsonObject> request = guard().multipartPost(QStringLiteral("/company/profile-picture"), {upload});
  const JsonObject answer = co_await std::move(request);
  const Company company = companyOfAnswer(answer);
  session().replaceCompany(company);

  ProfilePictureCache &pictures = ProfilePictureCache::instance();
  const std::optional<QString> current = company.profilePictureUrl;
  // The new picture shows from the uploaded bytes at once, without a download.
  if (current && !current->trimmed().isEmpty()) {
    QCoro::Task<> storing = pictures.store(*api(), *current, upload.bytes);
    co_await std::move(storing);
  }
  if (current != previous) {
    QCoro::Task<> evicting = pictures.evict(*api(), previous);
    co_await std::move(evicting);
  }
  notify(StateArea::Session);
}

QCoro::Task<> AccountStore::uploadCoverPicture(ApiUpload upload) {
  QCoro::Task<JsonObject> request = guard().multipartPost(QStringLiteral("/company/cover-picture"), {upload});
  const JsonObject answer = co_await std::move(request);
  session().replaceCompany(companyOfAnswer(answer));
  notify(StateArea::Session);
}

QCoro::Task<> AccountStore::uploadCompanyDocument(QString documentType, std::optional<QString> expiresAt,
                                                  std::optional<qint64> replacesDocumentId, ApiUpload upload) {
  QueryMap fields{{QStringLiteral("document_type"), documentType}};
  if (expiresAt) fields.insert(QStringLiteral("expires_at"), *expiresAt);
  if (replacesDocumentId) fields.insert(QStringLiteral("replaces_document_id"), QString::number(*replacesDocumentId));
  QCoro::Task<JsonObject> request = guard().multipartPost(QStringLiteral("/company/documents"), {upload}, fields);
  const JsonObject answer = co_await std::move(request);
  session().replaceCompany(companyOfDocumentAnswer(answer));
  notify(StateArea::Session);
}

QCoro::Task<> AccountStore::refreshSessions() {
  QCoro::Task<JsonObject> request = guard().get(QStringLiteral("/sessions"));
  const JsonObject answer = co_await std::move(request);
  sessions_ = strictList<DeviceSession>(answer, DeviceSession::fromJson);
  notify(StateArea::Account);
}

QCoro::Task<> AccountStore::revokeSession(QString sessionId) {
  const QString path = QStringLiteral("/sessions/") + segment(sessionId);
  QCoro::Task<JsonObject> request = guard().del(path);
  co_await std::move(request);
  QCoro::Task<> reload = refreshSessions();
  co_await std::move(reload);
}

QCoro::Task<> AccountStore::revokeOtherSessions() {
  QCoro::Task<JsonObject> request = guard().del(QStringLiteral("/sessions/others"));
  co_await std::move(request);
  QCoro::Task<> reload = refreshSessions();
  co_await std::move(reload);
}

QCoro::Task<> AccountStore::refreshActivity() {
  const QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  QCoro::Task<JsonObject> request = guard().get(QStringLiteral("/activity"), query);
  const JsonObject answer = co_await std::move(request);
  activity_ = strictList<ActivityItem>(answer, ActivityItem::fromJson);
  notify(StateArea::Account);
}

QCoro::Task<> AccountStore::blockUser(qint64 userId) {
  const QString path = QStringLiteral("/users/%1/block").arg(segment(QString::number(userId)));
  QCoro::Task<JsonObject> request = guard().post(path, QJsonObject{});
  co_await std::move(request);
  QCoro::Task<> reload = chats().refreshChats();
  co_await std::move(reload);
}

QCoro::Task<> AccountStore::unblockUser(qint64 userId) {
  const QString path = QStringLiteral("/users/%1/block").arg(segment(QString::number(userId)));
  QCoro::Task<JsonObject> request = guard().del(path);
  co_await std::move(request);
  blockedUsers_.removeIf([userId](const UserProfile &user) { return user.id == userId; });
  notify(StateArea::Account);
}

QCoro::Task<> AccountStore::reportUser(qint64 reportedUserId, qint64 chatRoomId, QString reason, QString details) {
  const QJsonObject body{{QStringLiteral("reported_user_id"), reportedUserId},
                         {QStringLiteral("chat_room_id"), chatRoomId},
                         {QStringLiteral("reason"), reason},
                         {QStringLiteral("details"), details}};
  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/reports"), body);
  co_await std::move(request);
}

QCoro::Task<AttachmentCacheInfo> AccountStore::attachmentCacheInfo() {
  QCoro::Task<AttachmentCacheInfo> info = AttachmentCache::instance().info();
  co_return co_await std::move(info);
}

QCoro::Task<> AccountStore::clearAttachmentCache() {
  QCoro::Task<> clearing = AttachmentCache::instance().clear();
  co_await std::move(clearing);
}

void AccountStore::takeRefreshedBlockedUsers(const QList<UserProfile> &users) {
  if (blockedUsers_ == users) return;
  blockedUsers_ = users;
  notify(StateArea::Account);
}

void AccountStore::reset() {
  blockedUsers_.clear();
  sessions_.clear();
  activity_.clear();
}
