// The set-up and the page answers of the paged-list tests (the boards and the own posts): the
// sample account signed in against the stand-in, and pages of loads with explicit paging.
#pragma once

#include "support/state_fixture.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

// The sample account signed in (or not) against the stand-in with its exchange sample data.
struct Fixture : StateFixture {
  explicit Fixture(bool signIn = true) {
    if (!signIn) return;
    if (!restoreSampleSession()) qWarning("The sample account did not sign in");
    server.clearLog();
  }

  // The paths of every request since the log was cleared, as "METHOD /path".
  QStringList log() const {
    QStringList out;
    for (const StandinRequest &r : server.requests()) out.append(QString::fromLatin1(r.method) + u' ' + r.path);
    return out;
  }
};

QStringList keysOf(const QUrlQuery &query) {
  QStringList out;
  for (const auto &[key, value] : query.queryItems()) out.append(key);
  return out;
}

QJsonObject load(qint64 id, const QString &origin) {
  return QJsonObject{{"id", id}, {"reference_number", QStringLiteral("R-%1").arg(id)}, {"origin_city", origin}};
}

// A board page of the given loads with explicit paging.
StandinResponse loadPage(const QJsonArray &loads, int current, int last, int delayMs = 0) {
  StandinResponse response = StandinResponse::json(QJsonObject{
      {"data", loads}, {"meta", QJsonObject{{"total", 45}, {"current_page", current}, {"last_page", last}}}});
  response.delayMs = delayMs;
  return response;
}

QList<qint64> ids(const QList<FreightLoad> &loads) {
  QList<qint64> out;
  for (const FreightLoad &l : loads) out.append(l.id);
  return out;
}

template <typename T>
QString failureOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const std::exception &error) {
    return errorText(error);
  }
  return {};
}

}  // namespace
