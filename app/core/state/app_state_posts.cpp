// The user's own posts and every change of a post: own-post lists with their filters and
// paging, creating, editing, deleting and changing the status of loads and vehicles, and the
// autosaved drafts of the posting dialogs.
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"

#include <QJsonDocument>
#include <QSettings>

namespace {

// Keeps the user's own loads and vehicles in step with the server and stores one posting draft per
// kind, both in the local settings and on the server. A change of a post goes out first; only when
// the server has accepted it are lists reloaded, so a refused change leaves them as they were. The
// filters of the last refresh stay in members, which lets later pages and argument-free refreshes
// ask for the same selection. A generation number shared by refreshing and paging tells current
// answers from overtaken ones.
const QString kDraftOwner = QStringLiteral("owner_id");
const QString kDraftPayload = QStringLiteral("payload");

// The kind names the draft in both places: "load" gives the settings key "draft:load" and the
// server path "/drafts/load/default".
QString draftKey(const QString &kind) { return QStringLiteral("draft:") + kind; }
QString draftPath(const QString &kind) { return QStringLiteral("/drafts/%1/default").arg(kind); }

// A local draft entry: the owner's user id and the payload; an entry without an owner holds
// the payload itself.
struct LocalDraft {
  // Empty when the stored entry has no "owner_id" at all.
  std::optional<qint64> owner;
  QJsonObject payload;
};

}  // namespace

// An argument left out keeps the filter of the previous call, while an empty string clears it.
// After changes the method is called without arguments, so the user's current filters survive the
// reload.
QCoro::Task<> AppState::refreshMyPosts(std::optional<QString> search, std::optional<QString> scope,
                                       std::optional<QString> loadStatus, std::optional<QString> vehicleStatus) {
  if (search) myPostsSearch_ = *search;
  if (scope) myPostsScope_ = *scope;
  if (loadStatus) myLoadsStatus_ = *loadStatus;
  if (vehicleStatus) myVehiclesStatus_ = *vehicleStatus;
  // Trimming comes before the emptiness tests, so a search of blanks only counts as no search and
  // is left out of the query. The scope is sent every time and falls back to "mine".
  myPostsSearch_ = myPostsSearch_.trimmed();
  myPostsScope_ = myPostsScope_.trimmed();
  if (myPostsScope_.isEmpty()) myPostsScope_ = QStringLiteral("mine");
  myLoadsStatus_ = myLoadsStatus_.trimmed();
  myVehiclesStatus_ = myVehiclesStatus_.trimmed();

  myLoads_.restart();
  myVehicles_.restart();

  QueryMap base;
  if (!myPostsSearch_.isEmpty()) base.insert(QStringLiteral("search"), myPostsSearch_);
  base.insert(QStringLiteral("scope"), myPostsScope_);
  // The queries are kept without a page number; loadMoreMyLoads and loadMoreMyVehicles reuse them,
  // so further pages match the first one.
  myLoadsQuery_ = base;
  if (!myLoadsStatus_.isEmpty()) myLoadsQuery_.insert(QStringLiteral("status"), myLoadsStatus_);
  myVehiclesQuery_ = base;
  if (!myVehiclesStatus_.isEmpty()) myVehiclesQuery_.insert(QStringLiteral("status"), myVehiclesStatus_);

  // If this refresh takes number 5 and another starts before the answers arrive, the member
  // becomes 6 and the check below drops the answers of number 5.
  const quint64 generation = ++myPostsGeneration_;
  // A QCoro task starts running when it is created, so both requests are under way before the
  // first await and travel side by side.
  QCoro::Task<JsonDocument> loadsRequest =
      session_.getDocument(QStringLiteral("/my/loads"), exchangeQuery(myLoadsQuery_, 1));
  QCoro::Task<JsonDocument> vehiclesRequest =
      session_.getDocument(QStringLiteral("/my/vehicles"), exchangeQuery(myVehiclesQuery_, 1));
  // Each request is awaited in its own try block, so a failure of the loads still lets the
  // vehicles request finish. The first failure is kept and rethrown, and neither list is stored
  // unless both answers came.
  std::exception_ptr failure;
  JsonDocument loads, vehicles;
  try {
    loads = co_await std::move(loadsRequest);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    vehicles = co_await std::move(vehiclesRequest);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  // A newer refresh overtook this one: its answers are the ones to show.
  if (generation != myPostsGeneration_) co_return;
  // Moves the number on once more, so that a number taken while this refresh was travelling no
  // longer equals the current one.
  ++myPostsGeneration_;
  myLoads_.store(loads, false, QStringLiteral("my loads"));
  myVehicles_.store(vehicles, false, QStringLiteral("my vehicles"));
  notify(StateArea::OwnPosts);
}

QCoro::Task<> AppState::loadMoreMyLoads() {
  QCoro::Task<> fetching = loadMore(myLoads_, QStringLiteral("/my/loads"), myLoadsQuery_, myPostsGeneration_,
                                    StateArea::OwnPosts, QStringLiteral("my loads"));
  co_await std::move(fetching);
}

QCoro::Task<> AppState::loadMoreMyVehicles() {
  QCoro::Task<> fetching = loadMore(myVehicles_, QStringLiteral("/my/vehicles"), myVehiclesQuery_, myPostsGeneration_,
                                    StateArea::OwnPosts, QStringLiteral("my vehicles"));
  co_await std::move(fetching);
}

QCoro::Task<> AppState::refreshAfterAcceptedChange(bool withMyPosts) {
  // The server has the change; a failed refresh only delays showing it.
  // A sign-out meanwhile ends it: no refresh starts for the user who left.
  if (withMyPosts) {
    // The full refresh does not request "/my/loads" or "/my/vehicles", so the own lists need this
    // separate step.
    QCoro::Task<> posts = session_.tolerate(refreshMyPosts(), QStringLiteral("refresh own posts"));
    co_await std::move(posts);
  }
  QCoro::Task<> all = session_.tolerate(refreshAll(), QStringLiteral("refresh after a post change"));
  co_await std::move(all);
}

// The request is already running when it is passed in. Unlike refreshAfterAcceptedChange, a
// failing refresh reaches the caller here, even though the server has accepted the change.
QCoro::Task<> AppState::changePost(QCoro::Task<JsonObject> request) {
  co_await std::move(request);
  co_await refreshMyPosts();
  co_await refreshAll();
}

QCoro::Task<> AppState::createLoad(QJsonObject payload) {
  QCoro::Task<JsonObject> request = session_.post(QStringLiteral("/loads"), payload);
  co_await std::move(request);
  // Reached only after the server has taken the post: a failed request throws above and leaves the
  // draft for another try.
  co_await deleteDraft(QStringLiteral("load"));
  co_await refreshAfterAcceptedChange(false);
}

QCoro::Task<> AppState::createVehicle(QJsonObject payload) {
  QCoro::Task<JsonObject> request = session_.post(QStringLiteral("/vehicles"), payload);
  co_await std::move(request);
  co_await deleteDraft(QStringLiteral("vehicle"));
  co_await refreshAfterAcceptedChange(false);
}

QCoro::Task<> AppState::updateLoad(qint64 id, QJsonObject payload) {
  QCoro::Task<JsonObject> request = session_.put(QStringLiteral("/loads/%1").arg(id), payload);
  co_await std::move(request);
  co_await refreshAfterAcceptedChange(true);
}

QCoro::Task<> AppState::updateVehicle(qint64 id, QJsonObject payload) {
  QCoro::Task<JsonObject> request = session_.put(QStringLiteral("/vehicles/%1").arg(id), payload);
  co_await std::move(request);
  co_await refreshAfterAcceptedChange(true);
}

QCoro::Task<> AppState::deleteLoad(qint64 id) {
  QCoro::Task<> changing = changePost(session_.del(QStringLiteral("/loads/%1").arg(id)));
  co_await std::move(changing);
}

QCoro::Task<> AppState::deleteVehicle(qint64 id) {
  QCoro::Task<> changing = changePost(session_.del(QStringLiteral("/vehicles/%1").arg(id)));
  co_await std::move(changing);
}

namespace {
// Without an expiry the key "expires_at" is absent rather than null; an empty string that is given
// is still sent.
QJsonObject statusBody(const QString &status, const std::optional<QString> &expiresAt) {
  QJsonObject body{{QStringLiteral("status"), status}};
  if (expiresAt) body.insert(QStringLiteral("expires_at"), *expiresAt);
  return body;
}
}  // namespace

QCoro::Task<> AppState::transitionLoad(qint64 id, QString status, std::optional<QString> expiresAt) {
  QCoro::Task<> changing =
      changePost(session_.post(QStringLiteral("/my/loads/%1/status").arg(id), statusBody(status, expiresAt)));
  co_await std::move(changing);
}

QCoro::Task<> AppState::transitionVehicle(qint64 id, QString status, std::optional<QString> expiresAt) {
  QCoro::Task<> changing =
      changePost(session_.post(QStringLiteral("/my/vehicles/%1/status").arg(id), statusBody(status, expiresAt)));
  co_await std::move(changing);
}

// Restoring and duplicating reload only the own lists, not the shared ones, and a failure of that
// reload reaches the caller.
QCoro::Task<> AppState::restoreLoad(qint64 id) {
  QCoro::Task<JsonObject> request = session_.post(QStringLiteral("/my/loads/%1/restore").arg(id));
  co_await std::move(request);
  co_await refreshMyPosts();
}

QCoro::Task<> AppState::restoreVehicle(qint64 id) {
  QCoro::Task<JsonObject> request = session_.post(QStringLiteral("/my/vehicles/%1/restore").arg(id));
  co_await std::move(request);
  co_await refreshMyPosts();
}

QCoro::Task<> AppState::duplicateLoad(qint64 id) {
  QCoro::Task<JsonObject> request = session_.post(QStringLiteral("/my/loads/%1/duplicate").arg(id));
  co_await std::move(request);
  co_await refreshMyPosts();
}

QCoro::Task<> AppState::duplicateVehicle(qint64 id) {
  QCoro::Task<JsonObject> request = session_.post(QStringLiteral("/my/vehicles/%1/duplicate").arg(id));
  co_await std::move(request);
  co_await refreshMyPosts();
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
  // Without an owner the whole object is the payload, not its "payload" member.
  if (owner.isUndefined()) return LocalDraft{std::nullopt, entry};
  // JSON numbers are read as doubles, exact for ids up to 2^53. An owner that is not a number
  // becomes 0, and a missing payload becomes an empty object.
  return LocalDraft{qint64(owner.toDouble()), entry.value(kDraftPayload).toObject()};
}

}  // namespace

// The server's draft wins over the local one, which serves as the fallback when signed out or when
// the request fails.
QCoro::Task<std::optional<QJsonObject>> AppState::loadDraft(QString kind) {
  // Only an entry of the signed-in user (or one that names no owner) is theirs to see.
  std::optional<QJsonObject> local;
  // This read stands outside the try block, so an unreadable local entry fails the call before the
  // server is asked.
  if (const std::optional<LocalDraft> entry = readLocalDraft(*settings_, kind)) {
    if (!entry->owner || entry->owner == userId()) local = entry->payload;
  }
  if (!api_->token()) co_return local;
  try {
    QCoro::Task<JsonObject> request = session_.get(draftPath(kind));
    const JsonObject answer = co_await std::move(request);
    const JsonValue payload = jsonMap(answer.value(QLatin1StringView("data"))).value(kDraftPayload);
    if (payload.isMap()) co_return toQJsonObject(payload.toMap());
    // The server answered but holds no draft: the result is the local one or an empty object,
    // never an empty optional.
    if (payload.isUndefined() || payload.isNull()) co_return local ? *local : QJsonObject{};
  } catch (...) {
    logFailure(QStringLiteral("load the server draft"), std::current_exception());
  }
  co_return local;
}

QCoro::Task<> AppState::saveDraft(QString kind, QJsonObject payload) {
  // Without a signed-in user there is no owner to keep the entry for.
  if (const std::optional<qint64> owner = userId()) {
    const QJsonObject entry{{kDraftOwner, *owner}, {kDraftPayload, payload}};
    // The local copy is written before the request, so it remains when the server cannot be
    // reached; that failure still goes to the caller.
    settings_->setValue(draftKey(kind), QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    settings_->sync();
  }
  if (!api_->token()) co_return;
  QCoro::Task<JsonObject> request = session_.put(draftPath(kind), QJsonObject{{kDraftPayload, payload}});
  co_await std::move(request);
}

QCoro::Task<> AppState::deleteDraft(QString kind) {
  bool remove = false;
  try {
    const std::optional<LocalDraft> entry = readLocalDraft(*settings_, kind);
    // The owner must be present as well as equal: when signed out, a missing owner and a missing
    // user id would compare equal. An entry without an owner therefore stays.
    remove = entry && entry->owner && entry->owner == userId();
  } catch (...) {
    // An unreadable entry is no one's draft any more.
    remove = true;
  }
  if (remove) {
    settings_->remove(draftKey(kind));
    settings_->sync();
  }
  if (!api_->token()) co_return;
  try {
    QCoro::Task<JsonObject> request = session_.del(draftPath(kind));
    co_await std::move(request);
  } catch (...) {
    // The failure is only logged, so createLoad and createVehicle go on to their refresh.
    logFailure(QStringLiteral("delete the server draft"), std::current_exception());
  }
}
