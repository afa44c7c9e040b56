// The own-posts area of the application state: the user's loads and vehicles with their
// search, scope, status filters and paging, every change of a post, and the autosaved drafts of
// the posting dialogs.
#pragma once

#include "core/net/json.h"
#include "core/net/query_map.h"
#include "core/records/exchange_records.h"
#include "core/state/area_store.h"
#include "core/state/paged_list.h"
#include "core/state/post_pages.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

class OwnPostsStore : public AreaStore, public PostPages {
 public:
  explicit OwnPostsStore(AppState &state) : AreaStore(state) {}

  const QString &search() const { return search_; }
  const QString &scope() const { return scope_; }
  const QString &loadsStatus() const { return loadsStatus_; }
  const QString &vehiclesStatus() const { return vehiclesStatus_; }
  const QueryMap &loadsQuery() const { return loadsQuery_; }
  const QueryMap &vehiclesQuery() const { return vehiclesQuery_; }

  // Page 1 of the user's loads and vehicles; an omitted value keeps the stored one.
  QCoro::Task<> refreshMyPosts(std::optional<QString> search = std::nullopt,
                               std::optional<QString> scope = std::nullopt,
                               std::optional<QString> loadStatus = std::nullopt,
                               std::optional<QString> vehicleStatus = std::nullopt);
  QCoro::Task<> loadMoreMyLoads();
  QCoro::Task<> loadMoreMyVehicles();
  // Once the server has accepted a create or an update, the refreshes that follow may fail
  // without failing the operation (they are logged): the post exists either way.
  QCoro::Task<> createLoad(QJsonObject payload);
  QCoro::Task<> createVehicle(QJsonObject payload);
  QCoro::Task<> updateLoad(qint64 id, QJsonObject payload);
  QCoro::Task<> updateVehicle(qint64 id, QJsonObject payload);
  QCoro::Task<> deleteLoad(qint64 id);
  QCoro::Task<> deleteVehicle(qint64 id);
  QCoro::Task<> transitionLoad(qint64 id, QString status, std::optional<QString> expiresAt = std::nullopt);
  QCoro::Task<> transitionVehicle(qint64 id, QString status, std::optional<QString> expiresAt = std::nullopt);
  QCoro::Task<> restoreLoad(qint64 id);
  QCoro::Task<> restoreVehicle(qint64 id);
  QCoro::Task<> duplicateLoad(qint64 id);
  QCoro::Task<> duplicateVehicle(qint64 id);

  // Drafts of the posting dialogs ("load" or "vehicle"): the server's copy first, the local
  // one (kept per signed-in user) as a fallback; an empty object when signed in with neither.
  QCoro::Task<std::optional<QJsonObject>> loadDraft(QString kind);
  QCoro::Task<> saveDraft(QString kind, QJsonObject payload);
  // Never fails because of the server.
  QCoro::Task<> deleteDraft(QString kind);
  // Sign-out and a switch of user: the lists and their queries go.
  void reset();

 private:
  QCoro::Task<> changePost(QCoro::Task<JsonObject> request);
  QCoro::Task<> refreshAfterAcceptedChange();
  // Restores and duplicates: the request, then the own posts again.
  QCoro::Task<> postThenRefresh(QString path);

  QString search_;
  QString scope_ = QStringLiteral("mine");
  QString loadsStatus_;
  QString vehiclesStatus_;
  QueryMap loadsQuery_;
  QueryMap vehiclesQuery_;
  quint64 generation_ = 0;
};
