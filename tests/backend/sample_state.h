// Sample answers for start-up and the full refresh: the sample account's profile, its
// preferences (kept across PUTs for the run), the boards' first pages and the public platform
// settings. The chats and the inbox are in sample_chats.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <functional>

class StandinServer;
struct StandinRequest;
struct StandinResponse;

namespace sample {
// The sample account's profile as "/me" first answers it, with its company under "company".
QJsonObject profile();
// Whether the account must choose a new password before it may go on (its profile says so until
// a password change succeeds).
bool &passwordResetPending();
// Whether the request carries the sample account's token.
bool authorized(const StandinRequest &request);
// Routes `method` `path` to `handler` for requests with the sample account's token; any other
// request is answered 401 "Unauthenticated.".
void routeSignedIn(StandinServer &server, const QByteArray &method, const QString &path,
                   std::function<StandinResponse(const StandinRequest &)> handler);
// The postings of other companies that the boards show first.
QJsonArray boardLoads();
QJsonArray boardVehicles();
}  // namespace sample

void installSampleState(StandinServer &server);
