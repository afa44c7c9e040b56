// The user's own posts and every change of a post: own-post lists with their filters and
// paging, creating, editing, deleting and changing the status of loads and vehicles, and the
// autosaved drafts of the posting dialogs.
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"

#include <QJsonDocument>
#include <QSettings>

namespace {

const QString kDraftOwner = QStringLiteral("owner_id");
const QString kDraftPayload = QStringLiteral("payload");

QString draftKey(const QString &kind) { return QStringLiteral("draft:") + kind; }
QString draftPath(const QString &kind) { return QStringLiteral("/drafts/%1/default").arg(kind); }

// A local draft entry: the owner's user id and the payload; an entry without an owner holds
// the payload itself.
struct LocalDraft {
  std::optional<qint64> owner;
  QJsonObject payload;
};

}  // namespace

QCoro::Task<> OwnPostsStore::refreshMyPosts(std::optional<QString> search, std::optional<QString> scope,
                                            std::optional<QString> loadStatus, std::optional<QString> vehicleStatus) {
  if (search) search_ = *search;
  if (scope) scope_ = *scope;
  if (loadStatus) loadsStatus_ = *loadStatus;
  if (vehicleStatus) vehiclesStatus_ = *vehicleStatus;
  search_ = search_.trimmed();
  scope_ = scope_.trimmed();
  if (scope_.isEmpty()) scope_ = QStringLiteral("mine");
  loadsStatus_ = loadsStatus_.trimmed();
  vehiclesStatus_ = vehiclesStatus_.trimmed();

  loads_.restart();
  vehicles_.restart();

  QueryMap base;
  if (!search_.isEmpty()) base.insert(QStringLiteral("search"), search_);
  base.insert(QStringLiteral("scope"), scope_);
  loadsQuery_ = base;
  if (!loadsStatus_.isEmpty()) loadsQuery_.insert(QStringLiteral("status"), loadsStatus_);
  vehiclesQuery_ = base;
  if (!vehiclesStatus_.isEmpty()) vehiclesQuery_.insert(QStringLiteral("status"), vehiclesStatus_);

  const quint64 generation = ++generation_;
  QCoro::Task<Settled<JsonDocument>> loadsRequest =
      settle(guard().getDocument(QStringLiteral("/my/loads"), pageQuery(loadsQuery_, 1)));
  QCoro::Task<Settled<JsonDocument>> vehiclesRequest =
      settle(guard().getDocument(QStringLiteral("/my/vehicles"), pageQuery(vehiclesQuery_, 1)));
  const Settled<JsonDocument> loads = co_await std::move(loadsRequest);
  const Settled<JsonDocument> vehicles = co_await std::move(vehiclesRequest);
  if (const std::exception_ptr failure = firstFailure({loads.error, vehicles.error})) std::rethrow_exception(failure);
  // A newer refresh overtook this one: its answers are the ones to show.
  if (generation != generation_) co_return;
  ++generation_;
  loads_.store(loads.answer, false, QStringLiteral("my loads"));
  vehicles_.store(vehicles.answer, false, QStringLiteral("my vehicles"));
  notify(StateArea::OwnPosts);
}

QCoro::Task<> OwnPostsStore::loadMoreMyLoads() {
  QCoro::Task<> fetching = loadMore(loads_, QStringLiteral("/my/loads"), loadsQuery_, generation_, StateArea::OwnPosts,
                                    QStringLiteral("my loads"));
  co_await std::move(fetching);
}

QCoro::Task<> OwnPostsStore::loadMoreMyVehicles() {
  QCoro::Task<> fetching = loadMore(vehicles_, QStringLiteral("/my/vehicles"), vehiclesQuery_, generation_,
                                    StateArea::OwnPosts, QStringLiteral("my vehicles"));
  co_await std::move(fetching);
}

QCoro::Task<> OwnPostsStore::refreshAfterAcceptedChange() {
  // The server has the change; a failed refresh only delays showing it.
  // A sign-out meanwhile ends it: no refresh starts for the user who left.
  QCoro::Task<> posts = guard().tolerate(refreshMyPosts(), QStringLiteral("refresh own posts"));
  co_await std::move(posts);
  QCoro::Task<> all = guard().tolerate(state().refreshAll(), QStringLiteral("refresh after a post change"));
  co_await std::move(all);
}

QCoro::Task<> OwnPostsStore::changePost(QCoro::Task<JsonObject> request) {
  co_await std::move(request);
  co_await refreshMyPosts();
  co_await state().refreshAll();
}

QCoro::Task<> OwnPostsStore::createLoad(QJsonObject payload) {
  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/loads"), payload);
  co_await std::move(request);
  co_await deleteDraft(QStringLiteral("load"));
  // The new post joins the own posts at once, as an edit shows there.
  co_await refreshAfterAcceptedChange();
}

QCoro::Task<> OwnPostsStore::createVehicle(QJsonObject payload) {
  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/vehicles"), payload);
  co_await std::move(request);
  co_await deleteDraft(QStringLiteral("vehicle"));
  // The new post joins the own posts at once, as an edit shows there.
  co_await refreshAfterAcceptedChange();
}

QCoro::Task<> OwnPostsStore::updateLoad(qint64 id, QJsonObject payload) {
  QCoro::Task<JsonObject> request = guard().put(QStringLiteral("/loads/%1").arg(id), payload);
  co_await std::move(request);
  co_await refreshAfterAcceptedChange();
}

QCoro::Task<> OwnPostsStore::updateVehicle(qint64 id, QJsonObject payload) {
  QCoro::Task<JsonObject> request = guard().put(QStringLiteral("/vehicles/%1").arg(id), payload);
  co_await std::move(request);
  co_await refreshAfterAcceptedChange();
}

QCoro::Task<> OwnPostsStore::deleteLoad(qint64 id) {
  QCoro::Task<> changing = changePost(guard().del(QStringLiteral("/loads/%1").arg(id)));
  co_await std::move(changing);
}

QCoro::Task<> OwnPostsStore::deleteVehicle(qint64 id) {
  QCoro::Task<> changing = changePost(guard().del(QStringLiteral("/vehicles/%1").arg(id)));
  co_await std::move(changing);
}

namespace {
QJsonObject statusBody(const QString &status, const std::optional<QString> &expiresAt) {
  QJsonObject body{{QStringLiteral("status"), status}};
  if (expiresAt) body.insert(QStringLiteral("expires_at"), *expiresAt);
  return body;
}
}  // namespace

QCoro::Task<> OwnPostsStore::transitionLoad(qint64 id, QString status, std::optional<QString> expiresAt) {
  QCoro::Task<> changing =
      changePost(guard().post(QStringLiteral("/my/loads/%1/status").arg(id), statusBody(status, expiresAt)));
  co_await std::move(changing);
}

QCoro::Task<> OwnPostsStore::transitionVehicle(qint64 id, QString status, std::optional<QString> expiresAt) {
  QCoro::Task<> changing =
      changePost(guard().post(QStringLiteral("/my/vehicles/%1/status").arg(id), statusBody(status, expiresAt)));
  co_await std::move(changing);
}

QCoro::Task<> OwnPostsStore::postThenRefresh(QString path) {
  QCoro::Task<JsonObject> request = guard().post(std::move(path));
  co_await std::move(request);
  co_await refreshMyPosts();
}

QCoro::Task<> OwnPostsStore::restoreLoad(qint64 id) {
  return postThenRefresh(QStringLiteral("/my/loads/%1/restore").arg(id));
}

QCoro::Task<> OwnPostsStore::restoreVehicle(qint64 id) {
  return postThenRefresh(QStringLiteral("/my/vehicles/%1/restore").arg(id));
}

QCoro::Task<> OwnPostsStore::duplicateLoad(qint64 id) {
  return postThenRefresh(QStringLiteral("/my/loads/%1/duplicate").arg(id));
}

QCoro::Task<> OwnPostsStore::duplicateVehicle(qint64 id) {
  return postThenRefresh(QStringLiteral("/my/vehicles/%1/duplicate").arg(id));
}

namespace {

// The local entry of a kind, or none when nothing is stored. A stored text that is not a JSON
// object fails: the dialog then shows the error instead of silently starting afresh.
std::optional<LocalDraft> readLocalDraft(QSettings &settings, const QString &kind) {
  const QString text = settings.value(draftKey(kind)).toString();
  if (text.isEmpty()) return std::nullopt;
  const JsonValue value = parseJson(QStringView(text));
  if (!value.isMap()) throw JsonFormatException(QStringLiteral("The saved draft could not be read."));
  const QJsonObject entry = toQJsonObject(value.toMap());
  const QJsonValue owner = entry.value(kDraftOwner);
  if (owner.isUndefined()) return LocalDraft{std::nullopt, entry};
  return LocalDraft{qint64(owner.toDouble()), entry.value(kDraftPayload).toObject()};
}

}  // namespace

QCoro::Task<std::optional<QJsonObject>> OwnPostsStore::loadDraft(QString kind) {
  // Only an entry of the signed-in user (or one that names no owner) is theirs to see.
  std::optional<QJsonObject> local;
  if (const std::optional<LocalDraft> entry = readLocalDraft(*settings(), kind)) {
    if (!entry->owner || entry->owner == userId()) local = entry->payload;
  }
  if (!api()->token()) co_return local;
  try {
    QCoro::Task<JsonObject> request = guard().get(draftPath(kind));
    const JsonObject answer = co_await std::move(request);
    const JsonValue payload = jsonMap(answer.value(QLatin1StringView("data"))).value(kDraftPayload);
    if (payload.isMap()) co_return toQJsonObject(payload.toMap());
    if (payload.isUndefined() || payload.isNull()) co_return local ? *local : QJsonObject{};
  } catch (...) {
    logFailure(QStringLiteral("load the server draft"), std::current_exception());
  }
  co_return local;
}

QCoro::Task<> OwnPostsStore::saveDraft(QString kind, QJsonObject payload) {
  // Without a signed-in user there is no owner to keep the entry for; acting as another user, the
  // draft is that account's, kept by the server alone (and the administrator's own entry stays).
  if (const std::optional<qint64> owner = localDraftOwner()) {
    const QJsonObject entry{{kDraftOwner, *owner}, {kDraftPayload, payload}};
    settings()->setValue(draftKey(kind), QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    settings()->sync();
  }
  if (!api()->token()) co_return;
  QCoro::Task<JsonObject> request = guard().put(draftPath(kind), QJsonObject{{kDraftPayload, payload}});
  co_await std::move(request);
}

QCoro::Task<> OwnPostsStore::deleteDraft(QString kind) {
  bool remove = false;
  try {
    const std::optional<LocalDraft> entry = readLocalDraft(*settings(), kind);
    remove = entry && entry->owner && entry->owner == userId();
  } catch (...) {
    // An unreadable entry is no one's draft any more.
    remove = true;
  }
  if (remove) {
    settings()->remove(draftKey(kind));
    settings()->sync();
  }
  if (!api()->token()) co_return;
  try {
    QCoro::Task<JsonObject> request = guard().del(draftPath(kind));
    co_await std::move(request);
  } catch (...) {
    logFailure(QStringLiteral("delete the server draft"), std::current_exception());
  }
}

void OwnPostsStore::reset() {
  loads_ = {};
  vehicles_ = {};
  loadsQuery_ = QueryMap();
  vehiclesQuery_ = QueryMap();
  search_.clear();
  loadsStatus_.clear();
  vehiclesStatus_.clear();
  scope_ = QStringLiteral("mine");
  // Own-post pages still under way belong to the user who left.
  ++generation_;
}
