// The sample administrator: its sign-in (by phone code or password), its profile and the
// administration routes, which answer its token only. Every other sample route answers it as it
// answers the sample account.
#pragma once

#include "backend/standin_server.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sample {
inline constexpr const char *kAdminPhone = "+38344700700";
inline constexpr const char *kAdminPassword = "vemtor-admin";
inline constexpr const char *kAdminToken = "sample-admin-token";
// The administrator's authenticator code, for the steps that ask again.
inline constexpr const char *kAdminAuthenticatorCode = "000000";

QJsonObject adminProfile();
// Whether the request carries the administrator's token.
bool adminAuthorized(const StandinRequest &request);
// The handler behind the administrator's token: any other caller gets 401 "Unauthenticated.".
StandinHandler adminOnly(StandinHandler handler);
// The administration's sample records, kept as JSON files in tests/data/admin/standin and built
// into the stand-in: the file of that name (without ".json"), as written and as parsed. Dates
// that follow the clock are not in the files: a record gives its age or distance from today in a
// field named for it ("paid_hours_ago", "deleted_hours_ago", "minutes_ago", "starts_in_days",
// "period_days" ...), which the route that loads it replaces with the date.
QByteArray adminSampleBytes(const QString &name);
QJsonDocument adminSample(const QString &name);
}  // namespace sample

void installSampleAdmin(StandinServer &server);
