/*
 * Answers requests to register and remove device tokens, keeping the records in a map that both
 * handlers share. Each handler checks the authorization header before it touches the map, and what
 * one registers the other can remove.
 */
#include "backend/sample_notifications.h"

#include "backend/standin_server.h"

#include <QHash>
#include <QJsonObject>
#include <memory>

namespace {

// "Bearer " is seven characters long, so something has to follow it; what follows is not compared
// with anything.
bool signedIn(const StandinRequest &request) {
  return request.header("authorization").startsWith("Bearer ") && request.header("authorization").size() > 7;
}

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

}  // namespace

void installSampleNotifications(StandinServer &server) {
  // Each handler holds a share of the map, which keeps it alive after this function returns.
  auto tokens = std::make_shared<QHash<QString, QJsonObject>>();
  server.route("POST", QStringLiteral("/api/device-tokens"), [tokens](const StandinRequest &request) {
    if (!signedIn(request)) return unauthenticated();
    const QJsonObject body = request.json();
    const QString token = body.value(QStringLiteral("token")).toString();
    if (token.trimmed().isEmpty())
      return StandinResponse::json(
          QJsonObject{{QStringLiteral("message"), QStringLiteral("The token field is required.")}}, 422);
    QJsonObject record = body;
    // Counted before the insert, so the first token gets id 1. It replaces an "id" sent in the
    // body.
    record.insert(QStringLiteral("id"), int(tokens->size() + 1));
    record.insert(QStringLiteral("last_seen_at"), QStringLiteral("2025-03-14T09:30:00Z"));
    tokens->insert(token, record);
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), record}}, 201);
  });
  server.route("DELETE", QStringLiteral("/api/device-tokens/*"), [tokens](const StandinRequest &request) {
    if (!signedIn(request)) return unauthenticated();
    // An unknown token removes nothing and still gets the 204.
    tokens->remove(request.path.mid(QStringLiteral("/api/device-tokens/").size()));
    return StandinResponse::empty(204);
  });
}
