/*
 * Puts a new handler in place of a route's present one, which it keeps and calls for the answer
 * before raising the delay.
 */
#include "backend/route_delay.h"

#include "backend/standin_server.h"

void delayRoute(StandinServer &server, const QByteArray &method, const QString &pattern, int delayMs) {
  const StandinHandler answering = server.routeFor(method, pattern);
  server.route(method, pattern, [answering, delayMs](const StandinRequest &request) {
    StandinResponse response = answering ? answering(request) : StandinResponse::empty(404);
    // The longer delay wins: 500 ms of the route's own stay 500 when 200 are asked for.
    response.delayMs = std::max(response.delayMs, delayMs);
    return response;
  });
}
