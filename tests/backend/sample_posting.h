// Sample answers for posting: the canonical cities of the city search and the server's
// refusal of a post it will not publish.
#pragma once

#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace sample {
// About forty European cities with their countries and coordinates.
QJsonArray cities();
// The cities whose name starts with `query` (case-insensitive), in the list's order.
QJsonArray citiesMatching(const QString &query);
// A 422 answer with a "message" for a load whose pickup lies in the past; none otherwise.
std::optional<StandinResponse> refuseLoad(const QJsonObject &load);
}  // namespace sample
